// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Textbook.h"

#include "platform/NumberText.h"

#include <cmath>
#include <string>
#include <utility>

namespace ormasto {

namespace {

// The exponent as superscript digits; 1 and below write nothing.
std::string Power(int exponent) {
    // Strings rather than characters, as a superscript digit takes several bytes in UTF-8.
    static const char* const digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    if (exponent <= 1)
        return {};
    std::string text;
    for (const char digit : std::to_string(exponent))
        text += digits[digit - '0'];
    return text;
}

} // namespace

std::vector<TextbookScale> TextbookScales(const LearningRule& rule, std::int64_t neurons) {
    // ln 1 = 0 would put a zero into the divisors below.
    if (neurons < 2)
        return {};
    const double n = static_cast<double>(neurons);
    const double log = std::log(n);
    switch (rule.Kind) {
    case RuleKind::Hebb: {
        std::vector<TextbookScale> scales = {
            {HebbRetrievalLoad, "P = " + FloatToStr(HebbRetrievalLoad) + " N"},
            {1 / (2 * log), "P = N/(2 ln N)"}};
        // The order depends on N: 1/(2 ln N) falls below 0.138 from N = 38 on, and is about 0.109
        // at N = 100.
        if (scales[1].Load < scales[0].Load)
            std::swap(scales[0], scales[1]);
        return scales;
    }
    case RuleKind::PseudoInverse:
        return {{1, "P = N"}};
    case RuleKind::Storkey:
        return {{1 / std::sqrt(2 * log), "P = N/√(2 ln N)"}};
    case RuleKind::DensePolynomial: {
        double oddFactorial = 1;
        // Builds (2n-3)!!: degree 4 gives 5 * 3 = 15, while degree 2 skips the loop and keeps 1.
        for (int k = 2 * rule.Degree - 3; k > 1; k -= 2)
            oddFactorial *= k;
        // The load is P / N, so its power of N is one lower than in the formula's text. Degree 2
        // gives 1/(2 ln N), as for Hebb.
        const double load = std::pow(n, rule.Degree - 2) / (2 * oddFactorial * log);
        return {{load, "P = N" + Power(rule.Degree - 1) + "/(" + FloatToStr(2 * oddFactorial) +
                           " ln N)"}};
    }
    case RuleKind::DenseExponential:
        // From N = 2048 on, 2^(N/2) exceeds the largest double and the load becomes +infinity.
        return {{std::exp2(n / 2) / n, "P = 2^(N/2)"}};
    }
    return {};
}

} // namespace ormasto
