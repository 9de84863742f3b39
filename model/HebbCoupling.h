// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Coupling.h"
#include "model/HebbWeights.h"
#include "model/WeightMatrix.h"

#include <optional>

namespace ormasto {

/* Hebb learning held as the patterns learned from (HebbWeights) and the overlaps of the state
   with them: an update decides from the overlaps in O(P), bit for bit as the in-order sum of the
   rules would, which it computes where the two could differ. Rows of the same weights are kept
   beside where a row costs fewer steps than the overlaps (more patterns than neurons) or where
   the overlaps cannot decide (pattern values other than +1 and -1), and only where they fit the
   memory; a run then sums the rows. */
class HebbCoupling final : public Coupling, public PairwiseWeights {
public:
    /* Of no patterns, for a state of n neurons, all +1 or -1: every weight 0. */
    explicit HebbCoupling(int n);
    /* Learned from the patterns (by pattern, then neuron index), following `state`. Throws
       std::bad_alloc, before anything is built, where the memory cannot be had. */
    static std::unique_ptr<HebbCoupling> Learn(const std::vector<std::vector<int>>& patterns,
                                               const std::vector<int>& state, int threads);

    std::unique_ptr<Coupling> Clone() const override;
    std::string Description() const override;
    std::optional<LearningRule> Rule() const override { return LearningRule{}; }
    std::uint64_t Bytes() const override;

    /* Inline: the run's inner loop calls it once an update. */
    Decision Decide(int i, const NeuronValues& cells) const override {
        if (!Beside && OddStates == 0 && Hebb.Binary()) {
            const auto verdict =
                Hebb.Decide(i, cells.State[i], cells.Thresholds[i], OverlapValues.data());
            if (verdict != HebbWeights::Verdict::Literal) {
                const int s = static_cast<int>(verdict);
                return {s == 0 ? cells.State[i] : s, false, 0};
            }
        }
        const double h =
            Beside ? FieldOf(*Beside, cells.Values, i) : Hebb.Field(i, cells.Values.data());
        return ByField(cells.State[i], h, cells.Thresholds[i]);
    }
    double Value(int i, const NeuronValues& cells) const override {
        const int s = cells.State[i];
        const double d = !Beside && OddStates == 0 && Hebb.Binary()
                             ? Hebb.OverlapValue(i, s, cells.Thresholds[i], OverlapValues.data())
                             : (Beside ? FieldOf(*Beside, cells.Values, i)
                                       : Hebb.Field(i, cells.Values.data())) -
                                   cells.Thresholds[i];
        return SignedAs(d, s, Decide(i, cells).State);
    }
    void Follow(int i, int before, int after) override;
    void Run(Updates& run, std::int64_t steps) override;
    bool ExplicitRows() const override { return false; }
    void Prefetch(int i) const { Hebb.Prefetch(i); }
    std::int64_t Cost() const { return Hebb.Count(); }

    double PairEnergy(const std::vector<int>& state) const override;
    double PairEnergyAfterFlip(int i, double before, const std::vector<int>& state) const override;

    const PairwiseWeights* Pairwise() const override { return this; }
    double Weight(int i, int j) const override;
    bool SetWeight(int i, int j, double w) override;
    std::unique_ptr<Coupling> ExplicitWith(int i, int j, double w, int threads) override;
    std::unique_ptr<WeightItems> Items() const override;

    int PatternCount() const override { return Hebb.Count(); }
    int PatternValue(int k, int i) const override { return Hebb.Value(k, i); }
    std::span<const std::int64_t> Overlaps() const override { return OverlapValues; }

private:
    HebbCoupling(const std::vector<std::vector<int>>& patterns, const std::vector<int>& state,
                 int threads);

    int N;
    HebbWeights Hebb;
    /* m_k of every pattern learned from, modulo 2^64 where states or patterns beyond +1 and -1
       make it overflow. */
    std::vector<std::int64_t> OverlapValues;
    std::optional<WeightMatrix> Beside;
    int OddStates = 0; // neurons neither +1 nor -1, which only SetNeuron stores
};

} // namespace ormasto
