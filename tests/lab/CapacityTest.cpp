// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Capacity.h"
#include "model/Rule.h"
#include "model/Synchronous.h"
#include "tests/support/Sanitizers.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace ormasto {
namespace {

// These tests run the capacity measurement, which recalls noisy patterns at growing pattern
// counts, and check its tables, its progress and row callbacks, its cancelling, its refusals and
// its memory estimate. Most start from this small setup and change a few fields: 30 neurons, P =
// 1, 3, 5, 7, 9 and seven trials each, so five rows and 35 trials for each rule. Tables are
// compared as CSV text. Later groups add learning rules, each with its own block of rows, then a
// temperature and synchronous updates. Memory peaks are measured in a forked child and held
// against the estimate that limits how many trials run at once.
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
    // More threads than the 35 trials there are, so some can have nothing to do.
    EXPECT_EQ(CapacityCsv(RunCapacity(Small(64)).Rows), one);
    CapacitySetup other = Small(1);
    other.Seed = 54321;
    EXPECT_NE(CapacityCsv(RunCapacity(other).Rows), one);
}

TEST(Capacity, ARowDoesNotDependOnTheRangeAroundIt) {
    const CapacityResult whole = RunCapacity(Small(0));
    ASSERT_EQ(whole.Rows.size(), 5u);
    CapacitySetup part = Small(0);
    // Steps of 2 from 5 give 5 and 7, and the next, 9, is past the end of 8. These are rows 2 and
    // 3 of the whole range, so a trial's random draws must not depend on the row's place in the
    // table.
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
        // At most ten updates for each of the 30 neurons, whether or not the run has settled.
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
    // That is 36 of the 40 trials. The limit further down, 0.2, allows at most 8, so the gap
    // between the two regimes is far wider than the chance spread.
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
    // A single pattern is a fixed point, so without noise there is nothing to update. A mean of 0
    // shows that looking for a change is not itself counted.
    EXPECT_EQ(row.MeanUpdates, 0);
}

TEST(Capacity, CancelledKeepsOnlyWholeRows) {
    CapacitySetup setup = Small(2);
    setup.Columns = setup.Rows = 20;
    setup.Trials = 100; // long enough for the first report to come well before the end
    // The uncut table is taken first, as the reference for the rows that survive the cancel.
    const CapacityResult whole = RunCapacity(setup);
    std::atomic<bool> cancel{false};
    CapacityControl control;
    control.Cancel = &cancel;
    // Starting at -1 lets a first report of 0 pass the order check, and also tells "never
    // reported" from "reported 0".
    std::int64_t last = -1, total = 0;
    control.Progress = [&](std::int64_t done, std::int64_t all) {
        EXPECT_GE(done, last);
        last = done;
        total = all;
        // The cancel comes from within the first report, so the run is stopped while trials
        // remain. The flag is atomic because the run works on more than one thread.
        cancel = true;
    };
    const CapacityResult cut = RunCapacity(setup, control);
    // The total is that of the whole run, 500 trials, even though it is cut short.
    EXPECT_EQ(total, 5 * 100);
    EXPECT_TRUE(cut.Cancelled);
    // An assertion and not an expectation: the slice below reaches cut.Rows.size() elements into
    // the whole table and must stay inside it.
    ASSERT_LT(cut.Rows.size(), 5u);
    EXPECT_EQ(CapacityCsv(cut.Rows),
              CapacityCsv({whole.Rows.begin(), whole.Rows.begin() + cut.Rows.size()}));

    // The flag is still set, so this second run is cancelled before it begins. It must still
    // report once with 0 done; without any report `last` would stay at -1.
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

// A named change that turns the valid small setup into one to be refused. As each case starts from
// a fresh valid setup, the refusal can only come from its own change.
struct BadSetup {
    std::string Name;
    std::function<void(CapacitySetup&)> Spoil;
};

// GoogleTest prints parameters with this operator; without it a failing case would appear as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const BadSetup& c) {
    return out << c.Name;
}

class BadSetups : public testing::TestWithParam<BadSetup> {};

TEST_P(BadSetups, AreRefusedBeforeAnyTrial) {
    CapacitySetup setup = Small(1);
    GetParam().Spoil(setup);
    // The check is tried alone and then through the run, which must refuse the same setups by
    // itself. No report may come first, not even the one with 0 done that a cancelled run gives.
    EXPECT_THROW(CheckSetup(setup), std::invalid_argument);
    std::int64_t reports = 0;
    CapacityControl control;
    control.Progress = [&](std::int64_t, std::int64_t) { ++reports; };
    EXPECT_THROW(RunCapacity(setup, control), std::invalid_argument);
    EXPECT_EQ(reports, 0);
}

// Several cases aim at checks that are easily written wrong. 65536 x 65536 is 2^32, which wraps to
// 0 in 32 bits, so the product needs a wider type. NaN makes every ordered comparison false, so a
// test for "below 0 or above 100" would let it through. Two billion patterns in steps of 2 would
// ask for about a billion rows.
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
        BadSetup{"NegativeThreads", [](CapacitySetup& s) { s.Threads = -1; }},
        BadSetup{"DegreeOne",
                 [](CapacitySetup& s) {
                     // The first rule is a valid default and only the second is bad, so looking at
                     // the first rule alone would miss it.
                     s.Rules = {{}, {RuleKind::DensePolynomial, 1}};
                 }},
        BadSetup{"DegreeEleven",
                 [](CapacitySetup& s) {
                     s.Rules = {{RuleKind::DensePolynomial, 11}};
                 }},
        BadSetup{"NegativeSharpness",
                 [](CapacitySetup& s) {
                     // The 3 is a degree, given only to reach the sharpness that follows it.
                     s.Rules = {{RuleKind::DenseExponential, 3, -1}};
                 }},
        BadSetup{"NaNSharpness",
                 [](CapacitySetup& s) {
                     s.Rules = {
                         {RuleKind::DenseExponential, 3, std::numeric_limits<double>::quiet_NaN()}};
                 }},
        // Each rule's block counts: a million rows in all.
        BadSetup{"TooManyRowsOverTheRules",
                 [](CapacitySetup& s) {
                     // One rule would give 500,000 rows; three give 1.5 million. The limit
                     // therefore has to apply to rows times rules.
                     s.PatternsTo = 500'000;
                     s.PatternsStep = 1;
                     s.Rules = {{}, {}, {}};
                 }},
        BadSetup{"NegativeTemperature", [](CapacitySetup& s) { s.Temperature = -0.1; }},
        BadSetup{
            "NaNTemperature",
            [](CapacitySetup& s) { s.Temperature = std::numeric_limits<double>::quiet_NaN(); }},
        BadSetup{"InfiniteTemperature",
                 [](CapacitySetup& s) { s.Temperature = std::numeric_limits<double>::infinity(); }},
        BadSetup{"SynchronousAtATemperature",
                 [](CapacitySetup& s) {
                     // Either setting is accepted alone, as other tests here use them; it is the
                     // pair that is refused.
                     s.Update = UpdateMode::Sync;
                     s.Temperature = 0.5;
                 }}),
    [](const testing::TestParamInfo<BadSetup>& info) { return info.param.Name; });

TEST(Capacity, TellsEachRowInOrderAsTheResultHoldsIt) {
    for (const int threads : {1, 3}) {
        std::vector<CapacityRow> told;
        CapacityControl control;
        // Rows are stored as they are told, so the comparison checks their order as well as their
        // contents. With three threads, trials of later rows may finish first, yet the rows must
        // still be told in table order.
        control.RowDone = [&](const CapacityRow& row) { told.push_back(row); };
        const CapacityResult result = RunCapacity(Small(threads), control);
        EXPECT_EQ(CapacityCsv(told), CapacityCsv(result.Rows)) << threads;
    }
}

TEST(Capacity, TellsTheRowsDoneBeforeACancel) {
    CapacitySetup setup = Small(2);
    // 400 neurons and 100 trials a row leave work to be done when the first row is told, so the
    // cancel can still take effect.
    setup.Columns = setup.Rows = 20;
    setup.Trials = 100;
    std::atomic<bool> cancel{false};
    std::vector<CapacityRow> told;
    CapacityControl control;
    control.Cancel = &cancel;
    control.RowDone = [&](const CapacityRow& row) {
        told.push_back(row);
        cancel = true;
    };
    const CapacityResult cut = RunCapacity(setup, control);
    EXPECT_TRUE(cut.Cancelled);
    // Not exactly one: with two threads another row may be completed before the cancel is noticed.
    // Whatever was told must equal what the result keeps.
    EXPECT_GE(told.size(), 1u);
    EXPECT_EQ(CapacityCsv(told), CapacityCsv(cut.Rows));
}

// Cuts out the rows of one rule: block 1 of size 5 is rows 5 to 9. Nothing is checked here, so the
// caller must first make sure that there are at least (block + 1) * size rows.
std::vector<CapacityRow> Block(const std::vector<CapacityRow>& rows, std::size_t block,
                               std::size_t size) {
    return {rows.begin() + static_cast<std::ptrdiff_t>(block * size),
            rows.begin() + static_cast<std::ptrdiff_t>((block + 1) * size)};
}

/* Every rule runs the trials of the run without rules: a rule given twice gives that table
   twice, bit for bit. */
TEST(CapacityRules, HebbTwiceGivesTheTableWithoutRulesTwice) {
    const std::string alone = CapacityCsv(RunCapacity(Small(0)).Rows);
    CapacitySetup setup = Small(0);
    // Two default rules, which both mean Hebb.
    setup.Rules = {{}, {}};
    const CapacityResult result = RunCapacity(setup);
    ASSERT_EQ(result.Rows.size(), 10u);
    for (std::size_t r = 0; r < result.Rows.size(); ++r) {
        // Rows are grouped by rule and then ordered by pattern count: row 7 is rule 1 with P = 1 +
        // 2 * 2 = 5.
        EXPECT_EQ(result.Rows[r].Rule, static_cast<int>(r / 5)) << r;
        EXPECT_EQ(result.Rows[r].Patterns, 1 + 2 * static_cast<int>(r % 5)) << r;
    }
    // The CSV is made without the setup, which leaves out the rule column; with it the two blocks
    // could not equal the plain table.
    EXPECT_EQ(CapacityCsv(Block(result.Rows, 0, 5)), alone);
    EXPECT_EQ(CapacityCsv(Block(result.Rows, 1, 5)), alone);
}

/* The rules of a comparison, each in a block of its own. */
std::vector<LearningRule> Compared() {
    return {{},
            {RuleKind::PseudoInverse},
            {RuleKind::Storkey},
            {RuleKind::DensePolynomial, 3},
            {RuleKind::DenseExponential}};
}

/* With one pattern every rule's decision has the sign of the Hebb field, which on an even N is
   never 0: the same patterns, flips and draws then give every rule the same row. */
TEST(CapacityRules, OnePatternGivesEveryRuleTheSameTrials) {
    CapacitySetup setup = Small(0);
    setup.PatternsTo = 1;
    // 30 percent of 30 neurons is nine, enough that the rules have something to repair.
    setup.NoisePercent = 30;
    setup.Rules = Compared();
    const CapacityResult result = RunCapacity(setup);
    ASSERT_EQ(result.Rows.size(), setup.Rules.size());
    // Guards the comparison below: if no trial had changed anything, the rows would agree without
    // saying much about the rules.
    EXPECT_GT(result.Rows[0].MeanUpdates, 0);
    for (std::size_t r = 1; r < result.Rows.size(); ++r)
        EXPECT_EQ(CapacityCsv({result.Rows[r]}), CapacityCsv({result.Rows[0]})) << r;
}

/* Random patterns on 30 neurons overlap enough by chance that Hebb's crosstalk loses pattern 0
   in many trials from P = 5 on, even unflipped; the projection holds every pattern fixed, and
   brings it back from one flipped neuron. */
TEST(CapacityRules, ThePseudoInverseRecallsWhereHebbDoesNot) {
    CapacitySetup setup = Small(0);
    // P = 5, 7 and 9 remain, so each rule has three rows and the table six.
    setup.PatternsFrom = 5;
    setup.Trials = 20;
    setup.Seed = 3;
    setup.Rules = {{}, {RuleKind::PseudoInverse}};
    // The second value is one neuron of the 30, expressed in percent.
    for (const double noise : {0.0, 100.0 / 30}) {
        setup.NoisePercent = noise;
        const CapacityResult result = RunCapacity(setup);
        ASSERT_EQ(result.Rows.size(), 6u);
        for (std::size_t r = 0; r < 3; ++r) {
            const CapacityRow& hebb = result.Rows[r];
            // Three rows further on is the same pattern count under the second rule, so both rows
            // faced the same patterns and flips.
            const CapacityRow& projection = result.Rows[r + 3];
            EXPECT_LE(hebb.PerfectShare, 0.8) << noise << " " << hebb.Patterns;
            EXPECT_EQ(projection.PerfectShare, 1) << noise << " " << projection.Patterns;
            EXPECT_EQ(projection.MeanOverlap, 1) << noise << " " << projection.Patterns;
            // Only without noise can the count be 0: a flipped neuron needs at least one update to
            // come back.
            if (noise == 0) {
                EXPECT_EQ(projection.MeanUpdates, 0) << projection.Patterns;
            }
        }
    }
}

TEST(CapacityRules, TheSameTableWithAnyThreadCount) {
    CapacitySetup setup = Small(1);
    setup.Rules = Compared();
    // The setup is passed along so that the text includes the rule column, and a row put in the
    // wrong block would show.
    const std::string one = CapacityCsv(RunCapacity(setup).Rows, setup);
    for (const int threads : {3, 0, 64}) {
        setup.Threads = threads;
        EXPECT_EQ(CapacityCsv(RunCapacity(setup).Rows, setup), one) << threads;
    }
}

TEST(CapacityRules, TellsEachRowInOrderBlockByBlock) {
    for (const int threads : {1, 3}) {
        CapacitySetup setup = Small(threads);
        setup.Rules = Compared();
        std::vector<CapacityRow> told;
        std::int64_t total = 0;
        CapacityControl control;
        control.RowDone = [&](const CapacityRow& row) { told.push_back(row); };
        control.Progress = [&](std::int64_t, std::int64_t all) { total = all; };
        const CapacityResult result = RunCapacity(setup, control);
        // Five rules, five pattern counts and seven trials make 175. Progress counts over all
        // rules together and does not start again with each block.
        EXPECT_EQ(total, static_cast<std::int64_t>(setup.Rules.size()) * 5 * 7);
        ASSERT_EQ(result.Rows.size(), setup.Rules.size() * 5);
        EXPECT_EQ(CapacityCsv(told, setup), CapacityCsv(result.Rows, setup)) << threads;
    }
}

/* Trials of `patterns` patterns at most on a grid of `side` x `side`, `threads` asked for,
   `trials` in all and memory for `fitting` of the largest trials. */
struct AtOnceCase {
    const char* Name;
    int Side;
    int Patterns;
    int Threads;
    std::int64_t Trials;
    // How many of the largest trials the memory holds. It may be a fraction, to check that a trial
    // fitting only in part is not counted.
    double Fitting;
    int AtOnce;
    friend void PrintTo(const AtOnceCase& c, std::ostream* out) { *out << c.Name; }
};

class TrialsAtOnceTest : public testing::TestWithParam<AtOnceCase> {};

TEST_P(TrialsAtOnceTest, AreAsManyAsFitTheMemoryTogether) {
    const AtOnceCase& c = GetParam();
    CapacitySetup setup = Small(c.Threads);
    setup.Columns = setup.Rows = c.Side;
    setup.PatternsTo = c.Patterns;
    // The memory is given as a multiple of the estimate itself, so the cases hold even if the byte
    // count for a trial changes. It uses the largest pattern count, which is the one that must set
    // the limit.
    const auto available =
        static_cast<std::uint64_t>(c.Fitting * static_cast<double>(TrialBytes(setup, c.Patterns)));
    EXPECT_EQ(TrialsAtOnce(setup, c.Trials, available), c.AtOnce);
}

// The result is the smallest of threads, trials and whole trials that fit, but at least 1: 4, 100
// and 10 give 4, while 4, 3 and 10 give 3. Room for 2.5 gives 2, and room for 0.5 still gives 1,
// so that a run can go ahead. With 3000 patterns, sizing by the smallest count, 1, would let more
// than three through.
INSTANTIATE_TEST_SUITE_P(Capacity, TrialsAtOnceTest,
                         testing::Values(AtOnceCase{"AllFit", 100, 10, 4, 100, 10, 4},
                                         AtOnceCase{"FewerTrialsThanThreads", 100, 10, 4, 3, 10, 3},
                                         AtOnceCase{"TwoAndAHalfFit", 5000, 1, 15, 15, 2.5, 2},
                                         AtOnceCase{"TheLargestPatternCountDecides", 100, 3000, 8,
                                                    100, 3.9, 3},
                                         AtOnceCase{"NoneFitsStillOne", 5000, 1, 15, 15, 0.5, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

/* A figure of /proc/self/status in bytes, such as "VmRSS". */
std::uint64_t StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    // A line reads like "VmRSS:    1234 kB". stoull skips the blanks in front and stops before the
    // unit, and this kB means 1024 bytes. A key that is not found gives 0.
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key + ":"))
            return std::stoull(line.substr(key.size() + 1)) * 1024;
    return 0;
}

/* The resident memory that one trial adds at its peak, taken in a child process so that the
   peak is its own. */
std::uint64_t TrialPeak(const CapacitySetup& setup, const LearningRule& rule, int patterns) {
    // The local array hides the function of the same name, which is why the call below needs the
    // leading colons.
    int pipe[2];
    if (::pipe(pipe) != 0)
        return 0;
    // Parent and child both go on from here. The child runs the trial and sends one number through
    // the pipe; the parent waits for it. Memory that the test program touched earlier is part of
    // the child's starting level and is subtracted.
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipe[0]);
        // The temporary stream is closed at the end of this statement, so the reset has reached
        // the kernel before the starting level is read.
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        const std::uint64_t before = StatusBytes("VmRSS");
        RunTrial(setup, rule, patterns, 0);
        // VmHWM is the highest resident size since the reset. It includes what was there before
        // the trial, so the starting level is taken off.
        const std::uint64_t peak = StatusBytes("VmHWM") - before;
        const bool told = ::write(pipe[1], &peak, sizeof peak) == sizeof peak;
        // _exit ends the child at once. Returning would let it carry on with the remaining tests
        // as a second copy of the program, and exit would run the parent's exit handlers and flush
        // its buffers again.
        _exit(told ? 0 : 1);
    }
    ::close(pipe[1]);
    // The parent has closed its own writing end first. Otherwise read would wait forever if the
    // child died without writing, as the pipe would never report its end.
    std::uint64_t peak = 0;
    const bool read = ::read(pipe[0], &peak, sizeof peak) == sizeof peak;
    ::close(pipe[0]);
    int status = 0;
    // Waiting also removes the finished child, which would otherwise remain as a zombie.
    waitpid(child, &status, 0);
    // Any failure on the way becomes 0. The callers demand more than 0, so a measurement that did
    // not work cannot pass as a small peak.
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? peak : 0;
}

TEST(Capacity, ATrialTakesNoMoreThanTheBytesCountedForIt) {
    if (AddressSanitizer)
        GTEST_SKIP() << "the address sanitizer adds memory of its own to every allocation";
    CapacitySetup setup = Small(1);
    setup.Columns = setup.Rows = 400;
    // The counts run from a single pattern to many, so that both the fixed part of the estimate
    // and the part growing with P are put to the test.
    for (const int patterns : {1, 70, 200}) {
        const std::uint64_t peak = TrialPeak(setup, {}, patterns);
        EXPECT_GT(peak, 0u) << patterns;
        EXPECT_LE(peak, TrialBytes(setup, patterns)) << patterns;
        // The test asks only for an upper bound. The printed figures show how much room the
        // estimate leaves.
        std::printf("%d patterns on 400 x 400 neurons: %.1f MB at the peak, %.1f MB counted\n",
                    patterns, static_cast<double>(peak) / 1e6,
                    static_cast<double>(TrialBytes(setup, patterns)) / 1e6);
    }
}

struct PeakCase {
    const char* Name;
    LearningRule Rule;
    int Side;
    std::vector<int> Patterns;
    friend void PrintTo(const PeakCase& c, std::ostream* out) { *out << c.Name; }
};

class RulePeaks : public testing::TestWithParam<PeakCase> {};

TEST_P(RulePeaks, ATrialTakesNoMoreThanTheBytesCountedForItsRule) {
    if (AddressSanitizer)
        GTEST_SKIP() << "the address sanitizer adds memory of its own to every allocation";
    const PeakCase& c = GetParam();
    CapacitySetup setup = Small(1);
    setup.Columns = setup.Rows = c.Side;
    // The trial is given its rule directly, but the setup names it too, so that both describe the
    // same run.
    setup.Rules = {c.Rule};
    for (const int patterns : c.Patterns) {
        const std::uint64_t peak = TrialPeak(setup, c.Rule, patterns);
        EXPECT_GT(peak, 0u) << patterns;
        EXPECT_LE(peak, TrialBytes(setup, c.Rule, patterns)) << patterns;
        std::printf("%s, %d patterns on %d x %d neurons: %.1f MB at the peak, %.1f MB counted\n",
                    c.Name, patterns, c.Side, c.Side, static_cast<double>(peak) / 1e6,
                    static_cast<double>(TrialBytes(setup, c.Rule, patterns)) / 1e6);
    }
}

// Storkey gets a smaller grid because it keeps a full matrix of weights: 3600 neurons need 3600 x
// 3600 x 8 bytes, about 104 MB, while a side of 200 would need 12.8 GB. The others run with fewer
// and with more patterns on 40,000 neurons.
INSTANTIATE_TEST_SUITE_P(
    CapacityRules, RulePeaks,
    testing::Values(PeakCase{"Storkey", {RuleKind::Storkey}, 60, {10, 100}},
                    PeakCase{"PseudoInverse", {RuleKind::PseudoInverse}, 200, {10, 300}},
                    PeakCase{"DensePolynomial", {RuleKind::DensePolynomial, 3}, 200, {10, 300}},
                    PeakCase{"DenseExponential", {RuleKind::DenseExponential}, 200, {10, 300}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Capacity, TrialBytesGrowWithTheNetworkAndItsPatterns) {
    CapacitySetup setup = Small(1);
    setup.Columns = setup.Rows = 5000;
    // A trial of 5000 x 5000 neurons and one pattern peaks at about 1.05 GB: counted above it,
    // and not so far above that fewer trials than fit would run at once.
    EXPECT_GE(TrialBytes(setup, 1), 1'050'000'000u);
    EXPECT_LT(TrialBytes(setup, 1), 1'500'000'000u);
    // The estimate must grow with the pattern count too, or the largest count could not decide how
    // many trials run at once.
    EXPECT_GT(TrialBytes(setup, 2), TrialBytes(setup, 1));
    // More patterns than neurons: the network keeps rows of weights beside them.
    setup.Columns = setup.Rows = 10;
    // 101 patterns on 100 neurons is the first count above N. The weights alone then take at least
    // 100 x 100 x 8 = 80,000 bytes.
    EXPECT_GE(TrialBytes(setup, 101), 100u * 100u * sizeof(double));
}

TEST(CapacityRules, TrialBytesHoldEachRulesOwnStore) {
    CapacitySetup setup = Small(1);
    setup.Columns = setup.Rows = 100;
    // With these sizes the Storkey matrix is 800 MB and the pseudo-inverse's extra n x p values
    // are 4 MB. Held in 64 bits, the products cannot overflow. The bounds are lower ones, so an
    // estimate may count more.
    const std::uint64_t n = 100 * 100, p = 50;
    const std::uint64_t hebb = TrialBytes(setup, {}, 50);
    EXPECT_GE(TrialBytes(setup, {RuleKind::Storkey}, 50), hebb + n * n * sizeof(double));
    EXPECT_GE(TrialBytes(setup, {RuleKind::PseudoInverse}, 50), hebb + n * p * sizeof(double));
    EXPECT_GE(TrialBytes(setup, {RuleKind::DensePolynomial}, 50), hebb);
    EXPECT_GE(TrialBytes(setup, {RuleKind::DenseExponential}, 50), hebb);
}

TEST(CapacityRules, TheRuleThatTakesTheMostDecidesTheTrialsAtOnce) {
    CapacitySetup setup = Small(8);
    setup.Columns = setup.Rows = 100;
    setup.PatternsTo = 50;
    // Room for two and a half Storkey trials. Multiplying before dividing keeps the half, as 5 / 2
    // alone would be 2 in integers.
    const auto available = TrialBytes(setup, {RuleKind::Storkey}, 50) * 5 / 2;
    // Without rules the trials are Hebb's, which are much smaller here, so all eight threads may
    // run.
    EXPECT_EQ(TrialsAtOnce(setup, 100, available), 8);
    setup.Rules = {{}, {RuleKind::Hebb}};
    EXPECT_EQ(TrialsAtOnce(setup, 100, available), 8);
    setup.Rules = {{}, {RuleKind::Storkey}, {RuleKind::DensePolynomial, 3}};
    // Storkey stands in the middle of the list, so neither the first nor the last rule can be the
    // one that is looked at: the costliest must be found among them all.
    EXPECT_EQ(TrialsAtOnce(setup, 100, available), 2);
}

TEST(CapacityCsv, WithRulesALastColumnNamesEachRowsRule) {
    CapacitySetup setup = Small(1);
    // The last value of each row is the index of its rule in the setup. The first call below has
    // no rules in the setup, so that index is ignored and no column is added.
    const std::vector<CapacityRow> rows = {{3, 0.1, 0.5, 1, 2, 0}, {3, 0.1, 1, 1, 0, 1}};
    EXPECT_EQ(CapacityCsv(rows, setup), CapacityCsv(rows));
    setup.Rules = {{RuleKind::DensePolynomial, 3}, {RuleKind::DenseExponential, 3, 0}};
    EXPECT_EQ(CapacityCsv({}, setup), "P,P/N,mean_overlap,perfect_share,mean_updates,rule\n");
    EXPECT_EQ(CapacityCsv(rows, setup), "P,P/N,mean_overlap,perfect_share,mean_updates,rule\n"
                                        "3,0.1,0.5,1,2,dense:3\n"
                                        "3,0.1,1,1,0,exp:30\n");
    // Two rules are given, so only 0 and 1 are valid. An index on either side must throw rather
    // than read outside the list.
    EXPECT_THROW(CapacityCsv({{3, 0.1, 1, 1, 0, 2}}, setup), std::out_of_range);
    EXPECT_THROW(CapacityCsv({{3, 0.1, 1, 1, 0, -1}}, setup), std::out_of_range);
}

TEST(CapacityCsv, HeaderThenOneLinePerRowInShortestDigits) {
    EXPECT_EQ(CapacityCsv({}), "P,P/N,mean_overlap,perfect_share,mean_updates\n");
    // Each number is written in the fewest digits that still give it back: 3 / 400 as 0.0075, and
    // a million as 1e+06, which is shorter than 1000000.
    EXPECT_EQ(CapacityCsv({{3, 3 / 400.0, 0.5, 1, 1234.5}, {2000, 0.2, -0.125, 0, 1e6}}),
              "P,P/N,mean_overlap,perfect_share,mean_updates\n"
              "3,0.0075,0.5,1,1234.5\n"
              "2000,0.2,-0.125,0,1e+06\n");
}

// At T = 0 a trial's run is the one at no temperature, draw for draw.
TEST(CapacityTemperature, ZeroIsTheTableWithoutATemperature) {
    CapacitySetup hot = Small(0);
    hot.Temperature = 0;
    // The two runs also differ in their thread count, which must not matter.
    EXPECT_EQ(CapacityCsv(RunCapacity(hot).Rows), CapacityCsv(RunCapacity(Small(2)).Rows));
}

TEST(CapacityTemperature, ATrialMakesExactlyStepFactorTimesNUpdates) {
    CapacitySetup setup = Small(0);
    setup.Temperature = 0.3;
    setup.StepFactor = 4;
    // The result is a temporary, but the loop's reference to its member keeps it alive until the
    // loop ends. Each mean must be exactly 4 * 30 = 120, so a trial at a temperature does not stop
    // early when the state seems settled.
    for (const CapacityRow& row : RunCapacity(setup).Rows)
        EXPECT_EQ(row.MeanUpdates, 4 * 30) << row.Patterns;
    // One and five threads must agree here as well, so the random draws of the hot updates belong
    // to the trial and not to the thread.
    setup.Threads = 1;
    const std::string one = CapacityCsv(RunCapacity(setup).Rows);
    setup.Threads = 5;
    EXPECT_EQ(CapacityCsv(RunCapacity(setup).Rows), one);
}

// One pattern of 400 neurons, from the pattern: the mean-field overlap m = tanh(m / T) holds
// well below T_c = 1 and is lost above it. The tolerances leave room for the finite size, which
// widens the law near T_c, and for the spread of a mean over 40 trials (near 0.01).
TEST(CapacityTemperature, OnePatternFollowsTheMeanField) {
    CapacitySetup setup{.Columns = 20,
                        .Rows = 20,
                        .PatternsFrom = 1,
                        .PatternsTo = 1,
                        .NoisePercent = 0,
                        .Trials = 40,
                        .StepFactor = 50,
                        .Seed = 3};
    // Changes the temperature in the shared setup and leaves the rest, the seed included, so the
    // three values differ by temperature alone.
    const auto overlap = [&](double t) {
        setup.Temperature = t;
        return RunCapacity(setup).Rows.at(0).MeanOverlap;
    };
    // Solves m = tanh(m / 0.5): tanh(0.9575 / 0.5) = tanh(1.915), which is about 0.9575 again. For
    // T = 0.8, tanh(0.7104 / 0.8) gives back 0.7104. At 1.5 the only solution is 0, and the limit
    // of 0.2 allows for the finite size.
    EXPECT_NEAR(overlap(0.5), 0.9575, 0.02);
    EXPECT_NEAR(overlap(0.8), 0.7104, 0.06);
    EXPECT_LT(overlap(1.5), 0.2);
}

// Synchronous sweeps from a stored pattern without noise: a fixed point after no sweep.
TEST(CapacitySynchronous, APatternWithoutNoiseStaysAfterNoSweep) {
    CapacitySetup setup = Small(0);
    setup.Update = UpdateMode::Sync;
    setup.PatternsTo = 1;
    setup.NoisePercent = 0;
    const CapacityResult result = RunCapacity(setup);
    ASSERT_EQ(result.Rows.size(), 1u);
    EXPECT_EQ(result.Rows[0].MeanOverlap, 1);
    EXPECT_EQ(result.Rows[0].MeanUpdates, 0);
}

TEST(CapacitySynchronous, RecallsAtLowLoadTheSameWithAnyThreadCount) {
    CapacitySetup setup = Small(1);
    setup.Update = UpdateMode::Sync;
    setup.Columns = setup.Rows = 10;
    // Two patterns on 100 neurons, a load of 0.02, are far below Hebb's capacity, so nearly full
    // recall can be expected from the default noise.
    setup.PatternsFrom = setup.PatternsTo = 2;
    const CapacityResult one = RunCapacity(setup);
    ASSERT_EQ(one.Rows.size(), 1u);
    EXPECT_GT(one.Rows[0].MeanOverlap, 0.95);
    // In this mode the count is in sweeps and not in single updates, hence the bound by
    // MostSweeps. More than 0 shows that the noise had to be repaired, so the high overlap was not
    // there from the start.
    EXPECT_GT(one.Rows[0].MeanUpdates, 0);
    EXPECT_LE(one.Rows[0].MeanUpdates, MostSweeps);
    setup.Threads = 4;
    EXPECT_EQ(CapacityCsv(RunCapacity(setup).Rows), CapacityCsv(one.Rows));
}

} // namespace
} // namespace ormasto
