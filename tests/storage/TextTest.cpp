// SPDX-License-Identifier: GPL-3.0-or-later
#include "Samples.h"
#include "storage/NetFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace ormasto {
namespace {

// Checks the text form of a network in both directions: NetFileText turns a NetFile into text, and
// ReadNetFileText turns text back into a NetFile. The cases mostly start from SmallFile or
// SmallText, change one part, and compare the text or the value that comes out. Reals are compared
// by their 64 bits where it matters, because == takes -0 for 0 and finds a NaN unequal to itself.
// Text that cannot be read must end in StorageError, a value that cannot be written in
// std::invalid_argument.
TEST(Text, WritesTheDocumentedLayout) {
    EXPECT_EQ(NetFileText(SmallFile()), SmallText);
}

TEST(Text, ReadsTheDocumentedLayout) {
    EXPECT_EQ(ReadNetFileText(SmallText, "netz.ormasto", WindowLimits), SmallFile());
}

TEST(Text, PerNeuronThresholdsAndExplicitWeights) {
    NetFile file = SmallFile();
    // One differing value is enough to change the form: the key becomes "schwellwerte" and the six
    // values follow in rows of three, as the neurons lie in the 3 x 2 grid.
    file.Thresholds = {0.5, 0.5, 0.5, 0.5, 0.5, -0.0};
    file.WeightsLearned = false;
    file.LearnedPatterns.clear();
    // Six neurons have 6 * 5 / 2 = 15 pairs, so 15 weights. They are written as a triangle with
    // rows of 1, 2, 3, 4 and 5 values, and 1e-3 comes out as 0.001.
    file.Weights = {0.25, -1, 0.5, 1e-3, 0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::string text = NetFileText(file);
    EXPECT_NE(text.find("\nschwellwerte\n0.5 0.5 0.5\n0.5 0.5 -0\n\n"), std::string::npos);
    EXPECT_NE(text.find("\ngewichte explizit\n0.25\n-1 0.5\n0.001 0 0\n2 3 4 5\n6 7 8 9 10\n\nende"
                        "\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(ReadNetFileText(text, "netz.ormasto", WindowLimits), file);
}

/* What a person's editor may do to a file: other line ends, a byte-order mark, blanks at the
   ends of lines, more blank lines between entries, no line end after the last one. */
TEST(Text, ReadsWhatAnEditorLeaves) {
    std::string edited = "\xEF\xBB\xBF";
    // Each line end becomes blank, tab, carriage return and line feed, so every line gets trailing
    // blanks and a foreign line end at once.
    for (char c : std::string(SmallText))
        edited += c == '\n' ? std::string(" \t\r\n") : std::string(1, c);
    // find takes the first place where the key occurs, which in this text is the start of its own
    // line. The inserted lines therefore stand between entries and split none.
    for (const char* key : {"spalten", "fundamentalmuster", "ende"})
        edited.insert(edited.find(key), "\r\n  \r\n");
    // The last four characters are the blank, tab, carriage return and line feed put in above, so
    // the text now stops right after "ende".
    edited.erase(edited.size() - 4);
    EXPECT_EQ(ReadNetFileText(edited, "netz.ormasto", WindowLimits), SmallFile());
}

// A real and the exact text that it must be written as.
struct RealCase {
    double value;
    const char* text;
};

class Reals : public ::testing::TestWithParam<RealCase> {};

/* Each real as the only threshold that differs, so that the thresholds are written one by one,
   and as an explicit weight. */
TEST_P(Reals, ReadBackBitForBit) {
    NetFile file = SmallFile();
    // Only the last threshold differs from 0.5, so it ends the second row, after "0.5 0.5 ". The
    // search below relies on that place.
    file.Thresholds.back() = GetParam().value;
    file.WeightsLearned = false;
    file.LearnedPatterns.clear();
    file.Weights.assign(15, 1.0);
    // Rows 1 to 3 of the triangle hold indices 0 to 5, so index 7 is the second value of the
    // fourth row, with neighbours on both sides.
    file.Weights[7] = GetParam().value;
    const std::string text = NetFileText(file);
    EXPECT_NE(text.find("0.5 0.5 " + std::string(GetParam().text) + "\n"), std::string::npos)
        << text;
    const NetFile back = ReadNetFileText(text, "netz.ormasto", WindowLimits);
    const auto bits = std::bit_cast<std::uint64_t>(GetParam().value);
    // A comparison of the doubles would fail for every NaN and would miss a lost sign of zero.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back.Thresholds.back()), bits);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back.Weights[7]), bits);
    // Writing the value again compares the whole file even when it holds a NaN, where comparing
    // the two NetFile values could not succeed.
    EXPECT_EQ(NetFileText(back), text);
}

constexpr double Infinity = std::numeric_limits<double>::infinity();
const double QuietNaN = std::numeric_limits<double>::quiet_NaN();

// Finite values are expected in the shortest digits that read back to the same bits, such as
// 5e-324 for the smallest denormal. A NaN with only the top fraction bit set is plain "nan";
// others show their 52 fraction bits in hexadecimal, so 0xFFFC00000000ABCD gives the sign and
// 0xc00000000abcd.
INSTANTIATE_TEST_SUITE_P(
    Doubles, Reals,
    ::testing::Values(RealCase{-0.0, "-0"}, RealCase{0.1, "0.1"},
                      RealCase{1.0 / 3, "0.3333333333333333"}, RealCase{-2.5, "-2.5"},
                      RealCase{1e308, "1e+308"},
                      RealCase{std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
                      RealCase{std::numeric_limits<double>::denorm_min(), "5e-324"},
                      RealCase{std::numeric_limits<double>::min() / 3, "7.41691286169067e-309"},
                      RealCase{Infinity, "inf"}, RealCase{-Infinity, "-inf"},
                      RealCase{QuietNaN, "nan"}, RealCase{-QuietNaN, "-nan"},
                      RealCase{std::bit_cast<double>(std::uint64_t{0x7FF0000000000001}),
                               "nan(0x1)"},
                      RealCase{std::bit_cast<double>(std::uint64_t{0xFFFC00000000ABCD}),
                               "-nan(0xc00000000abcd)"}));

/* Spellings that a person may type for the one threshold: read to these bits, or refused. */
struct SpellingCase {
    const char* text;
    // Empty when the spelling must be refused.
    std::optional<std::uint64_t> bits;
};

class Spellings : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(Spellings, ReadOrRefused) {
    std::string text = SmallText;
    // 15 is the length of "schwellwert 0.5", so the whole entry is replaced and its line end
    // stays.
    text.replace(text.find("schwellwert 0.5"), 15, "schwellwert " + std::string(GetParam().text));
    if (GetParam().bits) {
        const NetFile file = ReadNetFileText(text, "netz.ormasto", WindowLimits);
        // The one threshold stands for all six neurons, so the first shows what was read.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(file.Thresholds[0]), *GetParam().bits);
    } else {
        EXPECT_THROW(ReadNetFileText(text, "netz.ormasto", WindowLimits), StorageError);
    }
}

// The fraction of a NaN must lie in 1 to 0xfffffffffffff: 0 would be the bits of an infinity, and
// 0x10000000000000 needs a 53rd bit. -1e-400 is too small for a double and is refused instead of
// becoming -0.
INSTANTIATE_TEST_SUITE_P(
    Reals, Spellings,
    ::testing::Values(SpellingCase{".5", std::bit_cast<std::uint64_t>(0.5)},
                      SpellingCase{"5.", std::bit_cast<std::uint64_t>(5.0)},
                      SpellingCase{"1E3", std::bit_cast<std::uint64_t>(1000.0)},
                      SpellingCase{"-1e-400", std::nullopt}, SpellingCase{"+1", std::nullopt},
                      SpellingCase{"1e", std::nullopt}, SpellingCase{"0x10", std::nullopt},
                      SpellingCase{"infinity", std::nullopt}, SpellingCase{"INF", std::nullopt},
                      SpellingCase{"-", std::nullopt}, SpellingCase{"nan()", std::nullopt},
                      SpellingCase{"nan(0x0)", std::nullopt},
                      SpellingCase{"nan(0x10000000000000)", std::nullopt},
                      SpellingCase{"nan(0xfffffffffffff)", 0x7FFFFFFFFFFFFFFF},
                      SpellingCase{"-nan(0x8000000000000)", 0xFFF8000000000000},
                      SpellingCase{"nan(1)", std::nullopt}));

TEST(Text, OneThresholdForAllOnlyWhenTheBitsAgree) {
    NetFile file = SmallFile();
    // Six equal NaNs still count as one threshold, which a test with == would deny.
    file.Thresholds.assign(6, QuietNaN);
    EXPECT_NE(NetFileText(file).find("\nschwellwert nan\n"), std::string::npos);
    // Index 3 is the first neuron of the second row. Its sign bit alone forces the long form.
    file.Thresholds[3] = -QuietNaN;
    EXPECT_NE(NetFileText(file).find("\nschwellwerte\nnan nan nan\n-nan nan nan\n"),
              std::string::npos);
    file.Thresholds.assign(6, 0.0);
    // Here == would call all six equal, and the sign of the last would be lost in a single line.
    file.Thresholds[5] = -0.0;
    EXPECT_FALSE(file.CommonThreshold());
}

/* The small file as version 2 with `weights` for its weights' key line. */
std::string Version2(const std::string& weights) {
    std::string text = SmallText;
    text.replace(text.find("Ormasto-Netz 1"), 14, "Ormasto-Netz 2");
    // The pattern below the key line stays in the text, so `weights` has to end in the count 1 to
    // fit it.
    return text.replace(text.find("gewichte gelernt 1"), 18, weights);
}

struct RuleLineCase {
    const char* name;
    LearningRule rule;
    // The complete key line, ending in the number of learned patterns.
    const char* line;
};

// Lets a failed test print the case's name in place of its raw bytes.
void PrintTo(const RuleLineCase& c, std::ostream* os) {
    *os << c.name;
}

class RuleLines : public ::testing::TestWithParam<RuleLineCase> {};

TEST_P(RuleLines, WrittenAsVersion2AndReadBack) {
    NetFile file = SmallFile();
    file.Rule = GetParam().rule;
    const std::string text = NetFileText(file);
    EXPECT_EQ(text, Version2(GetParam().line));
    const NetFile back = ReadNetFileText(text, "netz.ormasto", WindowLimits);
    EXPECT_EQ(back, file);
    // A sharpness of -0 is written as N and comes back as 0. The absolute value expects just that,
    // and changes nothing for the other cases, which have no negative sharpness.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back.Rule.Sharpness),
              std::bit_cast<std::uint64_t>(std::abs(file.Rule.Sharpness)));
    EXPECT_EQ(NetFileText(back), text);
}

constexpr RuleKind Polynomial = RuleKind::DensePolynomial;
constexpr RuleKind Exponential = RuleKind::DenseExponential;

// Degrees 2 and 10 are the ends of the range that can be written; 1 and 11 are refused further
// down.
INSTANTIATE_TEST_SUITE_P(
    Rules, RuleLines,
    ::testing::Values(
        RuleLineCase{
            "PseudoInverse", {.Kind = RuleKind::PseudoInverse}, "gewichte pseudoinverse 1"},
        RuleLineCase{
            "LowestDegree", {.Kind = Polynomial, .Degree = 2}, "gewichte dicht polynom 2 1"},
        RuleLineCase{
            "HighestDegree", {.Kind = Polynomial, .Degree = 10}, "gewichte dicht polynom 10 1"},
        RuleLineCase{"SharpnessN", {.Kind = Exponential}, "gewichte dicht exponentiell N 1"},
        RuleLineCase{"SharpnessNegativeZeroIsN",
                     {.Kind = Exponential, .Sharpness = -0.0},
                     "gewichte dicht exponentiell N 1"},
        RuleLineCase{"SharpnessWhole",
                     {.Kind = Exponential, .Sharpness = 400},
                     "gewichte dicht exponentiell 400 1"},
        RuleLineCase{"SharpnessThird",
                     {.Kind = Exponential, .Sharpness = 1.0 / 3},
                     "gewichte dicht exponentiell 0.3333333333333333 1"},
        RuleLineCase{"SharpnessSmallest",
                     {.Kind = Exponential, .Sharpness = std::numeric_limits<double>::denorm_min()},
                     "gewichte dicht exponentiell 5e-324 1"},
        RuleLineCase{"SharpnessLargest",
                     {.Kind = Exponential, .Sharpness = std::numeric_limits<double>::max()},
                     "gewichte dicht exponentiell 1.7976931348623157e+308 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Text, Version2HoldsTheWeightsOfVersion1TooAndIsWrittenAsVersion1) {
    const std::string v2 = Version2("gewichte gelernt 1");
    EXPECT_EQ(ReadNetFileText(v2, "netz.ormasto", WindowLimits), SmallFile());
    EXPECT_EQ(NetFileText(ReadNetFileText(v2, "netz.ormasto", WindowLimits)), SmallText);

    NetFile file = SmallFile();
    file.WeightsLearned = false;
    file.LearnedPatterns.clear();
    file.Weights.assign(15, 0.5);
    // The rule of learned weights is no part of explicit ones.
    file.Rule = {.Kind = RuleKind::PseudoInverse};
    const std::string v1 = NetFileText(file);
    // The replacement below counts on this first line, so the test stops here if it differs.
    ASSERT_TRUE(v1.starts_with("Ormasto-Netz 1\n")) << v1;
    std::string explicitV2 = v1;
    explicitV2.replace(0, 14, "Ormasto-Netz 2");
    // Explicit weights read from version 2 need nothing that version 1 lacks, so they are written
    // as version 1 again.
    EXPECT_EQ(NetFileText(ReadNetFileText(explicitV2, "netz.ormasto", WindowLimits)), v1);
}

TEST(Text, PatternsOfADenseMemoryCanBeNone) {
    NetFile file = SmallFile();
    file.Rule = {.Kind = Polynomial, .Degree = 4};
    file.LearnedPatterns.clear();
    const std::string text = NetFileText(file);
    // With a count of 0 no "muster" entry follows, and "ende" comes next.
    EXPECT_NE(text.find("\ngewichte dicht polynom 4 0\n\nende\n"), std::string::npos) << text;
    EXPECT_EQ(ReadNetFileText(text, "netz.ormasto", WindowLimits), file);
}

// Each rule fails for one reason: a kind without a text form, a degree just outside 2 to 10, or a
// sharpness that is negative, infinite or NaN.
TEST(Text, RefusesARuleThatNoFileHolds) {
    for (const LearningRule& rule :
         {LearningRule{.Kind = RuleKind::Storkey}, LearningRule{.Kind = Polynomial, .Degree = 1},
          LearningRule{.Kind = Polynomial, .Degree = 11},
          LearningRule{.Kind = Exponential, .Sharpness = -1},
          LearningRule{.Kind = Exponential, .Sharpness = std::numeric_limits<double>::infinity()},
          LearningRule{.Kind = Exponential, .Sharpness = QuietNaN}}) {
        NetFile file = SmallFile();
        file.Rule = rule;
        EXPECT_THROW(NetFileText(file), std::invalid_argument) << static_cast<int>(rule.Kind);
    }
}

TEST(Text, RefusesAnInconsistentValue) {
    NetFile file = SmallFile();
    // Five values are left for the six neurons.
    file.Patterns[0].pop_back();
    EXPECT_THROW(NetFileText(file), std::invalid_argument);
    file = SmallFile();
    // The file now claims explicit weights but has none, and still holds a learned pattern.
    file.WeightsLearned = false;
    EXPECT_THROW(NetFileText(file), std::invalid_argument);
}

} // namespace
} // namespace ormasto
