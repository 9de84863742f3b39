// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Coupling.h"
#include "model/Propagation.h"
#include "model/RunControl.h"
#include "model/Synchronous.h"
#include "platform/Random.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ormasto {

/* A discrete Hopfield network of X columns and Y rows of neurons, each +1 or -1.
   Cell (x, y) has the neuron index i = x + y*X. Every misuse throws before anything changes:
   std::out_of_range for an index, cell or pattern number outside its range (and for any pattern
   operation while there are no patterns), std::invalid_argument for a size or count below its
   minimum, std::bad_alloc where the memory cannot be had.

   The weights are a coupling (model/Coupling.h) chosen by how they were made: learned weights
   are held as the patterns learned from, and an update decides from the overlaps of the state
   with them in O(P), bit for bit as the in-order sum of the rules would, which it computes where
   the two could differ (HebbCoupling). Explicit weights (SetWeight) are rows of N, and a run
   sums them on several threads (RowsCoupling); Storkey's rule learns such rows. The
   pseudo-inverse rule is held factored, P reals a neuron, and decides from the exact overlaps
   (PseudoInverseCoupling). The dense associative memories (model/DenseCoupling.h) decide from
   the overlaps alone and have no pairwise weights. LearnWeights(rule) chooses among them.

   Thread safety: while a run is in progress on one thread, no other thread may call anything on
   that network; its callbacks run on the running thread. */
class Net {
public:
    /* 1 <= x, 1 <= y; every neuron -1, every weight and threshold 0, step factor 10. */
    Net(int x, int y);

    int HighX() const { return X - 1; }
    int HighY() const { return Y - 1; }
    int NeuronCount() const { return N; }

    /* 0 <= x < X, 0 <= y < Y */
    int GetNeuron(int x, int y) const;
    void SetNeuron(int x, int y, int s);
    /* 1 <= column <= X, 1 <= row <= Y; returns the new state. */
    int ToggleNeuron(int column, int row);
    /* Every neuron -1. */
    void DeactivateAll();

    /* 0 <= i < N */
    int IndexToX(int i) const;
    int IndexToY(int i) const;

    /* p >= 0; discards every pattern held before, the new ones all -1. */
    void InitPatterns(int p);
    /* 0 <= k <= PatternHigh() */
    void StorePattern(int k);
    void RecallPattern(int k);
    /* Every pattern held before replaced by these, all at once: each of N values +1 or -1, else
       std::invalid_argument and nothing changes. */
    void ReplacePatterns(std::vector<std::vector<int>> patterns);
    int PatternValue(int k, int x, int y) const;
    /* Pattern k's values by neuron index; valid until the patterns change. */
    std::span<const int> PatternValues(int k) const;
    int PatternHigh() const { return static_cast<int>(Patterns.size()) - 1; }

    /* 0 <= i, j < N; w(i, j) = w(j, i), and w(i, i) stays 0. A dense memory
       (GetCoupling().Pairwise() is nullptr) has no pairwise weights: both throw std::logic_error
       for it, i != j, and SetWeight changes nothing; so do WeightText and WeightTextSize. */
    double GetWeight(int i, int j) const;
    void SetWeight(int i, int j, double w);
    /* Hebb rule: w(i, j) = (sum over the patterns of p(i) * p(j)) / N. O(N * P): the weights
       are held as a copy of the patterns. */
    void LearnWeights();
    /* Learns by `rule` from the patterns held now (model/Rule.h); LearnWeights() is the Hebb
       rule. Returns false, nothing changed, once *cancel turned true; throws as LearnCoupling
       does, nothing changed. */
    bool LearnWeights(const LearningRule& rule, const std::atomic<bool>* cancel = nullptr);
    /* The rule the coupling was learned by, none for explicit weights (Coupling::Rule). */
    std::optional<LearningRule> LearnedRule() const { return Coupled->Rule(); }
    /* True while the weights are the Hebb weights of the patterns learned from (a new network:
       of none); false once SetWeight made them explicit or another rule learned them. */
    bool HoldsHebbWeights() const { return Coupled->Rule() == LearningRule{}; }
    /* The patterns the weights were learned from, as copied by LearnWeights (the patterns held
       now may have changed since). 0 <= k < LearnedPatternCount(), 0 <= i < NeuronCount(). */
    int LearnedPatternCount() const;
    int LearnedPatternValue(int k, int i) const;
    /* m_k = sum over j of p_k(j) * s(j) for every pattern learned from; empty for explicit
       weights. */
    std::span<const std::int64_t> Overlaps() const;

    /* E = PairEnergy() + sum over i of theta(i) s(i), the threshold terms added in order. */
    double Energy() const;
    /* The coupling's term of the energy, -1/2 sum over i != j of w(i, j) s(i) s(j) for pairwise
       weights: for learned weights from the overlaps in O(P), exact up to one rounding where
       patterns and states are +1 and -1; for explicit ones pair by pair in O(N^2). */
    double PairEnergy() const;
    /* PairEnergy() right after neuron i flipped, from its value just before: O(P) for learned
       weights, O(N) for explicit ones. 0 <= i < N */
    double PairEnergyAfterFlip(int i, double before) const;
    /* How the neurons are coupled now. Valid until the weights change. */
    const Coupling& GetCoupling() const { return *Coupled; }

    /* 0 <= i < N */
    void SetThreshold(int i, double t);
    double Threshold(int i) const;
    void SetAllThresholds(double t);

    /* Sets neuron i by its coupling's decision: for pairwise weights the sign of h - threshold,
       h summed over j = 0..N-1 in order, for a dense memory the sign of its energy difference;
       a tie keeps the state. Returns the state after the update. */
    int UpdateNeuron(int i);
    /* The neurons whose UpdateNeuron would change them now, by exactly the update's decision. */
    int UnstableCount() const;
    bool Stable() const { return UnstableCount() == 0; }
    /* The neuron that a step updated, by its index, and whether the update changed it. */
    struct StepDone {
        int Neuron = 0;
        bool Flipped = false;
    };
    /* One update of a neuron drawn by RandomRange(0, N). */
    StepDone RandomStep();
    /* StepCount() random steps; none when that count is 0 or below. */
    void Propagate();
    /* StepCount() updates (none when that is 0 or below), each one exactly as UpdateNeuron on a
       neuron drawn by control.Draw. */
    RunReport Propagate(const RunControl& control);
    /* `steps` such updates (none when steps <= 0). A draw outside 0..N-1 throws
       std::out_of_range, the updates before it made. */
    RunReport Run(std::int64_t steps, const RunControl& control);
    /* `steps` updates of Glauber dynamics at temperature t (Updates::AtTemperature), neurons and
       coins drawn from `random` alone; control.Draw is not asked. t = 0 is exactly Run with the
       same draws. Throws std::invalid_argument, nothing changed, for t < 0, infinite or NaN. */
    RunReport RunAtTemperature(double t, std::int64_t steps, const RunControl& control,
                               SeededRandom& random);
    /* Synchronous sweeps: every neuron decided at once from the same state, by its coupling's
       decision (a tie keeps), then every change applied; until a fixed point, a 2-cycle or
       `mostSweeps` sweeps (>= 0, else std::invalid_argument). Draws nothing. control's Cancel
       is read before every sweep, Flip told every change in index order, Progress the sweeps
       applied; the field and decision observers are not told, as these are no updates in order.
       The decisions of a sweep are made on several threads, with the same result for any number. */
    SweepReport RunSynchronous(int mostSweeps, const RunControl& control);
    /* Every neuron set to the sign of the sum of these patterns' values (a zero sum: -1). At least
       one pattern, each 0 <= k <= PatternHigh(), else it throws and nothing changes. */
    void SetMixture(const std::vector<int>& patterns);
    /* StepFactor * N, counted in 64 bits so that it never wraps around. */
    std::int64_t StepCount() const { return static_cast<std::int64_t>(StepFactor) * N; }
    int GetStepFactor() const { return StepFactor; }
    void SetStepFactor(int n) {
        if (n != StepFactor)
            Touched();
        StepFactor = n;
    }
    /* Changes with every change of the patterns, the weights, the thresholds or the step factor,
       never with the state: networks of the same stamp differ in their states (and the updates
       counted) at most. A copy keeps its original's stamp, a new network has one of its own. */
    std::uint64_t ContentStamp() const { return Stamp; }

    /* At most n threads for learning and propagation; 0 or below: every core this process may
       use. Large networks only use more than one. */
    void SetThreadLimit(int n) { ThreadLimit = n; }
    /* Told, in order, every h that an update computes as the rules' sum over a row (not the
       updates decided from the overlaps alone); for looking into runs. An empty function turns
       it off. */
    void SetFieldObserver(FieldObserver observer) { Observer = std::move(observer); }
    /* Told every update, in order, with its neuron and new state; empty: off. */
    void SetDecisionObserver(DecisionObserver observer) { Decided = std::move(observer); }
    /* The updates since the network was created, by how they were decided. */
    DecisionCounts Decisions() const { return Counts; }

    /* Lines of items " <number>", each line ended by "\r\n". */
    std::string StateText() const;
    std::string PatternText(int k) const;
    /* Line i shows w(j, i) for j < i and 0 from j = i on: the strictly lower triangle. Throws
       std::bad_alloc, before building anything, where the memory for the text cannot be had.
       Once *cancel turns true the text ends after the line in progress, incomplete: the text of
       a large network takes seconds, and whoever waits for it may give up. */
    std::string WeightText(const std::atomic<bool>* cancel = nullptr) const;
    /* The length of WeightText() in bytes, without building it: exact while the weights are
       learned and the neurons have at most some thousands of distinct columns of pattern values,
       or are held as learned codes; else an upper bound. */
    std::uint64_t WeightTextSize() const;

private:
    /* The coupling's pairwise weights, std::logic_error where it has none. */
    const PairwiseWeights& Weights() const;
    /* A stamp that no network has had before. */
    void Touched();
    void CheckCell(int x, int y) const;
    void CheckIndex(int i) const;
    void CheckPattern(int k) const;
    void CheckRecording(const RunControl& control) const;
    std::string GridText(const std::vector<int>& grid) const;
    void SetState(int i, int s);
    int Threads() const;
    Neurons Cells();

    int X;
    int Y;
    int N;
    std::vector<int> State;                 // by neuron index
    std::vector<double> StateValues;        // State as doubles, the factors of every sum
    std::vector<std::vector<int>> Patterns; // by pattern, then neuron index
    std::vector<double> Thresholds;
    int StepFactor = 10;
    int ThreadLimit = 0;
    FieldObserver Observer;
    DecisionObserver Decided;
    DecisionCounts Counts;
    HeldCoupling Coupled; // follows State through every change
    std::uint64_t Stamp = 0;
};

/* Every weight of the network into `out`, N rows of N by neuron index with zeros on the
   diagonal, as GetWeight gives them; stops between rows once *cancel turned true. Throws
   std::logic_error, writing nothing, where the coupling has no pairwise weights. */
void CopyWeights(const Net& net, std::span<double> out, const std::atomic<bool>* cancel = nullptr);

} // namespace ormasto
