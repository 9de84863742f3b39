// SPDX-License-Identifier: GPL-3.0-or-later
#include "TwoByTwo.h"
#include "model/Netz.h"
#include "platform/Memory.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace ormasto {
namespace {

// Drives Net through its public methods, each test on networks of its own: creation and its memory
// limits, neuron access, patterns, learning, weights and thresholds. InitPatterns makes the slots,
// StorePattern copies the current state into one, RecallPattern copies it back, and LearnWeights
// turns the slots into weights that stay until the next learning or SetWeight. ToggleNeuron counts
// columns and rows from 1, while GetNeuron, SetNeuron and PatternValue count from 0, so the same
// cell appears under two pairs of numbers. Several tests make a call fail and then read the
// network again, because a rejected call must leave it as it was.
TEST(Create, NewNetworkOfThreeByTwo) {
    const Net net(3, 2);
    EXPECT_EQ(net.HighX(), 2);
    EXPECT_EQ(net.HighY(), 1);
    EXPECT_EQ(net.NeuronCount(), 6);
    EXPECT_EQ(net.PatternHigh(), -1);
    EXPECT_EQ(net.GetStepFactor(), 10);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(net.GetNeuron(x, y), -1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(net.Threshold(i), 0);
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(net.GetWeight(i, j), 0);
    }
}

// The pair (-1, -1) has the product 1, so a check of the neuron count alone would let it through;
// each side has to be checked by itself.
TEST(Create, RejectsSizesBelowOne) {
    EXPECT_THROW(Net(0, 5), std::invalid_argument);
    EXPECT_THROW(Net(5, 0), std::invalid_argument);
    EXPECT_THROW(Net(-1, -1), std::invalid_argument);
}

TEST(Create, TooLargeFailsAtOnce) {
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so the size must be computed wider
    // before it is compared with the memory.
    EXPECT_THROW(Net(65536, 65536), std::bad_alloc); // beyond 32 bits
    // A grid whose states alone, 20 bytes a neuron, need twice the memory there is.
    const std::uint64_t neurons = AvailableMemory() / 10;
    // Above this the neuron count no longer fits an int, and the grid would be refused for its
    // count, not for the memory this part is about. That happens from about 21 GB of available
    // memory, and the part is then skipped.
    if (neurons < static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        // Rounding up keeps side * side at or above the wanted count, so the grid cannot slip
        // below twice the memory.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(neurons))));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(Net(side, side), std::bad_alloc);
        // Failing must not have touched the memory: the process goes on, and quickly.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
    const Net small(2, 2);
    EXPECT_EQ(small.NeuronCount(), 4);
}

/* Learned weights are held as their patterns: a million neurons and their learning fit, while
   explicit weights, a terabyte at one byte each, fail before anything changes. */
TEST(Create, AMillionNeuronsLearnAndOnlyExplicitWeightsFailForMemory) {
    Net net(1000, 1000);
    net.InitPatterns(2);
    // Pattern 0 keeps its initial -1 everywhere and pattern 1 differs from it in neuron 0 only.
    // Weights of neuron 0 therefore sum to 1 - 1 = 0, and the others to 1 + 1 = 2, which over a
    // million neurons is 2e-6.
    net.ToggleNeuron(1, 1);
    net.StorePattern(1);
    net.LearnWeights();
    EXPECT_EQ(net.GetWeight(0, 999999), 0.0);
    EXPECT_EQ(net.GetWeight(1, 999999), 2e-6);
    EXPECT_THROW(net.SetWeight(0, 1, 0.5), std::bad_alloc);
    // The failed SetWeight must not leave the network half converted: it still holds learned
    // weights, and w(0, 1) is still the learned 0, not 0.5.
    EXPECT_TRUE(net.HoldsHebbWeights());
    EXPECT_EQ(net.GetWeight(0, 1), 0.0);
}

TEST(Neurons, ToggleFlipsOneCell) {
    Net net(3, 2);
    EXPECT_EQ(net.ToggleNeuron(1, 1), 1);
    EXPECT_EQ(net.GetNeuron(0, 0), 1);
    // The text has one line per row, a space before each value and a carriage return with the line
    // feed at the end.
    EXPECT_EQ(net.StateText(), " 1 -1 -1\r\n -1 -1 -1\r\n");
    EXPECT_EQ(net.ToggleNeuron(1, 1), -1);
    EXPECT_EQ(net.ToggleNeuron(3, 2), 1);
    EXPECT_EQ(net.GetNeuron(2, 1), 1);
}

TEST(Neurons, ToggleLeavesOtherValuesAlone) {
    Net net(2, 2);
    // Column 1, row 0 counted from 0 is the cell (2, 1) of ToggleNeuron. A value other than 1 and
    // -1 has no opposite, so the toggle returns it unchanged.
    net.SetNeuron(1, 0, 7);
    EXPECT_EQ(net.ToggleNeuron(2, 1), 7);
}

TEST(Neurons, DeactivateAllSetsEveryValueAndKeepsTheFieldsTrue) {
    Net net = TwoByTwoLearned();
    // The same weights, each neuron set to -1 on its own.
    Net reference = net;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reference.SetNeuron(x, y, -1);
    net.ToggleNeuron(2, 2);
    // Going from 7 to -1 moves the neuron by -8, not by the 2 of an ordinary flip, so fields
    // corrected by a fixed step would come out wrong here.
    net.SetNeuron(1, 0, 7);
    net.DeactivateAll();
    EXPECT_EQ(net.StateText(), " -1 -1\r\n -1 -1\r\n");
    // The fields followed every change: the updates decide as the reference's do.
    EXPECT_EQ(net.UnstableCount(), reference.UnstableCount());
    // Both networks update in the same order, since each update may change the state that the next
    // one decides from.
    for (int i = 0; i < net.NeuronCount(); ++i)
        EXPECT_EQ(net.UpdateNeuron(i), reference.UpdateNeuron(i)) << i;
}

TEST(Neurons, RandomStepNamesTheNeuronItUpdatedAndWhetherItFlipped) {
    // Neuron 0 flipped away from the stable pattern: it and neuron 3, which w(0, 3) = -0.5 ties
    // to it, stand against their fields; 1 and 2 do not.
    Net net = TwoByTwoLearned();
    net.ToggleNeuron(1, 1);
    for (int seed = 0; seed < 16; ++seed) {
        // A fresh copy for each seed, so that every step starts from the same state and the
        // expected flips hold for all seeds.
        Net stepped = net;
        RandSeed(seed);
        const Net::StepDone done = stepped.RandomStep();
        // Seeding again replays the draw, which shows that the step picks its neuron with the
        // first RandomRange over all neurons.
        RandSeed(seed);
        EXPECT_EQ(done.Neuron, RandomRange(0, net.NeuronCount())) << seed;
        EXPECT_EQ(done.Flipped, done.Neuron == 0 || done.Neuron == 3) << seed;
        EXPECT_EQ(stepped.StateText() != net.StateText(), done.Flipped) << seed;
    }
}

TEST(Neurons, RangesAreChecked) {
    Net net(3, 2);
    // 0 is below the first column here, though it would be a valid column for GetNeuron.
    EXPECT_THROW(net.ToggleNeuron(0, 1), std::out_of_range);
    EXPECT_THROW(net.ToggleNeuron(4, 1), std::out_of_range);
    EXPECT_THROW(net.ToggleNeuron(1, 3), std::out_of_range);
    // The smallest int, whose shift to 0-based would overflow.
    EXPECT_THROW(net.ToggleNeuron(std::numeric_limits<int>::min(), 1), std::out_of_range);
    EXPECT_THROW(net.ToggleNeuron(1, std::numeric_limits<int>::min()), std::out_of_range);
    EXPECT_THROW(net.GetNeuron(3, 0), std::out_of_range);
    EXPECT_THROW(net.GetNeuron(0, -1), std::out_of_range);
    EXPECT_THROW(net.SetNeuron(-1, 0, 1), std::out_of_range);
    EXPECT_THROW(net.IndexToX(6), std::out_of_range);
    EXPECT_THROW(net.IndexToY(-1), std::out_of_range);
    EXPECT_THROW(net.GetWeight(0, 6), std::out_of_range);
    EXPECT_THROW(net.SetWeight(6, 0, 1), std::out_of_range);
    EXPECT_THROW(net.SetThreshold(6, 1), std::out_of_range);
    EXPECT_THROW(net.UpdateNeuron(6), std::out_of_range);
    // None of the rejected calls above may have written to a neuron.
    EXPECT_EQ(net.StateText(), " -1 -1 -1\r\n -1 -1 -1\r\n");
}

TEST(Neurons, IndexMapsRowByRow) {
    const Net net(4, 3);
    // With rows of four, index 5 is 1 * 4 + 1: column 1, row 1. Indices 3 and 4 below are the end
    // of one row and the start of the next.
    EXPECT_EQ(net.IndexToX(5), 1);
    EXPECT_EQ(net.IndexToY(5), 1);
    EXPECT_EQ(net.IndexToX(3), 3);
    EXPECT_EQ(net.IndexToY(3), 0);
    EXPECT_EQ(net.IndexToX(4), 0);
    EXPECT_EQ(net.IndexToY(4), 1);
    // With one column each index is a row of its own. Dividing by the height instead of the width
    // would give row 0 for all five.
    const Net column(1, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(column.IndexToX(i), 0);
        EXPECT_EQ(column.IndexToY(i), i);
    }
}

TEST(Patterns, StoreAndRecall) {
    Net net(3, 2);
    net.InitPatterns(2);
    net.ToggleNeuron(2, 1);
    net.ToggleNeuron(3, 2);
    net.StorePattern(1);
    const std::string stored = net.StateText();
    // The state is moved away from the stored one in neurons 0 and 5, so that recalling has
    // something to undo.
    net.ToggleNeuron(1, 1);
    net.ToggleNeuron(3, 2);
    net.RecallPattern(1);
    EXPECT_EQ(net.StateText(), stored);
    EXPECT_EQ(net.PatternValue(1, 1, 0), 1);
    // Slot 0 was never stored to and still has the -1 values InitPatterns gave it.
    EXPECT_EQ(net.PatternText(0), " -1 -1 -1\r\n -1 -1 -1\r\n");
    const std::span<const int> values = net.PatternValues(1);
    EXPECT_EQ(std::vector<int>(values.begin(), values.end()),
              (std::vector<int>{-1, 1, -1, -1, -1, 1}));
}

TEST(Patterns, InitDiscardsEveryStoredPattern) {
    Net net(2, 2);
    net.InitPatterns(1);
    net.ToggleNeuron(1, 1);
    net.StorePattern(0);
    // Neuron 0 is still 1 in the state and was 1 in the old pattern, so a slot filled from either
    // would show up below.
    net.InitPatterns(3);
    EXPECT_EQ(net.PatternHigh(), 2);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(net.PatternText(k), " -1 -1\r\n -1 -1\r\n");
    net.InitPatterns(0);
    EXPECT_EQ(net.PatternHigh(), -1);
}

TEST(Patterns, MisuseChangesNothing) {
    Net net(2, 2);
    // Before InitPatterns there are no slots, so even index 0 is out of range.
    EXPECT_THROW(net.StorePattern(0), std::out_of_range);
    EXPECT_THROW(net.RecallPattern(0), std::out_of_range);
    EXPECT_THROW(net.PatternText(0), std::out_of_range);
    net.InitPatterns(2);
    net.ToggleNeuron(1, 1);
    net.StorePattern(1);
    EXPECT_THROW(net.StorePattern(2), std::out_of_range);
    EXPECT_THROW(net.StorePattern(-1), std::out_of_range);
    EXPECT_THROW(net.PatternValue(2, 0, 0), std::out_of_range);
    EXPECT_THROW(net.PatternValue(0, 2, 0), std::out_of_range);
    EXPECT_THROW(net.PatternValues(2), std::out_of_range);
    EXPECT_THROW(net.PatternValues(-1), std::out_of_range);
    EXPECT_THROW(net.InitPatterns(-1), std::invalid_argument);
    EXPECT_EQ(net.PatternHigh(), 1);
    EXPECT_EQ(net.PatternValue(1, 0, 0), 1);
    // The count is a valid int, so it fails for memory and not as a bad argument, and the two
    // patterns held must survive it.
    EXPECT_THROW(net.InitPatterns(2147483647), std::bad_alloc);
    EXPECT_EQ(net.PatternHigh(), 1);
}

TEST(Patterns, ReplaceTakesEveryPatternAtOnceAndLeavesTheWeights) {
    Net net(2, 2);
    net.InitPatterns(1);
    net.ToggleNeuron(1, 1);
    net.StorePattern(0);
    net.LearnWeights();
    const std::string weights = net.WeightText();
    net.ReplacePatterns({{1, -1, -1, 1}, {-1, -1, -1, -1}, {1, 1, 1, 1}});
    EXPECT_EQ(net.PatternHigh(), 2);
    EXPECT_EQ(net.PatternText(0), " 1 -1\r\n -1 1\r\n");
    EXPECT_EQ(net.PatternText(2), " 1 1\r\n 1 1\r\n");
    // Like InitPatterns: the weights stay those learned until the next learning.
    EXPECT_EQ(net.WeightText(), weights);
    // This counts the patterns behind the present weights, not the three now held.
    EXPECT_EQ(net.LearnedPatternCount(), 1);
    net.ReplacePatterns({});
    EXPECT_EQ(net.PatternHigh(), -1);
}

struct BadPatterns {
    const char* name;
    std::vector<std::vector<int>> patterns;
};

class ReplaceRejects : public testing::TestWithParam<BadPatterns> {};

// A fault in the last pattern only: the ones before it must not have been taken meanwhile.
TEST_P(ReplaceRejects, ChangesNothing) {
    Net net(2, 2);
    net.InitPatterns(2);
    // Makes slot 1 differ from slot 0 and from the initial values, so a reset of the slots would
    // be noticed.
    net.ToggleNeuron(2, 1);
    net.StorePattern(1);
    const std::string before = net.PatternText(0) + net.PatternText(1);
    EXPECT_THROW(net.ReplacePatterns(GetParam().patterns), std::invalid_argument);
    // An ASSERT, because reading pattern 1 below would throw if the count had dropped.
    ASSERT_EQ(net.PatternHigh(), 1);
    EXPECT_EQ(net.PatternText(0) + net.PatternText(1), before);
}

// In each case the first pattern is valid and the second breaks one rule: the length must be the
// four neurons, and a value must be 1 or -1. The lambda turns the name into the end of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Faults, ReplaceRejects,
                         testing::Values(BadPatterns{"TooShort", {{1, 1, 1, 1}, {1, 1, 1}}},
                                         BadPatterns{"TooLong", {{1, 1, 1, 1}, {1, 1, 1, 1, 1}}},
                                         BadPatterns{"Empty", {{1, 1, 1, 1}, {}}},
                                         BadPatterns{"Zero", {{1, 1, 1, 1}, {1, 0, 1, 1}}},
                                         BadPatterns{"Two", {{1, 1, 1, 1}, {1, 1, 1, 2}}},
                                         BadPatterns{"MinusTwo", {{1, 1, 1, 1}, {-2, 1, 1, 1}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Patterns, CountBeyondMemoryCountsEachPatternsOwnAllocation) {
    // On one neuron the states are 4 bytes a pattern, its vector and block 56: a count whose
    // states take a tenth of the memory needs 1.4 times the memory there is, and must fail
    // before it is allocated.
    Net net(1, 1);
    // InitPatterns takes an int, so the count is capped before the cast.
    const auto count = static_cast<int>(
        std::min<std::uint64_t>(AvailableMemory() / 40, std::numeric_limits<int>::max()));
    EXPECT_THROW(net.InitPatterns(count), std::bad_alloc);
    EXPECT_EQ(net.PatternHigh(), -1);
}

TEST(Learning, TwoByTwoExample) {
    Net net = TwoByTwoLearned();
    // With N = 4, -0.5 stands for products over the patterns that sum to -2.
    EXPECT_EQ(net.GetWeight(0, 3), -0.5);
    EXPECT_EQ(net.GetWeight(3, 0), -0.5);
    EXPECT_EQ(net.GetWeight(1, 2), -0.5);
    EXPECT_EQ(net.GetWeight(2, 1), -0.5);
    // The first four pairs have products that cancel out; (2, 2) is on the diagonal, which is zero
    // whatever was learned.
    for (auto [i, j] : {std::pair{0, 1}, {0, 2}, {1, 3}, {2, 3}, {2, 2}})
        EXPECT_EQ(net.GetWeight(i, j), 0) << i << "," << j;
    // Learning the same patterns a second time would give -1 if it added to the old weights.
    net.LearnWeights();
    EXPECT_EQ(net.GetWeight(0, 3), -0.5) << "learning replaces, never adds";
}

// Each of the three patterns is all -1, so every pair's products sum to 3, and 3 / 9 rounds to the
// same double as 1.0 / 3.
TEST(Learning, UnstoredPatternsGivePOverN) {
    Net net(3, 3);
    net.InitPatterns(3);
    net.LearnWeights();
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            EXPECT_EQ(net.GetWeight(i, j), i == j ? 0.0 : 1.0 / 3);
}

// Starts from weights that are not zero, so the zeros must come from learning without patterns and
// not from a new network.
TEST(Learning, NoPatternsGiveZeroWeights) {
    Net net = TwoByTwoLearned();
    net.InitPatterns(0);
    net.LearnWeights();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(net.GetWeight(i, j), 0);
}

TEST(Weights, SymmetricWithZeroDiagonal) {
    Net net(2, 2);
    // Writing to the diagonal is accepted without an exception but has no effect.
    net.SetWeight(1, 1, 5);
    EXPECT_EQ(net.GetWeight(1, 1), 0);
    net.SetWeight(3, 1, 0.25);
    EXPECT_EQ(net.GetWeight(1, 3), 0.25);
    EXPECT_EQ(net.GetWeight(3, 1), 0.25);
}

TEST(Thresholds, OneAndAllSurviveLearning) {
    Net net(3, 3);
    net.SetAllThresholds(0.5);
    // Must follow SetAllThresholds, which would otherwise overwrite this single value.
    net.SetThreshold(2, -1);
    net.InitPatterns(1);
    net.LearnWeights();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(net.Threshold(i), i == 2 ? -1 : 0.5);
    EXPECT_THROW(net.SetThreshold(9, 1), std::out_of_range);
    // The last valid threshold, next to the rejected index 9, is untouched.
    EXPECT_EQ(net.Threshold(8), 0.5);
}

} // namespace
} // namespace ormasto
