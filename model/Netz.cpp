// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Netz.h"

#include "model/Threads.h"

#include "platform/Memory.h"
#include "platform/NumberText.h"
#include "platform/Random.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

namespace ormasto {

namespace {

/* The longest real-number text: a sign, 15 digits, the separator (up to four bytes of UTF-8),
   "E", the exponent's sign and three digits. */
constexpr std::uint64_t LongestRealText = 1 + 15 + 4 + 1 + 1 + 3;

/* The part of the weight text of n neurons that does not depend on the weights: " 0" on and
   right of the diagonal, "\r\n" at every line's end. */
std::uint64_t FixedTextSize(int n) {
    const auto u = static_cast<std::uint64_t>(n);
    return u * (u + 1) + 2 * u;
}

/* Learned weights take few values, so the weight text is made from one text per code. Both
   triangles are kept alike, so the items w(j, i), j < i, of line i are read along row i. */
struct CodedText {
    std::array<std::string, 256> items; // a blank and the text, for the codes below the diagonal
    std::uint64_t size = 0;             // of the whole text
};

CodedText CodedItems(const WeightMatrix& weights, int n) {
    std::array<std::uint64_t, 256> count{};
    for (int i = 1; i < n; ++i) {
        const std::uint8_t* row = weights.CodeRow(i);
        for (int j = 0; j < i; ++j)
            ++count[row[j]];
    }
    CodedText coded;
    coded.size = FixedTextSize(n);
    for (std::size_t c = 0; c < count.size(); ++c)
        if (count[c] > 0) {
            coded.items[c].append(" ").append(FloatToStr(weights.CodeTable()[c]));
            coded.size += count[c] * coded.items[c].size();
        }
    return coded;
}

/* Threads pay off from about this many neurons on; in smaller networks a round of sums is over
   before the threads would have taken their share. */
constexpr int ThreadedFrom = 2500;

int CheckedCount(int x, int y) {
    if (x < 1 || y < 1)
        throw std::invalid_argument("Net: a network has at least one column and one row");
    const std::int64_t n = static_cast<std::int64_t>(x) * y;
    if (n > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    const auto u = static_cast<std::uint64_t>(n);
    RequireMemory(WeightMatrix::BytesFor(static_cast<int>(n)) +
                  u * (2 * sizeof(double) + sizeof(int)));
    return static_cast<int>(n);
}

} // namespace

Net::Net(int x, int y)
    : X(x), Y(y), N(CheckedCount(x, y)), State(N, -1), StateValues(N, -1.0), Weights(N),
      Thresholds(N, 0.0) {}

void Net::SetState(int i, int s) {
    const int before = State[i];
    State[i] = s;
    StateValues[i] = s;
    if (Learned && s != before) {
        const auto change = static_cast<std::uint64_t>(s) - static_cast<std::uint64_t>(before);
        for (std::size_t k = 0; k < LearnedPatterns.size(); ++k)
            OverlapValues[k] = static_cast<std::int64_t>(
                static_cast<std::uint64_t>(OverlapValues[k]) +
                static_cast<std::uint64_t>(LearnedPatterns[k][i]) * change);
    }
}

void Net::CountOverlaps() {
    OverlapValues.assign(LearnedPatterns.size(), 0);
    for (std::size_t k = 0; k < LearnedPatterns.size(); ++k) {
        std::uint64_t m = 0;
        for (int j = 0; j < N; ++j)
            m += static_cast<std::uint64_t>(LearnedPatterns[k][j]) *
                 static_cast<std::uint64_t>(State[j]);
        OverlapValues[k] = static_cast<std::int64_t>(m);
    }
}

int Net::Threads() const {
    if (N < ThreadedFrom)
        return 1;
    const int cores = UsableCores();
    return ThreadLimit > 0 ? std::min(ThreadLimit, cores) : cores;
}

Neurons Net::Cells() {
    return Neurons{State, StateValues, Thresholds, Observer};
}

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
    SetState(x + y * X, s);
}

int Net::ToggleNeuron(int column, int row) {
    // Checked before the shift to 0-based, which would overflow for the smallest int.
    if (column < 1 || row < 1)
        throw std::out_of_range("Net: cell outside the grid");
    CheckCell(column - 1, row - 1);
    const int i = (column - 1) + (row - 1) * X;
    if (State[i] == -1 || State[i] == 1)
        SetState(i, -State[i]);
    return State[i];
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
    // Each pattern is a vector and a block of its own, which outweigh the states of a small
    // grid: the allocator adds a header of 8 bytes, rounds to 16 and gives at least 32.
    const std::uint64_t block = std::max<std::uint64_t>(
        32, (static_cast<std::uint64_t>(N) * sizeof(int) + 8 + 15) / 16 * 16);
    RequireMemory(static_cast<std::uint64_t>(p) * (sizeof(std::vector<int>) + block));
    std::vector<std::vector<int>> fresh(p, std::vector<int>(N, -1));
    Patterns.swap(fresh);
}

void Net::StorePattern(int k) {
    CheckPattern(k);
    Patterns[k] = State;
}

void Net::RecallPattern(int k) {
    CheckPattern(k);
    for (int i = 0; i < N; ++i)
        SetState(i, Patterns[k][i]);
}

int Net::PatternValue(int k, int x, int y) const {
    CheckPattern(k);
    CheckCell(x, y);
    return Patterns[k][x + y * X];
}

double Net::GetWeight(int i, int j) const {
    CheckIndex(i);
    CheckIndex(j);
    return i == j ? 0.0 : Weights.Get(i, j);
}

void Net::SetWeight(int i, int j, double w) {
    CheckIndex(i);
    CheckIndex(j);
    if (i == j)
        return;
    Weights.Set(i, j, w);
    Learned = false;
    LearnedPatterns.clear();
    OverlapValues.clear();
}

void Net::LearnWeights() {
    Weights.Learn(Patterns, Threads());
    LearnedPatterns = Patterns;
    Learned = true;
    CountOverlaps();
}

int Net::LearnedPatternCount() const {
    return static_cast<int>(LearnedPatterns.size());
}

int Net::LearnedPatternValue(int k, int i) const {
    if (k < 0 || k >= LearnedPatternCount())
        throw std::out_of_range("Net: no such learned pattern");
    CheckIndex(i);
    return LearnedPatterns[k][i];
}

std::span<const std::int64_t> Net::Overlaps() const {
    return OverlapValues;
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

int Net::Decision(int i) const {
    const double d = FieldOf(Weights, StateValues, i) - Thresholds[i];
    return d > 0 ? 1 : d < 0 ? -1 : State[i];
}

int Net::UnstableCount() const {
    int count = 0;
    for (int i = 0; i < N; ++i)
        count += Decision(i) != State[i];
    return count;
}

int Net::UpdateNeuron(int i) {
    CheckIndex(i);
    const int before = State[i];
    Cells().Apply(i, FieldOf(Weights, StateValues, i));
    const int after = State[i];
    if (after != before) {
        State[i] = before;
        SetState(i, after);
    }
    return after;
}

void Net::RandomStep() {
    UpdateNeuron(RandomRange(0, N));
}

void Net::Propagate() {
    const std::int64_t steps = StepCount();
    if (steps <= 0)
        return;
    Neurons cells = Cells();
    RunUpdates(Weights, cells, steps, Threads());
    if (Learned)
        CountOverlaps();
}

RunReport Net::Propagate(const RunControl& control) {
    return Run(StepCount(), control);
}

RunReport Net::Run(std::int64_t steps, const RunControl& control) {
    RunReport report;
    // Work since the last progress report, in terms summed: a report every few milliseconds.
    constexpr std::int64_t ProgressEvery = std::int64_t{1} << 22;
    std::int64_t work = 0;
    while (report.Updates < steps) {
        if (control.Cancel != nullptr && control.Cancel->load(std::memory_order_relaxed)) {
            report.Cancelled = true;
            break;
        }
        const int i = control.Draw ? control.Draw(N) : RandomRange(0, N);
        const int before = State[i];
        const int after = UpdateNeuron(i);
        ++report.Updates;
        if (after != before) {
            ++report.Flips;
            if (control.Flip)
                control.Flip(i, after);
        }
        work += N;
        if (work >= ProgressEvery && control.Progress) {
            control.Progress(report.Updates);
            work = 0;
        }
    }
    if (control.Progress)
        control.Progress(report.Updates);
    return report;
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
    if (!Weights.Coded()) {
        const std::uint64_t size = WeightTextSize();
        RequireMemory(size);
        std::string text;
        text.reserve(size);
        for (int i = 0; i < N; ++i) {
            for (int j = 0; j < N; ++j)
                text.append(" ").append(j < i ? FloatToStr(Weights.Get(i, j)) : "0");
            text += "\r\n";
        }
        return text;
    }
    const CodedText coded = CodedItems(Weights, N);
    RequireMemory(coded.size);
    std::string text;
    text.reserve(coded.size);
    for (int i = 0; i < N; ++i) {
        const std::uint8_t* row = Weights.CodeRow(i);
        for (int j = 0; j < i; ++j)
            text += coded.items[row[j]];
        for (int j = i; j < N; ++j)
            text += " 0";
        text += "\r\n";
    }
    return text;
}

std::uint64_t Net::WeightTextSize() const {
    if (Weights.Coded())
        return CodedItems(Weights, N).size;
    const auto n = static_cast<std::uint64_t>(N);
    return FixedTextSize(N) + n * (n - 1) / 2 * (1 + LongestRealText);
}

} // namespace ormasto
