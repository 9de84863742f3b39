// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <thread>
#include <vector>

namespace ormasto {

/* Calls work(begin, end) for consecutive ranges that split 0..count-1 over at most `threads`
   threads, the calling one among them, and returns when every range is done. */
template <class Work> void SplitRange(int count, int threads, const Work& work) {
    threads = std::max(1, std::min(threads, count));
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back([&work, count, threads, t] {
            work(static_cast<int>(static_cast<long long>(count) * t / threads),
                 static_cast<int>(static_cast<long long>(count) * (t + 1) / threads));
        });
    work(0, static_cast<int>(static_cast<long long>(count) / threads));
}

} // namespace ormasto
