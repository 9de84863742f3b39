// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Propagation.h"
#include "model/WeightMatrix.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ormasto {

/* A discrete Hopfield network of X columns and Y rows of neurons, each +1 or -1.
   Cell (x, y) has the neuron index i = x + y*X. Every misuse throws before anything changes:
   std::out_of_range for an index, cell or pattern number outside its range (and for any pattern
   operation while there are no patterns), std::invalid_argument for a size or count below its
   minimum, std::bad_alloc where the memory cannot be had. */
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
    int PatternValue(int k, int x, int y) const;
    int PatternHigh() const { return static_cast<int>(Patterns.size()) - 1; }

    /* 0 <= i, j < N; w(i, j) = w(j, i), and w(i, i) stays 0. */
    double GetWeight(int i, int j) const;
    void SetWeight(int i, int j, double w);
    /* Hebb rule: w(i, j) = (sum over the patterns of p(i) * p(j)) / N. */
    void LearnWeights();

    /* 0 <= i < N */
    void SetThreshold(int i, double t);
    double Threshold(int i) const;
    void SetAllThresholds(double t);

    /* Sets neuron i from the sign of h - threshold, h summed over j = 0..N-1 in order; a tie
       keeps the state. Returns the state after the update. */
    int UpdateNeuron(int i);
    /* One update of a neuron drawn by RandomRange(0, N). */
    void RandomStep();
    /* StepCount() random steps; none when that count is 0 or below. */
    void Propagate();
    /* StepFactor * N, counted in 64 bits so that it never wraps around. */
    std::int64_t StepCount() const { return static_cast<std::int64_t>(StepFactor) * N; }
    int GetStepFactor() const { return StepFactor; }
    void SetStepFactor(int n) { StepFactor = n; }

    /* At most n threads for learning and propagation; 0 or below: every core this process may
       use. Large networks only use more than one. */
    void SetThreadLimit(int n) { ThreadLimit = n; }
    /* Told every h that an update applies, in order; for looking into runs. An empty function
       turns it off. */
    void SetFieldObserver(FieldObserver observer) { Observer = std::move(observer); }

    /* Lines of items " <number>", each line ended by "\r\n". */
    std::string StateText() const;
    std::string PatternText(int k) const;
    /* Line i shows w(j, i) for j < i and 0 from j = i on: the strictly lower triangle. Throws
       std::bad_alloc, before building anything, where the memory for the text cannot be had. */
    std::string WeightText() const;
    /* The length of WeightText() in bytes, without building it: exact while the weights are
       held as learned codes (a large network that only learned), else an upper bound. */
    std::uint64_t WeightTextSize() const;

private:
    void CheckCell(int x, int y) const;
    void CheckIndex(int i) const;
    void CheckPattern(int k) const;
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
    WeightMatrix Weights;
    std::vector<double> Thresholds;
    int StepFactor = 10;
    int ThreadLimit = 0;
    FieldObserver Observer;
};

} // namespace ormasto
