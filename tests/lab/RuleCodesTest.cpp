// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/RuleCodes.h"
#include "model/RuleTable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace ormasto {
namespace {

// Checks the short text codes for learning rules in both directions: ReadRuleCode turns a code
// into a LearningRule, and RuleCode writes a rule for a given number of neurons. One table pairs
// codes with the rule and the text expected, a loop covers the rules of RuleTable, and a second
// table lists refused codes with their exact message. Reading and writing are not strict inverses,
// since several spellings can give one rule and a parameter left open is written as a number.
struct CodeCase {
    const char* Code;
    LearningRule Rule;
    int Neurons;
    const char* Written; // RuleCode of Rule on Neurons
    // GoogleTest finds this by argument lookup and shows the code in its messages; without it, it
    // would print the raw bytes of the struct.
    friend void PrintTo(const CodeCase& c, std::ostream* out) { *out << c.Code; }
};

class RuleCodes : public testing::TestWithParam<CodeCase> {};

TEST_P(RuleCodes, ReadAndWriteBack) {
    const CodeCase& c = GetParam();
    // Compares whole rules, so the table must also give the degree that an exponential rule
    // carries without using it in its code, here 3.
    EXPECT_EQ(ReadRuleCode(c.Code), c.Rule);
    EXPECT_EQ(RuleCode(c.Rule, c.Neurons), c.Written);
    // What a table holds reads back as a rule that is written the same.
    EXPECT_EQ(RuleCode(ReadRuleCode(c.Written), c.Neurons), c.Written);
}

// The number of neurons matters only where beta is left open: "exp" on 400 neurons is written
// "exp:400", while an explicit 400 stays 400 on a network of 100. Tests are named by index because
// codes contain characters such as ':' that GoogleTest does not allow in names.
INSTANTIATE_TEST_SUITE_P(
    Lab, RuleCodes,
    testing::Values(CodeCase{"hebb", {RuleKind::Hebb}, 400, "hebb"},
                    CodeCase{"pseudoinverse", {RuleKind::PseudoInverse}, 400, "pseudoinverse"},
                    CodeCase{"storkey", {RuleKind::Storkey}, 400, "storkey"},
                    CodeCase{"dense:2", {RuleKind::DensePolynomial, 2}, 400, "dense:2"},
                    CodeCase{"dense:10", {RuleKind::DensePolynomial, 10}, 400, "dense:10"},
                    // Beta = N is written as the grid's N, and reads back as that number.
                    CodeCase{"exp", {RuleKind::DenseExponential, 3, 0}, 400, "exp:400"},
                    CodeCase{"exp:400", {RuleKind::DenseExponential, 3, 400}, 100, "exp:400"},
                    CodeCase{"exp:0.1", {RuleKind::DenseExponential, 3, 0.1}, 400, "exp:0.1"},
                    CodeCase{
                        "exp:2.5e-7", {RuleKind::DenseExponential, 3, 2.5e-7}, 400, "exp:2.5e-07"},
                    // The shortest digits that read back as the same double.
                    CodeCase{"exp:0.30000000000000004",
                             {RuleKind::DenseExponential, 3, 0.1 + 0.2},
                             400,
                             "exp:0.30000000000000004"},
                    CodeCase{"exp:1e6", {RuleKind::DenseExponential, 3, 1e6}, 400, "exp:1e+06"}),
    [](const auto& info) { return std::to_string(info.index); });

/* Every rule of the table, its parameter at its default, is written as a code that reads back. */
TEST(RuleTableCodes, EveryRuleReadsBackFromItsCode) {
    for (const RuleEntry& entry : RuleTable()) {
        const LearningRule rule{entry.Kind};
        const std::string code = RuleCode(rule, 400);
        // Only the beginning is compared, because a parameter may follow the entry's code.
        EXPECT_TRUE(code.starts_with(entry.Code)) << code;
        // Texts are compared rather than rules: an exponential rule with beta 0 is written
        // "exp:400" and reads back with beta 400, a different rule with the same code. For the
        // same reason the next check looks at the kind alone.
        EXPECT_EQ(RuleCode(ReadRuleCode(code), 400), code);
        EXPECT_EQ(ReadRuleCode(code).Kind, entry.Kind) << code;
    }
}

struct BadCode {
    const char* Code;
    const char* Message;
    friend void PrintTo(const BadCode& c, std::ostream* out) { *out << c.Code; }
};

class BadRuleCodes : public testing::TestWithParam<BadCode> {};

TEST_P(BadRuleCodes, AreRefusedWithTheirReason) {
    try {
        ReadRuleCode(GetParam().Code);
        // Reached only if the code was accepted. An exception of another type is not caught below
        // and fails the test as well.
        FAIL() << "read";
    } catch (const std::invalid_argument& error) {
        // The std::string makes this a comparison of characters; two char pointers would be
        // compared by address.
        EXPECT_EQ(error.what(), std::string(GetParam().Message));
    }
}

// The messages keep a missing parameter ("dense:") apart from an unusable one ("dense:1"), and
// each quotes the code as given. "exp" alone is valid, yet "exp:" is refused, as the colon
// announces a number. Capitals, a trailing space and a decimal comma are not tolerated.
// 99999999999 does not fit a 32-bit int and 1e400 does not fit a double; both must be refused like
// other bad values, not wrapped or clamped.
INSTANTIATE_TEST_SUITE_P(
    Lab, BadRuleCodes,
    testing::Values(
        BadCode{"", "unbekannte Regel \"\"; es gibt hebb, pseudoinverse, storkey, dense:N und "
                    "exp[:BETA]."},
        BadCode{"Hebb", "unbekannte Regel \"Hebb\"; es gibt hebb, pseudoinverse, storkey, "
                        "dense:N und exp[:BETA]."},
        BadCode{"hebb ", "unbekannte Regel \"hebb \"; es gibt hebb, pseudoinverse, storkey, "
                         "dense:N und exp[:BETA]."},
        BadCode{"hebb:3", "\"hebb:3\": die Regel hebb nimmt keinen Parameter."},
        BadCode{"storkey:", "\"storkey:\": die Regel storkey nimmt keinen Parameter."},
        BadCode{"pseudoinverse:1",
                "\"pseudoinverse:1\": die Regel pseudoinverse nimmt keinen Parameter."},
        BadCode{"dense", "\"dense\": es fehlt der Grad n (dense:N, N von 2 bis 10)."},
        BadCode{"dense:", "\"dense:\": es fehlt der Grad n (dense:N, N von 2 bis 10)."},
        BadCode{"dense:1", "\"dense:1\": der Grad n muss eine ganze Zahl von 2 bis 10 sein."},
        BadCode{"dense:11", "\"dense:11\": der Grad n muss eine ganze Zahl von 2 bis 10 sein."},
        BadCode{"dense:x", "\"dense:x\": der Grad n muss eine ganze Zahl von 2 bis 10 sein."},
        BadCode{"dense:3.0", "\"dense:3.0\": der Grad n muss eine ganze Zahl von 2 bis 10 sein."},
        BadCode{"dense:3:4", "\"dense:3:4\": der Grad n muss eine ganze Zahl von 2 bis 10 sein."},
        BadCode{"dense:99999999999",
                "\"dense:99999999999\": der Grad n muss eine ganze Zahl von 2 bis 10 sein."},
        BadCode{"exp:", "\"exp:\": es fehlt die Schärfe β (exp:BETA, BETA > 0)."},
        BadCode{"exp:0", "\"exp:0\": die Schärfe β muss eine Zahl größer als 0 sein."},
        BadCode{"exp:-1", "\"exp:-1\": die Schärfe β muss eine Zahl größer als 0 sein."},
        BadCode{"exp:abc", "\"exp:abc\": die Schärfe β muss eine Zahl größer als 0 sein."},
        BadCode{"exp:1,5", "\"exp:1,5\": die Schärfe β muss eine Zahl größer als 0 sein."},
        BadCode{"exp:inf", "\"exp:inf\": die Schärfe β muss eine Zahl größer als 0 sein."},
        BadCode{"exp:nan", "\"exp:nan\": die Schärfe β muss eine Zahl größer als 0 sein."},
        BadCode{"exp:1e400", "\"exp:1e400\": die Schärfe β muss eine Zahl größer als 0 sein."}),
    [](const auto& info) { return std::to_string(info.index); });

} // namespace
} // namespace ormasto
