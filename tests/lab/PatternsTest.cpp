// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Analysis.h"
#include "tests/lab/Builders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ormasto {
namespace {

// Values run row by row over a 2 x 2 grid: Row0 has the upper row active, Column0 the left column.
// Their product sums to 1 - 1 - 1 + 1 = 0, so they are orthogonal.
const Values Row0{1, 1, -1, -1};
const Values Column0{1, -1, 1, -1};

/* An analysis of given overlaps on n neurons, every other field as Analyse would set it. */
Analysis WithOverlaps(int n, const std::vector<std::int64_t>& overlaps, int unstable) {
    // An overlap m is agreeing minus differing neurons, so (n - m) / 2 of them differ: n = 10 and
    // m = 4 give distance 3 and inverse distance 7. The division is exact only if m and n are both
    // even or both odd, which callers must observe.
    Analysis analysis;
    for (const std::int64_t m : overlaps) {
        PatternMatch match;
        match.Overlap = m;
        match.Distance = static_cast<int>((n - m) / 2);
        match.InverseDistance = n - match.Distance;
        analysis.Patterns.push_back(match);
    }
    analysis.Unstable = unstable;
    return analysis;
}

// Make is a function so that the network is built and analysed inside the test, not while the
// parameters are being registered.
struct NameCase {
    std::string Name;
    std::function<Analysis()> Make;
    StateName Expected;
    std::string Text;
};

// GoogleTest prints parameters through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const NameCase& c) {
    return out << c.Name;
}

class StateNames : public testing::TestWithParam<NameCase> {};

TEST_P(StateNames, NameWhatTheStateIs) {
    const NameCase& c = GetParam();
    const StateName name = NameState(c.Make());
    EXPECT_EQ(name.What, c.Expected.What);
    EXPECT_EQ(name.Pattern, c.Expected.Pattern);
    EXPECT_EQ(StateNameText(name), c.Text);
}

using Kind = StateName::Kind;

// Where a state is no pattern and no inverse, the nearest pattern is the one with the largest |m|,
// and among equals the lowest number. An analysis without patterns gives a default StateName and
// an empty text.
INSTANTIATE_TEST_SUITE_P(
    Analyses, StateNames,
    testing::Values(
        NameCase{"NoPatterns", [] { return Analyse(Net(3, 2)); }, {}, ""},
        NameCase{"AtAPattern",
                 [] {
                     return Analyse(Learned(2, 2, {Row0, Column0}, Column0));
                 },
                 {Kind::Pattern, 1},
                 "gespeichertes Muster 1"},
        NameCase{"AtAnInverse",
                 [] {
                     // Column0 with every sign turned: its overlap is -4 with pattern 1 and 0 with
                     // pattern 0.
                     return Analyse(Learned(2, 2, {Row0, Column0}, {-1, 1, -1, 1}));
                 },
                 {Kind::Inverse, 1},
                 "Inverse von Muster 1"},
        // The pattern itself counts before an earlier pattern's inverse, the lower number
        // among equal patterns.
        NameCase{"PatternBeforeAnEarlierInverse",
                 [] {
                     return WithOverlaps(4, {-4, 4, 4}, 0);
                 },
                 {Kind::Pattern, 1},
                 "gespeichertes Muster 1"},
        // A pattern is named even where the state would not stay: the stability line says so.
        NameCase{"UnstablePattern",
                 [] {
                     return WithOverlaps(6, {2, 6}, 3);
                 },
                 {Kind::Pattern, 1},
                 "gespeichertes Muster 1"},
        NameCase{"StableSpuriousState",
                 [] {
                     // The overlaps with the three patterns are 4, -4 and -4 out of 8, so all are
                     // equally near by size and number 0 is named.
                     return Analyse(Learned(4, 2,
                                            {{1, 1, -1, -1, -1, 1, -1, -1},
                                             {-1, -1, -1, -1, 1, 1, 1, -1},
                                             {-1, -1, -1, 1, -1, 1, -1, 1}},
                                            {1, 1, 1, -1, -1, -1, -1, -1}));
                 },
                 {Kind::Spurious, 0},
                 "Scheinzustand (kein gespeichertes Muster), am nächsten an Muster 0"},
        // Nearest by |m|: a large negative overlap wins over a smaller positive one.
        NameCase{"NearestByTheSizeOfTheOverlap",
                 [] {
                     // Patterns 1 and 3 tie at a size of 6, and the lower number wins although its
                     // overlap is the negative one.
                     return WithOverlaps(10, {2, -6, 4, 6}, 0);
                 },
                 {Kind::Spurious, 1},
                 "Scheinzustand (kein gespeichertes Muster), am nächsten an Muster 1"},
        NameCase{"Unsettled",
                 [] {
                     // The two unstable neurons make this unsettled, not spurious. Patterns 1 and
                     // 2 tie at a size of 4, so 1 is named.
                     return WithOverlaps(10, {2, 4, -4}, 2);
                 },
                 {Kind::Unsettled, 1},
                 "nicht stabil, am nächsten an Muster 1"}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.Name; });

/* A network of columns x rows holding these patterns, by neuron index. */
Net Holding(int columns, int rows, const std::vector<Values>& patterns) {
    Net net(columns, rows);
    net.ReplacePatterns(patterns);
    return net;
}

class PackedSizes : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PackedSizes, EveryBitIsItsPatternsValueAndTheDotsAreExact) {
    const auto [columns, rows] = GetParam();
    const int n = columns * rows;
    // Seeding with the neuron count gives each grid its own patterns, the same ones in every
    // execution.
    SeededRandom random(static_cast<std::uint32_t>(n));
    std::vector<Values> patterns = RandomValues(5, n, random);
    // This becomes pattern 5, equal to pattern 1; the next one, with its signs turned below,
    // becomes pattern 6, the inverse of 2. The standard requires push_back to cope with an element
    // of the same vector.
    patterns.push_back(patterns[1]); // a twin
    patterns.push_back(patterns[2]);
    for (int& v : patterns.back())
        v = -v; // an inverse
    const Net net = Holding(columns, rows, patterns);
    const PatternBits bits = PackPatterns(net);
    // An assertion, since the loops below would index past the patterns if the count were wrong.
    ASSERT_EQ(bits.Count(), 7);
    EXPECT_EQ(bits.Neurons(), n);
    for (int k = 0; k < bits.Count(); ++k)
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                ASSERT_EQ(bits.Active(k, x, y), net.PatternValue(k, x, y) == 1)
                    << k << " at " << x << ", " << y;

    const PatternSimilarity similarity = ComparePatterns(bits);
    ASSERT_EQ(similarity.Count, 7);
    std::int64_t most = -1;
    int first = -1, second = -1;
    for (int mu = 0; mu < 7; ++mu)
        for (int nu = 0; nu < 7; ++nu) {
            // The plain sum over the unpacked values is the reference for the result computed from
            // packed bits.
            std::int64_t dot = 0;
            for (int i = 0; i < n; ++i)
                dot += patterns[mu][i] * patterns[nu][i];
            EXPECT_EQ(similarity.Dot(mu, nu), dot) << mu << ", " << nu;
            EXPECT_DOUBLE_EQ(similarity.C(mu, nu), static_cast<double>(dot) / n);
            // Only pairs above the diagonal count, and the strict comparison keeps the first of
            // equal ones. Because most starts at -1, even a pair with dot product 0 would be
            // taken.
            if (mu < nu && std::abs(dot) > most) {
                most = std::abs(dot);
                first = mu;
                second = nu;
            }
        }
    // The twins and the inverse pair both reach |D| = N; the first such pair in row order wins,
    // on a large grid the twins.
    EXPECT_EQ(most, n);
    EXPECT_EQ(similarity.First, first);
    EXPECT_EQ(similarity.Second, second);
    // Holds for the grids of 65 and 390 neurons. On a tiny grid random patterns can coincide by
    // chance: with a single neuron every pair reaches |D| = 1, so the pair (0, 1) comes first.
    if (n > 64) {
        EXPECT_EQ(std::pair(first, second), std::pair(1, 5));
    }
}

// Word boundaries: a single neuron, one short of a word, exactly one, one beyond, several.
INSTANTIATE_TEST_SUITE_P(Grids, PackedSizes,
                         testing::Values(std::pair{1, 1}, std::pair{9, 7}, std::pair{8, 8},
                                         std::pair{13, 5}, std::pair{130, 3}));

TEST(PatternBits, TellAnyChangeOfThePatternsApart) {
    const std::vector<Values> patterns = {Row0, Column0};
    const PatternBits before = PackPatterns(Holding(2, 2, patterns));
    EXPECT_EQ(PackPatterns(Holding(2, 2, patterns)), before);
    std::vector<Values> changed = patterns;
    // Turns a single value, the last neuron of Column0, from -1 to 1; one differing bit must be
    // enough.
    changed[1][3] = 1;
    EXPECT_NE(PackPatterns(Holding(2, 2, changed)), before);
    EXPECT_NE(PackPatterns(Holding(2, 2, {Row0})), before);
    // The same values on another grid.
    EXPECT_NE(PackPatterns(Holding(4, 1, patterns)), before);
    EXPECT_EQ(PackPatterns(Net(2, 2)).Count(), 0);
}

TEST(PatternSimilarity, TheLargestOverlapOffTheDiagonalMayBeNegative) {
    // D(0, 1) = 2, D(0, 2) = -4, D(1, 2) = 2 on six neurons.
    const PatternSimilarity similarity = ComparePatterns(PackPatterns(
        Holding(3, 2, {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, -1, -1}, {-1, -1, -1, -1, -1, 1}})));
    EXPECT_EQ(similarity.Dot(0, 2), -4);
    // The pair (1, 2) also has a dot product of -4, from -1 - 1 - 1 - 1 + 1 - 1, but (0, 2) comes
    // first in row order.
    EXPECT_EQ(similarity.First, 0);
    EXPECT_EQ(similarity.Second, 2);
    // Each pattern has overlap N with itself, here 6. The diagonal must stay out of the search or
    // it would always win.
    EXPECT_EQ(similarity.Dot(1, 1), 6);
}

TEST(PatternSimilarity, NoPairBelowTwoPatterns) {
    for (const auto& patterns : {std::vector<Values>{}, std::vector<Values>{Row0}}) {
        const PatternSimilarity similarity = ComparePatterns(PackPatterns(Holding(2, 2, patterns)));
        // With no patterns or just one there is no pair to name; -1 marks that, and the text is
        // empty.
        EXPECT_EQ(similarity.First, -1);
        EXPECT_EQ(similarity.Second, -1);
        EXPECT_EQ(SimilarityText(similarity), "");
    }
}

struct SentenceCase {
    int Neurons;
    std::int64_t Dot; // of patterns 2 and 5 of six
    std::string Text;
};

std::ostream& operator<<(std::ostream& out, const SentenceCase& c) {
    return out << c.Dot << " of " << c.Neurons;
}

class Sentences : public testing::TestWithParam<SentenceCase> {};

TEST_P(Sentences, TellTheMostSimilarPair) {
    const SentenceCase& c = GetParam();
    PatternSimilarity similarity;
    similarity.Count = 6;
    similarity.Neurons = c.Neurons;
    // The six by six matrix is filled by hand, row by row, so that the sentence can be tested for
    // any overlap without finding patterns that have it.
    similarity.Dots.assign(36, 0);
    // Entries 17 and 32 mirror each other, as the matrix is symmetric. With c.Dot at 0 every entry
    // is 0, which is the case of the orthogonal sentence.
    similarity.Dots[2 * 6 + 5] = similarity.Dots[5 * 6 + 2] = c.Dot;
    similarity.First = 2;
    similarity.Second = 5;
    EXPECT_EQ(SimilarityText(similarity), c.Text);
}

// The percentage is (N + |D|) / 2N, so 48 of 100 gives 74 %. Dot products on 100 neurons are even,
// so 50 against 48 and 20 against 18 are neighbours on either side of a change of wording.
// Negative overlaps have their own sentences, with -60 giving 80 % opposed. Two of three neurons
// round to 67 %, while 99.9 % is held at 99.
INSTANTIATE_TEST_SUITE_P(
    Overlaps, Sentences,
    testing::Values(
        // C = 0.84: 92 of the 100 neurons agree.
        SentenceCase{100, 84,
                     "Muster 2 und 5 stimmen zu 92 % überein; die Hebb-Regel verwechselt sie "
                     "leicht."},
        SentenceCase{100, 50,
                     "Muster 2 und 5 stimmen zu 75 % überein; die Hebb-Regel verwechselt sie "
                     "leicht."},
        SentenceCase{100, 48,
                     "Muster 2 und 5 stimmen zu 74 % überein; die Hebb-Regel kann sie "
                     "verwechseln."},
        SentenceCase{100, 20,
                     "Muster 2 und 5 stimmen zu 60 % überein; die Hebb-Regel kann sie "
                     "verwechseln."},
        SentenceCase{100, 18, "Muster 2 und 5 stimmen zu 59 % überein; sie stören einander kaum."},
        SentenceCase{100, -60,
                     "Muster 2 und 5 sind zu 80 % gegensätzlich; die Hebb-Regel verwechselt das "
                     "eine leicht mit der Inversen des anderen."},
        SentenceCase{100, -30,
                     "Muster 2 und 5 sind zu 65 % gegensätzlich; die Hebb-Regel kann das eine "
                     "mit der Inversen des anderen verwechseln."},
        // 999 of 1000 neurons agree: not all of them, so not 100 %.
        SentenceCase{1000, 998,
                     "Muster 2 und 5 stimmen zu 99 % überein; die Hebb-Regel verwechselt sie "
                     "leicht."},
        SentenceCase{3, 1,
                     "Muster 2 und 5 stimmen zu 67 % überein; die Hebb-Regel kann sie "
                     "verwechseln."},
        SentenceCase{100, 100,
                     "Muster 2 und 5 sind gleich; die Hebb-Regel kann sie nicht "
                     "unterscheiden."},
        SentenceCase{100, -100,
                     "Muster 5 ist die Inverse von Muster 2; die Hebb-Regel speichert "
                     "beide als dasselbe Muster."},
        SentenceCase{100, 0,
                     "Die Muster sind paarweise orthogonal; die Hebb-Regel trennt sie am "
                     "besten."}));

} // namespace
} // namespace ormasto
