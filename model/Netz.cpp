// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Netz.h"

#include "model/Threads.h"
#include "platform/Cores.h"

#include "platform/Memory.h"
#include "platform/NumberText.h"
#include "platform/Random.h"

#include <algorithm>
#include <array>
#include <atomic>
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

/* The work between two progress reports, in terms summed (a few milliseconds). An update by the
   overlaps counts P terms and some more for the draw. */
constexpr std::int64_t ProgressEvery = std::int64_t{1} << 22;
constexpr std::int64_t DrawWork = 16;

/* Counting the pairs of learned weights for the weight text's exact size takes at most about
   this many steps (a second or so); more, and the size is an upper bound. */
constexpr std::uint64_t CountingWork = std::uint64_t{1} << 28;

int CheckedCount(int x, int y) {
    if (x < 1 || y < 1)
        throw std::invalid_argument("Net: a network has at least one column and one row");
    const std::int64_t n = static_cast<std::int64_t>(x) * y;
    if (n > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    RequireMemory(static_cast<std::uint64_t>(n) * (2 * sizeof(double) + sizeof(int)));
    return static_cast<int>(n);
}

bool Odd(int s) {
    return s != 1 && s != -1;
}

int Rule(int before, double h, double threshold) {
    const double d = h - threshold;
    return d > 0 ? 1 : d < 0 ? -1 : before;
}

/* The texts of the weights of binary learned patterns, one per distance, and the text's size. */
struct LearnedText {
    std::vector<std::string> items; // a blank and the text, by distance
    std::uint64_t size = 0;
    bool exact = false;
};

LearnedText LearnedItems(const HebbWeights& hebb, int n) {
    LearnedText text;
    std::uint64_t longest = 0;
    for (int d = 0; d <= hebb.Count(); ++d) {
        text.items.emplace_back(" ");
        text.items.back().append(FloatToStr(hebb.Quotient(d)));
        longest = std::max<std::uint64_t>(longest, text.items.back().size());
    }
    text.size = FixedTextSize(n);
    const std::vector<std::uint64_t> pairs = hebb.PairDistances(CountingWork);
    text.exact = !pairs.empty();
    if (!text.exact) {
        const auto u = static_cast<std::uint64_t>(n);
        text.size += u * (u - 1) / 2 * longest;
        return text;
    }
    for (std::size_t d = 0; d < pairs.size(); ++d)
        text.size += pairs[d] * text.items[d].size();
    return text;
}

} // namespace

Net::Net(int x, int y)
    : X(x), Y(y), N(CheckedCount(x, y)), State(N, -1), StateValues(N, -1.0), Thresholds(N, 0.0),
      Hebb(N) {}

void Net::Settled(int i, int before) {
    const int now = State[i];
    OddStates += static_cast<int>(Odd(now)) - static_cast<int>(Odd(before));
    if (Learned)
        Hebb.Move(i, before, now, OverlapValues);
}

void Net::SetState(int i, int s) {
    const int before = State[i];
    if (s == before)
        return;
    State[i] = s;
    StateValues[i] = s;
    Settled(i, before);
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
    if (i == j)
        return 0.0;
    return Rows ? Rows->Get(i, j) : Hebb.Weight(i, j);
}

void Net::SetWeight(int i, int j, double w) {
    CheckIndex(i);
    CheckIndex(j);
    if (i == j)
        return;
    if (Rows) {
        Rows->Set(i, j, w);
    } else {
        RequireMemory(WeightMatrix::BytesFor(N) + HebbWeights::BytesFor({}, N) +
                      static_cast<std::uint64_t>(N) * Hebb.Count() * sizeof(int));
        WeightMatrix rows(N); // all 0, the weights of no patterns, in pages not yet touched
        if (Hebb.Count() > 0)
            rows.Learn(Hebb.Patterns(), Threads());
        rows.Set(i, j, w);
        Rows.emplace(std::move(rows));
    }
    if (Learned) {
        Learned = false;
        Hebb = HebbWeights(N);
        OverlapValues.clear();
    }
}

/* The patterns are copied; rows are kept beside them only where a row costs fewer steps than
   the overlaps (more patterns than neurons) or where the overlaps cannot decide (values other
   than +1 and -1), and only where they fit the memory. */
void Net::LearnWeights() {
    RequireMemory(HebbWeights::BytesFor(Patterns, N) + Patterns.size() * sizeof(std::int64_t));
    HebbWeights hebb(Patterns, N);
    std::vector<std::int64_t> overlaps(Patterns.size());
    hebb.CountOverlaps(State, overlaps);
    std::optional<WeightMatrix> rows;
    if (hebb.Count() > N || !hebb.Binary()) {
        try {
            RequireMemory(WeightMatrix::BytesFor(N));
            rows.emplace(N);
            rows->Learn(Patterns, Threads());
        } catch (const std::bad_alloc&) {
            rows.reset();
        }
    }
    Hebb = std::move(hebb);
    OverlapValues = std::move(overlaps);
    Rows = std::move(rows);
    Learned = true;
}

int Net::LearnedPatternCount() const {
    return Learned ? Hebb.Count() : 0;
}

int Net::LearnedPatternValue(int k, int i) const {
    if (k < 0 || k >= LearnedPatternCount())
        throw std::out_of_range("Net: no such learned pattern");
    CheckIndex(i);
    return Hebb.Value(k, i);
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

Net::Outcome Net::Decide(int i) const {
    if (!Rows && OddStates == 0 && Hebb.Binary()) {
        const auto verdict = Hebb.Decide(i, State[i], Thresholds[i], OverlapValues.data());
        if (verdict != HebbWeights::Verdict::Literal) {
            const int s = static_cast<int>(verdict);
            return {s == 0 ? State[i] : s, false, 0};
        }
    }
    const double h = Rows ? FieldOf(*Rows, StateValues, i) : Hebb.Field(i, StateValues.data());
    return {Rule(State[i], h, Thresholds[i]), true, h};
}

int Net::UnstableCount() const {
    std::atomic<int> count{0};
    SplitRange(N, Threads(), [&](int begin, int end) {
        int changes = 0;
        for (int i = begin; i < end; ++i)
            changes += Decide(i).State != State[i];
        count += changes;
    });
    return count;
}

int Net::UpdateNeuron(int i) {
    CheckIndex(i);
    const Outcome outcome = Decide(i);
    if (outcome.Literal) {
        ++Counts.ByLiteralSum;
        if (Observer)
            Observer(i, outcome.Field);
    } else {
        ++Counts.ByOverlaps;
    }
    SetState(i, outcome.State);
    if (Decided)
        Decided(i, outcome.State);
    return outcome.State;
}

void Net::RandomStep() {
    UpdateNeuron(RandomRange(0, N));
}

void Net::Propagate() {
    Propagate(RunControl{});
}

RunReport Net::Propagate(const RunControl& control) {
    return Run(StepCount(), control);
}

RunReport Net::Run(std::int64_t steps, const RunControl& control) {
    RunReport report;
    if (steps > 0 && control.Cancel != nullptr && control.Cancel->load()) {
        report.Cancelled = true;
    } else if (steps > 0) {
        report = Rows ? RunByRows(steps, control) : RunByOverlaps(steps, control);
        report.Cancelled = report.Updates < steps;
    }
    if (control.Progress)
        control.Progress(report.Updates);
    return report;
}

/* The threaded run of the rows: every update is a sum over a row. */
RunReport Net::RunByRows(std::int64_t steps, const RunControl& control) {
    RunReport report;
    std::int64_t work = 0;
    const AfterUpdate after = [&](int i, int before) {
        ++report.Updates;
        ++Counts.ByLiteralSum;
        const int now = State[i];
        if (now != before) {
            Settled(i, before);
            ++report.Flips;
            if (control.Flip)
                control.Flip(i, now);
        }
        if (Decided)
            Decided(i, now);
        work += N;
        if (work >= ProgressEvery && control.Progress) {
            control.Progress(report.Updates);
            work = 0;
        }
        return control.Cancel == nullptr || !control.Cancel->load(std::memory_order_relaxed);
    };
    Neurons cells = Cells();
    RunUpdates(*Rows, cells, steps, Threads(), control.Draw, after);
    return report;
}

/* One update after the other, each decided from the overlaps where it can be and by the sum
   over its row where it must. The neurons are drawn some updates ahead (nothing else draws
   during a run, so these are the same draws in the same order), so that what an update reads of
   a large network is in the caches when it comes. */
RunReport Net::RunByOverlaps(std::int64_t steps, const RunControl& control) {
    constexpr int Ahead = 16; // a power of two
    std::array<int, Ahead> drawn{};
    std::int64_t last = steps; // the updates to make: fewer after a draw outside the network
    const auto draw = [&](std::int64_t update) {
        if (update >= last)
            return;
        const int i = control.Draw ? control.Draw(N) : RandomRange(0, N);
        if (i < 0 || i >= N) {
            last = update;
            return;
        }
        drawn[update % Ahead] = i;
        Hebb.Prefetch(i);
        __builtin_prefetch(&State[i]);
        __builtin_prefetch(&Thresholds[i]);
    };
    for (std::int64_t update = 0; update < Ahead; ++update)
        draw(update);

    RunReport report;
    std::int64_t work = 0;
    const std::int64_t overlapWork = Hebb.Count() + DrawWork;
    while (report.Updates < last) {
        const int i = drawn[report.Updates % Ahead];
        const int before = State[i];
        const Outcome outcome = Decide(i);
        if (outcome.Literal) {
            ++Counts.ByLiteralSum;
            if (Observer)
                Observer(i, outcome.Field);
            work += N;
        } else {
            ++Counts.ByOverlaps;
            work += overlapWork;
        }
        ++report.Updates;
        if (outcome.State != before) {
            State[i] = outcome.State;
            StateValues[i] = outcome.State;
            Settled(i, before);
            ++report.Flips;
            if (control.Flip)
                control.Flip(i, outcome.State);
        }
        if (Decided)
            Decided(i, outcome.State);
        if (work >= ProgressEvery && control.Progress) {
            control.Progress(report.Updates);
            work = 0;
        }
        if (control.Cancel != nullptr && control.Cancel->load(std::memory_order_relaxed))
            return report;
        draw(report.Updates + Ahead - 1);
    }
    if (last < steps)
        throw std::out_of_range("Net: a neuron drawn outside the network");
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

std::string Net::WeightText(const std::atomic<bool>* cancel) const {
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    // Every item takes two bytes at least: a text beyond the memory fails before it is counted.
    RequireMemory(FixedTextSize(N));
    if (!Rows && Hebb.Binary()) {
        const LearnedText learned = LearnedItems(Hebb, N);
        RequireMemory(learned.size);
        std::string text;
        text.reserve(learned.size);
        for (int i = 0; i < N && !cancelled(); ++i) {
            for (int j = 0; j < i; ++j)
                text += learned.items[Hebb.Distance(i, j)];
            for (int j = i; j < N; ++j)
                text += " 0";
            text += "\r\n";
        }
        return text;
    }
    if (!Rows || !Rows->Coded()) {
        const std::uint64_t size = WeightTextSize();
        RequireMemory(size);
        std::string text;
        text.reserve(size);
        for (int i = 0; i < N && !cancelled(); ++i) {
            for (int j = 0; j < N; ++j)
                text.append(" ").append(j < i ? FloatToStr(GetWeight(i, j)) : "0");
            text += "\r\n";
        }
        return text;
    }
    const CodedText coded = CodedItems(*Rows, N);
    RequireMemory(coded.size);
    std::string text;
    text.reserve(coded.size);
    for (int i = 0; i < N && !cancelled(); ++i) {
        const std::uint8_t* row = Rows->CodeRow(i);
        for (int j = 0; j < i; ++j)
            text += coded.items[row[j]];
        for (int j = i; j < N; ++j)
            text += " 0";
        text += "\r\n";
    }
    return text;
}

std::uint64_t Net::WeightTextSize() const {
    if (!Rows && Hebb.Binary())
        return LearnedItems(Hebb, N).size;
    if (Rows && Rows->Coded())
        return CodedItems(*Rows, N).size;
    const auto n = static_cast<std::uint64_t>(N);
    return FixedTextSize(N) + n * (n - 1) / 2 * (1 + LongestRealText);
}

} // namespace ormasto
