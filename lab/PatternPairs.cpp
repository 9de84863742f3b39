// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Analysis.h"

#include <bit>
#include <cstdlib>

namespace ormasto {

// The popcount instruction where the processor has it: the pairs are the whole of the work.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("popcnt", "default")))
#endif
PatternSimilarity
ComparePatterns(const PatternBits& patterns) {
    PatternSimilarity similarity;
    const int count = patterns.Count();
    const int n = patterns.Neurons();
    similarity.Count = count;
    similarity.Neurons = n;
    // The cast comes before the product, so count * count is not computed in int.
    similarity.Dots.assign(static_cast<std::size_t>(count) * count, 0);
    // Below every absolute value, so even a first pair with dot 0 is recorded. With fewer than two
    // patterns First and Second keep their initial values.
    std::int64_t most = -1;
    for (int mu = 0; mu < count; ++mu) {
        const std::uint64_t* a =
            patterns.Bits.data() + static_cast<std::size_t>(mu) * patterns.Words;
        similarity.Dots[static_cast<std::size_t>(mu) * count + mu] = n;
        // The matrix is symmetric: each pair is counted once and written to both places.
        for (int nu = mu + 1; nu < count; ++nu) {
            const std::uint64_t* b =
                patterns.Bits.data() + static_cast<std::size_t>(nu) * patterns.Words;
            std::int64_t differ = 0;
            for (int w = 0; w < patterns.Words; ++w)
                differ += std::popcount(a[w] ^ b[w]);
            // Agreements minus differences, (n - differ) - differ: 100 neurons with 30 differing
            // give 40.
            const std::int64_t dot = n - 2 * differ;
            similarity.Dots[static_cast<std::size_t>(mu) * count + nu] = dot;
            similarity.Dots[static_cast<std::size_t>(nu) * count + mu] = dot;
            // Absolute, so near-inverse patterns count as similar; on a tie the earlier pair
            // stays.
            if (std::llabs(dot) > most) {
                most = std::llabs(dot);
                similarity.First = mu;
                similarity.Second = nu;
            }
        }
    }
    return similarity;
}

} // namespace ormasto
