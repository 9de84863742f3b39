// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Propagation.h"
#include "model/Rule.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ormasto {

class Updates;

/* The neurons as a decision reads them, by neuron index. */
struct NeuronValues {
    const std::vector<int>& State;
    const std::vector<double>& Values; // State as doubles, the factors of every sum
    const std::vector<double>& Thresholds;
};

/* An update's decision for one neuron. */
struct Decision {
    int State;    // after the update
    bool Literal; // decided by the rules' sum over a row, which is Field
    double Field;
};

/* The rule on the field h: +1 above the threshold, -1 below, and a tie keeps the state. */
inline Decision ByField(int before, double h, double threshold) {
    const double d = h - threshold;
    return {d > 0 ? 1 : d < 0 ? -1 : before, true, h};
}

/* An approximate decision value d of a neuron in state `before`, its sign made that of the exact
   decision `after`: where the decision changes the state, d has the sign of `after`; where it
   keeps the state (a tie, or d of the sign of `before`), d has the sign of `before`. Off by the
   least double at most where the approximation disagreed, which no temperature above the
   doubles' least values tells apart. A NaN (a NaN threshold) stays NaN where the state is kept. */
inline double SignedAs(double d, int before, int after) {
    constexpr double least = std::numeric_limits<double>::denorm_min();
    if (after != before)
        return d * after > 0 ? d : after * least;
    if (std::isnan(d))
        return d;
    return d * before > 0 ? d : before * least;
}

/* The text of the weights, item by item: " " and w(i, j), as the weight text writes them. */
class WeightItems {
public:
    virtual ~WeightItems() = default;
    /* Of the whole weight text: exact, or an upper bound where counting would take too long. */
    virtual std::uint64_t TextSize() const = 0;
    /* Appends the items of w(i, j) for j = 0..i-1. */
    virtual void AppendLower(std::string& text, int i) const = 0;
};

class Coupling;

/* The weights of a coupling that is a matrix of pairwise weights w(i, j). */
class PairwiseWeights {
public:
    /* 0 <= i, j < N, i != j */
    virtual double Weight(int i, int j) const = 0;
    /* Sets w(i, j) = w(j, i) = w, i != j, where the coupling holds explicit weights, and returns
       true; else returns false, changing nothing. Throws std::bad_alloc, changing nothing, where
       the memory cannot be had. */
    virtual bool SetWeight(int i, int j, double w) = 0;
    /* The same weights as explicit ones, w(i, j) = w(j, i) = w set, to replace this coupling,
       whose own rows they may take. Throws std::bad_alloc where the memory cannot be had. */
    virtual std::unique_ptr<Coupling> ExplicitWith(int i, int j, double w, int threads) = 0;
    virtual std::unique_ptr<WeightItems> Items() const = 0;

protected:
    ~PairwiseWeights() = default;
};

/* How the neurons of a network act on each other: the part of a network that learning sets and
   that every update, energy and weight asks. One class per kind; the network holds one and asks
   it, never which kind it is. The neurons are the network's: the coupling reads them and is
   told every change (Follow), so that what it keeps of the state (such as the overlaps) stays
   that of the state.

   A run hands its updates to the kind (Run), which drives them through the run's one
   after-update bookkeeping (Updates, model/Updates.h), so that a kind's inner loop can be as
   tight as its decision allows. */
class Coupling {
public:
    virtual ~Coupling() = default;
    virtual std::unique_ptr<Coupling> Clone() const = 0;

    /* The kind and its parameters, for the analysis and the file. */
    virtual std::string Description() const = 0;
    /* The rule that learned it from the patterns it holds (PatternValue), so that learning them
       by that rule again makes the same coupling; none for explicit weights, however made. */
    virtual std::optional<LearningRule> Rule() const = 0;
    /* The bytes held, beyond the object itself. */
    virtual std::uint64_t Bytes() const = 0;

    /* The update's decision for neuron i in the neurons' present state, in O(its cost). Safe to
       call from several threads at once. */
    virtual Decision Decide(int i, const NeuronValues& cells) const = 0;
    /* The decision value d of neuron i as a real, for updates at a temperature: h - theta for
       pairwise weights, half the energy given up by turning +1 for a dense memory. Its sign is
       that of Decide wherever Decide changes the state, and that of the state where Decide keeps
       it (SignedAs); beyond the doubles it is +-infinity, NaN only for a NaN threshold. Safe to
       call from several threads at once. */
    virtual double Value(int i, const NeuronValues& cells) const = 0;
    /* Neuron i went from `before` to `after` (!= before), which the neurons hold already. */
    virtual void Follow(int i, int before, int after) = 0;
    /* `steps` > 0 updates through run (Updates::Sequential or Updates::ByRows). */
    virtual void Run(Updates& run, std::int64_t steps) = 0;
    /* True where the coupling is nothing but explicit rows of N weights, so that every decision
       is the rules' sum over a row: a run counts each update as N steps and records it as
       literal. Asked once a run. */
    virtual bool ExplicitRows() const = 0;

    /* -1/2 sum over i != j of w(i, j) s(i) s(j), or the kind's own term of the energy, for the
       state the coupling follows (given by neuron index). */
    virtual double PairEnergy(const std::vector<int>& state) const = 0;
    /* The same right after neuron i flipped, from the term just before the flip: kinds that
       compute the term afresh cheaply ignore `before`. */
    virtual double PairEnergyAfterFlip(int i, double before,
                                       const std::vector<int>& state) const = 0;

    /* The coupling's weights w(i, j) where it is a matrix of pairwise weights; nullptr for one
       that has none, such as a dense memory. */
    virtual const PairwiseWeights* Pairwise() const = 0;
    PairwiseWeights* Pairwise() {
        return const_cast<PairwiseWeights*>(std::as_const(*this).Pairwise());
    }

    /* The patterns learned from, none for explicit weights: 0 <= k < PatternCount(). */
    virtual int PatternCount() const = 0;
    virtual int PatternValue(int k, int i) const = 0;
    /* m_k of the state for every pattern learned from, modulo 2^64; empty where none are kept. */
    virtual std::span<const std::int64_t> Overlaps() const = 0;
};

/* A coupling held as a value: a copy is a clone, so that a network copies as a whole. */
class HeldCoupling {
public:
    explicit HeldCoupling(std::unique_ptr<Coupling> coupling) : Held(std::move(coupling)) {}
    HeldCoupling(const HeldCoupling& other) : Held(other.Held->Clone()) {}
    HeldCoupling& operator=(const HeldCoupling& other) {
        if (this != &other)
            Held = other.Held->Clone();
        return *this;
    }
    HeldCoupling(HeldCoupling&&) noexcept = default;
    HeldCoupling& operator=(HeldCoupling&&) noexcept = default;

    Coupling& operator*() const { return *Held; }
    Coupling* operator->() const { return Held.get(); }

private:
    std::unique_ptr<Coupling> Held;
};

} // namespace ormasto
