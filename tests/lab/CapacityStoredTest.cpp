// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Capacity.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ormasto {
namespace {

/* Rows `from` to `to` of the Sylvester-Hadamard matrix of order 16: mutually orthogonal, so
   that Hebb holds any fewer than 16 of them exactly on a 4 x 4 grid. */
std::vector<std::vector<int>> Orthogonal(int from, int to) {
    std::vector<std::vector<int>> rows;
    for (int r = from; r <= to; ++r) {
        std::vector<int> row;
        // The sign is the parity of the bits that r and c share. For r = 3, column 1 shares one
        // bit and gives -1, column 3 shares two and gives 1. Column 0 shares none, so every row
        // begins with 1.
        for (int c = 0; c < 16; ++c)
            row.push_back(std::popcount(static_cast<unsigned>(r & c)) % 2 == 0 ? 1 : -1);
        rows.push_back(row);
    }
    return rows;
}

// Wraps the patterns for a run on 16 neurons with pattern counts from 1 to `to`. The vector is
// taken by value and moved into a shared constant one, so copies of the setup share the same
// patterns.
CapacitySetup StoredSetup(std::vector<std::vector<int>> stored, int to) {
    CapacitySetup setup;
    setup.Columns = 4;
    setup.Rows = 4;
    setup.PatternsFrom = 1;
    setup.PatternsTo = to;
    setup.NoisePercent = 25;
    setup.Trials = 6;
    setup.Seed = 11;
    setup.Stored = std::make_shared<const std::vector<std::vector<int>>>(std::move(stored));
    return setup;
}

TEST(CapacityStored, HeldPatternsFromNoNoiseAreAllRecalled) {
    CapacitySetup setup = StoredSetup(Orthogonal(1, 8), 8);
    setup.NoisePercent = 0;
    const CapacityResult result = RunCapacity(setup);
    ASSERT_EQ(result.Rows.size(), 8u);
    for (const CapacityRow& row : result.Rows) {
        EXPECT_TRUE(row.Stored);
        EXPECT_EQ(row.MeanOverlap, 1) << row.Patterns;
        EXPECT_EQ(row.PerfectShare, 1) << row.Patterns;
        EXPECT_EQ(row.MeanUpdates, 0) << row.Patterns;
        // Dividing by 16, a power of two, is exact in binary, so plain equality is enough here.
        EXPECT_EQ(row.Load, row.Patterns / 16.0);
    }
}

TEST(CapacityStored, EveryPatternLearntIsTriedNotOnlyTheFirst) {
    // Patterns 1 and 2 differ in neuron 0 alone, both orthogonal to pattern 0 but for it. By
    // Hebb's fields at neuron 0, pattern 1's is -p1(0)/N, pattern 2's +p2(0)/N; every other
    // field is near (N - 1)/N with the pattern. From no noise, patterns 0 and 2 stay and
    // pattern 1 leaves: two of the three tried end where they began.
    std::vector<std::vector<int>> stored = Orthogonal(2, 2);
    stored.push_back(Orthogonal(1, 1)[0]);
    // Pattern 2 starts as a copy of pattern 1. The vector may take one of its own elements here,
    // as push_back allows for that even when it has to reallocate.
    stored.push_back(stored[1]);
    // Both began with 1 at neuron 0, so now p1(0) = 1 and p2(0) = -1. The rest is equal, so both
    // see the same field there, -1/16: it turns pattern 1's neuron and agrees with pattern 2's.
    stored[2][0] = -stored[2][0];
    CapacitySetup setup = StoredSetup(stored, 3);
    setup.NoisePercent = 0;
    const CapacityResult result = RunCapacity(setup);
    ASSERT_EQ(result.Rows.size(), 3u);
    EXPECT_EQ(result.Rows[1].PerfectShare, 1);
    // With six trials shared evenly among three patterns, four end perfectly. 4 / 6 and 2 / 3
    // round to the same double, so equality holds.
    EXPECT_EQ(result.Rows[2].PerfectShare, 2.0 / 3);
    EXPECT_LT(result.Rows[2].MeanOverlap, 1);
    EXPECT_GT(result.Rows[2].MeanUpdates, 0);
}

TEST(CapacityStored, ARowLearnsTheFirstPPatternsOnly) {
    // A pattern after the first two, which would spoil them, leaves their rows as they were.
    std::vector<std::vector<int>> three = Orthogonal(1, 2);
    // A repeat of the first pattern would double its weight in the learning if it were let in.
    three.push_back(three[0]);
    EXPECT_EQ(CapacityCsv(RunCapacity(StoredSetup(three, 2)).Rows),
              CapacityCsv(RunCapacity(StoredSetup(Orthogonal(1, 2), 2)).Rows));
}

TEST(CapacityStored, TheTableIsTheSameForAnyThreadCountAndSeedsTell) {
    CapacitySetup setup = StoredSetup(Orthogonal(1, 12), 12);
    // Two rules over 12 pattern counts give 24 rows, enough work to be spread over three threads.
    setup.Rules = {{RuleKind::Hebb}, {RuleKind::PseudoInverse}};
    setup.Threads = 1;
    const std::string one = CapacityCsv(RunCapacity(setup).Rows, setup);
    setup.Threads = 3;
    EXPECT_EQ(CapacityCsv(RunCapacity(setup).Rows, setup), one);
    setup.Seed = 12;
    EXPECT_NE(CapacityCsv(RunCapacity(setup).Rows, setup), one);
}

TEST(CapacityStored, TheCsvNamesWhichPatternsARowLearnt) {
    const CapacitySetup setup = StoredSetup(Orthogonal(1, 2), 2);
    // Made by hand, because the column must follow each row's own flag and not the setup: both
    // rows have P = 1, yet one is stored and one random. The unset update means print as 0.
    std::vector<CapacityRow> rows = {
        {.Patterns = 1, .Load = 0.0625, .MeanOverlap = 1, .PerfectShare = 1, .Stored = true},
        {.Patterns = 1, .Load = 0.0625, .MeanOverlap = 0.5, .PerfectShare = 0.25}};
    EXPECT_EQ(CapacityCsv(rows, setup), "P,P/N,mean_overlap,perfect_share,mean_updates,patterns\n"
                                        "1,0.0625,1,1,0,stored\n"
                                        "1,0.0625,0.5,0.25,0,random\n");
    // With rules given as well, the rule column comes before the patterns column.
    CapacitySetup compared = setup;
    compared.Rules = {{RuleKind::Storkey}};
    EXPECT_EQ(CapacityCsv({rows[0]}, compared),
              "P,P/N,mean_overlap,perfect_share,mean_updates,rule,patterns\n"
              "1,0.0625,1,1,0,storkey,stored\n");
}

// A case of stored patterns that must be refused, with the largest pattern count asked for and the
// message expected. PrintTo makes GoogleTest show the name instead of the raw contents.
struct BadStored {
    const char* name;
    std::vector<std::vector<int>> stored;
    int to;
    std::string message;
    friend void PrintTo(const BadStored& b, std::ostream* os) { *os << b.name; }
};

class CapacityStoredCheck : public testing::TestWithParam<BadStored> {};

TEST_P(CapacityStoredCheck, RefusesWithItsMessage) {
    try {
        RunCapacity(StoredSetup(GetParam().stored, GetParam().to));
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(error.what(), GetParam().message);
    }
}

// These strings must stay above the instantiation. Objects in one source file are initialised in
// order of definition, and the cases below copy them during that initialisation.
const std::string BeyondStored =
    "Die größte Musterzahl darf nicht größer als die Zahl der gespeicherten Muster sein.";
const std::string NotFitting = "Ein gespeichertes Muster passt nicht zum Netz.";

// In the last case only one pattern is asked for, yet the second, with the value 2, is refused:
// the check covers all stored patterns, not just those a row would learn. The two lengths lie one
// to either side of the 16 neurons.
INSTANTIATE_TEST_SUITE_P(
    Setups, CapacityStoredCheck,
    testing::Values(BadStored{"MorePThanStored", Orthogonal(1, 2), 3, BeyondStored},
                    BadStored{"TooShort", {std::vector<int>(15, 1)}, 1, NotFitting},
                    BadStored{"TooLong", {std::vector<int>(17, 1)}, 1, NotFitting},
                    BadStored{"Zero", {std::vector<int>(16, 0)}, 1, NotFitting},
                    BadStored{"ALaterOneUnused",
                              {std::vector<int>(16, 1), std::vector<int>(16, 2)},
                              1,
                              NotFitting}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ormasto
