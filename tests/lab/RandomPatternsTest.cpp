// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/RandomPatterns.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace ormasto {
namespace {

struct Shape {
    int count;
    int neurons;
};

class RandomShapes : public testing::TestWithParam<Shape> {};

// Sizes around the 64 neurons of a draw, where a tail could be left unset or overrun.
TEST_P(RandomShapes, EveryValueIsPlusOrMinusOneAndTheSameSeedRepeatsThem) {
    const auto [count, neurons] = GetParam();
    SeededRandom first(5);
    SeededRandom second(5);
    const auto patterns = RandomPatterns(count, neurons, first);
    ASSERT_EQ(patterns.size(), static_cast<std::size_t>(count));
    for (const auto& pattern : patterns) {
        ASSERT_EQ(pattern.size(), static_cast<std::size_t>(neurons));
        for (int v : pattern)
            ASSERT_TRUE(v == 1 || v == -1) << v;
    }
    EXPECT_EQ(RandomPatterns(count, neurons, second), patterns);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RandomShapes,
                         testing::Values(Shape{0, 1}, Shape{1, 1}, Shape{3, 63}, Shape{3, 64},
                                         Shape{3, 65}, Shape{2, 130}));

/* Whether the share of +1 among n fair draws is within 6 sigma of 1/2: a bound that chance
   alone never misses. */
void ExpectFair(std::int64_t plus, std::int64_t n, const char* what) {
    const double sigma = 0.5 / std::sqrt(static_cast<double>(n));
    EXPECT_NEAR(static_cast<double>(plus) / n, 0.5, 6 * sigma) << what;
}

TEST(RandomPatterns, EachNeuronAndEachPairOfNeighboursIsFair) {
    SeededRandom random(17);
    const auto big = RandomPatterns(1, 1000000, random);
    std::int64_t plus = 0;
    std::int64_t equalNeighbours = 0;
    for (std::size_t i = 0; i < big[0].size(); ++i) {
        plus += big[0][i] == 1;
        if (i > 0)
            equalNeighbours += big[0][i] == big[0][i - 1];
    }
    ExpectFair(plus, 1000000, "share of +1");
    // One bit spread over several neurons would make neighbours agree far more often.
    ExpectFair(equalNeighbours, 999999, "neighbours alike");

    // The first and the last neuron of a pattern whose tail is one neuron of a draw.
    const auto many = RandomPatterns(20000, 65, random);
    std::int64_t first = 0;
    std::int64_t last = 0;
    for (const auto& pattern : many) {
        first += pattern.front() == 1;
        last += pattern.back() == 1;
    }
    ExpectFair(first, 20000, "neuron 0");
    ExpectFair(last, 20000, "neuron 64");
}

TEST(RandomPatterns, SeedsGiveTheirOwnPatterns) {
    SeededRandom one(1);
    SeededRandom two(2);
    EXPECT_NE(RandomPatterns(2, 100, one), RandomPatterns(2, 100, two));
    // The generator moves on: a second call is not the first again.
    SeededRandom again(1);
    const auto first = RandomPatterns(2, 100, again);
    EXPECT_NE(RandomPatterns(2, 100, again), first);
}

TEST(RandomPatterns, LeaveTheApplicationsGeneratorAlone) {
    RandSeed(3);
    const int expected = RandomRange(0, 1 << 30);
    RandSeed(3);
    SeededRandom random(9);
    RandomPatterns(10, 1000, random);
    EXPECT_EQ(RandomRange(0, 1 << 30), expected);
}

TEST(RandomPatterns, MisuseThrowsBeforeAnyDraw) {
    SeededRandom random(4);
    SeededRandom untouched(4);
    EXPECT_THROW(RandomPatterns(-1, 10, random), std::invalid_argument);
    EXPECT_THROW(RandomPatterns(1, 0, random), std::invalid_argument);
    EXPECT_THROW(RandomPatterns(std::numeric_limits<int>::max(), 1000000, random), std::bad_alloc);
    EXPECT_EQ(random.Bits(), untouched.Bits());
}

TEST(RandomPatterns, ACancelledDrawStopsBetweenPatterns) {
    SeededRandom random(4);
    const std::atomic<bool> cancel{true};
    EXPECT_TRUE(RandomPatterns(5, 10, random, &cancel).empty());
}

} // namespace
} // namespace ormasto
