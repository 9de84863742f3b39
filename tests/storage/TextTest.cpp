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

TEST(Text, WritesTheDocumentedLayout) {
    EXPECT_EQ(NetFileText(SmallFile()), SmallText);
}

TEST(Text, ReadsTheDocumentedLayout) {
    EXPECT_EQ(ReadNetFileText(SmallText, "netz.ormasto", WindowLimits), SmallFile());
}

TEST(Text, PerNeuronThresholdsAndExplicitWeights) {
    NetFile file = SmallFile();
    file.Thresholds = {0.5, 0.5, 0.5, 0.5, 0.5, -0.0};
    file.WeightsLearned = false;
    file.LearnedPatterns.clear();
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
    for (char c : std::string(SmallText))
        edited += c == '\n' ? std::string(" \t\r\n") : std::string(1, c);
    for (const char* key : {"spalten", "fundamentalmuster", "ende"})
        edited.insert(edited.find(key), "\r\n  \r\n");
    edited.erase(edited.size() - 4);
    EXPECT_EQ(ReadNetFileText(edited, "netz.ormasto", WindowLimits), SmallFile());
}

struct RealCase {
    double value;
    const char* text;
};

class Reals : public ::testing::TestWithParam<RealCase> {};

/* Each real as the only threshold that differs, so that the thresholds are written one by one,
   and as an explicit weight. */
TEST_P(Reals, ReadBackBitForBit) {
    NetFile file = SmallFile();
    file.Thresholds.back() = GetParam().value;
    file.WeightsLearned = false;
    file.LearnedPatterns.clear();
    file.Weights.assign(15, 1.0);
    file.Weights[7] = GetParam().value;
    const std::string text = NetFileText(file);
    EXPECT_NE(text.find("0.5 0.5 " + std::string(GetParam().text) + "\n"), std::string::npos)
        << text;
    const NetFile back = ReadNetFileText(text, "netz.ormasto", WindowLimits);
    const auto bits = std::bit_cast<std::uint64_t>(GetParam().value);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back.Thresholds.back()), bits);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back.Weights[7]), bits);
    EXPECT_EQ(NetFileText(back), text);
}

constexpr double Infinity = std::numeric_limits<double>::infinity();
const double QuietNaN = std::numeric_limits<double>::quiet_NaN();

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
    std::optional<std::uint64_t> bits;
};

class Spellings : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(Spellings, ReadOrRefused) {
    std::string text = SmallText;
    text.replace(text.find("schwellwert 0.5"), 15, "schwellwert " + std::string(GetParam().text));
    if (GetParam().bits) {
        const NetFile file = ReadNetFileText(text, "netz.ormasto", WindowLimits);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(file.Thresholds[0]), *GetParam().bits);
    } else {
        EXPECT_THROW(ReadNetFileText(text, "netz.ormasto", WindowLimits), StorageError);
    }
}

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
    file.Thresholds.assign(6, QuietNaN);
    EXPECT_NE(NetFileText(file).find("\nschwellwert nan\n"), std::string::npos);
    file.Thresholds[3] = -QuietNaN;
    EXPECT_NE(NetFileText(file).find("\nschwellwerte\nnan nan nan\n-nan nan nan\n"),
              std::string::npos);
    file.Thresholds.assign(6, 0.0);
    file.Thresholds[5] = -0.0;
    EXPECT_FALSE(file.CommonThreshold());
}

TEST(Text, RefusesAnInconsistentValue) {
    NetFile file = SmallFile();
    file.Patterns[0].pop_back();
    EXPECT_THROW(NetFileText(file), std::invalid_argument);
    file = SmallFile();
    file.WeightsLearned = false;
    EXPECT_THROW(NetFileText(file), std::invalid_argument);
}

} // namespace
} // namespace ormasto
