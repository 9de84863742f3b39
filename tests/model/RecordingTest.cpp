// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Recording.h"
#include "model/Netz.h"
#include "model/Rule.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace ormasto {
namespace {

// Checks that a recording of a network's run gives back the states, neurons and update numbers of
// that run. Position k stands for the state after k flips and position 0 for the start; the flip
// leading to position k is neuron NeuronOf(k - 1), made in update UpdateAt(k). The larger tests
// make one run twice from copies of the same start, with equal draws or coins of the same seed,
// record the first and compare it with the second made in smaller portions. StateOf and SetStateTo
// carry a net's grid to and from a flat vector in index order, the form a recording takes and
// returns.
std::vector<int> StateOf(const Net& net) {
    std::vector<int> state;
    for (int i = 0; i < net.NeuronCount(); ++i)
        state.push_back(net.GetNeuron(net.IndexToX(i), net.IndexToY(i)));
    return state;
}

// Takes n numbers from the generator, so the order of the calls decides which state a given seed
// yields.
std::vector<int> RandomState(int n, std::mt19937& random) {
    std::vector<int> state(n);
    for (int& s : state)
        s = random() % 2 ? 1 : -1;
    return state;
}

// The state must hold at least NeuronCount() values, since the index into it is not checked.
void SetStateTo(Net& net, const std::vector<int>& state) {
    for (int i = 0; i < net.NeuronCount(); ++i)
        net.SetNeuron(net.IndexToX(i), net.IndexToY(i), state[i]);
}

// Selects how Network fills the weights: Hebb and Pseudoinverse learn three random patterns,
// Explicit draws a weight for each pair and stores no patterns.
enum class Weights { Hebb, Explicit, Pseudoinverse };

/* A network of random patterns and a random state, its weights of the given kind. */
Net Network(int x, int y, Weights weights, std::mt19937& random) {
    Net net(x, y);
    const int n = net.NeuronCount();
    if (weights == Weights::Explicit) {
        std::normal_distribution<double> w;
        // Visits each pair once, with i < j: 30 neurons give 435 draws. SetWeight also sets the
        // mirrored weight.
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                net.SetWeight(i, j, w(random));
    } else {
        // Braced initialisers are evaluated left to right, so the three patterns take their
        // numbers from the generator in a fixed order.
        net.ReplacePatterns(
            {RandomState(n, random), RandomState(n, random), RandomState(n, random)});
        if (weights == Weights::Hebb)
            net.LearnWeights();
        else
            net.LearnWeights(LearningRule{RuleKind::PseudoInverse});
    }
    // The state comes from what the generator yields after the weights. Hebb and Pseudoinverse
    // have used the same draws by then and share a start for one seed; Explicit has used others.
    SetStateTo(net, RandomState(n, random));
    return net;
}

/* The draws of a run, fixed beforehand, so that a step-by-step run makes the same updates. */
struct Draws {
    std::vector<int> Neurons;
    std::size_t Next = 0;
    // The returned function holds a pointer to this object and moves its Next, so the object must
    // stay in place for as long as the function is called. Neurons must hold enough entries,
    // because running past its end is not checked.
    NeuronDraw Draw() {
        return [this](int) { return Neurons[Next++]; };
    }
};

// A temperature of 0 still goes through RunAtTemperature; a negative one selects Run. HebbAtZero
// and Hebb therefore test different paths.
struct RunCase {
    std::string Name;
    Weights Kind;
    double Temperature; // < 0: Net::Run by drawn neurons
};

class Replay : public testing::TestWithParam<RunCase> {};

/* Every position of a recorded run against the same run made one update at a time: the state
   after each flip and the update that made it. */
TEST_P(Replay, EveryPositionIsTheStateAfterThatManyFlipsOfTheSameRun) {
    const RunCase& run = GetParam();
    std::mt19937 random(7);
    const Net start = Network(6, 5, run.Kind, random);
    const int n = start.NeuronCount();
    constexpr std::int64_t Steps = 600;
    Draws draws;
    for (int u = 0; u < Steps; ++u)
        draws.Neurons.push_back(static_cast<int>(random() % n));

    Net recorded = start;
    // The recording is given the state before the run, since its positions are counted from there.
    Recording recording(StateOf(start));
    RunControl control;
    control.Record = &recording;
    SeededRandom coins(11);
    if (run.Temperature < 0) {
        control.Draw = draws.Draw();
        recorded.Run(Steps, control);
    } else {
        recorded.RunAtTemperature(run.Temperature, Steps, control, coins);
    }

    Net stepwise = start;
    // Built from the list of neurons alone, so Next starts at 0 again. A copy of the whole struct
    // would go on behind the draws the recorded run has already used.
    Draws again{draws.Neurons};
    SeededRandom sameCoins(11);
    RunControl one;
    one.Draw = again.Draw();
    std::int64_t flips = 0;
    EXPECT_EQ(recording.StateAt(0), StateOf(start));
    EXPECT_EQ(recording.UpdateAt(0), 0);
    for (std::int64_t u = 1; u <= Steps; ++u) {
        // The draws and sameCoins keep their place between calls, so 600 runs of one update use
        // them up just as one run of 600 does.
        const RunReport made = run.Temperature < 0
                                   ? stepwise.Run(1, one)
                                   : stepwise.RunAtTemperature(run.Temperature, 1, one, sameCoins);
        // An update without a flip makes no new position but still counts in u. If updates 1 and 2
        // keep their neurons and update 3 flips one, flips becomes 1 and UpdateAt(1) must be 3.
        if (made.Flips == 0)
            continue;
        ++flips;
        // Stops the test here if the recording has too few flips, before StateAt is asked for a
        // position beyond its end.
        ASSERT_LE(flips, recording.Flips());
        ASSERT_EQ(recording.StateAt(flips), StateOf(stepwise)) << "flip " << flips;
        ASSERT_EQ(recording.UpdateAt(flips), u) << "flip " << flips;
    }
    // A run without flips would have skipped the comparisons in the loop, and the test would have
    // shown nothing.
    EXPECT_GT(flips, 0);
    EXPECT_EQ(recording.Flips(), flips);
    EXPECT_EQ(recording.StateAt(recording.Flips()), StateOf(recorded));
    EXPECT_EQ(recording.Updates(), Steps);
    EXPECT_FALSE(recording.Cut());
    EXPECT_FALSE(recording.BySweeps());
}

INSTANTIATE_TEST_SUITE_P(Runs, Replay,
                         testing::Values(RunCase{"Hebb", Weights::Hebb, -1},
                                         RunCase{"Explicit", Weights::Explicit, -1},
                                         RunCase{"Pseudoinverse", Weights::Pseudoinverse, -1},
                                         RunCase{"HebbAtTemperature", Weights::Hebb, 0.8},
                                         RunCase{"ExplicitAtTemperature", Weights::Explicit, 1.5},
                                         RunCase{"HebbAtZero", Weights::Hebb, 0}),
                         [](const testing::TestParamInfo<RunCase>& info) {
                             // GoogleTest builds the test's name from this, so the names must
                             // differ and consist of letters, digits and underscores.
                             return info.param.Name;
                         });

/* A long run at a high temperature with no weights flips about every other update, across
   several checkpoints: at the checkpoints' edges and between them each position is the state
   after that many flips of the same run made one update at a time, with the update of its flip;
   and each is the start with the recorded flips applied in order. */
TEST(Recording, PositionsAcrossCheckpointsAreThoseOfTheRunStepByStep) {
    std::mt19937 random(3);
    Net start(40, 25);
    SetStateTo(start, RandomState(start.NeuronCount(), random));
    // With about half the updates flipping, this gives roughly 2 * CheckpointEvery + 500 flips,
    // enough to pass the second checkpoint and its next position, as asserted below.
    constexpr std::int64_t Steps = 4 * Recording::CheckpointEvery + 1000;
    Net net = start;
    Recording recording(StateOf(start));
    RunControl control;
    control.Record = &recording;
    SeededRandom coins(5);
    net.RunAtTemperature(100, Steps, control, coins);
    ASSERT_GT(recording.Flips(), 2 * Recording::CheckpointEvery + 2);
    EXPECT_EQ(recording.StateAt(recording.Flips()), StateOf(net));

    // The positions are gathered in ascending order, which the single pass below relies on.
    // Position -1 of the first checkpoint is dropped by the range test, and the final position may
    // stand in the list twice.
    std::vector<std::int64_t> positions;
    for (std::int64_t c = 0; c * Recording::CheckpointEvery <= recording.Flips(); ++c)
        for (const std::int64_t d : {-1, 0, 1, 77})
            if (const std::int64_t k = c * Recording::CheckpointEvery + d;
                k >= 0 && k <= recording.Flips())
                positions.push_back(k);
    positions.push_back(recording.Flips());

    Net stepwise = start;
    SeededRandom sameCoins(5);
    // Starts as the start state and is changed by NeuronOf alone, so it tests the recorded neurons
    // apart from the states the recording rebuilds.
    std::vector<int> applied = StateOf(start);
    std::int64_t flips = 0;
    ASSERT_EQ(positions.front(), 0);
    EXPECT_EQ(recording.StateAt(0), StateOf(start));
    // Position 0 has been compared above; the loop compares after a flip and would not come to it.
    std::size_t next = 1;
    for (std::int64_t u = 1; u <= Steps && next < positions.size(); ++u) {
        if (stepwise.RunAtTemperature(100, 1, RunControl{}, sameCoins).Flips == 0)
            continue;
        // Read before flips is raised: the flip from position k to k + 1 has index k.
        const int i = recording.NeuronOf(flips);
        applied[i] = -applied[i];
        ++flips;
        // A loop rather than a single test, so that a position standing twice is passed both
        // times.
        for (; next < positions.size() && positions[next] == flips; ++next) {
            ASSERT_EQ(recording.StateAt(flips), StateOf(stepwise)) << "position " << flips;
            ASSERT_EQ(recording.StateAt(flips), applied) << "position " << flips;
            ASSERT_EQ(recording.UpdateAt(flips), u) << "position " << flips;
        }
    }
    // Shows that the loop ended because the positions were used up and not because the updates ran
    // out.
    EXPECT_EQ(next, positions.size());
}

TEST(Recording, KeepsTheFirstFlipsUpToItsLimitAndKnowsItWasCut) {
    std::mt19937 random(9);
    const Net start = Network(8, 8, Weights::Hebb, random);
    Net full = start;
    Recording whole(StateOf(start));
    RunControl control;
    control.Record = &whole;
    SeededRandom coins(2);
    full.RunAtTemperature(2, 2000, control, coins);
    // The full run must go beyond 40 flips, or the limit below would cut nothing.
    ASSERT_GT(whole.Flips(), 40);

    Net cut = start;
    Recording first(StateOf(start), 40);
    control.Record = &first;
    SeededRandom sameCoins(2);
    cut.RunAtTemperature(2, 2000, control, sameCoins);
    EXPECT_EQ(StateOf(cut), StateOf(full)); // the run itself goes on
    EXPECT_EQ(first.Flips(), 40);
    EXPECT_TRUE(first.Cut());
    EXPECT_FALSE(whole.Cut());
    // The updates are counted to the end of the run, though flips past the limit are not kept.
    EXPECT_EQ(first.Updates(), 2000);
    for (const std::int64_t k : {0, 1, 20, 39, 40}) {
        EXPECT_EQ(first.StateAt(k), whole.StateAt(k)) << "position " << k;
        EXPECT_EQ(first.UpdateAt(k), whole.UpdateAt(k)) << "position " << k;
    }
    // Position 41 exists in the whole recording but lies past the last one kept here.
    EXPECT_THROW(first.StateAt(41), std::out_of_range);
}

/* A cancelled run is recorded as far as it went: its end is the network's state then. */
TEST(Recording, ACancelledRunEndsWhereItStopped) {
    std::mt19937 random(12);
    Net net = Network(9, 9, Weights::Hebb, random);
    Recording recording(StateOf(net));
    std::atomic<bool> cancel{false};
    RunControl control;
    control.Record = &recording;
    control.Cancel = &cancel;
    int flips = 0;
    // Asks for the stop from inside the fifth flip. The run must notice it before another update
    // is made, so the last update counted is the one of that flip.
    control.Flip = [&](int, int) {
        if (++flips == 5)
            cancel = true;
    };
    SeededRandom coins(4);
    const RunReport report = net.RunAtTemperature(3, 5000, control, coins);
    ASSERT_TRUE(report.Cancelled);
    EXPECT_EQ(recording.Flips(), 5);
    EXPECT_EQ(recording.Updates(), report.Updates);
    EXPECT_EQ(recording.UpdateAt(5), report.Updates);
    EXPECT_EQ(recording.StateAt(5), StateOf(net));
}

TEST(Recording, AtTheExactLimitIsNotCut) {
    // Four neurons at -1 and room for two flips. Neurons 0 and 3 flip, which fills the recording
    // exactly; being full does not count as cut.
    Recording recording(std::vector<int>(4, -1), 2);
    recording.Flip(1, 0);
    recording.Flip(2, 3);
    recording.Advance(2);
    EXPECT_FALSE(recording.Cut());
    EXPECT_EQ(recording.StateAt(2), (std::vector<int>{1, -1, -1, 1}));
}

/* Synchronous sweeps: the update number of a flip is its sweep, and the position after the
   flips of s sweeps is the state after RunSynchronous(s). */
TEST(Recording, SynchronousSweepsRecordWhichNeuronsFlippedInWhichSweep) {
    std::mt19937 random(4);
    const Net start = Network(12, 10, Weights::Explicit, random);
    Net net = start;
    Recording recording(StateOf(start));
    RunControl control;
    control.Record = &recording;
    const SweepReport report = net.RunSynchronous(50, control);
    ASSERT_GE(report.Sweeps, 2);
    EXPECT_TRUE(recording.BySweeps());
    EXPECT_EQ(recording.Updates(), report.Sweeps);
    EXPECT_EQ(recording.Flips(), report.Flips);
    EXPECT_EQ(recording.StateAt(recording.Flips()), StateOf(net));

    std::int64_t k = 0;
    for (int s = 1; s <= report.Sweeps; ++s) {
        // Moves k to the last position of sweep s. The range test stands first because UpdateAt
        // throws past the last flip. A sweep without flips leaves k where it is.
        while (k < recording.Flips() && recording.UpdateAt(k + 1) == s) {
            // Flips k and k + 1 belong to the same sweep, and their neurons have the indices k - 1
            // and k. The strict comparison also rules out one neuron flipping twice in a sweep.
            if (k > 0 && recording.UpdateAt(k) == s) {
                EXPECT_LT(recording.NeuronOf(k - 1), recording.NeuronOf(k)) << "index order";
            }
            ++k;
        }
        // Each comparison runs s sweeps from a fresh copy of the start, so a difference in one
        // sweep is not carried to the next by the test.
        Net swept = start;
        swept.RunSynchronous(s, RunControl{});
        ASSERT_EQ(recording.StateAt(k), StateOf(swept)) << "sweep " << s;
    }
    // Flips left over here would bear a number out of order or beyond the last sweep.
    EXPECT_EQ(k, recording.Flips());
}

TEST(Recording, RunsInARowNumberTheirUpdatesOn) {
    std::mt19937 random(6);
    const Net start = Network(7, 7, Weights::Hebb, random);
    Draws draws;
    for (int u = 0; u < 400; ++u)
        draws.Neurons.push_back(static_cast<int>(random() % start.NeuronCount()));

    Net once = start;
    Recording whole(StateOf(start));
    RunControl control;
    control.Record = &whole;
    control.Draw = draws.Draw();
    once.Run(400, control);

    Net twice = start;
    Recording parts(StateOf(start));
    Draws again{draws.Neurons};
    control.Record = &parts;
    control.Draw = again.Draw();
    // Both runs share one list of draws, so the second goes on at entry 150. Its updates 1 to 250
    // must be recorded as 151 to 400.
    twice.Run(150, control);
    twice.Run(250, control);
    ASSERT_GT(whole.Flips(), 0);
    ASSERT_EQ(parts.Flips(), whole.Flips());
    EXPECT_EQ(parts.Updates(), 400);
    for (std::int64_t k = 0; k <= whole.Flips(); ++k)
        EXPECT_EQ(parts.UpdateAt(k), whole.UpdateAt(k)) << "position " << k;
}

TEST(Recording, UpdateNumbersFarApartAreKeptExactly) {
    Recording recording(std::vector<int>(3, 1));
    // 2 to the power of 40 does not fit in 32 bits, so neither the number nor the gap before it
    // may be narrowed.
    const std::int64_t far = std::int64_t{1} << 40;
    recording.Flip(5, 1);
    recording.Flip(far, 2);
    recording.Flip(far + 1, 1);
    recording.Advance(far + 10);
    // A flip's number counts from the updates already advanced over: far + 10 and 3 give far + 13.
    recording.Flip(3, 0);
    EXPECT_EQ(recording.UpdateAt(1), 5);
    EXPECT_EQ(recording.UpdateAt(2), far);
    EXPECT_EQ(recording.UpdateAt(3), far + 1);
    EXPECT_EQ(recording.UpdateAt(4), far + 13);
    // Neuron 1 flipped twice and is back at 1, while neurons 0 and 2 flipped once.
    EXPECT_EQ(recording.StateAt(4), (std::vector<int>{-1, 1, -1}));
}

TEST(Recording, RefusesWhatItCannotHold) {
    // A state value must be 1 or -1; the 0 is refused.
    EXPECT_THROW(Recording(std::vector<int>{1, 0, -1}), std::invalid_argument);
    Recording recording(std::vector<int>(4, 1));
    EXPECT_THROW(recording.StateAt(-1), std::out_of_range);
    EXPECT_THROW(recording.StateAt(1), std::out_of_range);
    EXPECT_THROW(recording.UpdateAt(1), std::out_of_range);
    // Flip indices end one before positions do: without flips, position 0 exists but flip 0 does
    // not.
    EXPECT_THROW(recording.NeuronOf(0), std::out_of_range);

    // A recording of another size would be told neurons outside its bits.
    Net net(3, 3);
    net.SetWeight(0, 1, -1);
    const std::vector<int> before = StateOf(net);
    RunControl control;
    control.Record = &recording;
    control.Draw = [](int) { return 0; };
    SeededRandom coins(1);
    EXPECT_THROW(net.Run(10, control), std::invalid_argument);
    EXPECT_THROW(net.RunAtTemperature(1, 10, control, coins), std::invalid_argument);
    EXPECT_THROW(net.RunSynchronous(10, control), std::invalid_argument);
    // The refusal must come before the first update, so neither the nine neurons of the net nor
    // the recording of four has changed.
    EXPECT_EQ(StateOf(net), before);
    EXPECT_EQ(recording.Flips(), 0);
    EXPECT_EQ(recording.Updates(), 0);
}

} // namespace
} // namespace ormasto
