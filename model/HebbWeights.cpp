// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/HebbWeights.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ormasto {

namespace {

using PatternList = std::vector<std::vector<int>>;

int WordsFor(std::size_t p) {
    return static_cast<int>((p + 63) / 64);
}

} // namespace

bool PlusMinusOne(const PatternList& patterns) {
    for (const auto& pattern : patterns)
        for (const int v : pattern)
            if (v != 1 && v != -1)
                return false;
    return true;
}

std::uint64_t HebbWeights::BytesFor(const PatternList& patterns, int n) {
    const auto u = static_cast<std::uint64_t>(n);
    const std::uint64_t p = patterns.size();
    if (PlusMinusOne(patterns))
        return u * static_cast<std::uint64_t>(WordsFor(p)) * sizeof(std::uint64_t) +
               (p + 1) * sizeof(double);
    return u * p * sizeof(int);
}

std::uint64_t HebbWeights::Bytes() const {
    return Bits.size() * sizeof(std::uint64_t) + Quotients.size() * sizeof(double) +
           Values.size() * sizeof(int);
}

HebbWeights::HebbWeights(int n) : N(n), Quotients{0.0} {
    // d = 0 only, S = 0: the weight +0 of no patterns.
}

HebbWeights::HebbWeights(const PatternList& patterns, int n)
    : N(n), P(static_cast<int>(patterns.size())), IsBinary(PlusMinusOne(patterns)) {
    if (!IsBinary) {
        Values.resize(static_cast<std::size_t>(P) * N);
        for (int k = 0; k < P; ++k)
            std::copy(patterns[k].begin(), patterns[k].end(),
                      Values.begin() + static_cast<std::ptrdiff_t>(k) * N);
        return;
    }
    Words = WordsFor(patterns.size());
    Bits.assign(static_cast<std::size_t>(N) * Words, 0);
    for (int k = 0; k < P; ++k) {
        const std::uint64_t bit = std::uint64_t{1} << (k % 64);
        std::uint64_t* column = Bits.data() + k / 64;
        for (int j = 0; j < N; ++j)
            if (patterns[k][j] == 1)
                column[static_cast<std::size_t>(j) * Words] |= bit;
    }
    Quotients.resize(static_cast<std::size_t>(P) + 1);
    for (int d = 0; d <= P; ++d)
        Quotients[d] = static_cast<double>(static_cast<std::int64_t>(P) - 2 * d) / N;

    /* The bound of Decide. For states +1 and -1 the terms of the rules' sum are
       t_j = s(j) * w(i, j) = s(j) * fl(S(i, j) / N) exactly, and fl(S / N) is within a relative
       u = 2^-53 of S / N (|S / N| >= 1 / N >= 2^-31 where S != 0: no underflow). The sum h,
       rounded once per addition over N terms from 0, is within gamma_{N-1} * sum |t_j| of the
       exact sum of its terms (Higham, Accuracy and Stability of Numerical Algorithms, 4.2),
       gamma_n = n u / (1 - n u). With sum |t_j| <= (1 + u) sum |S(i, j)| / N and
       sum over j != i of |S(i, j)| <= (N - 1) P:
           |h - I / N| <= (gamma_{N-1} (1 + u) + u) (N - 1) P / N <= gamma_N (N - 1) P / N,
       so |N h - I| <= B = gamma_N (N - 1) P. The update's d = fl(h - t) has the sign of h - t,
       that is of N h - N t = (I - N t) + (N h - I): where |I - N t| > B it is the sign of
       I - N t. N u <= 2^-22 makes gamma_N < 1.000001 N u, so 2 N^2 P u, rounded twice, is
       still above B. */
    Margin = static_cast<double>(P) * N * N * 0x1p-52;
}

int HebbWeights::Value(int k, int i) const {
    if (!IsBinary)
        return Values[static_cast<std::size_t>(k) * N + i];
    return BitsOf(i)[k / 64] >> (k % 64) & 1 ? 1 : -1;
}

PatternList HebbWeights::Patterns() const {
    PatternList patterns(P, std::vector<int>(N));
    for (int k = 0; k < P; ++k)
        for (int i = 0; i < N; ++i)
            patterns[k][i] = Value(k, i);
    return patterns;
}

double HebbWeights::Weight(int i, int j) const {
    if (i == j)
        return 0;
    if (IsBinary)
        return Quotients[Distance(BitsOf(i), BitsOf(j))];
    WrappedSum s;
    for (int k = 0; k < P; ++k)
        s.Add(Values[static_cast<std::size_t>(k) * N + i],
              Values[static_cast<std::size_t>(k) * N + j]);
    return s.Weight(N);
}

/* The term j = i adds s(i) * 0, a zero; h, begun at +0, is never -0 (a sum of round-to-nearest
   is -0 only from -0 + -0), so that adding a zero leaves it as it is, and the term is left out. */
double HebbWeights::Field(int i, const double* values) const {
    double h = 0;
    if (IsBinary && Words == 1) {
        const std::uint64_t qi = Bits[i];
        const double* const quotients = Quotients.data();
        for (int j = 0; j < i; ++j)
            h = h + values[j] * quotients[std::popcount(qi ^ Bits[j])];
        for (int j = i + 1; j < N; ++j)
            h = h + values[j] * quotients[std::popcount(qi ^ Bits[j])];
        return h;
    }
    for (int j = 0; j < N; ++j)
        if (j != i)
            h = h + values[j] * Weight(i, j);
    return h;
}

/* Neurons with the same column of pattern values are at distance 0 from each other and alike
   to every other: the pairs are counted between the distinct columns. */
std::vector<std::uint64_t> HebbWeights::PairDistances(std::uint64_t work) const {
    std::vector<int> order(N);
    for (int j = 0; j < N; ++j)
        order[j] = j;
    const auto less = [this](int a, int b) {
        return std::lexicographical_compare(BitsOf(a), BitsOf(a) + Words, BitsOf(b),
                                            BitsOf(b) + Words);
    };
    std::sort(order.begin(), order.end(), less);
    std::vector<int> columns; // the first neuron of each distinct column
    std::vector<std::uint64_t> counts;
    for (int at = 0; at < N; ++at) {
        if (at == 0 || less(order[at - 1], order[at])) {
            columns.push_back(order[at]);
            counts.push_back(0);
        }
        ++counts.back();
    }
    const std::uint64_t d = columns.size();
    if (d * d / 2 * static_cast<std::uint64_t>(std::max(Words, 1)) > work)
        return {};
    std::vector<std::uint64_t> pairs(static_cast<std::size_t>(P) + 1, 0);
    for (std::size_t a = 0; a < columns.size(); ++a) {
        pairs[0] += counts[a] * (counts[a] - 1) / 2;
        for (std::size_t b = a + 1; b < columns.size(); ++b)
            pairs[Distance(columns[a], columns[b])] += counts[a] * counts[b];
    }
    return pairs;
}

void HebbWeights::CountOverlaps(const std::vector<int>& state, std::span<std::int64_t> m) const {
    for (int k = 0; k < P; ++k) {
        WrappedSum sum;
        for (int j = 0; j < N; ++j)
            sum.Add(Value(k, j), state[j]);
        m[k] = sum.Value();
    }
}

void HebbWeights::Move(int i, int before, int after, std::span<std::int64_t> m) const {
    const std::uint64_t change = WrappedSum::Wide(after) - WrappedSum::Wide(before);
    if (IsBinary) {
        const std::uint64_t* q = BitsOf(i);
        for (int k = 0; k < P; ++k) {
            const bool plus = q[k / 64] >> (k % 64) & 1;
            m[k] = static_cast<std::int64_t>(WrappedSum::Wide(m[k]) + (plus ? change : 0 - change));
        }
        return;
    }
    for (int k = 0; k < P; ++k)
        m[k] = static_cast<std::int64_t>(
            WrappedSum::Wide(m[k]) +
            WrappedSum::Wide(Values[static_cast<std::size_t>(k) * N + i]) * change);
}

/* Without branches: the bits of random patterns are as good as unpredictable. */
std::int64_t HebbWeights::Local(int i, int si, const std::int64_t* m) const {
    const std::uint64_t* q = BitsOf(i);
    std::int64_t sum = 0;
    for (int k = 0; k < P; ++k) {
        // 0 where p_k(i) = +1, all ones where it is -1: (m ^ minus) - minus is then -m.
        const std::int64_t minus = static_cast<std::int64_t>(q[k / 64] >> (k % 64) & 1) - 1;
        sum += (m[k] ^ minus) - minus;
    }
    return sum - static_cast<std::int64_t>(P) * si;
}

HebbWeights::Verdict HebbWeights::Decide(int i, int si, double threshold,
                                         const std::int64_t* m) const {
    // h is finite: h - NaN is NaN, neither above nor below 0.
    if (std::isnan(threshold))
        return Verdict::Keep;
    if (P == 0) // every weight +0, so h = +0 and d = -t
        return threshold < 0 ? Verdict::Up : threshold > 0 ? Verdict::Down : Verdict::Keep;
    const std::int64_t local = Local(i, si, m);
    if (threshold == 0) { // either zero: D = I exactly
        const double d = static_cast<double>(local);
        // Without branches: up or down is as unpredictable as the patterns.
        const int up = d > Margin, down = d < -Margin;
        return static_cast<Verdict>(up - down + 2 * (1 - up - down));
    }
    /* I is exact as a double: every |m_k| <= N and |s(i)| = 1, so |I| <= P N + P. The patterns
       learned from were held as P vectors of N ints beside these bits, 4 P N bytes of an address
       space of at most 2^48 bytes, so P N < 2^46 and |I| <= 2 P N < 2^47 < 2^53.
       D = I - N t in doubles: p = fl(N t), r = fl(I - p), I exact.
       |p - N t| <= u |N t| + 2^-1075 (a product may underflow) and |r - (I - p)| <= u |I - p|,
       so |D - r| <= 2u (|r| + |p|) + 2^-1074. A product beyond the doubles is beyond any I, and
       an infinite threshold is beyond any h: D then has the sign of -t. */
    const double p = static_cast<double>(N) * threshold;
    if (std::isinf(p))
        return threshold > 0 ? Verdict::Down : Verdict::Up;
    const double r = static_cast<double>(local) - p;
    const double error =
        0x1p-52 * (std::fabs(r) + std::fabs(p)) + std::numeric_limits<double>::denorm_min();
    const int up = r - error > Margin, down = r + error < -Margin;
    return static_cast<Verdict>(up - down + 2 * (1 - up - down));
}

} // namespace ormasto
