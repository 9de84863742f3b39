// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/RowsCoupling.h"

#include "model/Updates.h"
#include "model/WeightItems.h"

#include <stdexcept>

namespace ormasto {

// Computes decisions, energies and single weights straight from the stored rows. Nothing derived
// from the state or the weights is kept, so a flip needs no follow-up and a changed weight takes
// effect at the next read. The origin affects the description alone. N is declared before Weights
// and so is read before the rows are moved away.
RowsCoupling::RowsCoupling(WeightMatrix rows, Origin origin)
    : N(rows.Size()), Weights(std::move(rows)), Made(origin) {}

std::unique_ptr<Coupling> RowsCoupling::Clone() const {
    return std::make_unique<RowsCoupling>(*this);
}

std::string RowsCoupling::Description() const {
    return Made == Origin::Storkey ? RuleName(LearningRule{RuleKind::Storkey}, N)
                                   : "Explizite Gewichte";
}

Decision RowsCoupling::Decide(int i, const NeuronValues& cells) const {
    return ByField(cells.State[i], FieldOf(Weights, cells.Values, i), cells.Thresholds[i]);
}

double RowsCoupling::Value(int i, const NeuronValues& cells) const {
    const double d = FieldOf(Weights, cells.Values, i) - cells.Thresholds[i];
    // Compares d with 0 instead of the field with the threshold, so the sign comes from the same
    // rounded difference that is returned.
    return SignedAs(d, cells.State[i], ByField(cells.State[i], d, 0).State);
}

void RowsCoupling::Run(Updates& run, std::int64_t steps) {
    run.ByRows(*this, Weights, steps);
}

double RowsCoupling::PairEnergy(const std::vector<int>& state) const {
    double sum = 0;
    for (int i = 0; i < N; ++i) {
        double row = 0;
        // Starting at i + 1 counts each pair once and leaves out w(i, i). With w(0, 1) = 0.5 and
        // states +1 and -1, the sum is -0.5 and the energy 0.5.
        for (int j = i + 1; j < N; ++j)
            row += Weights.Get(i, j) * state[j];
        sum += row * state[i];
    }
    return -sum;
}

/* The pairs of neuron i went from s * h to -s * h, s its new state and h its field without
   itself. */
double RowsCoupling::PairEnergyAfterFlip(int i, double before,
                                         const std::vector<int>& state) const {
    double h = 0;
    for (int j = 0; j < N; ++j)
        if (j != i)
            h += Weights.Get(i, j) * state[j];
    // Needs the state after the flip. If neuron 1 of that pair turns to +1, h is 0.5 and 0.5 - 2 *
    // 0.5 = -0.5, as the full sum would give, at the cost of one row.
    return before - 2 * state[i] * h;
}

bool RowsCoupling::SetWeight(int i, int j, double w) {
    Weights.Set(i, j, w);
    Made = Origin::Explicit;
    return true;
}

std::unique_ptr<Coupling> RowsCoupling::ExplicitWith(int i, int j, double w, int) {
    // The weight is set in a copy, so this coupling keeps its own origin and description.
    auto rows = std::make_unique<RowsCoupling>(*this);
    rows->SetWeight(i, j, w);
    return rows;
}

std::unique_ptr<WeightItems> RowsCoupling::Items() const {
    return RowItems(Weights, *this, N);
}

int RowsCoupling::PatternValue(int, int) const {
    // PatternCount is 0 here, so no index can be valid.
    throw std::out_of_range("Net: no such learned pattern");
}

} // namespace ormasto
