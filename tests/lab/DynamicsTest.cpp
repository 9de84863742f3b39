// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Dynamics.h"
#include "lab/Analysis.h"
#include "lab/Capacity.h"
#include "tests/lab/Builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

namespace ormasto {
namespace {

/* A 10 x 10 network with five random patterns learned, the state a random one. */
Net RandomLearned(std::uint64_t seed, int patterns = 5) {
    // Patterns and start state come from the one generator, so the seed and the pattern count
    // together fix the whole network.
    SeededRandom random(seed);
    return Learned(10, 10, RandomValues(patterns, 100, random), RandomValues(1, 100, random)[0]);
}

/* Random symmetric weights in -1..1 (so explicit) and random thresholds in -0.3..0.3. */
Net RandomExplicit(std::uint64_t seed) {
    // One generator supplies the weights, then the thresholds, then the state. Adding or dropping
    // a draw in an earlier step changes everything after it for every seed.
    SeededRandom random(seed);
    Net net(6, 5);
    const int n = net.NeuronCount();
    // Visiting only j > i sets each of the 435 pairs of the 30 neurons once and leaves the
    // diagonal alone. A draw of 500 becomes 500 / 1000 - 1 = -0.5.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            net.SetWeight(i, j, random.Below(2001) / 1000.0 - 1);
    // A draw of 450 becomes 450 / 1000 - 0.3 = 0.15.
    for (int i = 0; i < n; ++i)
        net.SetThreshold(i, random.Below(601) / 1000.0 - 0.3);
    SetValues(net, RandomValues(1, n, random)[0]);
    return net;
}

// A grid, the share to distort and the number of neurons that must flip: Percent of X * Y, rounded
// to the nearest whole number with halves going up.
struct DistortCase {
    int X, Y;
    double Percent;
    int Flipped;
};

class DistortTable : public testing::TestWithParam<DistortCase> {};

TEST_P(DistortTable, FlipsExactlyTheShareOfDistinctNeurons) {
    const DistortCase& c = GetParam();
    Net net(c.X, c.Y);
    SeededRandom random(5);
    // The state is copied before the call because Distort changes the network in place.
    const Values before = StateOf(net);
    const std::vector<int> flipped = Distort(net, c.Percent, random);
    EXPECT_EQ(static_cast<int>(flipped.size()), c.Flipped);
    // A set drops duplicates, so equal sizes prove that no neuron was reported twice. A repeated
    // one would be flipped back and the share missed.
    EXPECT_EQ(std::set<int>(flipped.begin(), flipped.end()).size(), flipped.size());
    const Values after = StateOf(net);
    int changed = 0;
    // Changes are counted over the whole grid, independently of the returned list. A neuron that
    // flipped without being reported would make this count too high.
    for (int i = 0; i < net.NeuronCount(); ++i)
        changed += after[i] != before[i];
    EXPECT_EQ(changed, c.Flipped);
    for (const int i : flipped)
        EXPECT_EQ(after[i], -before[i]);
}

// Besides the empty and the full share, the rows pin the rounding: 33.3 % of 100 gives 33, 99.9 %
// of 21 is 20.979 and gives 21, and 16.6 % of 3 is 0.498 and gives 0.
INSTANTIATE_TEST_SUITE_P(Shares, DistortTable,
                         testing::Values(DistortCase{10, 10, 0, 0}, DistortCase{10, 10, 10, 10},
                                         DistortCase{10, 10, 100, 100},
                                         DistortCase{10, 10, 33.3, 33},
                                         DistortCase{2, 2, 12.5, 1}, // 0.5 rounds up
                                         DistortCase{3, 1, 50, 2},   // and so does 1.5
                                         DistortCase{3, 1, 16.6, 0}, DistortCase{1, 1, 100, 1},
                                         DistortCase{7, 3, 99.9, 21}));

// Shares just outside 0..100, a huge negative one, and NaN and infinity. NaN needs its own row
// because it compares false with both limits, so a plain "below 0 or above 100" test would let it
// pass.
class BadShare : public testing::TestWithParam<double> {};

TEST_P(BadShare, ChangesNothing) {
    Net net = RandomLearned(3);
    const Values before = StateOf(net);
    // Two generators with the same seed: if their next bits still agree after the refused call,
    // Distort threw before drawing anything.
    SeededRandom random(9), untouched(9);
    EXPECT_THROW(Distort(net, GetParam(), random), std::invalid_argument);
    EXPECT_EQ(StateOf(net), before);
    EXPECT_EQ(random.Bits(), untouched.Bits());
}

INSTANTIATE_TEST_SUITE_P(Shares, BadShare,
                         testing::Values(-0.001, 100.001, -1e300,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity()));

TEST(Distort, ChoosesEveryNeuronAlike) {
    Net net(2, 2);
    SeededRandom random(11);
    std::vector<int> chosen(4, 0);
    // 25 % of four neurons is one per round, so at(0) has an element to read. Over 4000 rounds
    // each neuron expects 1000 choices with a standard deviation of about 27, which puts the
    // tolerance of 150 beyond five deviations. The network is not reset between rounds.
    for (int round = 0; round < 4000; ++round)
        ++chosen[Distort(net, 25, random).at(0)];
    for (const int count : chosen)
        EXPECT_NEAR(count, 1000, 150);
}

class EnergyOverARun : public testing::TestWithParam<bool> {};

TEST_P(EnergyOverARun, NeverRisesAndEndsAtTheNetworksEnergy) {
    const bool learned = GetParam();
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        Net net = learned ? RandomLearned(seed) : RandomExplicit(seed);
        // Gives the learned network thresholds from -0.3 to 0.3 in a cycle of seven: neuron 0 gets
        // -0.3, neuron 9 gets (2 - 3) / 10 = -0.1. RandomExplicit has already set its own.
        if (learned)
            for (int i = 0; i < net.NeuronCount(); ++i)
                net.SetThreshold(i, (i % 7 - 3) / 10.0);
        SeededRandom random(seed);
        // The recorder must exist before the run, since afterwards it hears only of flips. Its
        // limit of a million points lies above the cap of 100,000 updates, so no flip is thinned
        // away and the trace has one point per flip plus the start.
        TraceRecorder recorder(net, 1'000'000);
        RunControl control;
        control.Draw = DrawFrom(random);
        control.Flip = [&](int i, int s) { recorder.Flip(i, s); };
        const StableRunReport report = RunUntilStable(net, control, 100'000);
        const Trace trace = recorder.Finish();
        ASSERT_EQ(static_cast<std::int64_t>(trace.Energy.size()), report.Flips + 1);
        // Without a flip the loop below would have nothing to compare and the test would pass
        // emptily.
        ASSERT_GT(report.Flips, 0);
        // The margin of 1e-9 lets through rounding and flips that leave the energy equal.
        for (std::size_t p = 1; p < trace.Energy.size(); ++p)
            ASSERT_LT(trace.Energy[p], trace.Energy[p - 1] + 1e-9) << "flip " << p;
        // The last point, reached through the reported flips, must agree with the energy computed
        // afresh from the final network. The overlaps below are held against Analyse in the same
        // way.
        EXPECT_NEAR(trace.Energy.back(), Energy(net), 1e-9);
        const Analysis analysis = Analyse(net);
        // PatternHigh is the highest pattern index, not a count, hence the inclusive bound.
        for (int k = 0; k <= net.PatternHigh(); ++k)
            EXPECT_DOUBLE_EQ(trace.Overlaps[k].back(), analysis.Patterns[k].Share);
    }
}

INSTANTIATE_TEST_SUITE_P(Weights, EnergyOverARun, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             // GoogleTest appends this to the test name, so it has to be unique
                             // within the suite and made of letters, digits or underscores.
                             return info.param ? "Learned" : "Explicit";
                         });

TEST(Trace, ThinsALongRunToEvenlySpreadPoints) {
    Net net = RandomLearned(4);
    // At most eight points may be kept of the 500 flips made below, so the recorder has to thin.
    TraceRecorder recorder(net, 8);
    const Values start = StateOf(net);
    for (int round = 0; round < 50; ++round)
        for (int i = 0; i < 10; ++i) {
            // ToggleNeuron counts columns and rows from 1, GetNeuron and the recorder from 0, so
            // all three mean neuron i of the first row. The toggle comes first because the
            // recorder is told the new state.
            net.ToggleNeuron(i + 1, 1);
            recorder.Flip(i, net.GetNeuron(i, 0));
        }
    const Trace trace = recorder.Finish();
    ASSERT_LE(trace.Flips.size(), 8u);
    ASSERT_GE(trace.Flips.size(), 4u);
    EXPECT_EQ(trace.Flips.front(), 0);
    EXPECT_EQ(trace.Flips.back(), 500);
    const std::int64_t stride = trace.Flips[1];
    // The last point is left out because the end of the run need not fall on a multiple of the
    // stride. With a stride of 128 the points would be 0, 128, 256, 384 and 500.
    for (std::size_t p = 1; p + 1 < trace.Flips.size(); ++p)
        EXPECT_EQ(trace.Flips[p], static_cast<std::int64_t>(p) * stride);
    EXPECT_EQ(trace.Energy.size(), trace.Flips.size());
    EXPECT_EQ(trace.Overlaps.at(4).size(), trace.Flips.size());
    // 500 flips of ten neurons, each flipped 50 times, end at the start.
    EXPECT_EQ(StateOf(net), start);
    EXPECT_DOUBLE_EQ(trace.Energy.back(), trace.Energy.front());
}

TEST(Trace, CarriesInfiniteAndNaNThresholdsAsTheSumDoes) {
    Net net = RandomLearned(6);
    // One infinite threshold makes the energy infinite, with a sign that depends on the state of
    // neuron 3. Flipping that neuron turns the sign, and adding the change to the old value would
    // give infinity minus infinity, which is NaN. EXPECT_EQ fails on NaN, so the trace must end at
    // the very infinity that Energy returns.
    net.SetThreshold(3, std::numeric_limits<double>::infinity());
    TraceRecorder recorder(net);
    const int before = net.GetNeuron(3, 0);
    net.ToggleNeuron(4, 1);
    recorder.Flip(3, -before);
    EXPECT_EQ(recorder.Finish().Energy.back(), Energy(net));
    // With opposite infinities on neurons 3 and 7 the states decide whether the terms cancel to
    // NaN or add up to one infinity. The check therefore asks only that recorder and Energy agree
    // on it.
    net.SetThreshold(7, -std::numeric_limits<double>::infinity());
    TraceRecorder both(net);
    EXPECT_EQ(std::isnan(both.Finish().Energy.back()), std::isnan(Energy(net)));
    // A NaN threshold spoils the sum whatever the states are, so here the outcome can be stated
    // outright.
    net.SetThreshold(0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(TraceRecorder(net).Finish().Energy.back()));
}

/* A run's control that draws from `random`, counts the flips and keeps the last progress told;
   its callbacks point into it, so it stays where it was made. */
struct CountedRun {
    explicit CountedRun(SeededRandom& random) {
        Control.Draw = DrawFrom(random);
        Control.Flip = [this](int, int) { ++Flips; };
        Control.Progress = [this](std::int64_t done) { Told = done; };
    }
    // A copy's callbacks would still count into the original. Deleting the copy operations also
    // keeps the compiler from supplying moves.
    CountedRun(const CountedRun&) = delete;
    CountedRun& operator=(const CountedRun&) = delete;

    std::int64_t Flips = 0;
    // Starts at -1 so that "never told" differs from "told 0 updates".
    std::int64_t Told = -1;
    RunControl Control;
};

class UntilStable : public testing::TestWithParam<bool> {};

TEST_P(UntilStable, EndsStableAfterTheUpdatesOfAPlainRun) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        Net net = GetParam() ? RandomLearned(seed) : RandomExplicit(seed);
        // The copy keeps the start state for the replays below, as the run changes net itself.
        const Net start = net;
        SeededRandom random(seed);
        CountedRun counted(random);
        const StableRunReport report = RunUntilStable(net, counted.Control, DefaultUpdateCap(net));
        EXPECT_TRUE(report.Stable);
        EXPECT_TRUE(net.Stable());
        EXPECT_FALSE(report.Cancelled);
        EXPECT_EQ(report.Flips, counted.Flips);
        // Progress must be told once more at the end, otherwise the last value would lag behind
        // the total.
        EXPECT_EQ(counted.Told, report.Updates);
        EXPECT_LE(report.SettledAfter, report.Updates);

        // The same draws in one plain run reach the same state, first at the last flip.
        for (const std::int64_t steps : {report.Updates, report.SettledAfter}) {
            Net plain = start;
            // Each replay needs a freshly seeded generator to meet the same draws from the first
            // one on.
            SeededRandom again(seed);
            RunControl same;
            same.Draw = DrawFrom(again);
            plain.Run(steps, same);
            EXPECT_EQ(StateOf(plain), StateOf(net)) << steps << " updates";
        }
        Net early = start;
        SeededRandom again(seed);
        RunControl same;
        same.Draw = DrawFrom(again);
        // SettledAfter counts updates up to and including the last flip. One update fewer leaves
        // that flip undone, so the states must differ; this needs a start that is not already
        // stable.
        early.Run(report.SettledAfter - 1, same);
        EXPECT_NE(StateOf(early), StateOf(net));
    }
}

INSTANTIATE_TEST_SUITE_P(Weights, UntilStable, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Learned" : "Explicit";
                         });

TEST(UntilStableCapped, StopsAtTheCapAndSaysSo) {
    Net net = RandomLearned(2);
    // From a stable start the run would end at once with Stable set, and the cap would go
    // untested.
    ASSERT_FALSE(net.Stable());
    SeededRandom random(2);
    RunControl control;
    control.Draw = DrawFrom(random);
    const StableRunReport report = RunUntilStable(net, control, 3);
    EXPECT_EQ(report.Updates, 3);
    EXPECT_FALSE(report.Stable);
    EXPECT_FALSE(report.Cancelled);
    EXPECT_EQ(RunUntilStable(net, control, 0).Updates, 0);
}

TEST(UntilStableCapped, AStableStartMakesNoUpdate) {
    // The state equals the only learned pattern and is stable from the outset. Stability thus has
    // to be tested before the first update, not just after one.
    Net net = Learned(2, 2, {{1, 1, -1, -1}}, {1, 1, -1, -1});
    SeededRandom random(1);
    RunControl control;
    control.Draw = DrawFrom(random);
    const StableRunReport report = RunUntilStable(net, control, 1000);
    EXPECT_TRUE(report.Stable);
    EXPECT_EQ(report.Updates, 0);
}

TEST(UntilStableCapped, StopsWhenCancelled) {
    Net net = RandomLearned(8);
    SeededRandom random(8);
    std::atomic<bool> cancel{false};
    RunControl control;
    control.Draw = DrawFrom(random);
    control.Cancel = &cancel;
    std::int64_t flips = 0;
    // Assigns the result of the comparison, so the flag goes up at exactly the third flip. No
    // later flip occurs to clear it, which is why the second run below finds it still set and
    // makes no update.
    control.Flip = [&](int, int) { cancel = ++flips == 3; };
    const StableRunReport report = RunUntilStable(net, control, DefaultUpdateCap(net));
    EXPECT_TRUE(report.Cancelled);
    EXPECT_EQ(report.Flips, 3);
    EXPECT_EQ(RunUntilStable(net, control, 1000).Updates, 0);
}

TEST(UntilStableCapped, RefusesTheApplicationsGenerator) {
    Net net = RandomLearned(1);
    // An empty RunControl has no Draw function. That must raise an exception instead of quietly
    // falling back on another source of numbers.
    EXPECT_THROW(RunUntilStable(net, RunControl{}, 10), std::invalid_argument);
}

TEST(ApplicationGenerator, IsLeftAloneByTheLab) {
    // Fifty draws serve as a fingerprint of the application's generator: a single stray draw by
    // the lab would shift the sequence.
    const auto draws = [] {
        std::vector<int> values;
        for (int d = 0; d < 50; ++d)
            values.push_back(RandomRange(0, 100));
        return values;
    };
    RandSeed(77);
    const std::vector<int> alone = draws();

    RandSeed(77);
    Net net = RandomLearned(12);
    // A clock seed makes the lab's work differ from one execution to the next, yet the final
    // comparison has to hold regardless.
    SeededRandom random = SeededRandom::FromClock();
    Distort(net, 30, random);
    TraceRecorder recorder(net);
    RunControl control;
    control.Draw = DrawFrom(random);
    control.Flip = [&](int i, int s) { recorder.Flip(i, s); };
    RunUntilStable(net, control, DefaultUpdateCap(net));
    Analyse(net);
    RunCapacity({.Columns = 5, .Rows = 5, .PatternsTo = 3, .Trials = 2});
    EXPECT_EQ(draws(), alone);
}

struct TracedCase {
    const char* name;
    RunLength length;
    bool learned;
};

class Traced : public testing::TestWithParam<TracedCase> {};

TEST_P(Traced, IsTheRunItselfWithTheTraceOfARecorder) {
    const TracedCase c = GetParam();
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        Net net = c.learned ? RandomLearned(seed) : RandomExplicit(seed);
        net.SetStepFactor(3);
        // Copied after the step factor is set, so both networks run equally long.
        Net plain = net;
        SeededRandom random(seed);
        // RunTraced has to record its own trace and still call the caller's Flip and Progress; the
        // counts are compared at the end.
        CountedRun counted(random);
        const TracedRun run = RunTraced(net, c.length, counted.Control);

        SeededRandom again(seed);
        TraceRecorder recorder(plain);
        RunControl same;
        same.Draw = DrawFrom(again);
        same.Flip = [&](int i, int s) { recorder.Flip(i, s); };
        TracedRun expected;
        // The expected result is rebuilt by hand from the plain run. A run of fixed length reports
        // no settling, hence 0 and false there. Points stays empty in both branches because the
        // trace is compared separately.
        if (c.length == RunLength::UntilStable) {
            const StableRunReport report = RunUntilStable(plain, same, DefaultUpdateCap(plain));
            expected = {report.Updates, report.Flips,     report.SettledAfter,
                        report.Stable,  report.Cancelled, {}};
        } else {
            const RunReport report = plain.Propagate(same);
            expected = {report.Updates, report.Flips, 0, false, report.Cancelled, {}};
            EXPECT_EQ(run.Updates, 3 * net.NeuronCount());
        }
        const Trace trace = recorder.Finish();
        EXPECT_EQ(StateOf(net), StateOf(plain));
        EXPECT_EQ(run.Updates, expected.Updates);
        EXPECT_EQ(run.Flips, expected.Flips);
        EXPECT_EQ(run.SettledAfter, expected.SettledAfter);
        EXPECT_EQ(run.Stable, expected.Stable);
        EXPECT_FALSE(run.Cancelled);
        EXPECT_EQ(run.Points.Flips, trace.Flips);
        // Exact equality of doubles is intended: both traces must come from the same arithmetic on
        // the same flips and be thinned alike.
        EXPECT_EQ(run.Points.Energy, trace.Energy);
        EXPECT_EQ(run.Points.Overlaps, trace.Overlaps);
        EXPECT_EQ(counted.Flips, run.Flips);
        EXPECT_EQ(counted.Told, run.Updates);
        EXPECT_LE(run.Updates, MostUpdates(plain, c.length));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Traced,
    testing::Values(TracedCase{"StepCountLearned", RunLength::StepCount, true},
                    TracedCase{"StepCountExplicit", RunLength::StepCount, false},
                    TracedCase{"UntilStableLearned", RunLength::UntilStable, true},
                    TracedCase{"UntilStableExplicit", RunLength::UntilStable, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Traced, MakesNoUpdateWhenCancelledAtTheStartOrWithoutSteps) {
    Net net = RandomLearned(9);
    const std::atomic<bool> cancelled{true};
    SeededRandom random(9);
    RunControl control;
    control.Draw = DrawFrom(random);
    control.Cancel = &cancelled;
    for (const RunLength length : {RunLength::StepCount, RunLength::UntilStable}) {
        const TracedRun run = RunTraced(net, length, control);
        EXPECT_EQ(run.Updates, 0);
        EXPECT_TRUE(run.Cancelled);
        // Even a run without updates yields a trace of one point, the start at 0 flips.
        EXPECT_EQ(run.Points.Flips, std::vector<std::int64_t>{0});
    }
    // A negative step factor must give 0 updates, not a negative count.
    net.SetStepFactor(-4);
    EXPECT_EQ(MostUpdates(net, RunLength::StepCount), 0);
    // This control carries no cancel flag, so the 0 updates follow from the step factor alone.
    EXPECT_EQ(
        RunTraced(net, RunLength::StepCount, RunControl{nullptr, {}, {}, DrawFrom(random)}).Updates,
        0);
}

/* At a temperature the trace is that of a recorder over the same run; at 0 the run is the plain
   one on the same draws, trace and all. */
TEST(TracedAtTemperature, IsTheRunWithTheTraceOfARecorder) {
    for (const double t : {0.0, 0.7}) {
        for (const bool learned : {true, false}) {
            Net net = learned ? RandomLearned(4) : RandomExplicit(4);
            net.SetStepFactor(3);
            Net plain = net;
            SeededRandom random(4);
            // The control may lack a Draw here because the generator is passed on its own.
            const TracedRun run = RunTracedAtTemperature(net, t, RunControl{}, random);

            SeededRandom again(4);
            TraceRecorder recorder(plain);
            RunControl same;
            same.Flip = [&](int i, int s) { recorder.Flip(i, s); };
            RunReport report;
            // The exact comparison with 0 works because t comes straight from the list above. Only
            // this branch draws through the control; RunAtTemperature takes the generator and the
            // step count as arguments.
            if (t == 0) {
                same.Draw = DrawFrom(again);
                report = plain.Propagate(same);
            } else {
                report = plain.RunAtTemperature(t, plain.StepCount(), same, again);
            }
            const Trace trace = recorder.Finish();
            EXPECT_EQ(StateOf(net), StateOf(plain));
            // Neither temperature may end the run early: 3 * 100 updates for the learned network,
            // 3 * 30 for the explicit one.
            EXPECT_EQ(run.Updates, 3 * net.NeuronCount());
            EXPECT_EQ(run.Flips, report.Flips);
            EXPECT_FALSE(run.Cancelled);
            EXPECT_EQ(run.Points.Flips, trace.Flips);
            EXPECT_EQ(run.Points.Energy, trace.Energy);
            EXPECT_EQ(run.Points.Overlaps, trace.Overlaps);
        }
    }
}

TEST(TracedAtTemperature, RefusesABadTemperatureBeforeAnything) {
    Net net = RandomLearned(5);
    const auto before = StateOf(net);
    SeededRandom random(5);
    // Infinity is refused along with negative values and NaN, so a mere check for t < 0 would not
    // do.
    for (const double t :
         {-1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(RunTracedAtTemperature(net, t, RunControl{}, random), std::invalid_argument);
    EXPECT_EQ(StateOf(net), before);
}

} // namespace
} // namespace ormasto
