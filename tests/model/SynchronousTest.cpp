// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Netz.h"
#include "model/Rule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ormasto {
namespace {

// Lists the states by neuron index, the order in which SetStateTo takes them, so the result can be
// saved and put back.
std::vector<int> StateOf(const Net& net) {
    std::vector<int> state;
    for (int i = 0; i < net.NeuronCount(); ++i)
        state.push_back(net.GetNeuron(net.IndexToX(i), net.IndexToY(i)));
    return state;
}

// `state` must hold at least NeuronCount() values; its length is not checked.
void SetStateTo(Net& net, const std::vector<int>& state) {
    for (int i = 0; i < net.NeuronCount(); ++i)
        net.SetNeuron(net.IndexToX(i), net.IndexToY(i), state[i]);
}

// Advances the generator once per neuron. The order of the calls therefore decides which random
// state each pattern or start gets.
std::vector<int> RandomState(int n, std::mt19937& random) {
    std::vector<int> state(n);
    for (int& s : state)
        s = random() % 2 ? 1 : -1;
    return state;
}

/* The two neurons of the textbook's 2-cycle: w(0, 1) = -1, both +1. */
Net TwoNeuronCycle() {
    Net net(2, 1);
    // One call sets the weight in both directions, so each neuron's field is minus the state of
    // the other.
    net.SetWeight(0, 1, -1);
    SetStateTo(net, {1, 1});
    return net;
}

// Both neurons must be decided from the old state for the cycle to arise. From (+1, +1) each field
// is -1 and both turn; from (-1, -1) each is +1 and both turn back, four flips in all. Updated one
// at a time, neuron 0 would turn -1 and neuron 1 would then stay at +1, at rest.
TEST(Synchronous, TwoNeuronsOfNegativeWeightCycleWithPeriodTwo) {
    Net net = TwoNeuronCycle();
    std::vector<std::pair<int, int>> flips;
    RunControl control;
    control.Flip = [&](int i, int s) { flips.emplace_back(i, s); };
    // Fails the test if the run ever asks for a neuron; the 0 is returned only because the
    // callback needs a result.
    control.Draw = [](int) -> int {
        ADD_FAILURE() << "a synchronous run draws nothing";
        return 0;
    };
    const SweepReport report = net.RunSynchronous(1000, control);
    // (+1, +1) -> (-1, -1) -> (+1, +1): the repetition is seen after the second sweep.
    EXPECT_EQ(report.End, SweepEnd::TwoCycle);
    EXPECT_EQ(report.Sweeps, 2);
    EXPECT_EQ(report.Flips, 4);
    EXPECT_FALSE(report.Cancelled);
    EXPECT_EQ(StateOf(net), (std::vector<int>{1, 1}));
    // Flips are reported sweep by sweep and, within a sweep, by rising index.
    EXPECT_EQ(flips, (std::vector<std::pair<int, int>>{{0, -1}, {1, -1}, {0, 1}, {1, 1}}));
}

// After one sweep the state is (-1, -1), which differs from the start, so a cycle can't be told
// yet. A limit of 0 is valid and leaves the state alone, while a negative one throws.
TEST(Synchronous, TheLimitOfSweepsStopsARunThatDidNotSettle) {
    Net once = TwoNeuronCycle();
    const SweepReport one = once.RunSynchronous(1, RunControl{});
    EXPECT_EQ(one.End, SweepEnd::Neither);
    EXPECT_EQ(one.Sweeps, 1);
    EXPECT_EQ(StateOf(once), (std::vector<int>{-1, -1}));

    Net none = TwoNeuronCycle();
    const SweepReport zero = none.RunSynchronous(0, RunControl{});
    EXPECT_EQ(zero.End, SweepEnd::Neither);
    EXPECT_EQ(zero.Sweeps, 0);
    EXPECT_EQ(StateOf(none), (std::vector<int>{1, 1}));

    EXPECT_THROW(none.RunSynchronous(-1, RunControl{}), std::invalid_argument);
}

/* Neuron 0's field equals its threshold: it keeps its state, whichever it is. */
TEST(Synchronous, AThresholdTieKeepsTheState) {
    Net net(2, 1);
    net.SetWeight(0, 1, 1);
    net.SetThreshold(0, 1);
    // Neuron 0 has field 1 * 1 = 1, equal to its threshold, and keeps -1. Neuron 1 has field -1
    // against threshold 0 and turns -1. In the new state (-1, -1) both fields are -1, so nothing
    // would change any more.
    SetStateTo(net, {-1, 1});
    std::vector<std::pair<int, int>> flips;
    RunControl control;
    control.Flip = [&](int i, int s) { flips.emplace_back(i, s); };
    // The fixed point is reached by the last sweep allowed, and still recognised.
    const SweepReport report = net.RunSynchronous(1, control);
    EXPECT_EQ(report.End, SweepEnd::FixedPoint);
    EXPECT_EQ(report.Sweeps, 1);
    EXPECT_EQ(flips, (std::vector<std::pair<int, int>>{{1, -1}}));
    EXPECT_EQ(StateOf(net), (std::vector<int>{-1, -1}));

    // Now neuron 0 ties again, but at +1, and keeps that. Neuron 1 has field 1 and stays as well.
    // A sweep without a flip is not counted, hence 0.
    SetStateTo(net, {1, 1});
    const SweepReport kept = net.RunSynchronous(1000, RunControl{});
    EXPECT_EQ(kept.End, SweepEnd::FixedPoint);
    EXPECT_EQ(kept.Sweeps, 0);
    EXPECT_EQ(StateOf(net), (std::vector<int>{1, 1}));
}

TEST(Synchronous, AStoredPatternIsAFixedPointAfterNoSweeps) {
    Net net(12, 10);
    std::mt19937 random(5);
    net.InitPatterns(3);
    for (int k = 0; k < 3; ++k) {
        // StorePattern takes its values from the network's current state, so each random pattern
        // is first set as the state. All three must be stored before LearnWeights is called.
        SetStateTo(net, RandomState(net.NeuronCount(), random));
        net.StorePattern(k);
    }
    net.LearnWeights();
    for (int k = 0; k < 3; ++k) {
        net.RecallPattern(k);
        // A pattern that learning failed to make stable would break the expectations below for a
        // reason unrelated to the sweeps, so this is checked first.
        ASSERT_TRUE(net.Stable()) << "pattern " << k;
        const SweepReport report = net.RunSynchronous(1000, RunControl{});
        EXPECT_EQ(report.End, SweepEnd::FixedPoint);
        EXPECT_EQ(report.Sweeps, 0);
        EXPECT_EQ(report.Flips, 0);
    }
}

TEST(Synchronous, CancelIsReadBeforeEverySweep) {
    Net net = TwoNeuronCycle();
    std::atomic<bool> cancel{true};
    RunControl control;
    control.Cancel = &cancel;
    const SweepReport before = net.RunSynchronous(1000, control);
    EXPECT_TRUE(before.Cancelled);
    EXPECT_EQ(before.Sweeps, 0);
    EXPECT_EQ(StateOf(net), (std::vector<int>{1, 1}));

    cancel = false;
    std::vector<std::int64_t> progress;
    // Raises the flag after the first sweep. It is read before the second one, which would have
    // closed the cycle, so the run ends at (-1, -1) with neither end reached.
    control.Progress = [&](std::int64_t done) {
        progress.push_back(done);
        cancel = true;
    };
    const SweepReport after = net.RunSynchronous(1000, control);
    EXPECT_TRUE(after.Cancelled);
    EXPECT_EQ(after.End, SweepEnd::Neither);
    EXPECT_EQ(after.Sweeps, 1);
    EXPECT_EQ(StateOf(net), (std::vector<int>{-1, -1}));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1);
}

// One way of getting the weights. With Explicit set, Rule and Patterns are not read.
struct KindCase {
    // Becomes part of the test's name, so it must be unique among the cases and, as GoogleTest
    // requires, consist of letters, digits and underscores.
    std::string Name;
    bool Explicit; // random symmetric weights set one by one
    RuleKind Rule;
    int Patterns;
};

class SynchronousKinds : public testing::TestWithParam<KindCase> {
protected:
    // Builds a network of 42 neurons from one generator, so a case and a seed together fix the
    // weights and the start state.
    static Net Make(const KindCase& c, unsigned seed) {
        Net net(7, 6);
        std::mt19937 random(seed);
        if (c.Explicit) {
            std::uniform_real_distribution<double> weight(-1, 1);
            // Running j below i visits each pair once, 42 * 41 / 2 = 861 weights, and leaves out
            // the diagonal.
            for (int i = 0; i < net.NeuronCount(); ++i)
                for (int j = 0; j < i; ++j)
                    net.SetWeight(i, j, weight(random));
        } else {
            net.InitPatterns(c.Patterns);
            for (int k = 0; k < c.Patterns; ++k) {
                SetStateTo(net, RandomState(net.NeuronCount(), random));
                net.StorePattern(k);
            }
            net.LearnWeights(LearningRule{c.Rule});
        }
        // This has to come last: storing patterns leaves the network in the last of them, which
        // would be a special start rather than a random one.
        SetStateTo(net, RandomState(net.NeuronCount(), random));
        return net;
    }
};

/* Each neuron of one sweep decided as a single update would from the state before the sweep. */
TEST_P(SynchronousKinds, OneSweepDecidesEveryNeuronFromTheSameState) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        Net net = Make(GetParam(), seed);
        std::vector<int> expected;
        for (int i = 0; i < net.NeuronCount(); ++i) {
            // A copy for each neuron keeps the earlier decisions out of the state that the next
            // one sees.
            Net single = net;
            expected.push_back(single.UpdateNeuron(i));
        }
        const std::vector<int> start = StateOf(net);
        const SweepReport report = net.RunSynchronous(1, RunControl{});
        EXPECT_EQ(StateOf(net), expected) << "seed " << seed;
        // If no neuron would change, the start is already a fixed point and the sweep is not
        // counted.
        EXPECT_EQ(report.Sweeps, expected == start ? 0 : 1);
    }
}

TEST_P(SynchronousKinds, EndsInAFixedPointOrATwoCycle) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        Net net = Make(GetParam(), seed);
        const SweepReport report = net.RunSynchronous(1000, RunControl{});
        // An ASSERT, because the code below takes any end other than FixedPoint for a 2-cycle.
        ASSERT_NE(report.End, SweepEnd::Neither) << "seed " << seed;
        EXPECT_FALSE(report.Cancelled);
        if (report.End == SweepEnd::FixedPoint) {
            EXPECT_TRUE(net.Stable()) << "seed " << seed;
            continue;
        }
        // On a 2-cycle the state is not stable and comes back after two more sweeps.
        EXPECT_FALSE(net.Stable());
        const std::vector<int> end = StateOf(net);
        // Starting on the cycle, the run needs two sweeps to see its start again, so it stops in
        // the very state it began with.
        const SweepReport again = net.RunSynchronous(1000, RunControl{});
        EXPECT_EQ(again.End, SweepEnd::TwoCycle);
        EXPECT_EQ(again.Sweeps, 2);
        EXPECT_EQ(StateOf(net), end);
    }
}

// The explicit case carries a rule and a count only to fill the struct. With 30 patterns on 42
// neurons, the overloaded case is far beyond what Hebbian weights can store, so its runs start and
// end away from clean recall.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SynchronousKinds,
    testing::Values(KindCase{"Explicit", true, RuleKind::Hebb, 0},
                    KindCase{"Hebb", false, RuleKind::Hebb, 5},
                    KindCase{"HebbOverloaded", false, RuleKind::Hebb, 30},
                    KindCase{"PseudoInverse", false, RuleKind::PseudoInverse, 8},
                    KindCase{"Storkey", false, RuleKind::Storkey, 5},
                    KindCase{"DensePolynomial", false, RuleKind::DensePolynomial, 12},
                    KindCase{"DenseExponential", false, RuleKind::DenseExponential, 12}),
    [](const testing::TestParamInfo<KindCase>& info) { return info.param.Name; });

TEST(Synchronous, TheSameResultForAnyNumberOfThreads) {
    Net net(60, 50); // large enough to be split over threads
    std::mt19937 random(11);
    net.InitPatterns(40); // overloaded, so that it takes several sweeps
    for (int k = 0; k < 40; ++k) {
        SetStateTo(net, RandomState(net.NeuronCount(), random));
        net.StorePattern(k);
    }
    net.LearnWeights();
    SetStateTo(net, RandomState(net.NeuronCount(), random));
    std::vector<SweepReport> reports;
    std::vector<std::vector<int>> ends;
    for (const int threads : {1, 2, 3, 8}) {
        // Each run starts from its own copy, so the thread limit is the only difference between
        // them. The run with one thread comes first and serves as the reference.
        Net copy = net;
        copy.SetThreadLimit(threads);
        reports.push_back(copy.RunSynchronous(1000, RunControl{}));
        ends.push_back(StateOf(copy));
    }
    // Makes sure that the runs compared carry results over from one sweep to the next.
    EXPECT_GT(reports[0].Sweeps, 1);
    for (std::size_t t = 1; t < reports.size(); ++t) {
        EXPECT_EQ(reports[t].Sweeps, reports[0].Sweeps);
        EXPECT_EQ(reports[t].Flips, reports[0].Flips);
        EXPECT_EQ(reports[t].End, reports[0].End);
        EXPECT_EQ(ends[t], ends[0]);
    }
}

TEST(Mixture, IsTheSignOfTheSumAndMinusOneWhereItIsZero) {
    Net net(4, 1);
    net.InitPatterns(3);
    const std::vector<std::vector<int>> patterns{{1, 1, -1, -1}, {1, -1, 1, -1}, {1, -1, -1, 1}};
    net.ReplacePatterns(patterns);
    net.LearnWeights();
    // The sums are 3, -1, -1, -1, and their signs give the state expected.
    net.SetMixture({0, 1, 2});
    EXPECT_EQ(StateOf(net), (std::vector<int>{1, -1, -1, -1}));
    net.SetMixture({0, 1}); // sums 2, 0, 0, -2
    EXPECT_EQ(StateOf(net), (std::vector<int>{1, -1, -1, -1}));
    net.SetMixture({1});
    EXPECT_EQ(StateOf(net), patterns[1]);
    // Twice pattern 2 plus pattern 0 gives 3, -1, -3, 1. Were the repetition dropped, the sums
    // would be 2, 0, -2, 0 and neuron 3 would end at -1.
    net.SetMixture({2, 2, 0}); // a number twice counts twice
    EXPECT_EQ(StateOf(net), (std::vector<int>{1, -1, -1, 1}));
    // The coupling followed: its overlaps are those of the state.
    const std::vector<std::int64_t> overlaps(net.Overlaps().begin(), net.Overlaps().end());
    // The state now equals pattern 2, so that overlap is the full 4, and the other two patterns
    // each agree with it on two neurons and differ on two.
    EXPECT_EQ(overlaps, (std::vector<std::int64_t>{0, 0, 4}));
}

TEST(Mixture, BadNumbersChangeNothing) {
    Net net(3, 1);
    EXPECT_THROW(net.SetMixture({0}), std::out_of_range); // no patterns
    net.InitPatterns(2);
    net.ReplacePatterns({{1, 1, 1}, {1, -1, 1}});
    // No mixture of the two patterns gives this state, since both have +1 at neurons 0 and 2. A
    // partly applied call would therefore show.
    SetStateTo(net, {-1, 1, -1});
    EXPECT_THROW(net.SetMixture({}), std::invalid_argument);
    // Number 0 is valid and 2 is not, so the whole list must be checked before the state is
    // touched.
    EXPECT_THROW(net.SetMixture({0, 2}), std::out_of_range);
    EXPECT_THROW(net.SetMixture({-1}), std::out_of_range);
    EXPECT_EQ(StateOf(net), (std::vector<int>{-1, 1, -1}));
}

} // namespace
} // namespace ormasto
