// SPDX-License-Identifier: GPL-3.0-or-later
#include "Twins.h"
#include "TwoByTwo.h"
#include "model/Netz.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace ormasto {
namespace {

TEST(Update, ZeroWeightsFollowTheThresholdOrKeepTheState) {
    Net net(3, 3);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(net.UpdateNeuron(i), -1);
    net.ToggleNeuron(1, 1);
    EXPECT_EQ(net.UpdateNeuron(0), 1) << "d = 0 keeps the state";
    // With zero weights the field is 0 and d is just the negated threshold: 0.5 gives d = -0.5 and
    // state -1, while -0.5 gives d = 0.5 and state 1.
    net.SetAllThresholds(0.5);
    EXPECT_EQ(net.UpdateNeuron(0), -1);
    net.SetAllThresholds(-0.5);
    EXPECT_EQ(net.UpdateNeuron(4), 1);
}

/* The learned 2 x 2 grid, its state set to pattern 0. */
Net TwoByTwoAtPatternZero() {
    Net net = TwoByTwoLearned();
    net.RecallPattern(0);
    return net;
}

TEST(Update, StoredPatternIsStableAndRestored) {
    Net net = TwoByTwoAtPatternZero();
    for (int i = 0; i < 4; ++i)
        net.UpdateNeuron(i);
    EXPECT_EQ(net.StateText(), " 1 1\r\n -1 -1\r\n");
    // This flips neuron 3 to 1. Neuron 0 is 1 and w(0, 3) is -0.5, so the field of neuron 3 is
    // -0.5 and the update turns it back to -1.
    net.ToggleNeuron(2, 2);
    EXPECT_EQ(net.UpdateNeuron(3), -1);
    EXPECT_EQ(net.StateText(), " 1 1\r\n -1 -1\r\n");
}

TEST(Update, ThresholdTieKeepsTheState) {
    Net net = TwoByTwoAtPatternZero();
    // Neuron 3 is -1 and w(0, 3) is -0.5, so neuron 0 has the field 0.5. A threshold of 0.5 gives
    // d = 0 and keeps the 1; 0.75 gives d = -0.25 and turns it to -1.
    net.SetThreshold(0, 0.5);
    EXPECT_EQ(net.UpdateNeuron(0), 1);
    net.SetThreshold(0, 0.75);
    EXPECT_EQ(net.UpdateNeuron(0), -1);
}

TEST(Update, ExactCancellationIsATie) {
    Net net(3, 1);
    net.InitPatterns(1);
    net.ToggleNeuron(1, 1);
    net.ToggleNeuron(2, 1);
    net.StorePattern(0);
    net.LearnWeights();
    EXPECT_EQ(net.GetWeight(0, 1), 1.0 / 3);
    EXPECT_EQ(net.GetWeight(0, 2), -1.0 / 3);
    // Now all three states are 1, and the field of neuron 0 is 1/3 - 1/3. The two weights must be
    // exact negatives, or a tiny remainder would decide in place of the tie.
    net.ToggleNeuron(3, 1);
    EXPECT_EQ(net.UpdateNeuron(0), 1);
}

TEST(Run, OneByOneNeverChanges) {
    // A lone neuron has no weight but its own, which is 0, so every update is a tie and both
    // starting states survive.
    Net net(1, 1);
    net.RandomStep();
    net.Propagate();
    EXPECT_EQ(net.GetNeuron(0, 0), -1);
    net.ToggleNeuron(1, 1);
    net.Propagate();
    EXPECT_EQ(net.GetNeuron(0, 0), 1);
}

TEST(Run, CountIsStepFactorTimesN) {
    for (auto [factor, updates] : {std::pair{10, 90}, {1, 9}, {0, 0}, {-1, 0}}) {
        Net net(3, 3);
        net.SetStepFactor(factor);
        RandSeed(99);
        net.Propagate();
        // The number of updates is read off the random sequence: the next draw after the run must
        // equal the one that follows the expected number of draws from the same seed. Factors of 0
        // and below draw nothing.
        const int afterRun = RandomRange(0, 1 << 30);
        RandSeed(99);
        for (int n = 0; n < updates; ++n)
            RandomRange(0, 9);
        EXPECT_EQ(RandomRange(0, 1 << 30), afterRun) << "step factor " << factor;
    }
}

TEST(Run, CountDoesNotWrapAround) {
    Net net(2, 2);
    net.SetStepFactor(1 << 30);
    EXPECT_EQ(net.StepCount(), std::int64_t{1} << 32); // 0 in 32 bits
    net.SetStepFactor(2147483647);
    EXPECT_EQ(net.StepCount(), std::int64_t{2147483647} * 4);
    // A negative factor gives a negative count, -3 * 4, rather than 0.
    net.SetStepFactor(-3);
    EXPECT_EQ(net.StepCount(), -12);
}

/* A network and its literal twin with the same random weights of widely varied magnitude,
   random states and some thresholds on exact ties. */
Twins RandomTwins(int x, int y, unsigned seed) {
    Twins t(x, y);
    std::mt19937_64 gen(seed);
    t.RandomWeights(gen, 20);
    t.RandomStates(gen);
    // A tie depends on the field, so the thresholds can be set only once weights and states are
    // final.
    t.TieThresholds();
    return t;
}

class BitExact : public ::testing::TestWithParam<std::tuple<int, int, unsigned>> {};

TEST_P(BitExact, UpdateNeuronMatchesTheLiteralSum) {
    auto [x, y, seed] = GetParam();
    Twins t = RandomTwins(x, y, seed);
    // The updates change both networks as they go, so a wrong decision would spread to later
    // neurons. ASSERT stops at the first one.
    for (int i = 0; i < x * y; ++i)
        ASSERT_EQ(t.net.UpdateNeuron(i), t.literal.UpdateNeuron(i)) << "neuron " << i;
    EXPECT_EQ(t.net.StateText(), t.literal.StateText());
}

TEST_P(BitExact, PropagateMatchesTheLiteralRun) {
    auto [x, y, seed] = GetParam();
    Twins t = RandomTwins(x, y, seed);
    t.net.SetStepFactor(3);
    RandSeed(seed);
    t.net.Propagate();
    // The same seed gives the twin the same neurons in the same order, 3 * x * y of them for the
    // step factor 3.
    RandSeed(seed);
    for (int n = 0; n < 3 * x * y; ++n)
        t.literal.UpdateNeuron(RandomRange(0, x * y));
    EXPECT_EQ(t.net.StateText(), t.literal.StateText());
}

INSTANTIATE_TEST_SUITE_P(Sizes, BitExact,
                         ::testing::Values(std::tuple{1, 1, 1u}, std::tuple{3, 1, 2u},
                                           std::tuple{7, 5, 3u}, std::tuple{13, 11, 4u},
                                           std::tuple{30, 30, 5u}, std::tuple{1, 37, 6u}));

double Energy(const Net& net) {
    const int n = net.NeuronCount();
    const int X = net.HighX() + 1;
    double e = 0;
    for (int i = 0; i < n; ++i) {
        const int si = net.GetNeuron(i % X, i / X);
        // The loops meet each pair twice, as (i, j) and (j, i), hence the factor 0.5.
        for (int j = 0; j < n; ++j)
            e -= 0.5 * net.GetWeight(i, j) * si * net.GetNeuron(j % X, j / X);
        e += net.Threshold(i) * si;
    }
    return e;
}

TEST(Energy, NeverRisesUnderUpdates) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> weight(-1, 1);
    Net net(6, 5);
    for (int i = 0; i < 30; ++i) {
        // Setting only j > i covers each pair once, as a weight holds for both directions.
        for (int j = i + 1; j < 30; ++j)
            net.SetWeight(i, j, weight(gen));
        net.SetThreshold(i, weight(gen) / 4);
        if (gen() % 2)
            net.ToggleNeuron(i % 6 + 1, i / 6 + 1);
    }
    RandSeed(3);
    double e = Energy(net);
    for (int step = 0; step < 600; ++step) {
        net.UpdateNeuron(RandomRange(0, 30));
        const double next = Energy(net);
        // An update that changes a state by c changes the energy by -c * d, and c has the sign of
        // d: going from -1 to 1 at d = 0.3 gives -0.6. The margin 1e-9 allows for rounding in the
        // freshly computed sums.
        ASSERT_LE(next, e + 1e-9) << "step " << step;
        e = next;
    }
}

} // namespace
} // namespace ormasto
