// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace ormasto::bench {

/* The network exactly as the rules lay it out, for comparison only: State[x][y], Patterns[k][x][y],
   N rows of N weights of which only the upper triangle is written, every weight read through
   the branching GetWeight. */
class LiteralNet {
public:
    LiteralNet(int x, int y);

    int NeuronCount() const { return N; }
    void SetNeuron(int x, int y, int s) { State[x][y] = s; }
    int GetNeuron(int x, int y) const { return State[x][y]; }
    void InitPatterns(int p);
    void StorePattern(int k) { Patterns[k] = State; }
    double GetWeight(int i, int j) const;
    void SetWeight(int i, int j, double w);
    void LearnWeights();
    int UpdateNeuron(int i);
    void Propagate();

private:
    int X, Y, N;
    std::vector<std::vector<int>> State;
    std::vector<std::vector<std::vector<int>>> Patterns;
    std::vector<std::vector<double>> Weights;
    std::vector<double> Thresholds;
    int StepFactor = 10;
};

} // namespace ormasto::bench
