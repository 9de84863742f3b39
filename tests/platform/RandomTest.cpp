// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace ormasto {
namespace {

TEST(Random, SameSeedSameDraws) {
    RandSeed(42);
    std::vector<int> first;
    for (int n = 0; n < 100; ++n)
        first.push_back(RandomRange(0, 1000));
    RandSeed(42);
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(RandomRange(0, 1000), first[n]);
}

TEST(Random, DrawsCoverTheRangeAndStayInIt) {
    RandSeed(7);
    std::array<int, 9> counts{};
    for (int n = 0; n < 9000; ++n) {
        const int v = RandomRange(0, 9);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 9);
        ++counts[v];
    }
    for (int c : counts)
        EXPECT_GT(c, 800);
    EXPECT_EQ(RandomRange(5, 6), 5);
    EXPECT_THROW(RandomRange(3, 3), std::invalid_argument);
}

} // namespace
} // namespace ormasto
