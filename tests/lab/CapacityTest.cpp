// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Capacity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace ormasto {
namespace {

CapacitySetup Small(int threads) {
    return {.Columns = 6,
            .Rows = 5,
            .PatternsFrom = 1,
            .PatternsTo = 9,
            .PatternsStep = 2,
            .Trials = 7,
            .Seed = 12345,
            .Threads = threads};
}

TEST(Capacity, TheSameTableWithAnyThreadCount) {
    const std::string one = CapacityCsv(RunCapacity(Small(1)).Rows);
    EXPECT_EQ(CapacityCsv(RunCapacity(Small(3)).Rows), one);
    EXPECT_EQ(CapacityCsv(RunCapacity(Small(0)).Rows), one);
    EXPECT_EQ(CapacityCsv(RunCapacity(Small(64)).Rows), one);
    CapacitySetup other = Small(1);
    other.Seed = 54321;
    EXPECT_NE(CapacityCsv(RunCapacity(other).Rows), one);
}

TEST(Capacity, ARowDoesNotDependOnTheRangeAroundIt) {
    const CapacityResult whole = RunCapacity(Small(0));
    ASSERT_EQ(whole.Rows.size(), 5u);
    CapacitySetup part = Small(0);
    part.PatternsFrom = 5;
    part.PatternsTo = 8;
    const CapacityResult middle = RunCapacity(part);
    ASSERT_EQ(middle.Rows.size(), 2u);
    EXPECT_EQ(CapacityCsv(middle.Rows), CapacityCsv({whole.Rows[2], whole.Rows[3]}));
}

TEST(Capacity, RowsHoldTheirPatternCountsAndLoads) {
    const CapacityResult result = RunCapacity(Small(0));
    EXPECT_FALSE(result.Cancelled);
    for (std::size_t r = 0; r < result.Rows.size(); ++r) {
        const CapacityRow& row = result.Rows[r];
        EXPECT_EQ(row.Patterns, 1 + 2 * static_cast<int>(r));
        EXPECT_DOUBLE_EQ(row.Load, row.Patterns / 30.0);
        EXPECT_GE(row.MeanOverlap, -1);
        EXPECT_LE(row.MeanOverlap, 1);
        EXPECT_GE(row.PerfectShare, 0);
        EXPECT_LE(row.PerfectShare, 1);
        EXPECT_LE(row.MeanUpdates, 10 * 30);
        // Exactly a seventh per perfect trial.
        EXPECT_NEAR(row.PerfectShare * 7, std::round(row.PerfectShare * 7), 1e-12);
    }
}

/* The textbook picture at N = 400 with a tenth of the neurons flipped: far below the capacity
   of about 0.138 N the pattern comes back exactly, far above it hardly ever. */
TEST(Capacity, RecallsBelowTheCapacityAndFailsAboveIt) {
    CapacitySetup setup{.Columns = 20,
                        .Rows = 20,
                        .PatternsFrom = 8, // P / N = 0.02
                        .PatternsTo = 8,
                        .NoisePercent = 10,
                        .Trials = 40,
                        .StepFactor = 10,
                        .Seed = 2};
    const CapacityRow low = RunCapacity(setup).Rows.at(0);
    EXPECT_GE(low.PerfectShare, 0.9);
    EXPECT_GT(low.MeanOverlap, 0.99);
    setup.PatternsFrom = setup.PatternsTo = 100; // P / N = 0.25
    const CapacityRow high = RunCapacity(setup).Rows.at(0);
    EXPECT_LE(high.PerfectShare, 0.2);
    EXPECT_LT(high.MeanOverlap, 0.9);
}

TEST(Capacity, NoNoiseAndOnePatternIsAlwaysPerfect) {
    CapacitySetup setup = Small(0);
    setup.NoisePercent = 0;
    setup.PatternsTo = 1;
    const CapacityRow row = RunCapacity(setup).Rows.at(0);
    EXPECT_EQ(row.PerfectShare, 1);
    EXPECT_EQ(row.MeanOverlap, 1);
    EXPECT_EQ(row.MeanUpdates, 0);
}

TEST(Capacity, CancelledKeepsOnlyWholeRows) {
    CapacitySetup setup = Small(2);
    setup.Columns = setup.Rows = 20;
    setup.Trials = 100; // long enough for the first report to come well before the end
    const CapacityResult whole = RunCapacity(setup);
    std::atomic<bool> cancel{false};
    CapacityControl control;
    control.Cancel = &cancel;
    std::int64_t last = -1, total = 0;
    control.Progress = [&](std::int64_t done, std::int64_t all) {
        EXPECT_GE(done, last);
        last = done;
        total = all;
        cancel = true;
    };
    const CapacityResult cut = RunCapacity(setup, control);
    EXPECT_EQ(total, 5 * 100);
    EXPECT_TRUE(cut.Cancelled);
    ASSERT_LT(cut.Rows.size(), 5u);
    EXPECT_EQ(CapacityCsv(cut.Rows),
              CapacityCsv({whole.Rows.begin(), whole.Rows.begin() + cut.Rows.size()}));

    last = -1;
    const CapacityResult none = RunCapacity(setup, control);
    EXPECT_TRUE(none.Cancelled);
    EXPECT_TRUE(none.Rows.empty());
    EXPECT_EQ(last, 0);
}

TEST(Capacity, ReportsProgressUpToEveryTrial) {
    std::int64_t last = -1, total = 0;
    CapacityControl control;
    control.Progress = [&](std::int64_t done, std::int64_t all) {
        last = done;
        total = all;
    };
    RunCapacity(Small(3), control);
    EXPECT_EQ(total, 5 * 7);
    EXPECT_EQ(last, total);
}

struct BadSetup {
    std::string Name;
    std::function<void(CapacitySetup&)> Spoil;
};

std::ostream& operator<<(std::ostream& out, const BadSetup& c) {
    return out << c.Name;
}

class BadSetups : public testing::TestWithParam<BadSetup> {};

TEST_P(BadSetups, AreRefusedBeforeAnyTrial) {
    CapacitySetup setup = Small(1);
    GetParam().Spoil(setup);
    EXPECT_THROW(CheckSetup(setup), std::invalid_argument);
    std::int64_t reports = 0;
    CapacityControl control;
    control.Progress = [&](std::int64_t, std::int64_t) { ++reports; };
    EXPECT_THROW(RunCapacity(setup, control), std::invalid_argument);
    EXPECT_EQ(reports, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadSetups,
    testing::Values(
        BadSetup{"NoColumns", [](CapacitySetup& s) { s.Columns = 0; }},
        BadSetup{"NegativeRows", [](CapacitySetup& s) { s.Rows = -3; }},
        BadSetup{"TooManyNeurons", [](CapacitySetup& s) { s.Columns = s.Rows = 65536; }},
        BadSetup{"NoPatterns", [](CapacitySetup& s) { s.PatternsFrom = 0; }},
        BadSetup{"RangeBackwards", [](CapacitySetup& s) { s.PatternsTo = 0; }},
        BadSetup{"NoStep", [](CapacitySetup& s) { s.PatternsStep = 0; }},
        BadSetup{"TooManyPatternCounts", [](CapacitySetup& s) { s.PatternsTo = 2000000000; }},
        BadSetup{"NegativeNoise", [](CapacitySetup& s) { s.NoisePercent = -1; }},
        BadSetup{"NoiseAbove100", [](CapacitySetup& s) { s.NoisePercent = 100.5; }},
        BadSetup{
            "NaNNoise",
            [](CapacitySetup& s) { s.NoisePercent = std::numeric_limits<double>::quiet_NaN(); }},
        BadSetup{"NoTrials", [](CapacitySetup& s) { s.Trials = 0; }},
        BadSetup{"NegativeThreads", [](CapacitySetup& s) { s.Threads = -1; }}),
    [](const testing::TestParamInfo<BadSetup>& info) { return info.param.Name; });

TEST(CapacityCsv, HeaderThenOneLinePerRowInShortestDigits) {
    EXPECT_EQ(CapacityCsv({}), "P,P/N,mean_overlap,perfect_share,mean_updates\n");
    EXPECT_EQ(CapacityCsv({{3, 3 / 400.0, 0.5, 1, 1234.5}, {2000, 0.2, -0.125, 0, 1e6}}),
              "P,P/N,mean_overlap,perfect_share,mean_updates\n"
              "3,0.0075,0.5,1,1234.5\n"
              "2000,0.2,-0.125,0,1e+06\n");
}

} // namespace
} // namespace ormasto
