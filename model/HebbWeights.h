// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ormasto {

/* True where every value of every pattern is +1 or -1. */
bool PlusMinusOne(const std::vector<std::vector<int>>& patterns);

/* A whole number of the Hebb rule (a sum S(i, j) of products of pattern values, or an overlap
   m_k), taken modulo 2^64 as the literal rules' whole numbers are: exact wherever the true value
   fits in 64 bits, as it always does for values +1 and -1. */
class WrappedSum {
public:
    static std::uint64_t Wide(std::int64_t v) { return static_cast<std::uint64_t>(v); }
    void Add(std::int64_t a, std::int64_t b) { Sum += Wide(a) * Wide(b); }
    std::int64_t Value() const { return static_cast<std::int64_t>(Sum); }
    /* The weight of the sum in a network of n neurons. */
    double Weight(int n) const { return static_cast<double>(Value()) / n; }

private:
    std::uint64_t Sum = 0;
};

/* The weights of Hebb learning, held as what they were learned from: a copy of the P patterns.
   w(i, j) = fl(S(i, j) / N) with S(i, j) = sum over k of p_k(i) * p_k(j), and w(i, i) = 0.

   Patterns of only +1 and -1 (all that the network's own operations store) are held as bits,
   neuron by neuron: bit k of neuron j is set where p_k(j) = +1. Then S(i, j) = P - 2 d(i, j),
   d the number of patterns in which neurons i and j differ, and a weight is one of P + 1
   quotients. Other values (only SetNeuron stores them) are held as they are, and their sums are
   taken modulo 2^64, as the literal rules' whole numbers are.

   The overlaps m_k = sum over j of p_k(j) * s(j) give the field without a row: with every state
   +1 or -1, the exact sum of the terms S(i, j) * s(j) / N is I(i) / N, where
   I(i) = sum over k of p_k(i) * m_k - P * s(i). Decide() tells when the rounded sum of the
   rules must have the sign of I(i) / N - threshold. */
class HebbWeights {
public:
    /* The bytes that the patterns of n neurons take here. */
    static std::uint64_t BytesFor(const std::vector<std::vector<int>>& patterns, int n);

    /* Learned from no patterns: every weight 0. */
    explicit HebbWeights(int n);
    /* A copy of the patterns, by pattern, then neuron index, each n values. */
    HebbWeights(const std::vector<std::vector<int>>& patterns, int n);

    /* The bytes held now. */
    std::uint64_t Bytes() const;

    int Count() const { return P; }
    bool Binary() const { return IsBinary; }
    /* 0 <= k < Count(), 0 <= i < N */
    int Value(int k, int i) const;
    std::vector<std::vector<int>> Patterns() const;

    /* 0 <= i, j < N */
    double Weight(int i, int j) const;
    /* The rules' h of neuron i: values[j] * w(i, j) summed for j = 0..N-1 in order, one rounding
       per addition. O(N) for bits, O(N * P) otherwise. */
    double Field(int i, const double* values) const;

    /* Binary only: the number of patterns in which neurons i and j differ, 0..P, and the weight
       fl((P - 2d) / N) of that distance. */
    int Distance(int i, int j) const { return Distance(BitsOf(i), BitsOf(j)); }
    double Quotient(int d) const { return Quotients[d]; }
    /* Binary only: the number of pairs j < i at each distance 0..P; empty where counting them
       would take more than about `work` steps. */
    std::vector<std::uint64_t> PairDistances(std::uint64_t work) const;

    /* m_k of the state, modulo 2^64. */
    void CountOverlaps(const std::vector<int>& state, std::span<std::int64_t> m) const;
    /* Follows neuron i from `before` to `after`: O(P). */
    void Move(int i, int before, int after, std::span<std::int64_t> m) const;

    /* Up and Down are the new state, Keep is 0. */
    enum class Verdict { Down = -1, Keep = 0, Up = 1, Literal = 2 };
    /* The update's decision for neuron i in state si (+1 or -1) with every state +1 or -1 and
       binary patterns, from the overlaps alone where the bound allows: Up or Down, Keep for a
       NaN threshold, Literal where only the rules' own sum can tell. O(P). */
    Verdict Decide(int i, int si, double threshold, const std::int64_t* m) const;

    /* I(i) / N - threshold, binary only, from the overlaps in O(P): the exact I rounded once. */
    double OverlapValue(int i, int si, double threshold, const std::int64_t* m) const {
        return static_cast<double>(Local(i, si, m)) / N - threshold;
    }

    /* Asks the caches for what Decide reads of neuron i. */
    void Prefetch(int i) const { __builtin_prefetch(BitsOf(i)); }

private:
    std::int64_t Local(int i, int si, const std::int64_t* m) const;
    const std::uint64_t* BitsOf(int j) const {
        return Bits.data() + static_cast<std::size_t>(j) * Words;
    }
    int Distance(const std::uint64_t* a, const std::uint64_t* b) const {
        int d = 0;
        for (int w = 0; w < Words; ++w)
            d += std::popcount(a[w] ^ b[w]);
        return d;
    }

    int N;
    int P = 0;
    bool IsBinary = true;
    int Words = 0;                   // per neuron, while binary
    std::vector<std::uint64_t> Bits; // by neuron, Words each, while binary
    std::vector<double> Quotients;   // fl((P - 2d) / N) for d = 0..P, while binary
    std::vector<int> Values;         // by pattern, then neuron index, while not binary
    double Margin = 0;               // the bound of Decide, see there
};

} // namespace ormasto
