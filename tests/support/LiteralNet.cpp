// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/LiteralNet.h"

#include "platform/NumberText.h"
#include "platform/Random.h"

namespace ormasto {

// Implements the plain reference network, in which a neuron i lies at column i % X and row i / X.
// Learning fills the weights from the patterns, Field sums a neuron's input from states and
// weights, and Apply turns that sum into the new state. Random steps and Propagate repeat this, so
// each update sees the states left by the one before.
LiteralNet::LiteralNet(int x, int y)
    : X(x), Y(y), N(x * y), State(x, std::vector<int>(y, -1)),
      Weights(N, std::vector<double>(N, 0.0)), Thresholds(N, 0.0) {}

int LiteralNet::ToggleNeuron(int column, int row) {
    // Column and row count from 1 here, unlike the indices of GetNeuron and SetNeuron.
    int& s = State[column - 1][row - 1];
    if (s == -1)
        s = 1;
    else if (s == 1)
        s = -1;
    return s;
}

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
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            // Unsigned arithmetic may wrap without undefined behaviour: -1 becomes 2^64 - 1, and
            // the cast back to signed gives -1 again.
            std::uint64_t s = 0;
            for (const auto& pattern : Patterns)
                s += static_cast<std::uint64_t>(pattern[i % X][i / X]) *
                     static_cast<std::uint64_t>(pattern[j % X][j / X]);
            SetWeight(i, j, static_cast<double>(static_cast<std::int64_t>(s)) / N);
        }
}

double LiteralNet::Field(int i) const {
    double h = 0;
    for (int j = 0; j < N; ++j)
        h = h + State[j % X][j / X] * GetWeight(i, j);
    return h;
}

int LiteralNet::Apply(int i, double h) {
    // A NaN difference is neither above nor below 0, so it keeps the state as a tie does.
    const double d = h - Thresholds[i];
    int& s = State[i % X][i / X];
    if (d > 0)
        s = 1;
    else if (d < 0)
        s = -1;
    return s;
}

void LiteralNet::RandomStep() {
    UpdateNeuron(RandomRange(0, N));
}

void LiteralNet::Propagate() {
    const std::int64_t n = static_cast<std::int64_t>(StepFactor) * N;
    for (std::int64_t step = 0; step < n; ++step)
        RandomStep();
}

std::string LiteralNet::GridText(const std::vector<std::vector<int>>& grid) const {
    std::string text;
    for (int y = 0; y < Y; ++y) {
        for (int x = 0; x < X; ++x)
            text.append(" ").append(IntToStr(grid[x][y]));
        text += "\r\n";
    }
    return text;
}

std::string LiteralNet::WeightText() const {
    std::string text;
    for (int i = 0; i < N; ++i) {
        // The indices are swapped, so text row i shows Weights[j][i] and the filled triangle
        // appears below the diagonal.
        for (int j = 0; j < N; ++j)
            text.append(" ").append(FloatToStr(Weights[j][i]));
        text += "\r\n";
    }
    return text;
}

} // namespace ormasto
