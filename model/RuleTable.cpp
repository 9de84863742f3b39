// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/RuleTable.h"

#include "model/Coupling.h"
#include "model/DenseCoupling.h"
#include "model/HebbCoupling.h"
#include "model/PseudoInverseCoupling.h"
#include "model/StorkeyLearning.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace ormasto {

bool RuleParameter::Accepts(double value) const {
    if (Whole)
        return value == std::floor(value) && value >= Lowest && value <= Highest;
    return std::isfinite(value) && value > Lowest;
}

std::optional<double> RuleParameter::ReadField(const std::string& text) const {
    try {
        const double value = Whole ? StrToInt(text) : StrToFloat(text);
        return Accepts(value) ? std::optional<double>(value) : std::nullopt;
    } catch (const ConvertError&) {
        return std::nullopt;
    }
}

double RuleParameter::ValueOf(const LearningRule& rule, int neurons) const {
    const double value = Get(rule);
    return ZeroIsN && value == 0 ? neurons : value;
}

namespace {

std::string Capitalised(std::string text) {
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

} // namespace

std::string RuleParameter::Refusal(double value) const {
    if (Whole)
        return Capitalised(Named) + " muss zwischen " + std::to_string(Lowest) + " und " +
               std::to_string(Highest) + " liegen, nicht " +
               std::to_string(static_cast<long long>(value)) + ".";
    return Capitalised(Named) + " muss eine Zahl größer als " + std::to_string(Lowest) + " sein.";
}

std::string RuleParameter::Requirement() const {
    if (Whole)
        return std::string(Named) + " muss eine ganze Zahl von " + std::to_string(Lowest) +
               " bis " + std::to_string(Highest) + " sein";
    return std::string(Named) + " muss eine Zahl größer als " + std::to_string(Lowest) + " sein";
}

namespace {

std::uint64_t Words(std::uint64_t bits) {
    return (bits + 63) / 64 * sizeof(std::uint64_t);
}

// The exponent as superscript digits; 1 and below write nothing.
std::string Power(int exponent) {
    static const char* const digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    if (exponent <= 1)
        return {};
    std::string text;
    for (const char digit : std::to_string(exponent))
        text += digits[digit - '0'];
    return text;
}

std::string NoEnergyText(const LearningRule&, int) {
    return {};
}

/* Either dense memory: the patterns' bits by neuron, the overlaps and their terms, a few reals
   each, the exponential's table of 2 N reals, and three reals a neuron more than a Hebb trial
   takes, as measured. */
std::uint64_t DenseBytes(std::uint64_t n, std::uint64_t p) {
    return n * Words(p) + p * 4 * sizeof(double) + (5 * n + 64) * sizeof(double);
}

std::uint64_t NoPeak(std::uint64_t, std::uint64_t) {
    return 0;
}

const RuleParameter Degree{
    .Named = "der Grad n",
    .Label = "Grad n",
    .Symbol = "n",
    .Placeholder = "N",
    .Usage = "dense:N, N von 2 bis 10",
    .Field = "Degree",
    .Whole = true,
    .Lowest = LowestDegree,
    .Highest = HighestDegree,
    .ZeroIsN = false,
    .Get = [](const LearningRule& rule) { return static_cast<double>(rule.Degree); },
    .Set = [](LearningRule& rule, double value) { rule.Degree = static_cast<int>(value); },
};

const RuleParameter Sharpness{
    .Named = "die Schärfe β",
    .Label = "Schärfe β",
    .Symbol = "β",
    .Placeholder = "BETA",
    .Usage = "exp:BETA, BETA > 0",
    .Field = "Sharpness",
    .Whole = false,
    .Lowest = 0,
    .Highest = 0,
    .ZeroIsN = true,
    .Get = [](const LearningRule& rule) { return rule.Sharpness; },
    .Set = [](LearningRule& rule, double value) { rule.Sharpness = value; },
};

const RuleEntry Entries[] = {
    {
        .Kind = RuleKind::Hebb,
        .Code = "hebb",
        .Caption = "Hebb",
        .ShortName = "Hebb",
        .BoxName = "HebbBox",
        .Colour = 0x1f77b4,
        .Parameter = nullptr,
        .FileWord = "gelernt",
        .FileVersion = 1,
        .Learn = [](const LearningRule&, const std::vector<std::vector<int>>& patterns,
                    const std::vector<int>& state, int threads, const std::atomic<bool>*)
            -> std::unique_ptr<Coupling> { return HebbCoupling::Learn(patterns, state, threads); },
        // The learned weights packed at one bit a pattern and neuron, and the rows of weights,
        // which a network keeps beside them for more patterns than neurons.
        .Bytes = [](std::uint64_t n, std::uint64_t p) -> std::uint64_t {
            return n * Words(p) + (p + 1) * 16 + (p > n ? n * n * sizeof(double) : 0);
        },
        .PeakReals = NoPeak,
        .Textbook =
            [](const LearningRule&, double, double log) {
                std::vector<TextbookScale> scales = {
                    {HebbRetrievalLoad, "P = " + FloatToStr(HebbRetrievalLoad) + " N"},
                    {1 / (2 * log), "P = N/(2 ln N)"}};
                if (scales[1].Load < scales[0].Load)
                    std::swap(scales[0], scales[1]);
                return scales;
            },
        .EnergyText = NoEnergyText,
    },
    {
        .Kind = RuleKind::PseudoInverse,
        .Code = "pseudoinverse",
        .Caption = "Pseudoinverse",
        .ShortName = "Pseudoinverse",
        .BoxName = "PseudoInverseBox",
        .Colour = 0xff7f0e,
        .Parameter = nullptr,
        .FileWord = "pseudoinverse",
        .FileVersion = 2,
        .Learn = [](const LearningRule&, const std::vector<std::vector<int>>& patterns,
                    const std::vector<int>& state, int threads,
                    const std::atomic<bool>* cancel) -> std::unique_ptr<Coupling> {
            return PseudoInverseCoupling::Learn(patterns, state, threads, cancel);
        },
        // The N * P reals C+ xi with the patterns' bits by neuron, the diagonal and the tie
        // bounds, and two reals a neuron more than a Hebb trial takes, as measured; for P <= N
        // the P x P inverse kept and, while it is formed, a few more P x P matrices and the
        // patterns' bits by pattern, for P > N a few N x N matrices; and a block of rows of P
        // reals.
        .Bytes = [](std::uint64_t n, std::uint64_t p) -> std::uint64_t {
            return n * p * sizeof(double) + n * Words(p) + 4 * n * sizeof(double) +
                   (p > n ? 5 * n * n * sizeof(double)
                          : 5 * p * p * sizeof(double) + p * Words(n)) +
                   2 * 256 * p * sizeof(double) + p * 16;
        },
        // The factors u_i and a block of the patterns as reals (N * P reals each at most), and
        // the Gram matrix of the smaller side, P x P or N x N, its decomposition and
        // pseudo-inverse (five such squares of reals). Saturates instead of overflowing.
        .PeakReals = [](std::uint64_t n, std::uint64_t p) -> std::uint64_t {
            const std::uint64_t side = std::min(p, n);
            constexpr std::uint64_t most = ~std::uint64_t{0};
            const auto times = [](std::uint64_t a, std::uint64_t b) {
                return a != 0 && b > most / a ? most : a * b;
            };
            const std::uint64_t a = times(2 * p, n), b = times(5 * side, side);
            return a > most - b ? most : a + b;
        },
        .Textbook =
            [](const LearningRule&, double, double) {
                return std::vector<TextbookScale>{{1, "P = N"}};
            },
        .EnergyText = NoEnergyText,
    },
    {
        .Kind = RuleKind::Storkey,
        .Code = "storkey",
        .Caption = "Storkey",
        .ShortName = "Storkey",
        .BoxName = "StorkeyBox",
        .Colour = 0x2ca02c,
        .Parameter = nullptr,
        .FileWord = nullptr,
        .FileVersion = 1,
        .Learn = [](const LearningRule&, const std::vector<std::vector<int>>& patterns,
                    const std::vector<int>& state, int threads,
                    const std::atomic<bool>* cancel) -> std::unique_ptr<Coupling> {
            return LearnStorkey(patterns, static_cast<int>(state.size()), threads, cancel);
        },
        // The rows of N^2 reals, a sixty-fourth more of them for what comes with them as
        // measured, and while they are learned each pattern and its term as reals.
        .Bytes = [](std::uint64_t n, std::uint64_t p) -> std::uint64_t {
            return n * n * sizeof(double) + n * n * sizeof(double) / 64 +
                   (2 * p + 3) * n * sizeof(double);
        },
        .PeakReals = NoPeak,
        .Textbook =
            [](const LearningRule&, double, double log) {
                return std::vector<TextbookScale>{{1 / std::sqrt(2 * log), "P = N/√(2 ln N)"}};
            },
        .EnergyText = NoEnergyText,
    },
    {
        .Kind = RuleKind::DensePolynomial,
        .Code = "dense",
        .Caption = "Dichtes Gedächtnis (Polynom)",
        .ShortName = "Polynom",
        .BoxName = "PolynomialBox",
        .Colour = 0x9467bd,
        .Parameter = &Degree,
        .FileWord = "dicht polynom",
        .FileVersion = 2,
        .Learn = [](const LearningRule& rule, const std::vector<std::vector<int>>& patterns,
                    const std::vector<int>& state, int,
                    const std::atomic<bool>*) -> std::unique_ptr<Coupling> {
            return DensePolynomialCoupling::Learn(rule.Degree, patterns, state);
        },
        .Bytes = DenseBytes,
        .PeakReals = NoPeak,
        .Textbook =
            [](const LearningRule& rule, double n, double log) {
                double oddFactorial = 1;
                for (int k = 2 * rule.Degree - 3; k > 1; k -= 2)
                    oddFactorial *= k;
                const double load = std::pow(n, rule.Degree - 2) / (2 * oddFactorial * log);
                return std::vector<TextbookScale>{{load, "P = N" + Power(rule.Degree - 1) + "/(" +
                                                             FloatToStr(2 * oddFactorial) +
                                                             " ln N)"}};
            },
        .EnergyText =
            [](const LearningRule& rule, int) {
                const std::string n = std::to_string(rule.Degree);
                std::string text = "F(x) = x^" + n + " / (" + n + "·N";
                if (rule.Degree != 2)
                    text.append("^").append(std::to_string(rule.Degree - 1));
                return text.append(")");
            },
    },
    {
        .Kind = RuleKind::DenseExponential,
        .Code = "exp",
        .Caption = "Dichtes Gedächtnis (exponentiell)",
        .ShortName = "exponentiell",
        .BoxName = "ExponentialBox",
        .Colour = 0xd62728,
        .Parameter = &Sharpness,
        .FileWord = "dicht exponentiell",
        .FileVersion = 2,
        .Learn = [](const LearningRule& rule, const std::vector<std::vector<int>>& patterns,
                    const std::vector<int>& state, int,
                    const std::atomic<bool>*) -> std::unique_ptr<Coupling> {
            return DenseExponentialCoupling::Learn(rule.Sharpness, patterns, state);
        },
        .Bytes = DenseBytes,
        .PeakReals = NoPeak,
        .Textbook =
            [](const LearningRule&, double n, double) {
                return std::vector<TextbookScale>{{std::exp2(n / 2) / n, "P = 2^(N/2)"}};
            },
        .EnergyText =
            [](const LearningRule& rule, int neurons) {
                return "F(x) = (N/β)·exp(β·(x − N)/N) mit β = " +
                       FloatToStr(Sharpness.ValueOf(rule, neurons));
            },
    },
};

} // namespace

std::span<const RuleEntry> RuleTable() {
    return Entries;
}

const RuleEntry& EntryOf(const LearningRule& rule) {
    for (const RuleEntry& entry : Entries)
        if (entry.Kind == rule.Kind)
            return entry;
    throw std::invalid_argument("Unbekannte Lernregel.");
}

const RuleEntry* EntryOfCode(const std::string& name) {
    for (const RuleEntry& entry : Entries)
        if (name == entry.Code)
            return &entry;
    return nullptr;
}

} // namespace ormasto
