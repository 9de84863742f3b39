// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/HebbWeights.h"
#include "model/Propagation.h"
#include "model/WeightMatrix.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ormasto {

/* How a run is watched and stopped. Every callback is called on the thread that runs. */
struct RunControl {
    /* When it turns true, the run stops after the update in progress; already true at the start,
       the run makes no update. */
    const std::atomic<bool>* Cancel = nullptr;
    /* Told the number of updates done so far, now and then (at least every few milliseconds
       of work, and at the end). */
    std::function<void(std::int64_t done)> Progress;
    /* After every update that changed neuron i, now s. The network may be read (const) inside. */
    std::function<void(int i, int s)> Flip;
    /* Called ahead of the updates, by up to 16 draws or eight a thread, which a cancelled run
       then leaves unused; never more often than the run has steps. */
    NeuronDraw Draw;
};

/* Told every update in order: the neuron and its state after the update. */
using DecisionObserver = std::function<void(int i, int s)>;

/* How updates were decided: from the overlaps alone, or by the sum over a row of weights. */
struct DecisionCounts {
    std::int64_t ByOverlaps = 0;
    std::int64_t ByLiteralSum = 0;
};

struct RunReport {
    std::int64_t Updates = 0; // applied, in order: the state is that after these updates
    std::int64_t Flips = 0;   // of them, the ones that changed their neuron
    bool Cancelled = false;   // stopped by Cancel before every update asked for was made
};

/* A discrete Hopfield network of X columns and Y rows of neurons, each +1 or -1.
   Cell (x, y) has the neuron index i = x + y*X. Every misuse throws before anything changes:
   std::out_of_range for an index, cell or pattern number outside its range (and for any pattern
   operation while there are no patterns), std::invalid_argument for a size or count below its
   minimum, std::bad_alloc where the memory cannot be had.

   Learned weights are held as the patterns learned from, and an update decides from the
   overlaps of the state with them in O(P), bit for bit as the in-order sum of the rules would,
   which it computes where the two could differ (see HebbWeights). Explicit weights (SetWeight)
   are rows of N, and a run sums them on several threads.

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
    int PatternHigh() const { return static_cast<int>(Patterns.size()) - 1; }

    /* 0 <= i, j < N; w(i, j) = w(j, i), and w(i, i) stays 0. */
    double GetWeight(int i, int j) const;
    void SetWeight(int i, int j, double w);
    /* Hebb rule: w(i, j) = (sum over the patterns of p(i) * p(j)) / N. O(N * P): the weights
       are held as a copy of the patterns. */
    void LearnWeights();
    /* True while the weights are the Hebb weights of the patterns learned from (a new network:
       of none); false once SetWeight made them explicit. */
    bool WeightsLearned() const { return Learned; }
    /* The patterns the weights were learned from, as copied by LearnWeights (the patterns held
       now may have changed since). 0 <= k < LearnedPatternCount(), 0 <= i < NeuronCount(). */
    int LearnedPatternCount() const;
    int LearnedPatternValue(int k, int i) const;
    /* m_k = sum over j of p_k(j) * s(j) for every pattern learned from; empty while
       !WeightsLearned(). */
    std::span<const std::int64_t> Overlaps() const;

    /* 0 <= i < N */
    void SetThreshold(int i, double t);
    double Threshold(int i) const;
    void SetAllThresholds(double t);

    /* Sets neuron i from the sign of h - threshold, h summed over j = 0..N-1 in order; a tie
       keeps the state. Returns the state after the update. */
    int UpdateNeuron(int i);
    /* The neurons whose UpdateNeuron would change them now, by exactly the update's decision. */
    int UnstableCount() const;
    bool Stable() const { return UnstableCount() == 0; }
    /* One update of a neuron drawn by RandomRange(0, N). */
    void RandomStep();
    /* StepCount() random steps; none when that count is 0 or below. */
    void Propagate();
    /* StepCount() updates (none when that is 0 or below), each one exactly as UpdateNeuron on a
       neuron drawn by control.Draw. */
    RunReport Propagate(const RunControl& control);
    /* `steps` such updates (none when steps <= 0). A draw outside 0..N-1 throws
       std::out_of_range, the updates before it made. */
    RunReport Run(std::int64_t steps, const RunControl& control);
    /* StepFactor * N, counted in 64 bits so that it never wraps around. */
    std::int64_t StepCount() const { return static_cast<std::int64_t>(StepFactor) * N; }
    int GetStepFactor() const { return StepFactor; }
    void SetStepFactor(int n) { StepFactor = n; }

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
    void CheckCell(int x, int y) const;
    void CheckIndex(int i) const;
    void CheckPattern(int k) const;
    std::string GridText(const std::vector<int>& grid) const;
    struct Outcome {
        int State;    // after the update
        bool Literal; // decided by the sum over a row, which is Field
        double Field;
    };
    Outcome Decide(int i) const;
    void SetState(int i, int s);
    void Settled(int i, int before);
    RunReport RunByRows(std::int64_t steps, const RunControl& control);
    RunReport RunByOverlaps(std::int64_t steps, const RunControl& control);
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
    bool Learned = true;
    HebbWeights Hebb; // the weights while Learned
    /* While Learned: m_k of every pattern learned from, modulo 2^64 where states or patterns
       beyond +1 and -1 make it overflow. */
    std::vector<std::int64_t> OverlapValues;
    /* The explicit weights; while Learned the same weights as rows, where a network has more
       patterns than neurons or patterns of other values than +1 and -1. */
    std::optional<WeightMatrix> Rows;
    int OddStates = 0; // neurons neither +1 nor -1, which only SetNeuron stores
};

} // namespace ormasto
