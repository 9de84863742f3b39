// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/RuleCodes.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace ormasto {

namespace {

// Without a precision, std::to_chars writes the shortest decimal that reads back as the same
// double, with a point in any locale: 0.5 gives "0.5". The longest such text has 24 characters, so
// the buffer cannot run out.
std::string ShortestDigits(double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return {digits, end};
}

/* The whole text as one number of type T, nothing before or after it. */
template <class T> bool ReadWhole(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    // std::from_chars skips no leading blanks and takes no plus sign. It also stops quietly at the
    // first character it cannot use, so "3x" reads as 3 and only the comparison with end refuses
    // it.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

} // namespace

std::string RuleCode(const LearningRule& rule, int neurons) {
    switch (rule.Kind) {
    case RuleKind::Hebb:
        return "hebb";
    case RuleKind::PseudoInverse:
        return "pseudoinverse";
    case RuleKind::Storkey:
        return "storkey";
    case RuleKind::DensePolynomial:
        return "dense:" + std::to_string(rule.Degree);
    case RuleKind::DenseExponential:
        // A sharpness of 0 or below stands for N and is written as that number. Read back,
        // "exp:400" is therefore a fixed 400 that no longer goes with the size of the network.
        return "exp:" + ShortestDigits(rule.Sharpness > 0 ? rule.Sharpness : neurons);
    }
    // Reached only for a Kind outside the cases above; ReadRuleCode refuses the empty code.
    return {};
}

LearningRule ReadRuleCode(const std::string& code) {
    const std::string quoted = "\"" + code + "\"";
    const std::size_t colon = code.find(':');
    // Without a colon, find gives npos and substr takes the whole code. Only the first colon
    // splits: "dense:3:4" leaves "3:4", which ReadWhole refuses.
    const std::string name = code.substr(0, colon);
    // Kept apart from the value because "exp" and "exp:" both leave it empty, yet the first is
    // valid and the second an error.
    const bool parameter = colon != std::string::npos;
    const std::string value = parameter ? code.substr(colon + 1) : std::string();
    LearningRule rule;
    if (name == "hebb" || name == "pseudoinverse" || name == "storkey") {
        if (parameter)
            throw std::invalid_argument(quoted + ": die Regel " + name +
                                        " nimmt keinen Parameter.");
        rule.Kind = name == "hebb"            ? RuleKind::Hebb
                    : name == "pseudoinverse" ? RuleKind::PseudoInverse
                                              : RuleKind::Storkey;
        return rule;
    }
    if (name == "dense") {
        if (value.empty())
            throw std::invalid_argument(quoted +
                                        ": es fehlt der Grad n (dense:N, N von 2 bis 10).");
        int degree = 0;
        // The range is checked only after a full read: "2.5" fails at the point, "11" at the upper
        // bound. The message spells out the bounds, so it has to change with the constants.
        if (!ReadWhole(value, degree) || degree < LowestDegree || degree > HighestDegree)
            throw std::invalid_argument(quoted +
                                        ": der Grad n muss eine ganze Zahl von 2 bis 10 sein.");
        rule.Kind = RuleKind::DensePolynomial;
        rule.Degree = degree;
        return rule;
    }
    if (name == "exp") {
        rule.Kind = RuleKind::DenseExponential;
        if (!parameter)
            return rule;
        if (value.empty())
            throw std::invalid_argument(quoted + ": es fehlt die Schärfe β (exp:BETA, BETA > 0).");
        double sharpness = 0;
        // std::from_chars also reads "inf" and "nan" as doubles, hence the test for a finite
        // value.
        if (!ReadWhole(value, sharpness) || !std::isfinite(sharpness) || !(sharpness > 0))
            throw std::invalid_argument(quoted +
                                        ": die Schärfe β muss eine Zahl größer als 0 sein.");
        rule.Sharpness = sharpness;
        return rule;
    }
    throw std::invalid_argument("unbekannte Regel " + quoted +
                                "; es gibt hebb, pseudoinverse, storkey, dense:N und exp[:BETA].");
}

} // namespace ormasto
