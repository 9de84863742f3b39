#include "model/Netz.h"

#include "platform/Memory.h"
#include "platform/NumberText.h"
#include "platform/Random.h"

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

namespace ormasto {

namespace {

/* Linux grants a large allocation and kills the process later when its pages are touched, so a
   request beyond the memory that is actually available fails before anything is allocated. */
void RequireMemory(std::uint64_t bytes) {
    if (bytes > AvailableMemory())
        throw std::bad_alloc();
}

int CheckedCount(int x, int y) {
    if (x < 1 || y < 1)
        throw std::invalid_argument("Net: a network has at least one column and one row");
    const std::int64_t n = static_cast<std::int64_t>(x) * y;
    if (n > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    const auto u = static_cast<std::uint64_t>(n);
    RequireMemory(u * u * sizeof(double) + u * (sizeof(double) + sizeof(int)));
    return static_cast<int>(n);
}

} // namespace

Net::Net(int x, int y)
    : X(x), Y(y), N(CheckedCount(x, y)), State(N, -1),
      Weights(static_cast<std::size_t>(N) * static_cast<std::size_t>(N), 0.0), Thresholds(N, 0.0) {}

void Net::CheckCell(int x, int y) const {
    if (x < 0 || x >= X || y < 0 || y >= Y)
        throw std::out_of_range("Net: cell outside the grid");
}

void Net::CheckIndex(int i) const {
    if (i < 0 || i >= N)
        throw std::out_of_range("Net: neuron index outside the network");
}

void Net::CheckPattern(int k) const {
    if (k < 0 || k > PatternHigh())
        throw std::out_of_range("Net: no such pattern");
}

int Net::GetNeuron(int x, int y) const {
    CheckCell(x, y);
    return State[x + y * X];
}

void Net::SetNeuron(int x, int y, int s) {
    CheckCell(x, y);
    State[x + y * X] = s;
}

int Net::ToggleNeuron(int column, int row) {
    CheckCell(column - 1, row - 1);
    int& s = State[(column - 1) + (row - 1) * X];
    if (s == -1 || s == 1)
        s = -s;
    return s;
}

int Net::IndexToX(int i) const {
    CheckIndex(i);
    return i % X;
}

int Net::IndexToY(int i) const {
    CheckIndex(i);
    return i / X;
}

void Net::InitPatterns(int p) {
    if (p < 0)
        throw std::invalid_argument("Net: negative pattern count");
    RequireMemory(static_cast<std::uint64_t>(p) * static_cast<std::uint64_t>(N) * sizeof(int));
    std::vector<std::vector<int>> fresh(p, std::vector<int>(N, -1));
    Patterns.swap(fresh);
}

void Net::StorePattern(int k) {
    CheckPattern(k);
    Patterns[k] = State;
}

void Net::RecallPattern(int k) {
    CheckPattern(k);
    State = Patterns[k];
}

int Net::PatternValue(int k, int x, int y) const {
    CheckPattern(k);
    CheckCell(x, y);
    return Patterns[k][x + y * X];
}

double Net::GetWeight(int i, int j) const {
    CheckIndex(i);
    CheckIndex(j);
    return Weights[static_cast<std::size_t>(i) * N + j];
}

void Net::SetWeight(int i, int j, double w) {
    CheckIndex(i);
    CheckIndex(j);
    if (i == j)
        return;
    Weights[static_cast<std::size_t>(i) * N + j] = w;
    Weights[static_cast<std::size_t>(j) * N + i] = w;
}

void Net::LearnWeights() {
    // Patterns side by side per neuron, so that each pair's sum runs over contiguous values.
    const std::size_t P = Patterns.size();
    std::vector<int> byNeuron(static_cast<std::size_t>(N) * P);
    for (std::size_t k = 0; k < P; ++k)
        for (int i = 0; i < N; ++i)
            byNeuron[i * P + k] = Patterns[k][i];

    for (int i = 0; i < N; ++i) {
        const int* pi = byNeuron.data() + i * P;
        double* row = Weights.data() + static_cast<std::size_t>(i) * N;
        for (int j = i + 1; j < N; ++j) {
            const int* pj = byNeuron.data() + j * P;
            int s = 0;
            for (std::size_t k = 0; k < P; ++k)
                s += pi[k] * pj[k];
            const double w = static_cast<double>(s) / N;
            row[j] = w;
            Weights[static_cast<std::size_t>(j) * N + i] = w;
        }
    }
}

void Net::SetThreshold(int i, double t) {
    CheckIndex(i);
    Thresholds[i] = t;
}

double Net::Threshold(int i) const {
    CheckIndex(i);
    return Thresholds[i];
}

void Net::SetAllThresholds(double t) {
    Thresholds.assign(N, t);
}

int Net::UpdateNeuron(int i) {
    CheckIndex(i);
    const double* row = Weights.data() + static_cast<std::size_t>(i) * N;
    double h = 0;
    for (int j = 0; j < N; ++j)
        h += State[j] * row[j];
    const double d = h - Thresholds[i];
    if (d > 0)
        State[i] = 1;
    else if (d < 0)
        State[i] = -1;
    return State[i];
}

void Net::RandomStep() {
    UpdateNeuron(RandomRange(0, N));
}

void Net::Propagate() {
    const std::int64_t steps = StepCount();
    for (std::int64_t n = 0; n < steps; ++n)
        RandomStep();
}

std::string Net::GridText(const std::vector<int>& grid) const {
    std::string text;
    for (int y = 0; y < Y; ++y) {
        for (int x = 0; x < X; ++x)
            text.append(" ").append(IntToStr(grid[x + y * X]));
        text += "\r\n";
    }
    return text;
}

std::string Net::StateText() const {
    return GridText(State);
}

std::string Net::PatternText(int k) const {
    CheckPattern(k);
    return GridText(Patterns[k]);
}

std::string Net::WeightText() const {
    std::string text;
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j)
            text.append(" ").append(j < i ? FloatToStr(Weights[static_cast<std::size_t>(j) * N + i])
                                          : "0");
        text += "\r\n";
    }
    return text;
}

} // namespace ormasto
