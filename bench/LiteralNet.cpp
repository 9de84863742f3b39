// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiteralNet.h"

#include "platform/Random.h"

namespace ormasto::bench {

// The weights and thresholds are sized by N, which is ready by then because the class declares it
// before them. Every neuron starts at -1.
LiteralNet::LiteralNet(int x, int y)
    : X(x), Y(y), N(x * y), State(x, std::vector<int>(y, -1)),
      Weights(N, std::vector<double>(N, 0.0)), Thresholds(N, 0.0) {}

void LiteralNet::InitPatterns(int p) {
    Patterns.assign(p, std::vector<std::vector<int>>(X, std::vector<int>(Y, -1)));
}

double LiteralNet::GetWeight(int i, int j) const {
    if (i < j)
        return Weights[i][j];
    if (i > j)
        return Weights[j][i];
    return 0;
}

void LiteralNet::SetWeight(int i, int j, double w) {
    if (i < j)
        Weights[i][j] = w;
    else if (i > j)
        Weights[j][i] = w;
}

void LiteralNet::LearnWeights() {
    const int p = static_cast<int>(Patterns.size());
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            // Each pair is summed twice, as (i, j) and (j, i), with the same result written to the
            // same cell; for i = j the sum is dropped by SetWeight.
            int s = 0;
            for (int k = 0; k < p; ++k)
                s = s + Patterns[k][i % X][i / X] * Patterns[k][j % X][j / X];
            SetWeight(i, j, static_cast<double>(s) / N);
        }
}

int LiteralNet::UpdateNeuron(int i) {
    double h = 0;
    for (int j = 0; j < N; ++j)
        h = h + State[j % X][j / X] * GetWeight(i, j);
    // A field exactly on the threshold leaves the neuron as it was.
    const double d = h - Thresholds[i];
    int& s = State[i % X][i / X];
    if (d > 0)
        s = 1;
    else if (d < 0)
        s = -1;
    return s;
}

void LiteralNet::Propagate() {
    // 100 neurons get 1000 updates; draws may repeat a neuron.
    const int n = StepFactor * N;
    for (int step = 0; step < n; ++step)
        UpdateNeuron(RandomRange(0, N));
}

} // namespace ormasto::bench
