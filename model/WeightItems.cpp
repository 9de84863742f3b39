// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/WeightItems.h"

#include "platform/NumberText.h"

#include <array>
#include <string>

namespace ormasto {

namespace {

/* The longest real-number text: a sign, 15 digits, the separator (up to four bytes of UTF-8),
   "E", the exponent's sign and three digits. */
constexpr std::uint64_t LongestRealText = 1 + 15 + 4 + 1 + 1 + 3;

class Reals final : public WeightItems {
public:
    Reals(const PairwiseWeights& weights, int n) : Weights(weights) {
        const auto u = static_cast<std::uint64_t>(n);
        Size = FixedTextSize(n) + u * (u - 1) / 2 * (1 + LongestRealText);
    }
    std::uint64_t TextSize() const override { return Size; }
    void AppendLower(std::string& text, int i) const override {
        for (int j = 0; j < i; ++j)
            text.append(" ").append(FloatToStr(Weights.Weight(i, j)));
    }

private:
    const PairwiseWeights& Weights;
    std::uint64_t Size;
};

/* Learned weights take few values, so the text is made from one text per code. Both triangles
   are kept alike, so the items w(j, i), j < i, of line i are read along row i. */
class Codes final : public WeightItems {
public:
    Codes(const WeightMatrix& rows, int n) : Rows(rows), Size(FixedTextSize(n)) {
        std::array<std::uint64_t, 256> count{};
        for (int i = 1; i < n; ++i) {
            const std::uint8_t* row = rows.CodeRow(i);
            for (int j = 0; j < i; ++j)
                ++count[row[j]];
        }
        for (std::size_t c = 0; c < count.size(); ++c)
            if (count[c] > 0) {
                Texts[c].append(" ").append(FloatToStr(rows.CodeTable()[c]));
                Size += count[c] * Texts[c].size();
            }
    }
    std::uint64_t TextSize() const override { return Size; }
    void AppendLower(std::string& text, int i) const override {
        const std::uint8_t* row = Rows.CodeRow(i);
        for (int j = 0; j < i; ++j)
            text += Texts[row[j]];
    }

private:
    const WeightMatrix& Rows;
    std::array<std::string, 256> Texts; // a blank and the text, for the codes below the diagonal
    std::uint64_t Size;
};

} // namespace

std::uint64_t FixedTextSize(int n) {
    const auto u = static_cast<std::uint64_t>(n);
    return u * (u + 1) + 2 * u;
}

std::unique_ptr<WeightItems> RealItems(const PairwiseWeights& weights, int n) {
    return std::make_unique<Reals>(weights, n);
}

std::unique_ptr<WeightItems> RowItems(const WeightMatrix& rows, const PairwiseWeights& weights,
                                      int n) {
    if (rows.Coded())
        return std::make_unique<Codes>(rows, n);
    return RealItems(weights, n);
}

} // namespace ormasto
