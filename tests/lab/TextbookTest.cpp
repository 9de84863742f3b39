// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Textbook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace ormasto {
namespace {

// Compares the textbook capacities of the learning rules with values worked out by hand. For a
// rule and a number of neurons, TextbookScales gives a list of loads P/N with the formula behind
// each; a case holds the loads and formulas expected, index by index and in rising order. A second
// test runs over RuleTable, so that a newly entered rule without a scale is noticed. The case's
// name becomes part of the test's name and must therefore be unique and alphanumeric.
struct ScaleCase {
    const char* Name;
    LearningRule Rule;
    std::int64_t Neurons;
    std::vector<double> Loads;
    std::vector<std::string> Formulas;
    friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.Name; }
};

class Textbook : public testing::TestWithParam<ScaleCase> {};

TEST_P(Textbook, GivesTheKnownLoadsInRisingOrder) {
    const std::vector<TextbookScale> scales = TextbookScales(GetParam().Rule, GetParam().Neurons);
    // The loop indexes the expected lists by the same s, so unequal lengths must stop the test.
    // Both are empty for a single neuron, where ln N = 0 leaves Hebb's formula without a value.
    ASSERT_EQ(scales.size(), GetParam().Loads.size());
    for (std::size_t s = 0; s < scales.size(); ++s) {
        // Infinity needs exact equality: the difference of two infinities is NaN, which is within
        // no tolerance. Finite loads get a relative one, about 8e-7 at 0.0834520 but 315 at
        // 3.15e7.
        if (std::isinf(GetParam().Loads[s]))
            EXPECT_EQ(scales[s].Load, GetParam().Loads[s]);
        else
            EXPECT_NEAR(scales[s].Load, GetParam().Loads[s], GetParam().Loads[s] * 1e-5);
        EXPECT_EQ(scales[s].Formula, GetParam().Formulas[s]);
    }
}

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr LearningRule Hebb{RuleKind::Hebb};
constexpr LearningRule Pseudo{RuleKind::PseudoInverse};
constexpr LearningRule Storkey{RuleKind::Storkey};
constexpr LearningRule Dense(int degree) {
    return {RuleKind::DensePolynomial, degree};
}
// Its load is 2^(N/2)/N: 256/16 = 16 at N = 16, while 2^5000 at N = 10000 exceeds every double.
constexpr LearningRule Exponential{RuleKind::DenseExponential};

// Values worked by hand from the formulas: ln 400 = 5.991465, ln 16 = 2.772589,
// ln 100 = 4.605170, 17!! = 34459425. Hebb's two scales change places at N = 38; degree 2 is
// Hebb's every-pattern-stable scale; beyond the doubles the load is infinite.
INSTANTIATE_TEST_SUITE_P(
    Lab, Textbook,
    testing::Values(
        ScaleCase{"Hebb400", Hebb, 400, {0.0834520, 0.138}, {"P = N/(2 ln N)", "P = 0.138 N"}},
        ScaleCase{"Hebb16", Hebb, 16, {0.138, 0.180337}, {"P = 0.138 N", "P = N/(2 ln N)"}},
        ScaleCase{"Storkey400", Storkey, 400, {0.288880}, {"P = N/√(2 ln N)"}},
        ScaleCase{"PseudoInverse", Pseudo, 400, {1}, {"P = N"}},
        ScaleCase{"Degree2", Dense(2), 400, {0.0834520}, {"P = N/(2 ln N)"}},
        ScaleCase{"Degree3", Dense(3), 400, {11.12697}, {"P = N²/(6 ln N)"}},
        ScaleCase{"Degree10", Dense(10), 100, {3.150749e7}, {"P = N⁹/(68918850 ln N)"}},
        ScaleCase{"Exponential16", Exponential, 16, {16}, {"P = 2^(N/2)"}},
        ScaleCase{"Exponential400", Exponential, 400, {std::exp2(200) / 400}, {"P = 2^(N/2)"}},
        ScaleCase{"Exponential10000", Exponential, 10000, {Infinity}, {"P = 2^(N/2)"}},
        ScaleCase{"OneNeuron", Hebb, 1, {}, {}}, ScaleCase{"NoNeuron", Storkey, 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

/* Every rule of the table has a scale for the chart's marks, positive, in rising load, written as
   a capacity P. */
TEST(TextbookOfEveryRule, GivesRisingPositiveLoads) {
    for (const RuleEntry& entry : RuleTable())
        for (const std::int64_t neurons : {2, 16, 400}) {
            // Hebb's two scales come in one order at N = 16 and in the other at 400, so both
            // orders are tried.
            const std::vector<TextbookScale> scales =
                TextbookScales(LearningRule{entry.Kind}, neurons);
            // An empty list would otherwise pass, as the loop below would check nothing.
            ASSERT_FALSE(scales.empty()) << entry.Code << ", N = " << neurons;
            for (std::size_t s = 0; s < scales.size(); ++s) {
                EXPECT_GT(scales[s].Load, 0) << entry.Code << ", N = " << neurons;
                EXPECT_TRUE(scales[s].Formula.starts_with("P = ")) << scales[s].Formula;
                if (s > 0) {
                    EXPECT_LE(scales[s - 1].Load, scales[s].Load) << entry.Code;
                }
            }
        }
}

} // namespace
} // namespace ormasto
