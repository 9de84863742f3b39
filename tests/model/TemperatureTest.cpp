// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Glauber.h"
#include "model/Netz.h"
#include "model/Rule.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace ormasto {
namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
// denorm_min rather than min(), which is only the least normal double; subnormal values lie below
// it.
constexpr double Least = std::numeric_limits<double>::denorm_min();

// For d = 1 and T = 1 the value is 1 / (1 + e^-2), about 0.881. The tolerance is relative, because
// for d = -2 and T = 0.25 the probability is only about 1e-7 and a fixed one would hide lost
// digits. The two probabilities of d and -d must add up to 1.
TEST(UpProbability, IsTheLogisticOfTwoDOverT) {
    const struct {
        double D, T;
    } cases[] = {{0, 1}, {1, 1}, {-1, 1}, {0.3, 0.5}, {-2, 0.25}, {5, 0.8}, {-0.01, 3}};
    for (const auto& c : cases) {
        const double expected = 1 / (1 + std::exp(-2 * c.D / c.T));
        EXPECT_NEAR(UpProbability(c.D, c.T), expected, 1e-15 * expected)
            << "d = " << c.D << ", T = " << c.T;
        EXPECT_NEAR(UpProbability(c.D, c.T) + UpProbability(-c.D, c.T), 1, 1e-15);
    }
}

// Intermediate results can leave the range of double: 2 * 1e308 overflows, and so does 1e308 /
// 1e-300. Halving T instead would turn the least double into 0 and make 0 / 0 possible for d = 0.
TEST(UpProbability, NeitherOverflowsNorTurnsNaNAtTheExtremes) {
    const struct {
        double D, T, Expected;
    } cases[] = {
        {0, 1e-300, 0.5},     {0, Least, 0.5},       {1e308, 1e-300, 1},   {-1e308, 1e-300, 0},
        {1e308, 0.1, 1},      {-1e308, 0.1, 0},      {Infinity, 1, 1},     {-Infinity, 1, 0},
        {Infinity, Least, 1}, {-Infinity, Least, 0}, {1e-300, 1e300, 0.5}, {Least, 1e-300, 0.5},
        {1000, 1, 1},         {-1000, 1, 0},
    };
    for (const auto& c : cases) {
        const double p = UpProbability(c.D, c.T);
        EXPECT_FALSE(std::isnan(p)) << "d = " << c.D << ", T = " << c.T;
        EXPECT_DOUBLE_EQ(p, c.Expected) << "d = " << c.D << ", T = " << c.T;
    }
    // The least d against the least T: exactly the logistic of 2.
    EXPECT_DOUBLE_EQ(UpProbability(Least, Least), 1 / (1 + std::exp(-2.0)));
}

TEST(Coin, SpansZeroToBelowOne) {
    EXPECT_EQ(Coin(0), 0);
    // The largest input, converted directly to double, rounds up to 2^64, and dividing that by
    // 2^64 would give exactly 1. The conversion has to avoid this rounding.
    EXPECT_LT(Coin(~std::uint64_t{0}), 1);
    EXPECT_EQ(Coin(std::uint64_t{1} << 63), 0.5);
}

/* One neuron alone: d = -theta, so that every update is a coin of UpProbability(-theta, T). */
struct Lone {
    double Theta, T;
};

class LoneNeuron : public testing::TestWithParam<Lone> {};

TEST_P(LoneNeuron, TurnsUpAsOftenAsTheFormulaSays) {
    Net net(1, 1);
    net.SetAllThresholds(GetParam().Theta);
    std::int64_t up = 0;
    // Counts every decision for +1, including those that leave the neuron as it was. The Flip
    // callback would not do, as it reports changes only.
    net.SetDecisionObserver([&](int, int s) { up += s == 1; });
    constexpr std::int64_t updates = 40000;
    SeededRandom random(11);
    const RunReport report = net.RunAtTemperature(GetParam().T, updates, RunControl{}, random);
    ASSERT_EQ(report.Updates, updates);
    // For theta = 0 and T = 1, p is 0.5 and the tolerance 5 * sqrt(0.25 / 40000) + 1 / 40000,
    // about 0.0125. Where p is 0 or 1 the root vanishes and only the last term is left.
    const double p = UpProbability(-GetParam().Theta, GetParam().T);
    // Five standard deviations of the share, and never less than one update in the count.
    const double tolerance = 5 * std::sqrt(p * (1 - p) / updates) + 1.0 / updates;
    EXPECT_NEAR(static_cast<double>(up) / updates, p, tolerance);
}

// The cases run from even odds to certainty. Theta = -0.3 at T = 0.6 gives 2d / T = 1 and p of
// about 0.73; theta = -1e300 at T = 1e-300 overflows the quotient and must give 1.
INSTANTIATE_TEST_SUITE_P(Temperature, LoneNeuron,
                         testing::Values(Lone{0, 1}, Lone{-0.3, 0.6}, Lone{0.5, 0.5}, Lone{-1, 4},
                                         Lone{2, 0.1}, Lone{-1e300, 1e-300}, Lone{0, 1e-300}));

/* A network of 6 x 6 neurons learned by `rule` from 4 random patterns, in a state near pattern
   0 with a few neurons flipped. */
Net Learned(const LearningRule& rule, std::uint64_t seed) {
    Net net(6, 6);
    SeededRandom random(seed);
    net.InitPatterns(4);
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 36; ++i)
            net.SetNeuron(i % 6, i / 6, random.Below(2) == 0 ? -1 : 1);
        net.StorePattern(k);
    }
    net.RecallPattern(0);
    // The same neuron may be drawn twice and is then turned back, so at most eight differ from the
    // pattern.
    for (int f = 0; f < 8; ++f) {
        const int i = random.Below(36);
        net.ToggleNeuron(i % 6 + 1, i / 6 + 1);
    }
    // Learning reports whether it succeeded. ASSERT_TRUE can't be used here, because it returns
    // without a value and this function returns a Net.
    EXPECT_TRUE(net.LearnWeights(rule));
    return net;
}

// The unnamed namespace keeps this struct apart from the different KindCase in
// SynchronousTest.cpp.
struct KindCase {
    std::string Name;
    LearningRule Rule;
};

class EveryKind : public testing::TestWithParam<KindCase> {};

// Both generators start from the same seed. At temperature 0 the run may take nothing from its
// generator beyond the draw of the neuron; a coin tossed as well would shift the later draws and
// the two runs would part.
TEST_P(EveryKind, AtZeroIsTheDeterministicRunOnTheSameDraws) {
    Net glauber = Learned(GetParam().Rule, 3);
    Net deterministic = glauber;
    SeededRandom random(7);
    SeededRandom same(7);
    RunControl control;
    control.Draw = [&same](int n) { return same.Below(n); };
    const RunReport hot = glauber.RunAtTemperature(0, 400, RunControl{}, random);
    const RunReport cold = deterministic.Run(400, control);
    EXPECT_EQ(hot.Updates, cold.Updates);
    EXPECT_EQ(hot.Flips, cold.Flips);
    EXPECT_EQ(glauber.StateText(), deterministic.StateText());
}

TEST_P(EveryKind, ValueHasTheSignOfTheDecision) {
    for (const std::uint64_t seed : {1, 2, 3}) {
        const Net net = Learned(GetParam().Rule, seed);
        const Coupling& coupling = net.GetCoupling();
        std::vector<int> state;
        std::vector<double> values;
        for (int i = 0; i < net.NeuronCount(); ++i) {
            state.push_back(net.GetNeuron(net.IndexToX(i), net.IndexToY(i)));
            values.push_back(state.back());
        }
        // Zeros match the network, since Learned never sets a threshold.
        const std::vector<double> thresholds(state.size(), 0);
        const NeuronValues cells{state, values, thresholds};
        for (int i = 0; i < net.NeuronCount(); ++i) {
            const double d = coupling.Value(i, cells);
            const int decided = coupling.Decide(i, cells).State;
            ASSERT_TRUE(std::isfinite(d)) << "neuron " << i;
            // The product is above 0 only if d has the sign of the state decided: d = -0.4 with a
            // decision for -1 gives 0.4. A d of exactly 0 fails, so a very small value must not be
            // rounded away to 0.
            EXPECT_GT(d * (decided != state[i] ? decided : state[i]), 0) << "neuron " << i;
        }
    }
}

TEST_P(EveryKind, RunsAtATemperatureWithEveryNeuronUpOrDown) {
    Net net = Learned(GetParam().Rule, 5);
    SeededRandom random(9);
    const RunReport report = net.RunAtTemperature(0.5, 2000, RunControl{}, random);
    EXPECT_EQ(report.Updates, 2000);
    EXPECT_GT(report.Flips, 0);
    for (int i = 0; i < net.NeuronCount(); ++i)
        EXPECT_EQ(std::abs(net.GetNeuron(net.IndexToX(i), net.IndexToY(i))), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Temperature, EveryKind,
    testing::Values(KindCase{"Hebb", LearningRule{}},
                    KindCase{"PseudoInverse", LearningRule{RuleKind::PseudoInverse}},
                    KindCase{"Storkey", LearningRule{RuleKind::Storkey}},
                    KindCase{"Polynomial", LearningRule{RuleKind::DensePolynomial, 5, 0}},
                    KindCase{"Exponential", LearningRule{RuleKind::DenseExponential, 3, 0}},
                    // e^(beta (a - N) / N) far below the least double: d underflows.
                    KindCase{"ExponentialSharp", LearningRule{RuleKind::DenseExponential, 3, 1e6}}),
    [](const auto& info) { return info.param.Name; });

TEST(RunAtTemperature, RefusesABadTemperatureChangingNothing) {
    Net net = Learned(LearningRule{}, 4);
    const std::string before = net.StateText();
    SeededRandom random(1);
    // Zero itself is a valid temperature, so the least negative double marks the edge. NaN needs
    // care because every ordered comparison with it is false, and a test for t < 0 alone would let
    // it pass.
    for (const double t : {-0.5, -Least, Infinity, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(net.RunAtTemperature(t, 100, RunControl{}, random), std::invalid_argument);
    EXPECT_EQ(net.StateText(), before);
}

TEST(RunAtTemperature, StopsWhenCancelledAndReportsProgress) {
    Net net = Learned(LearningRule{}, 4);
    std::atomic<bool> cancel{false};
    std::vector<std::int64_t> progress;
    RunControl control;
    control.Cancel = &cancel;
    control.Progress = [&](std::int64_t done) { progress.push_back(done); };
    std::int64_t updates = 0;
    // `updates` counts flips here, as the callback runs only when a neuron changes. The flag
    // becomes true at the third flip, and the run must stop before a fourth would set it to false
    // again.
    control.Flip = [&](int, int) { cancel = ++updates == 3; };
    SeededRandom random(2);
    const RunReport report = net.RunAtTemperature(5, 100000, control, random);
    EXPECT_TRUE(report.Cancelled);
    EXPECT_EQ(report.Flips, 3);
    ASSERT_FALSE(progress.empty());
    // The final count is reported for a cancelled run too.
    EXPECT_EQ(progress.back(), report.Updates);
}

/* P = 1, N = 400, Hebb, from the pattern, 50 N updates: the mean final overlap over `trials`
   seeds. */
double MeanFinalOverlap(double t, int trials) {
    double sum = 0;
    for (int trial = 0; trial < trials; ++trial) {
        // Each temperature and trial gets its own seed. The temperature enters in whole
        // thousandths, so 0.5 becomes 500, and values closer together than that can share seeds.
        SeededRandom random(SeededRandom::Derive(20, static_cast<std::uint64_t>(t * 1000), trial));
        Net net(20, 20);
        net.InitPatterns(1);
        for (int i = 0; i < 400; ++i)
            net.SetNeuron(i % 20, i / 20, random.Below(2) == 0 ? -1 : 1);
        net.StorePattern(0);
        net.LearnWeights();
        // StorePattern leaves the state as it was, so the run starts on the pattern itself, with
        // overlap 1.
        net.RunAtTemperature(t, 50 * 400, RunControl{}, random);
        std::int64_t m = 0;
        for (int i = 0; i < 400; ++i)
            m += net.PatternValue(0, i % 20, i / 20) * net.GetNeuron(i % 20, i / 20);
        // If 380 neurons agree with the pattern and 20 differ, m is 360 and the overlap 0.9.
        sum += static_cast<double>(m) / 400;
    }
    // `trials` must be above 0, or this is 0 / 0.
    return sum / trials;
}

/* Over 100 seeds the final overlap measured mean 0.9575, 0.7055, 0.4637 and 0.0043 with spreads
   0.015, 0.059, 0.164 and 0.117 at T = 0.5, 0.8, 0.9 and 1.2: near T_c = 1 the finite network
   lowers the mean (a few runs cross to -m) and widens it. The tolerances are about four standard
   errors of a mean of 20 runs, plus that lowering at T = 0.9. */
TEST(MeanField, FinalOverlapFollowsTanhOfMOverT) {
    // Theory is the solution of m = tanh(m / T) with the largest m: at T = 0.5, tanh(0.9575 / 0.5)
    // is 0.9575 again. Above T = 1 only m = 0 solves it.
    const struct {
        double T, Theory, Tolerance;
    } cases[] = {{0.5, 0.9575, 0.015}, {0.8, 0.7104, 0.055}, {0.9, 0.5254, 0.2}, {1.2, 0, 0.1}};
    for (const auto& c : cases)
        EXPECT_NEAR(MeanFinalOverlap(c.T, 20), c.Theory, c.Tolerance) << "T = " << c.T;
}

} // namespace
} // namespace ormasto
