// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Coupling.h"
#include "model/WeightMatrix.h"

namespace ormasto {

/* Explicit weights, rows of N (WeightMatrix): every update is the rules' sum over its row, and a
   run sums the rows on several threads. */
class RowsCoupling final : public Coupling, public PairwiseWeights {
public:
    /* How the weights came about, for their description only: the weights of any origin are
       explicit weights, which the file holds as such and no rule relearns. */
    enum class Origin { Explicit, Storkey };

    explicit RowsCoupling(WeightMatrix rows, Origin origin = Origin::Explicit);

    std::unique_ptr<Coupling> Clone() const override;
    std::string Description() const override;
    std::optional<LearningRule> Rule() const override { return std::nullopt; }
    std::uint64_t Bytes() const override { return Weights.Bytes(); }

    Decision Decide(int i, const NeuronValues& cells) const override;
    /* h - theta: the very difference whose sign Decide takes, 0 made the state's sign. */
    double Value(int i, const NeuronValues& cells) const override;
    void Follow(int, int, int) override {}
    void Run(Updates& run, std::int64_t steps) override;
    bool ExplicitRows() const override { return true; }

    double PairEnergy(const std::vector<int>& state) const override;
    double PairEnergyAfterFlip(int i, double before, const std::vector<int>& state) const override;

    const PairwiseWeights* Pairwise() const override { return this; }
    double Weight(int i, int j) const override { return Weights.Get(i, j); }
    /* A weight set by hand makes the rows explicit ones, no longer Storkey's. */
    bool SetWeight(int i, int j, double w) override;
    std::unique_ptr<Coupling> ExplicitWith(int i, int j, double w, int threads) override;
    std::unique_ptr<WeightItems> Items() const override;

    int PatternCount() const override { return 0; }
    int PatternValue(int, int) const override;
    std::span<const std::int64_t> Overlaps() const override { return {}; }

private:
    int N;
    WeightMatrix Weights;
    Origin Made;
};

} // namespace ormasto
