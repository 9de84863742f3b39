// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Coupling.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ormasto {

/* The pseudo-inverse (projection) rule held factored: w(i, j) = xi_i . u_j / N for i != j, where
   xi_i holds the P pattern values at neuron i, u_i = C+ xi_i and C+ is the Moore-Penrose
   pseudo-inverse of C = Xi Xi^T / N. An update costs O(P) from the exact integer overlaps m and
   the memory is O(N P) instead of N^2 reals. With more patterns than neurons learning works in
   the N-dimensional space and never forms a P x P matrix. */
class PseudoInverseCoupling final : public Coupling, public PairwiseWeights {
public:
    /* Learned from the patterns (by pattern, then neuron index, every value +1 or -1, else
       std::invalid_argument), following `state`. Returns nullptr once *cancel turned true.
       Throws std::bad_alloc, before anything is built, where the memory cannot be had. */
    static std::unique_ptr<PseudoInverseCoupling>
    Learn(const std::vector<std::vector<int>>& patterns, const std::vector<int>& state, int threads,
          const std::atomic<bool>* cancel);

    std::unique_ptr<Coupling> Clone() const override;
    std::string Description() const override;
    std::optional<LearningRule> Rule() const override {
        return LearningRule{RuleKind::PseudoInverse};
    }
    std::uint64_t Bytes() const override;

    /* d = (u_i . m - q_i s_i) / N - theta_i with q_i = xi_i . u_i, the field without w(i, i).
       The dot product is taken afresh with the exact integer overlaps at every update, so no
       rounding is carried from one update to the next (nothing real is followed over a run).
       Where |d| <= TieBound the computation cannot tell d from 0 and the state is kept: with as
       many independent patterns as neurons every exact d is 0, and the rounding must not decide.
       Cheap[i] bounds TieBound from above, so that only near a tie its O(P) sum is taken. */
    Decision Decide(int i, const NeuronValues& cells) const override {
        const double* u = Row(i);
        const std::int64_t* m = OverlapValues.data();
        // Four partial sums, so that the additions do not wait on each other one by one; the
        // rounding bound holds for any order of the sum.
        double part[4] = {0, 0, 0, 0};
        int k = 0;
        for (; k + 4 <= P; k += 4)
            for (int r = 0; r < 4; ++r)
                part[r] += u[k + r] * static_cast<double>(m[k + r]);
        for (; k < P; ++k)
            part[0] += u[k] * static_cast<double>(m[k]);
        double sum = (part[0] + part[1]) + (part[2] + part[3]);
        const int s = cells.State[i];
        sum -= Diagonal[i] * s;
        const double h = sum / N;
        const double d = std::fabs(h - cells.Thresholds[i]);
        if (d > Cheap[i] || d > TieBound(i, s))
            return ByField(s, h, cells.Thresholds[i]);
        return {s, true, h};
    }
    double Value(int i, const NeuronValues& cells) const override {
        const Decision decision = Decide(i, cells);
        return SignedAs(decision.Field - cells.Thresholds[i], cells.State[i], decision.State);
    }
    /* The bound on |computed d - d of the same u, q in exact arithmetic|: the sum of P + 1
       products, in any order, and its division by N round within gamma_{P+2} (sum |u_k m_k| + |q_i
       s_i|) / N, gamma_n = n eps / (1 - n eps), eps = 2^-53; subtracting theta_i is correctly
       rounded and keeps the sign of the exact difference, so it adds nothing. */
    double RoundingBound(int i, int s) const;
    /* The bound on what learning's rounding leaves in d: see PseudoInverseCoupling.cpp. */
    double LearningBound(int i) const;
    /* RoundingBound + LearningBound: where |d| exceeds it the decision is that of the exact
       pseudo-inverse. */
    double TieBound(int i, int s) const { return RoundingBound(i, s) + LearningBound(i); }
    void Follow(int i, int before, int after) override;
    void Run(Updates& run, std::int64_t steps) override;
    bool ExplicitRows() const override { return false; }
    void Prefetch(int i) const;
    std::int64_t Cost() const { return P; }

    double PairEnergy(const std::vector<int>& state) const override;
    double PairEnergyAfterFlip(int i, double before, const std::vector<int>& state) const override;

    const PairwiseWeights* Pairwise() const override { return this; }
    /* xi_a . u_b / N with a the smaller of i and j, so that w(i, j) = w(j, i) to the bit. */
    double Weight(int i, int j) const override;
    bool SetWeight(int, int, double) override { return false; }
    std::unique_ptr<Coupling> ExplicitWith(int i, int j, double w, int threads) override;
    std::unique_ptr<WeightItems> Items() const override;

    int PatternCount() const override { return P; }
    int PatternValue(int k, int i) const override;
    std::span<const std::int64_t> Overlaps() const override { return OverlapValues; }

private:
    PseudoInverseCoupling(int n, int p);
    double CheapBound(int i) const;
    bool LearnWide(const std::vector<std::vector<int>>& patterns, int threads,
                   const std::atomic<bool>* cancel);
    void CountOverlaps(const std::vector<std::vector<int>>& patterns, const std::vector<int>& state,
                       int threads);
    const double* Row(int i) const { return U.data() + static_cast<std::size_t>(i) * P; }
    bool Bit(int k, int i) const {
        return (Bits[static_cast<std::size_t>(i) * Words + k / 64] >> (k % 64)) & 1;
    }

    int N;
    int P;
    double Condition = 1;                    // of the eigenvalues kept, largest over smallest
    int Words;                               // of 64 bits per neuron, one bit per pattern
    std::vector<std::uint64_t> Bits;         // neuron-major, bit k of neuron i set where +1
    std::vector<double> U;                   // u_i, P per neuron, neuron-major
    std::vector<double> Diagonal;            // q_i = xi_i . u_i
    std::vector<double> Cheap;               // >= TieBound(i, either state), by neuron
    std::vector<double> Inverse;             // C+, P x P, only for P <= N
    std::vector<std::int64_t> OverlapValues; // m_k, exact
};

} // namespace ormasto
