// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace ormasto {

/* The rules written out literally: the upper triangle of an N x N storage, State[x][y]. */
struct Literal {
    int X, Y, N;
    std::vector<std::vector<int>> State;
    std::vector<std::vector<double>> Weights;
    std::vector<double> Thresholds;

    Literal(int x, int y)
        : X(x), Y(y), N(x * y), State(x, std::vector<int>(y, -1)),
          Weights(N, std::vector<double>(N, 0.0)), Thresholds(N, 0.0) {}
    // The entries below the diagonal are never read: GetWeight(3, 1) returns Weights[1][3]. A
    // neuron has weight 0 to itself whatever Weights[i][i] holds.
    double GetWeight(int i, int j) const {
        if (i < j)
            return Weights[i][j];
        if (i > j)
            return Weights[j][i];
        return 0;
    }
    double Field(int i) const {
        double h = 0;
        // Terms are added in ascending j because rounding makes the last bits of the sum depend on
        // the order.
        for (int j = 0; j < N; ++j)
            h = h + State[j % X][j / X] * GetWeight(i, j);
        return h;
    }
    // A field exactly on the threshold matches neither branch, so s keeps its old value, even one
    // other than 1 or -1.
    int Apply(int i, double h) {
        const double d = h - Thresholds[i];
        int& s = State[i % X][i / X];
        if (d > 0)
            s = 1;
        else if (d < 0)
            s = -1;
        return s;
    }
    int UpdateNeuron(int i) { return Apply(i, Field(i)); }
};

} // namespace ormasto
