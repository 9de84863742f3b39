// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ormasto {
namespace {

/* Restores the point after every test, so that no test sees another's separator. */
class NumberText : public ::testing::Test {
protected:
    // gtest runs TearDown even when the test body failed or threw, so a test may change the
    // separator and stop anywhere.
    void TearDown() override { SetDecimalSeparator(U'.'); }
};

// A text StrToInt must accept, with the value it must give.
struct IntCase {
    const char* text;
    int value;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time beside the one NumberText already has.
class StrToIntReads : public NumberText, public ::testing::WithParamInterface<IntCase> {};

TEST_P(StrToIntReads, Value) {
    EXPECT_EQ(StrToInt(GetParam().text), GetParam().value);
}

// Leading blanks, one sign and leading zeros are accepted, and hexadecimal digits follow $, x or
// 0x. Hexadecimal fills all 32 bits, so $FFFFFFFF is -1 and $80000000 the smallest int, which
// negation leaves as it is. The smallest int is written as -2147483647 - 1 because 2147483648 does
// not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Rules, StrToIntReads,
    ::testing::Values(IntCase{"0", 0}, IntCase{"12", 12}, IntCase{" 12", 12}, IntCase{"   7", 7},
                      IntCase{"+7", 7}, IntCase{"-7", -7}, IntCase{"012", 12}, IntCase{"$1F", 31},
                      IntCase{"x1F", 31}, IntCase{"X1f", 31}, IntCase{"0x1F", 31},
                      IntCase{"0X1f", 31}, IntCase{"-$10", -16}, IntCase{"$FFFFFFFF", -1},
                      IntCase{"$000000001", 1}, IntCase{"$80000000", -2147483647 - 1},
                      IntCase{"-$80000000", -2147483647 - 1}, IntCase{"2147483647", 2147483647},
                      IntCase{"-2147483648", -2147483647 - 1},
                      IntCase{"00000000000002147483647", 2147483647}));

// Texts that must throw ConvertError instead of giving a part of the number.
class StrToIntRejects : public NumberText, public ::testing::WithParamInterface<const char*> {};

TEST_P(StrToIntRejects, Text) {
    EXPECT_THROW(StrToInt(GetParam()), ConvertError);
}

// Blanks may stand only in front, and a tab is no blank here. A sign or prefix needs digits
// directly after it. The numbers just beyond each end must fail: 2147483648, -2147483649 and
// $100000000, which needs 33 bits.
INSTANTIATE_TEST_SUITE_P(Rules, StrToIntRejects,
                         ::testing::Values("", " ", "+", "-", "$", "0x", "x", "12 ", "1 2", "\t12",
                                           "1.5", "2147483648", "-2147483649", "$100000000", "+-1",
                                           "- 1", "1e3", "0x$1", "$G", "99999999999999999999"));

// A value with its text under the point and under the comma.
struct FloatCase {
    double value;
    const char* point;
    const char* comma;
};

class FloatToStrWrites : public NumberText, public ::testing::WithParamInterface<FloatCase> {};

// The first check relies on the point being in force when the test starts.
TEST_P(FloatToStrWrites, BothSeparators) {
    EXPECT_EQ(FloatToStr(GetParam().value), GetParam().point);
    SetDecimalSeparator(U',');
    EXPECT_EQ(FloatToStr(GetParam().value), GetParam().comma);
}

// Numbers are rounded to 15 significant digits and lose trailing zeros, so 0.9999999999999999
// becomes 1. Exponent form starts at 1E15 and is also used for 0.00005, while 0.0005 stays plain.
// Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Rules, FloatToStrWrites,
    ::testing::Values(FloatCase{0.0, "0", "0"}, FloatCase{-0.0, "0", "0"},
                      FloatCase{0.5, "0.5", "0,5"}, FloatCase{0.0005, "0.0005", "0,0005"},
                      FloatCase{0.00005, "5E-5", "5E-5"}, FloatCase{12.5, "12.5", "12,5"},
                      FloatCase{2, "2", "2"}, FloatCase{1500, "1500", "1500"},
                      FloatCase{-0.5, "-0.5", "-0,5"}, FloatCase{1.5e20, "1.5E20", "1,5E20"},
                      FloatCase{1.0 / 3, "0.333333333333333", "0,333333333333333"},
                      FloatCase{2.0 / 3, "0.666666666666667", "0,666666666666667"},
                      FloatCase{-1.0 / 3, "-0.333333333333333", "-0,333333333333333"},
                      FloatCase{999999999999999.0, "999999999999999", "999999999999999"},
                      FloatCase{1e15, "1E15", "1E15"},
                      FloatCase{123456789012345678.0, "1.23456789012346E17", "1,23456789012346E17"},
                      FloatCase{0.1, "0.1", "0,1"}, FloatCase{1e-300, "1E-300", "1E-300"},
                      FloatCase{0.9999999999999999, "1", "1"},
                      // An exact tie at the 16th digit rounds up, not to even.
                      FloatCase{100000000000000.5, "100000000000001", "100000000000001"},
                      FloatCase{0.0001220703125, "0.0001220703125", "0,0001220703125"}));

TEST_F(NumberText, FloatToStrUsesAnyUnicodeSeparator) {
    SetDecimalSeparator(U'\u066B'); // Arabic decimal separator
    // The literal is split because a hex escape takes every hex digit that follows: \xAB5 would be
    // read as one escape.
    EXPECT_EQ(FloatToStr(2.5), "2\xD9\xAB"
                               "5");
    EXPECT_DOUBLE_EQ(StrToFloat("2\xD9\xAB"
                                "5"),
                     2.5);
}

// A text under the comma and the double it must be read as.
struct RealCase {
    const char* text;
    double value;
};

class StrToFloatReads : public NumberText, public ::testing::WithParamInterface<RealCase> {};

// EXPECT_EQ compares doubles exactly, so a result off by one rounding step fails.
TEST_P(StrToFloatReads, UnderComma) {
    SetDecimalSeparator(U',');
    EXPECT_EQ(StrToFloat(GetParam().text), GetParam().value);
}

// Digits may be missing on one side of the comma, and an exponent without digits counts as none,
// so 1E+ is 1. Too small a number becomes 0, and a zero stays 0 whatever its exponent.
INSTANTIATE_TEST_SUITE_P(
    Rules, StrToFloatReads,
    ::testing::Values(RealCase{"0,5", 0.5}, RealCase{",5", 0.5}, RealCase{"5,", 5},
                      RealCase{" -2,5E1 ", -25}, RealCase{"+3", 3}, RealCase{"1e", 1},
                      RealCase{"1E+", 1}, RealCase{"2e-1", 0.2}, RealCase{"0", 0},
                      RealCase{"1e-400", 0}, RealCase{"0e999999999999", 0},
                      RealCase{"1,7976931348623157e308", std::numeric_limits<double>::max()},
                      // the largest double as FloatToStr shows it, a little above the double
                      RealCase{"-1,79769313486232E308", -std::numeric_limits<double>::max()}));

class StrToFloatRejects : public NumberText, public ::testing::WithParamInterface<const char*> {};

TEST_P(StrToFloatRejects, UnderComma) {
    SetDecimalSeparator(U',');
    EXPECT_THROW(StrToFloat(GetParam()), ConvertError);
}

// The point is refused while the comma is set. 1,79769313486233E308 is one step in the 15th digit
// above the text that still reads as the largest double, so the two tables fix the border from
// both sides.
INSTANTIATE_TEST_SUITE_P(Rules, StrToFloatRejects,
                         ::testing::Values("", "  ", "0.5", ",", "-", "+e1", "e5", "1,5,", "1 5",
                                           "\t1", "1e5x", "1,,5", "--1", "1e309", "$10", "inf",
                                           "nan", "1,8e308", "1,79769313486233E308"));

TEST_F(NumberText, PointIsTheSeparatorUntilSet) {
    EXPECT_EQ(DecimalSeparator(), U'.');
    EXPECT_EQ(StrToFloat("0.5"), 0.5);
    EXPECT_THROW(StrToFloat("0,5"), ConvertError);
}

TEST_F(NumberText, IntToStr) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-1), "-1");
    EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
}

TEST_F(NumberText, FloatToStrReadsBackTo15Digits) {
    SetDecimalSeparator(U',');
    for (double v : {1.0 / 7, -123.456e-7, 6.02214076e23, 4.9e-324, 0.1 + 0.2,
                     std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::min()}) {
        // Fifteen digits are off by at most 5e-15 of the value, inside the 1e-14 allowed. For
        // 4.9e-324 the tolerance itself underflows to 0, so that value must come back exactly.
        const double back = StrToFloat(FloatToStr(v));
        EXPECT_NEAR(back, v, std::abs(v) * 1e-14) << FloatToStr(v);
    }
}

} // namespace
} // namespace ormasto
