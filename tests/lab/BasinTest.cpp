// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Basin.h"
#include "model/Netz.h"
#include "model/Rule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace ormasto {
namespace {

// Checks the basin measurement: from states a growing number of flips away from a stored pattern,
// how large a share of trials returns to it, and up to which distance that share holds. One group
// of tests lets RunBasin build its own network from a BasinSetup, often the 400-neuron curve made
// here; another hands it the small network from Learned. Rows are mostly compared as the text of
// BasinCsv, so one string equality covers a whole curve. The remaining tests pin down the radius
// rule, the German refusal messages, and what a cancelled run still returns.
BasinSetup Curve(int patterns, int threads = 0) {
    return {.Columns = 20,
            .Rows = 20,
            .Patterns = patterns,
            .DistanceFrom = 0,
            .DistanceTo = 200,
            .DistanceStep = 10,
            .Trials = 20,
            .Seed = 7,
            .Threads = threads};
}

TEST(Basin, HebbAtOnePatternReachesNearlyHalfTheNeurons) {
    const BasinResult result = RunBasin(Curve(1));
    ASSERT_FALSE(result.Cancelled);
    // Distances 0, 10, ..., 200 make 21 rows. The assertion stops the test here, since front() and
    // back() below need rows to exist.
    ASSERT_EQ(result.Rows.size(), 21u);
    EXPECT_EQ(result.Rows.front().ReturnShare, 1.0);
    EXPECT_EQ(result.Rows.front().MeanOverlap, 1.0);
    // Below N/2 the flipped state is nearer the pattern than its inverse, which the run finds
    // instead from 200 flips on.
    EXPECT_GE(result.Radius, 170);
    // Distances are multiples of 10, so the two bounds admit 170, 180 or 190.
    EXPECT_LT(result.Radius, 200);
    EXPECT_LT(result.Rows.back().ReturnShare, 0.9);
}

TEST(Basin, TheRadiusShrinksAsThePatternsGrow) {
    const int one = RunBasin(Curve(1)).Radius;
    const int ten = RunBasin(Curve(10)).Radius;
    const int twenty = RunBasin(Curve(20)).Radius;
    EXPECT_GT(one, ten);
    EXPECT_GT(ten, twenty);
    // Rules out -1, the radius of a curve whose very first distance already fails.
    EXPECT_GE(twenty, 0);
}

TEST(Basin, ThePseudoInversesBasinVanishesAsPReachesN) {
    BasinSetup setup{.Columns = 6,
                     .Rows = 5,
                     .Rule = {.Kind = RuleKind::PseudoInverse},
                     .DistanceFrom = 0,
                     .DistanceTo = 15,
                     .Trials = 30,
                     .Seed = 3};
    // One more than the 30 neurons, so the first radius passes the comparison whatever it is, and
    // each later one must be strictly smaller than the one before.
    int before = 31;
    for (const int patterns : {1, 10, 29}) {
        setup.Patterns = patterns;
        const BasinResult result = RunBasin(setup);
        EXPECT_EQ(result.Rows.front().ReturnShare, 1.0) << patterns; // every pattern is stable
        EXPECT_LT(result.Radius, before) << patterns;
        before = result.Radius;
    }
    // With 29 patterns on 30 neurons only distance 0 still counts: the patterns are stable, but
    // the next distance measured already falls short.
    EXPECT_EQ(before, 0);
}

TEST(Basin, TheSameCurveWithAnyThreadCount) {
    BasinSetup setup = Curve(20, 1);
    setup.Trials = 5;
    const std::string one = BasinCsv(RunBasin(setup).Rows);
    // 64 threads are more than the 5 trials of one distance, so a result that depended on how
    // trials are shared out among threads would show here.
    for (const int threads : {3, 0, 64}) {
        setup.Threads = threads;
        EXPECT_EQ(BasinCsv(RunBasin(setup).Rows), one) << threads;
    }
    // Without this check, a run that ignored its seed would pass the comparisons above.
    setup.Seed = 8;
    EXPECT_NE(BasinCsv(RunBasin(setup).Rows), one);
}

// A network of 48 neurons with three different patterns: over each five neurons, pattern 0 is + -
// - + -, pattern 1 is + - + - -, and pattern 2 is + - - - +. One neuron is flipped after the
// recall, so that the state left behind is not simply a stored pattern and a run that overwrote it
// could be noticed.
Net Learned() {
    Net net(8, 6);
    net.InitPatterns(3);
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < net.NeuronCount(); ++i)
            net.SetNeuron(net.IndexToX(i), net.IndexToY(i), (i * (k + 2)) % 5 < 2 ? 1 : -1);
        net.StorePattern(k);
    }
    net.LearnWeights();
    net.RecallPattern(1);
    net.SetNeuron(3, 2, -net.GetNeuron(3, 2));
    return net;
}

TEST(Basin, OnAGivenNetworkLeavesItAsItWas) {
    const Net net = Learned();
    Net run = net;
    const std::string state = run.StateText();
    BasinSetup setup{.Pattern = 2,
                     .DistanceFrom = 0,
                     .DistanceTo = 48,
                     .DistanceStep = 4,
                     .Trials = 9,
                     .Seed = 5,
                     .Threads = 1};
    const BasinResult one = RunBasin(run, setup);
    EXPECT_EQ(run.StateText(), state);
    // Distances 0, 4, ..., 48 make 13 rows, the last with all 48 neurons flipped.
    ASSERT_EQ(one.Rows.size(), 13u);
    EXPECT_EQ(one.Rows.back().MeanOverlap, -1.0); // every neuron flipped: the inverse
    setup.Threads = 4;
    EXPECT_EQ(BasinCsv(RunBasin(run, setup).Rows), BasinCsv(one.Rows));
    EXPECT_EQ(BasinRadius(one.Rows), one.Radius);
}

TEST(Basin, TheRadiusOfARange) {
    // Builds rows at distances 5, 10, 15 and so on, one for each share given; the other two fields
    // stay 0.
    const auto rows = [](std::initializer_list<double> shares) {
        std::vector<BasinRow> made;
        int r = 5;
        for (const double share : shares)
            made.push_back({r, 0, share, 0}), r += 5;
        return made;
    };
    // The radius is the last distance before the first share below 0.9. Here 5, 10 and 15 pass,
    // with 0.9 itself still counting; 20 fails, and the 0.95 at 25 no longer matters. If the first
    // row fails or there is none, the result is -1.
    EXPECT_EQ(BasinRadius(rows({1, 0.95, 0.9, 0.5, 0.95})), 15);
    EXPECT_EQ(BasinRadius(rows({0.89, 1})), -1);
    EXPECT_EQ(BasinRadius(rows({1, 1})), 10);
    EXPECT_EQ(BasinRadius({}), -1);
}

TEST(Basin, OnAGivenNetworkRefusesAPatternItDoesNotHold) {
    const Net net = Learned();
    // Valid pattern numbers are 0 to 2 and the largest distance is 48, so 3, -1 and 49 each lie
    // just outside.
    EXPECT_THROW(RunBasin(net, {.Pattern = 3}), std::invalid_argument);
    EXPECT_THROW(RunBasin(net, {.Pattern = -1}), std::invalid_argument);
    EXPECT_THROW(RunBasin(net, {.DistanceTo = 49}), std::invalid_argument);
    try {
        RunBasin(Net(3, 3), {});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        // The type of exception is the same as for a wrong pattern number; only the text tells the
        // two apart.
        EXPECT_EQ(std::string(e.what()), "Das Netz hat keine Muster.");
    }
}

struct Refused {
    BasinSetup Setup;
    std::string Message;
};

class BasinRefuses : public testing::TestWithParam<Refused> {};

TEST_P(BasinRefuses, ABadSetupWithAGermanMessage) {
    try {
        RunBasin(GetParam().Setup);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().Message);
    }
}

// Fields not named keep the defaults of BasinSetup. Several values sit right at the limit:
// distance 17 on 4 x 4 = 16 neurons, or pattern 2 where two patterns are numbered 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Ranges, BasinRefuses,
    testing::Values(Refused{{.DistanceFrom = -1, .DistanceTo = 3},
                            "Der kleinste Abstand darf nicht negativ sein."},
                    Refused{{.DistanceFrom = 4, .DistanceTo = 3},
                            "Der größte Abstand darf nicht kleiner als der kleinste sein."},
                    Refused{{.Columns = 4, .Rows = 4, .DistanceTo = 17},
                            "Der größte Abstand darf nicht größer als die Zahl der Neuronen sein."},
                    Refused{{.DistanceTo = 3, .DistanceStep = 0},
                            "Die Schrittweite des Abstands muss mindestens 1 sein."},
                    Refused{{.Patterns = 2, .Pattern = 2},
                            "Die Musternummer liegt außerhalb der gespeicherten Muster."},
                    Refused{{.Trials = 0}, "Es muss mindestens einen Versuch je Abstand geben."},
                    Refused{{.Patterns = 0}, "Die Musterzahl muss mindestens 1 sein."}));

TEST(Basin, ACancelledRunHasNoRows) {
    // Set before the run starts, so no row can be completed. The run gets only the address, so the
    // flag has to outlive it.
    const std::atomic<bool> cancel{true};
    const BasinResult result = RunBasin(Curve(1), {.Cancel = &cancel});
    EXPECT_TRUE(result.Cancelled);
    EXPECT_TRUE(result.Rows.empty());
}

/* Each row told as soon as it is done, in order, and the same as the result's; a cancel keeps
   the whole rows done before it, a prefix of the run's. */
TEST(Basin, RowsAreToldInOrderAndACancelKeepsThoseTold) {
    const BasinSetup setup = Curve(3, 3);
    const std::string whole = BasinCsv(RunBasin(setup).Rows);
    std::vector<BasinRow> told;
    // Starts at a value no count of trials can have, so a Progress that is never called fails the
    // check below.
    std::int64_t lastDone = -1;
    const BasinResult result =
        RunBasin(setup, {.Progress = [&](std::int64_t done, std::int64_t) { lastDone = done; },
                         .RowDone = [&](const BasinRow& row) { told.push_back(row); }});
    EXPECT_EQ(BasinCsv(told), whole);
    EXPECT_EQ(BasinCsv(result.Rows), whole);
    // Progress counts trials, not rows: 21 distances of 20 trials end at 420.
    EXPECT_EQ(lastDone, 21 * setup.Trials);

    std::atomic<bool> cancel{false};
    told.clear();
    const BasinResult stopped =
        RunBasin(setup, {.Cancel = &cancel, .RowDone = [&](const BasinRow& row) {
                             told.push_back(row);
                             // Rewritten at every row: true at the second, false again should a
                             // third be told. The run may therefore stop early or reach its end,
                             // and the checks below hold for both.
                             cancel = told.size() == 2;
                         }});
    ASSERT_GE(stopped.Rows.size(), 2u);
    EXPECT_EQ(stopped.Cancelled, stopped.Rows.size() < 21u);
    // A cancelled curve gets no radius, even though its rows alone would yield one.
    EXPECT_EQ(stopped.Radius, stopped.Cancelled ? -1 : BasinRadius(stopped.Rows));
    EXPECT_EQ(BasinCsv(stopped.Rows), whole.substr(0, BasinCsv(stopped.Rows).size()));
}

} // namespace
} // namespace ormasto
