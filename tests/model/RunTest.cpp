// SPDX-License-Identifier: GPL-3.0-or-later
#include "Twins.h"
#include "TwoByTwo.h"
#include "model/Netz.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace ormasto {
namespace {

/* Draws the given indexes one after the other, then 0. */
NeuronDraw Sequence(const std::vector<int>& indexes) {
    // The position is shared because a NeuronDraw may be copied: a copy goes on where the other
    // stopped instead of starting again. The indexes are not checked, so a test can pass one
    // outside the network.
    auto next = std::make_shared<std::size_t>(0);
    return [indexes, next](int) { return *next < indexes.size() ? indexes[(*next)++] : 0; };
}

TEST(Run, DrawsFromTheGivenDrawAndReportsEveryUpdate) {
    Net net = TwoByTwoLearned(); // at pattern 1, (+1, -1, +1, -1)
    // Column and row count from 1 here, so (2, 2) is neuron 3. GetNeuron in the callback below
    // counts from 0 and finds the same neuron at (1, 1).
    net.ToggleNeuron(2, 2);      // (+1, -1, +1, +1): neurons 0 and 3 would turn -1
    EXPECT_EQ(net.UnstableCount(), 2);
    EXPECT_FALSE(net.Stable());
    std::vector<std::pair<int, int>> flips;
    std::vector<std::int64_t> progress;
    RunControl control;
    // Neuron 3 turns to -1 first, which restores pattern 1. That also settles neuron 0, so the
    // remaining three updates change nothing and the report shows 4 updates with 1 flip.
    control.Draw = Sequence({3, 0, 3, 1});
    control.Flip = [&](int i, int s) {
        flips.emplace_back(i, s);
        EXPECT_EQ(net.GetNeuron(i % 2, i / 2), s) << "the network shows the flip already";
    };
    control.Progress = [&](std::int64_t done) { progress.push_back(done); };
    const RunReport report = net.Run(4, control);
    EXPECT_EQ(report.Updates, 4);
    EXPECT_EQ(report.Flips, 1);
    EXPECT_FALSE(report.Cancelled);
    EXPECT_EQ(flips, (std::vector<std::pair<int, int>>{{3, -1}}));
    // Only the last report is fixed, at the full count. How often progress is reported in between
    // is left open.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 4);
    EXPECT_TRUE(net.Stable());
    EXPECT_EQ(net.StateText(), " 1 -1\r\n 1 -1\r\n");
}

TEST(Run, NoStepsMakeNoUpdate) {
    Net net(3, 1);
    // A negative count is treated like 0: no update, no exception, and not reported as cancelled.
    for (const std::int64_t steps : {std::int64_t{0}, std::int64_t{-5}}) {
        const RunReport report = net.Run(steps, RunControl{});
        EXPECT_EQ(report.Updates, 0);
        EXPECT_FALSE(report.Cancelled);
    }
    net.SetStepFactor(0);
    EXPECT_EQ(net.Propagate(RunControl{}).Updates, 0);
}

TEST(Run, ADrawOutsideTheNetworkThrowsAfterTheUpdatesBefore) {
    Net net(2, 1);
    net.SetAllThresholds(-1);
    RunControl control;
    // With zero weights and a threshold of -1, d is 1, so the first draw turns neuron 1 from -1 to
    // 1. Index 2 is outside the two neurons and throws, and the first update is not taken back.
    control.Draw = Sequence({1, 2});
    EXPECT_THROW(net.Run(2, control), std::out_of_range);
    EXPECT_EQ(net.StateText(), " -1 1\r\n");
}

TEST(Run, EmptyDrawIsTheApplicationsGenerator) {
    Net net(5, 3);
    net.SetAllThresholds(-1); // every update that draws a neuron at -1 flips it
    RandSeed(5);
    std::vector<int> drawn;
    RunControl control;
    control.Flip = [&](int i, int) { drawn.push_back(i); };
    net.Run(30, control);
    RandSeed(5);
    std::vector<int> expected;
    std::vector<bool> up(15, false);
    // Repeats the run's draws from the same seed, one for each step whether or not the neuron
    // flips, or the two sequences would drift apart. A neuron at 1 stays there, so only its first
    // draw is expected among the flips.
    for (int step = 0; step < 30; ++step) {
        const int i = RandomRange(0, 15);
        if (!up[i])
            expected.push_back(i);
        up[i] = true;
    }
    EXPECT_EQ(drawn, expected);
}

/* A learned network and its literal twin, the state pattern 0 with some neurons flipped. */
struct LearnedTwins : Twins {
    // The test's own copy of what was learned, against which the network's learned patterns and
    // overlaps are checked.
    std::vector<std::vector<int>> patterns;

    LearnedTwins(int x, int y, int p, unsigned seed) : Twins(x, y) {
        std::mt19937_64 gen(seed);
        patterns = Learn(gen, p);
        Distorted(gen, patterns[0], 0.25);
    }
    // Formed afresh from the literal twin, independently of the network under test. An overlap is
    // N minus twice the number of differing neurons: 8 of 30 differing gives 14.
    std::vector<std::int64_t> Overlaps() const {
        std::vector<std::int64_t> m;
        for (const auto& pattern : patterns) {
            std::int64_t sum = 0;
            for (int j = 0; j < literal.N; ++j)
                sum += pattern[j] * literal.Neuron(j);
            m.push_back(sum);
        }
        return m;
    }
};

TEST(Run, CancelStopsAfterTheUpdateInProgress) {
    // 0 sets the flag before the run starts, while 1 and 5 set it from within the callback of that
    // flip.
    for (const int stopAt : {0, 1, 5}) {
        LearnedTwins twins(9, 7, 3, 17);
        std::atomic<bool> cancel{stopAt == 0};
        std::int64_t flips = 0;
        RunControl control;
        control.Cancel = &cancel;
        control.Flip = [&](int, int) {
            if (++flips == stopAt)
                cancel = true;
        };
        RandSeed(23);
        const RunReport report = twins.net.Propagate(control);
        EXPECT_TRUE(report.Cancelled);
        EXPECT_EQ(report.Flips, stopAt);
        RandSeed(23);
        // Flips alone would not tell how far the run got, so the twin repeats report.Updates draws
        // from the same seed, those without a flip included. An update made but not counted, or
        // the reverse, would show as a differing state.
        for (std::int64_t k = 0; k < report.Updates; ++k)
            twins.literal.UpdateNeuron(RandomRange(0, twins.literal.N));
        for (int i = 0; i < twins.literal.N; ++i)
            ASSERT_EQ(twins.net.GetNeuron(i % 9, i / 9), twins.literal.Neuron(i))
                << "cancelled after flip " << stopAt << ", neuron " << i;
        EXPECT_EQ(
            std::vector<std::int64_t>(twins.net.Overlaps().begin(), twins.net.Overlaps().end()),
            twins.Overlaps());
    }
}

TEST(Learned, PatternsAreCopiedAtLearningAndOverlapsFollowTheState) {
    LearnedTwins twins(6, 5, 4, 3);
    Net& net = twins.net;
    EXPECT_TRUE(net.HoldsHebbWeights());
    ASSERT_EQ(net.LearnedPatternCount(), 4);
    net.InitPatterns(1); // the patterns held change; the learned ones stay
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(net.LearnedPatternValue(k, i), twins.patterns[k][i]);
    // Patterns 0 to 3 and neurons 0 to 29 exist, so each call is one past the end in one of its
    // arguments.
    EXPECT_THROW(net.LearnedPatternValue(4, 0), std::out_of_range);
    EXPECT_THROW(net.LearnedPatternValue(0, 30), std::out_of_range);

    const auto expectOverlaps = [&](const char* after) {
        EXPECT_EQ(std::vector<std::int64_t>(net.Overlaps().begin(), net.Overlaps().end()),
                  twins.Overlaps())
            << after;
    };
    expectOverlaps("learning");
    net.ToggleNeuron(3, 2);
    twins.literal.ToggleNeuron(3, 2);
    expectOverlaps("a toggle");
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(net.UpdateNeuron(i), twins.literal.UpdateNeuron(i));
    expectOverlaps("updates");
    // Seeded again before the twin's updates, so that both draw the same neurons. The 300 updates
    // are ten for each of the 30 neurons.
    RandSeed(4);
    net.Propagate();
    RandSeed(4);
    for (int step = 0; step < 300; ++step)
        twins.literal.UpdateNeuron(RandomRange(0, 30));
    expectOverlaps("a run");

    net.SetWeight(2, 2, 1.0); // the diagonal stays 0 and the weights learned
    EXPECT_TRUE(net.HoldsHebbWeights());
    // One weight set by hand ends the link to the patterns, so the overlaps and the learned count
    // go with it.
    net.SetWeight(2, 3, 1.0);
    EXPECT_FALSE(net.HoldsHebbWeights());
    EXPECT_TRUE(net.Overlaps().empty());
    EXPECT_EQ(net.LearnedPatternCount(), 0);
    // Learns the patterns held now, the single one from InitPatterns above, which is why the count
    // is 1 and not 4.
    net.LearnWeights();
    EXPECT_TRUE(net.HoldsHebbWeights());
    EXPECT_EQ(net.LearnedPatternCount(), 1);
}

TEST(Learned, ANewNetworkHasLearnedNoPatterns) {
    const Net net(3, 2);
    EXPECT_TRUE(net.HoldsHebbWeights());
    EXPECT_EQ(net.LearnedPatternCount(), 0);
    EXPECT_TRUE(net.Overlaps().empty());
    EXPECT_TRUE(net.Stable()) << "zero weights and thresholds tie everywhere";
}

/* UnstableCount is the number of neurons that a single update would change, neuron by neuron,
   for learned and for explicit weights. */
TEST(Unstable, CountIsWhatUpdatesWouldChange) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        LearnedTwins learned(8, 8, 5, seed);
        Twins explicitWeights(8, 8);
        std::mt19937_64 gen(seed);
        explicitWeights.RandomWeights(gen, 3);
        explicitWeights.RandomStates(gen);
        // Pointers to the common base let the learned and the explicit twins go through the same
        // loop without being copied or sliced.
        for (const Twins* twins : std::initializer_list<const Twins*>{&learned, &explicitWeights}) {
            int expected = 0;
            for (int i = 0; i < 64; ++i) {
                // A fresh copy for each neuron, because an update that flips would otherwise
                // change the fields of the neurons probed after it.
                LiteralNet probe = twins->literal;
                expected += probe.UpdateNeuron(i) != twins->literal.Neuron(i);
            }
            EXPECT_EQ(twins->net.UnstableCount(), expected)
                << "seed " << seed << (twins == &learned ? " learned" : " explicit");
            // A state without unstable neurons would also satisfy an UnstableCount stuck at 0, so
            // the test insists on at least one.
            EXPECT_GT(expected, 0);
        }
    }
}

} // namespace
} // namespace ormasto
