// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ormasto {

/* The network exactly as its rules lay it out, for comparison only: State[x][y],
   Patterns[k][x][y], N rows of N weights of which only the upper triangle is written, every
   weight read through the branching GetWeight, every sum in order with one rounding per
   addition. Nothing is checked: the caller keeps every index in its range. The fields are open
   so that a test can set up any case directly. */
struct LiteralNet {
    int X, Y, N;
    std::vector<std::vector<int>> State;
    std::vector<std::vector<std::vector<int>>> Patterns;
    std::vector<std::vector<double>> Weights;
    std::vector<double> Thresholds;
    int StepFactor = 10;

    /* Every neuron -1, every weight and threshold 0, no patterns. */
    LiteralNet(int x, int y);

    int GetNeuron(int x, int y) const { return State[x][y]; }
    void SetNeuron(int x, int y, int s) { State[x][y] = s; }
    int ToggleNeuron(int column, int row);
    /* By neuron index i = x + y * X. */
    int Neuron(int i) const { return State[i % X][i / X]; }
    void SetIndex(int i, int s) { State[i % X][i / X] = s; }

    void InitPatterns(int p);
    void StorePattern(int k) { Patterns[k] = State; }
    void RecallPattern(int k) { State = Patterns[k]; }
    int PatternValue(int k, int x, int y) const { return Patterns[k][x][y]; }
    int PatternHigh() const { return static_cast<int>(Patterns.size()) - 1; }

    double GetWeight(int i, int j) const;
    void SetWeight(int i, int j, double w);
    /* The Hebb rule: every ordered pair, s summed over the patterns, then s / N. The sum is a
       whole number; it is kept in 64 bits, wrapping around, since only SetNeuron can give the
       patterns values other than +1 and -1 that would make it large. */
    void LearnWeights();

    void SetThreshold(int i, double t) { Thresholds[i] = t; }
    void SetAllThresholds(double t) { Thresholds.assign(N, t); }

    /* h of neuron i: s(j) * w(i, j) summed for j = 0..N-1 in this order. */
    double Field(int i) const;
    /* Sets neuron i from the sign of h - threshold, a tie keeping it; the state after. */
    int Apply(int i, double h);
    int UpdateNeuron(int i) { return Apply(i, Field(i)); }
    void RandomStep();
    /* StepFactor * N random steps, counted in 64 bits; none when that is 0 or below. */
    void Propagate();

    std::string StateText() const { return GridText(State); }
    std::string PatternText(int k) const { return GridText(Patterns[k]); }
    std::string WeightText() const;

private:
    std::string GridText(const std::vector<std::vector<int>>& grid) const;
};

} // namespace ormasto
