// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/RandomPatterns.h"

#include "platform/Memory.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace ormasto {

std::vector<std::vector<int>> RandomPatterns(int count, int neurons, SeededRandom& random,
                                             const std::atomic<bool>* cancel) {
    if (count < 0)
        throw std::invalid_argument("RandomPatterns: negative pattern count");
    if (neurons < 1)
        throw std::invalid_argument("RandomPatterns: no neurons");
    // Each pattern is a vector and a block of its own: the allocator adds a header of 8 bytes,
    // rounds to 16 and gives at least 32.
    const std::uint64_t block = std::max<std::uint64_t>(
        32, (static_cast<std::uint64_t>(neurons) * sizeof(int) + 8 + 15) / 16 * 16);
    RequireMemory(static_cast<std::uint64_t>(count) * (sizeof(std::vector<int>) + block));
    std::vector<std::vector<int>> patterns;
    patterns.reserve(count);
    for (int k = 0; k < count; ++k) {
        if (cancel && cancel->load())
            break;
        std::vector<int> pattern(neurons);
        for (int i = 0; i < neurons; i += 64) {
            std::uint64_t bits = random.Bits();
            for (int j = i; j < std::min(i + 64, neurons); ++j, bits >>= 1)
                pattern[j] = (bits & 1) != 0 ? 1 : -1;
        }
        patterns.push_back(std::move(pattern));
    }
    return patterns;
}

} // namespace ormasto
