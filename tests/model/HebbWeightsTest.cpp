// SPDX-License-Identifier: GPL-3.0-or-later
// The learned weights held as their patterns, against the literal rules, where the network
// itself only reaches them when rows of weights do not fit the memory: patterns of values other
// than +1 and -1, and sums that wrap around 64 bits.
#include "model/HebbWeights.h"
#include "tests/support/LiteralNet.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace ormasto {
namespace {

struct Values {
    const char* Name;
    std::vector<int> Choices; // the values the patterns and states are drawn from
};

class Learned : public ::testing::TestWithParam<Values> {};

TEST_P(Learned, WeightsFieldsAndOverlapsAreTheLiteralOnes) {
    constexpr int x = 7, y = 5, n = x * y, p = 4;
    std::mt19937 gen(9);
    const auto draw = [&] { return GetParam().Choices[gen() % GetParam().Choices.size()]; };
    LiteralNet literal(x, y);
    literal.InitPatterns(p);
    std::vector<std::vector<int>> patterns(p, std::vector<int>(n));
    for (int k = 0; k < p; ++k)
        for (int i = 0; i < n; ++i)
            literal.Patterns[k][i % x][i / x] = patterns[k][i] = draw();
    literal.LearnWeights();
    std::vector<int> state(n);
    std::vector<double> values(n);
    for (int i = 0; i < n; ++i) {
        literal.SetIndex(i, state[i] = draw());
        values[i] = state[i];
    }

    const HebbWeights hebb(patterns, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            ASSERT_EQ(std::bit_cast<std::uint64_t>(hebb.Weight(i, j)),
                      std::bit_cast<std::uint64_t>(literal.GetWeight(i, j)))
                << i << ", " << j;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(hebb.Field(i, values.data())),
                  std::bit_cast<std::uint64_t>(literal.Field(i)))
            << "neuron " << i;
    }

    std::vector<std::int64_t> overlaps(p);
    hebb.CountOverlaps(state, overlaps);
    for (int i = 0; i < n; i += 3) { // moved one neuron at a time, then counted afresh
        const int next = draw();
        hebb.Move(i, state[i], next, overlaps);
        state[i] = next;
    }
    std::vector<std::int64_t> counted(p);
    hebb.CountOverlaps(state, counted);
    EXPECT_EQ(overlaps, counted);
    for (int k = 0; k < p; ++k)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(hebb.Value(k, i), patterns[k][i]);
}

INSTANTIATE_TEST_SUITE_P(Patterns, Learned,
                         ::testing::Values(Values{"Binary", {1, -1}},
                                           Values{"Small", {1, -1, 2, -3, 0}},
                                           Values{"Wrapping", {INT_MIN, INT_MAX, -1, 1}}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace ormasto
