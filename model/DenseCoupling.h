// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Coupling.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ormasto {

/* What both dense memories keep: the patterns learned from (+1/-1), as bits neuron by neuron
   (bit k of neuron i set where p_k(i) = +1), and the exact overlaps m_k of the state. */
class DensePatterns {
public:
    /* Throws std::invalid_argument for a pattern value other than +1 and -1 or a pattern of
       another size than the state. */
    DensePatterns(const std::vector<std::vector<int>>& patterns, const std::vector<int>& state);
    /* The bytes these patterns and overlaps of n neurons take. */
    static std::uint64_t BytesFor(std::uint64_t patterns, std::uint64_t n);

    int Count() const { return P; }
    int Neurons() const { return N; }
    int Value(int k, int i) const { return (BitsOf(i)[k / 64] >> (k % 64)) & 1 ? 1 : -1; }
    const std::uint64_t* BitsOf(int i) const {
        return Bits.data() + static_cast<std::size_t>(i) * Words;
    }
    int WordCount() const { return Words; }
    std::uint64_t Bytes() const;
    /* Every state +1 or -1: the overlaps lie within -N..N. */
    bool Binary() const { return OddStates == 0; }
    const std::vector<std::int64_t>& Overlaps() const { return M; }
    void Follow(int i, int before, int after);
    void Prefetch(int i) const { __builtin_prefetch(BitsOf(i)); }

private:
    int N;
    int P;
    int Words;
    std::vector<std::uint64_t> Bits;
    std::vector<std::int64_t> M;
    int OddStates = 0; // neurons neither +1 nor -1, which only SetNeuron stores
};

/* The part shared by both dense memories: no pairwise weights, the patterns and overlaps. */
class DenseCoupling : public Coupling {
public:
    const PairwiseWeights* Pairwise() const override { return nullptr; }
    bool ExplicitRows() const override { return false; }

    int PatternCount() const override { return Held.Count(); }
    int PatternValue(int k, int i) const override { return Held.Value(k, i); }
    std::span<const std::int64_t> Overlaps() const override { return Held.Overlaps(); }
    void Prefetch(int i) const { Held.Prefetch(i); }
    std::int64_t Cost() const { return Held.Count(); }

protected:
    explicit DenseCoupling(DensePatterns held) : Held(std::move(held)) {}
    DensePatterns Held;
};

/* Dense associative memory of degree n (2..10): E = -sum over k of F(m_k) + sum of theta(i) s(i),
   F(x) = x^n / (n N^(n-1)). Neuron i compares the energies of its two states exactly:
   K = sum over k of t_k D(a_k), t_k = p_k(i), a_k = m_k - t_k s(i), D(b) = (b+1)^n - (b-1)^n,
   and d = K - 2n N^(n-1) theta(i), decided as the reals are.

   With every state +1 or -1, a_k is m_k - s(i) where t_k = +1 and m_k + s(i) where t_k = -1, so
   K = sum over the bits set of (U_k + V_k) - (s(i) = +1 ? sum V : sum U) with U_k = D(m_k - 1)
   and V_k = D(m_k + 1), which change only where a neuron flips: an update is a sum over the set
   bits of P whole numbers, in 64 or 128 bits where a bound from N, P and n proves that nothing
   overflows. Beyond that, and with states other than +1 and -1, K is evaluated in long double
   with a proven error bound; where the bound or the threshold's comparison cannot decide, GMP's
   big integers decide exactly. */
class DensePolynomialCoupling final : public DenseCoupling {
public:
    /* Throws std::invalid_argument for a degree outside 2..10 or a pattern value other than +1
       and -1, std::bad_alloc before building anything where the memory cannot be had. */
    static std::unique_ptr<DensePolynomialCoupling>
    Learn(int degree, const std::vector<std::vector<int>>& patterns, const std::vector<int>& state);

    std::unique_ptr<Coupling> Clone() const override;
    std::string Description() const override;
    std::optional<LearningRule> Rule() const override;
    std::uint64_t Bytes() const override;

    Decision Decide(int i, const NeuronValues& cells) const override;
    double Value(int i, const NeuronValues& cells) const override;
    void Follow(int i, int before, int after) override;
    void Run(Updates& run, std::int64_t steps) override;

    double PairEnergy(const std::vector<int>& state) const override;
    double PairEnergyAfterFlip(int i, double before, const std::vector<int>& state) const override;

    /* How K is summed, for the tests: 64 bits, 128 bits, or long double with the exact
       fallback. */
    enum class Width { Int64, Int128, Wide };
    Width SumWidth() const { return Sums; }

private:
    DensePolynomialCoupling(int degree, DensePatterns held);
    void Refresh();
    template <class I> std::vector<I>& Cache();
    template <class I> int DecideCached(int i, int si, double threshold) const;
    int DecideWide(int i, int si, double threshold) const;
    int DecideExactly(int i, int si, double threshold) const;

    int Degree;
    Width Sums;
    std::vector<std::int64_t> Coefficients; // 2 C(n, k) for odd k, by falling power of b
    long double Scale;                      // 2n N^(n-1), rounded
    std::vector<std::int64_t> Pairs64;      // U_k + V_k while binary, Int64
    std::vector<__int128> Pairs128;         // the same, Int128
    __int128 SumU = 0;
    __int128 SumV = 0;
};

/* Dense associative memory, exponential, of sharpness beta > 0: F(x) = (N/beta)
   exp(beta (x - N) / N), so d = (N/beta) sinh(beta/N) sum over k of t_k exp(beta (a_k - N) / N)
   - theta(i), with t_k and a_k as for the polynomial memory. Every term is scaled by the largest
   exponent (log-sum-exp) and the threshold compared in logs, so that no underflow changes a
   decision, however large N.

   With every state +1 or -1 and beta <= 64 N, the terms come from a table
   T[k] = exp(-beta k / N), k = 0..2N+2, taken at A - a with A = max m + 1 >= every a; those
   entries never leave the normal doubles. The sum is then one over the set bits, as for the
   polynomial memory, with an error bound; where the bound cannot decide, and for larger beta,
   the update scales by the exact largest a and sums long double exponentials; where even that
   cannot tell the sign, it counts the terms by exponent and keeps the state if they cancel
   exactly (the only way the sum vanishes: e^(beta/N) is transcendental), else takes the sign
   of the long double sum. */
class DenseExponentialCoupling final : public DenseCoupling {
public:
    /* sharpness > 0, or 0 for N. Throws std::invalid_argument for a negative or non-finite
       sharpness or a pattern value other than +1 and -1, std::bad_alloc before building anything
       where the memory cannot be had. */
    static std::unique_ptr<DenseExponentialCoupling>
    Learn(double sharpness, const std::vector<std::vector<int>>& patterns,
          const std::vector<int>& state);

    std::unique_ptr<Coupling> Clone() const override;
    std::string Description() const override;
    std::optional<LearningRule> Rule() const override;
    std::uint64_t Bytes() const override;

    Decision Decide(int i, const NeuronValues& cells) const override;
    double Value(int i, const NeuronValues& cells) const override;
    void Follow(int i, int before, int after) override;
    void Run(Updates& run, std::int64_t steps) override;

    double PairEnergy(const std::vector<int>& state) const override;
    double PairEnergyAfterFlip(int i, double before, const std::vector<int>& state) const override;

private:
    DenseExponentialCoupling(double sharpness, DensePatterns held);
    void Refresh();
    int DecideByLogs(long double logScaled, long double sum, long double error, double theta,
                     bool* decided) const;
    int DecidePrecisely(int i, int si, double theta) const;

    double Sharpness;      // as given, 0 for N
    long double Beta;      // the sharpness in effect
    long double LogFactor; // log((N/beta) sinh(beta/N))
    bool Tabled;
    std::vector<double> Table; // T[k] while Tabled
    std::vector<double> Pairs; // U_k + V_k = T[A - m_k + 1] + T[A - m_k - 1], while Tabled
    double SumU = 0;
    double SumV = 0;
    std::int64_t Top = 0; // A = max m + 1
};

} // namespace ormasto
