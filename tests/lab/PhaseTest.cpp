// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Phase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace ormasto {
namespace {

// Runs grids of temperatures and pattern counts through RunPhase and holds the rows against the
// grid's arithmetic, RunCapacity, other thread counts and a cancelled run. All but the melting
// test start from Small, whose three temperatures and three pattern counts give nine rows, and
// change only the fields they are about. Overlaps of repeated cells are compared exactly, so a
// cell's random draws may depend on its own setup but not on threads or neighbouring cells. The
// other tests cover the temperature list, the refusal of bad setups before work begins, and the
// CSV text.
PhaseSetup Small(int threads) {
    PhaseSetup setup;
    // 6 x 5 gives 30 neurons, and the pattern counts run 1, 4, 7.
    setup.Capacity = {.Columns = 6,
                      .Rows = 5,
                      .PatternsFrom = 1,
                      .PatternsTo = 7,
                      .PatternsStep = 3,
                      .Trials = 5,
                      .StepFactor = 6,
                      .Seed = 99,
                      .Threads = threads};
    // The temperatures are 0, 0.5 and 1, which binary doubles hold exactly, so rows can be
    // compared without a tolerance.
    setup.TemperatureFrom = 0;
    setup.TemperatureTo = 1;
    setup.TemperatureStep = 0.5;
    return setup;
}

TEST(Phase, OneRowPerTemperatureAndPatternCountTemperatureMajor) {
    const PhaseResult result = RunPhase(Small(0));
    EXPECT_FALSE(result.Cancelled);
    ASSERT_EQ(result.Rows.size(), 9u);
    for (std::size_t r = 0; r < result.Rows.size(); ++r) {
        const PhaseRow& row = result.Rows[r];
        // The integer division and the remainder split the row number: r = 5 gives temperature 0.5
        // * 1 = 0.5 and 1 + 3 * 2 = 7 patterns, so a load of 7/30.
        EXPECT_EQ(row.Temperature, 0.5 * static_cast<double>(r / 3));
        EXPECT_EQ(row.Patterns, 1 + 3 * static_cast<int>(r % 3));
        EXPECT_EQ(row.Load, row.Patterns / 30.0);
        EXPECT_GE(row.MeanOverlap, -1);
        EXPECT_LE(row.MeanOverlap, 1);
    }
}

TEST(Phase, TheSameTableWithAnyThreadCount) {
    const PhaseSetup one = Small(1);
    const std::string table = PhaseCsv(RunPhase(one).Rows, one);
    // Every table is written with the same setup, so only the computed rows can make the texts
    // differ.
    EXPECT_EQ(PhaseCsv(RunPhase(Small(3)).Rows, one), table);
    EXPECT_EQ(PhaseCsv(RunPhase(Small(0)).Rows, one), table);
}

// T = 0 is the capacity experiment, and a temperature's rows do not depend on the grid around.
TEST(Phase, ACellIsTheCapacityExperimentAtItsTemperature) {
    const PhaseSetup setup = Small(0);
    const PhaseResult whole = RunPhase(setup);
    for (const double t : {0.0, 1.0}) {
        CapacitySetup capacity = setup.Capacity;
        capacity.Temperature = t;
        const CapacityResult table = RunCapacity(capacity);
        ASSERT_EQ(table.Rows.size(), 3u);
        // Three pattern counts belong to each temperature, so T = 1, the third one, starts at row
        // 2 * 3 = 6.
        const std::size_t first = t == 0 ? 0 : 6;
        for (std::size_t r = 0; r < 3; ++r)
            EXPECT_EQ(whole.Rows[first + r].MeanOverlap, table.Rows[r].MeanOverlap) << t;
    }
    PhaseSetup part = setup;
    // This smaller grid holds only T = 0.5 with 4 and 7 patterns. In the whole grid these are rows
    // 3 + 1 = 4 and 3 + 2 = 5, here they are 0 and 1: draws seeded by the row number would give
    // other overlaps.
    part.TemperatureFrom = part.TemperatureTo = 0.5;
    part.Capacity.PatternsFrom = 4;
    const PhaseResult cell = RunPhase(part);
    ASSERT_EQ(cell.Rows.size(), 2u);
    EXPECT_EQ(cell.Rows[0].MeanOverlap, whole.Rows[4].MeanOverlap);
    EXPECT_EQ(cell.Rows[1].MeanOverlap, whole.Rows[5].MeanOverlap);
}

// The recall of one pattern melts above T_c = 1.
TEST(Phase, OnePatternIsRecalledColdAndLostHot) {
    PhaseSetup setup;
    setup.Capacity = {.Columns = 10,
                      .Rows = 10,
                      .PatternsFrom = 1,
                      .PatternsTo = 1,
                      .NoisePercent = 0,
                      .Trials = 20,
                      .StepFactor = 30,
                      .Seed = 4};
    // The step spans the whole range, so there are just two temperatures: 0.2 and 0.2 + 1.8 = 2,
    // one on each side of the transition.
    setup.TemperatureFrom = 0.2;
    setup.TemperatureTo = 2;
    setup.TemperatureStep = 1.8;
    const PhaseResult result = RunPhase(setup);
    ASSERT_EQ(result.Rows.size(), 2u);
    // In the mean field the overlap solves m = tanh(m / T): close to 1 at T = 0.2, and only 0 at T
    // = 2. With 100 neurons and 20 trials chance keeps the hot mean off exact zero, hence the wide
    // bound of 0.4.
    EXPECT_GT(result.Rows[0].MeanOverlap, 0.95);
    EXPECT_LT(result.Rows[1].MeanOverlap, 0.4);
}

struct TemperatureRange {
    // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
    // underscores and wants no name twice.
    const char* Name;
    double From, To, Step;
    std::vector<double> Values;
};

class TemperatureRanges : public testing::TestWithParam<TemperatureRange> {};

TEST_P(TemperatureRanges, GiveTheDecimalValues) {
    PhaseSetup setup = Small(0);
    setup.TemperatureFrom = GetParam().From;
    setup.TemperatureTo = GetParam().To;
    setup.TemperatureStep = GetParam().Step;
    // The vectors are compared with ==, so rounding counts: 3 * 0.1 in doubles is
    // 0.30000000000000004 and would not equal the 0.3 expected here.
    EXPECT_EQ(Temperatures(setup), GetParam().Values);
}

// An end that the steps hit belongs to the range, as 1.5 does in Tenths. One they miss is not
// added: from 0.9 the next step would be 1.2, beyond 1, so the list stops at 0.9.
INSTANTIATE_TEST_SUITE_P(
    Phase, TemperatureRanges,
    testing::Values(TemperatureRange{"Tenths",
                                     0,
                                     1.5,
                                     0.1,
                                     {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1, 1.1, 1.2,
                                      1.3, 1.4, 1.5}},
                    TemperatureRange{"Single", 0.7, 0.7, 0.1, {0.7}},
                    TemperatureRange{"StepBeyondTheEnd", 0.5, 1, 2, {0.5}},
                    TemperatureRange{"EndBetweenSteps", 0, 1, 0.3, {0, 0.3, 0.6, 0.9}}),
    [](const testing::TestParamInfo<TemperatureRange>& info) { return info.param.Name; });

struct BadPhase {
    const char* Name;
    // Breaks one aspect of a setup that is otherwise valid, so the exception can be put down to
    // that change. A plain function pointer suffices because the lambdas capture nothing.
    void (*Spoil)(PhaseSetup&);
};

class BadPhases : public testing::TestWithParam<BadPhase> {};

TEST_P(BadPhases, AreRefusedBeforeAnyTrial) {
    PhaseSetup setup = Small(0);
    GetParam().Spoil(setup);
    EXPECT_THROW(CheckSetup(setup), std::invalid_argument);
    // Counts progress calls; it has to stay 0, which shows that RunPhase checks the setup itself
    // before it reports any work.
    std::int64_t reports = 0;
    PhaseControl control;
    control.Progress = [&](std::int64_t, std::int64_t) { ++reports; };
    EXPECT_THROW(RunPhase(setup, control), std::invalid_argument);
    EXPECT_EQ(reports, 0);
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// NaN fails every ordered comparison, so a test such as step <= 0 would let it through. A step of
// 1e-300 asks for about 1e300 temperatures, more than any integer type counts. TooManyCells makes
// 100000 pattern counts times 101 temperatures, 10.1 million cells. SynchronousWhenHot is refused
// because Small's range goes above T = 0, and BadCapacity shows that the nested capacity setup is
// checked too.
INSTANTIATE_TEST_SUITE_P(
    Phase, BadPhases,
    testing::Values(BadPhase{"NegativeFrom", [](PhaseSetup& s) { s.TemperatureFrom = -0.1; }},
                    BadPhase{"Backwards", [](PhaseSetup& s) { s.TemperatureTo = -1; }},
                    BadPhase{"NoStep", [](PhaseSetup& s) { s.TemperatureStep = 0; }},
                    BadPhase{"NegativeStep", [](PhaseSetup& s) { s.TemperatureStep = -0.5; }},
                    BadPhase{"NaNStep", [](PhaseSetup& s) { s.TemperatureStep = NaN; }},
                    BadPhase{"NaNTo", [](PhaseSetup& s) { s.TemperatureTo = NaN; }},
                    BadPhase{"InfiniteTo", [](PhaseSetup& s) { s.TemperatureTo = Infinity; }},
                    BadPhase{"TinyStep", [](PhaseSetup& s) { s.TemperatureStep = 1e-300; }},
                    BadPhase{"TooManyCells",
                             [](PhaseSetup& s) {
                                 s.Capacity.PatternsTo = 100'000;
                                 s.Capacity.PatternsStep = 1;
                                 s.TemperatureStep = 0.01;
                             }},
                    BadPhase{"SynchronousWhenHot",
                             [](PhaseSetup& s) { s.Capacity.Update = UpdateMode::Sync; }},
                    BadPhase{"BadCapacity", [](PhaseSetup& s) { s.Capacity.Trials = 0; }}),
    [](const testing::TestParamInfo<BadPhase>& info) { return info.param.Name; });

TEST(Phase, CancelledKeepsOnlyWholeRowsInOrder) {
    std::atomic<bool> cancel{false};
    PhaseControl control;
    control.Cancel = &cancel;
    std::vector<PhaseRow> told;
    control.RowDone = [&](const PhaseRow& row) {
        told.push_back(row);
        // Raises the flag from inside the callback, at the fourth finished row, so the moment of
        // cancelling does not hang on timing.
        if (told.size() == 4)
            cancel = true;
    };
    const PhaseSetup setup = Small(1);
    const PhaseResult result = RunPhase(setup, control);
    EXPECT_TRUE(result.Cancelled);
    // Four rows were already reported and must be kept. More may follow if work under way is still
    // finished, but not all nine.
    ASSERT_GE(result.Rows.size(), 4u);
    ASSERT_LT(result.Rows.size(), 9u);
    EXPECT_EQ(PhaseCsv(told, setup), PhaseCsv(result.Rows, setup));
    const PhaseResult whole = RunPhase(setup);
    // The kept rows must be the beginning of the full table: row r is compared with row r, so a
    // gap or a changed order would show.
    for (std::size_t r = 0; r < result.Rows.size(); ++r)
        EXPECT_EQ(result.Rows[r].MeanOverlap, whole.Rows[r].MeanOverlap);
}

TEST(PhaseCsv, HeaderThenOneLinePerCell) {
    PhaseSetup setup = Small(0);
    // The braces give patterns, load, temperature, overlap and the rule's index. With the default
    // rules that index is not written.
    EXPECT_EQ(PhaseCsv({{3, 0.1, 0.3, 0.25, 0}}, setup), "P,P/N,T,mean_overlap\n3,0.1,0.3,0.25\n");
    // With two rules the table gains a column, and the row's last number picks from this list: 1
    // is storkey, while 2 is past the end and throws.
    setup.Capacity.Rules = {{}, {RuleKind::Storkey}};
    EXPECT_EQ(PhaseCsv({{3, 0.1, 0, -1, 1}}, setup),
              "P,P/N,T,mean_overlap,rule\n3,0.1,0,-1,storkey\n");
    EXPECT_THROW(PhaseCsv({{3, 0.1, 0, 1, 2}}, setup), std::out_of_range);
}

} // namespace
} // namespace ormasto
