// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Netz.h"

#include "model/HebbCoupling.h"
#include "model/Threads.h"
#include "model/Updates.h"
#include "model/WeightItems.h"
#include "platform/Cores.h"
#include "platform/Memory.h"
#include "platform/NumberText.h"
#include "platform/Random.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

namespace ormasto {

namespace {

/* Threads pay off from about this many neurons on; in smaller networks a round of sums is over
   before the threads would have taken their share. */
constexpr int ThreadedFrom = 2500;

// The product is taken in 64 bits, where two ints cannot overflow, and checked before it is
// narrowed to int. The constructor draws N from here, so a refused size throws before a network
// exists.
int CheckedCount(int x, int y) {
    if (x < 1 || y < 1)
        throw std::invalid_argument("Net: a network has at least one column and one row");
    const std::int64_t n = static_cast<std::int64_t>(x) * y;
    // 46340 x 46340 = 2147395600 neurons still fit an int; 46341 x 46341 = 2147488281 do not and
    // count as memory that cannot be had.
    if (n > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    RequireMemory(static_cast<std::uint64_t>(n) * (2 * sizeof(double) + sizeof(int)));
    return static_cast<int>(n);
}

// The reference points into the coupling, so it is good only until learning or SetWeight puts
// another coupling in its place.
const PairwiseWeights& PairwiseOf(const Coupling& coupling) {
    const PairwiseWeights* weights = coupling.Pairwise();
    if (weights == nullptr)
        throw std::logic_error("Ein dichtes Gedächtnis hat keine paarweisen Gewichte.");
    return *weights;
}

} // namespace

Net::Net(int x, int y)
    : X(x), Y(y), N(CheckedCount(x, y)), State(N, -1), StateValues(N, -1.0), Thresholds(N, 0.0),
      Coupled(std::make_unique<HebbCoupling>(N)) {
    Touched();
}

// To be called after each change of patterns, weights or thresholds. Neuron states are left out:
// SetState does not come here, so an equal stamp says nothing about the state.
void Net::Touched() {
    // Shared by every network of the process, so that no two have had the same stamp.
    static std::atomic<std::uint64_t> next{1};
    // Relaxed order is enough: the atomic addition alone makes the numbers distinct, and no other
    // data is published through it.
    Stamp = next.fetch_add(1, std::memory_order_relaxed);
}

// Single changes of state go through here, because State, its copy as doubles and what the
// coupling keeps of the state must agree. The coupling is told both values so that it can move its
// overlaps by the difference: from -1 to +1, an overlap m_k changes by 2 * p_k(i).
void Net::SetState(int i, int s) {
    const int before = State[i];
    if (s == before)
        return;
    State[i] = s;
    StateValues[i] = s;
    Coupled->Follow(i, before, s);
}

int Net::Threads() const {
    if (N < ThreadedFrom)
        return 1;
    const int cores = UsableCores();
    // A limit of 0 or less means no limit, and a limit above the usable cores is cut to them.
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

void Net::CheckRecording(const RunControl& control) const {
    if (control.Record && control.Record->NeuronCount() != N)
        throw std::invalid_argument("Net: a recording of another number of neurons");
}

int Net::GetNeuron(int x, int y) const {
    CheckCell(x, y);
    // Neurons are numbered row by row: in a grid 5 wide, x = 2, y = 3 is neuron 17, and IndexToX
    // and IndexToY lead back with 17 % 5 = 2 and 17 / 5 = 3.
    return State[x + y * X];
}

// Takes any int, not just +1 and -1. StorePattern can then carry such a value into a pattern,
// which ReplacePatterns would refuse.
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
    // A state other than +1 and -1 has no opposite here: it stays and is returned as it is.
    if (State[i] == -1 || State[i] == 1)
        SetState(i, -State[i]);
    return State[i];
}

void Net::DeactivateAll() {
    for (int i = 0; i < N; ++i)
        SetState(i, -1);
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
    // Built in full before the swap, so a failed allocation leaves the old patterns in place. The
    // weights keep to what they were learned from until the next learning.
    std::vector<std::vector<int>> fresh(p, std::vector<int>(N, -1));
    Patterns.swap(fresh);
    Touched();
}

void Net::StorePattern(int k) {
    CheckPattern(k);
    Patterns[k] = State;
    Touched();
}

void Net::RecallPattern(int k) {
    CheckPattern(k);
    // Neuron by neuron rather than by copying the vector, which would leave StateValues and the
    // coupling's overlaps at the old state.
    for (int i = 0; i < N; ++i)
        SetState(i, Patterns[k][i]);
}

// Every pattern is checked before the first is taken over, so a refused list changes nothing. An
// empty list is accepted and leaves no patterns.
void Net::ReplacePatterns(std::vector<std::vector<int>> patterns) {
    for (const std::vector<int>& pattern : patterns) {
        if (pattern.size() != static_cast<std::size_t>(N))
            throw std::invalid_argument("Net: a pattern of another size than the network");
        if (std::any_of(pattern.begin(), pattern.end(), [](int v) { return v != 1 && v != -1; }))
            throw std::invalid_argument("Net: a pattern value other than +1 and -1");
    }
    Patterns = std::move(patterns);
    Touched();
}

int Net::PatternValue(int k, int x, int y) const {
    CheckPattern(k);
    CheckCell(x, y);
    return Patterns[k][x + y * X];
}

std::span<const int> Net::PatternValues(int k) const {
    CheckPattern(k);
    return Patterns[k];
}

double Net::GetWeight(int i, int j) const {
    CheckIndex(i);
    CheckIndex(j);
    // Answered before the coupling is asked, so the diagonal is 0 even for a dense memory, where
    // any other pair throws.
    if (i == j)
        return 0.0;
    return Weights().Weight(i, j);
}

void Net::SetWeight(int i, int j, double w) {
    CheckIndex(i);
    CheckIndex(j);
    PairwiseWeights* weights = Coupled->Pairwise();
    if (weights == nullptr)
        throw std::logic_error("Net: a dense memory has no pairwise weights to set");
    if (i == j)
        return;
    // Where the coupling cannot take the weight as it is held, a new one with that weight replaces
    // it. `weights` points into the old coupling and must not be used after this.
    if (!weights->SetWeight(i, j, w))
        Coupled = HeldCoupling(weights->ExplicitWith(i, j, w, Threads()));
    Touched();
}

void Net::LearnWeights() {
    // The new coupling is complete before it replaces the old one, so a throw while learning
    // leaves the weights as they were; until then both take up memory. The current state is handed
    // over for the overlaps to start from.
    Coupled = HeldCoupling(HebbCoupling::Learn(Patterns, State, Threads()));
    Touched();
}

bool Net::LearnWeights(const LearningRule& rule, const std::atomic<bool>* cancel) {
    std::unique_ptr<Coupling> learned = LearnCoupling(rule, Patterns, State, Threads(), cancel);
    // Without a result the old weights and the stamp stay untouched.
    if (!learned)
        return false;
    Coupled = HeldCoupling(std::move(learned));
    Touched();
    return true;
}

// Counts the patterns behind the present weights, which may differ from the stored ones once those
// are edited after learning.
int Net::LearnedPatternCount() const {
    return Coupled->PatternCount();
}

int Net::LearnedPatternValue(int k, int i) const {
    if (k < 0 || k >= LearnedPatternCount())
        throw std::out_of_range("Net: no such learned pattern");
    CheckIndex(i);
    return Coupled->PatternValue(k, i);
}

std::span<const std::int64_t> Net::Overlaps() const {
    return Coupled->Overlaps();
}

double Net::Energy() const {
    double thresholds = 0;
    // Added, not subtracted, since a threshold counts against the field: t = 0.5 adds 0.5 for a
    // neuron at +1 and takes 0.5 off at -1, so a positive threshold favours -1.
    for (int i = 0; i < N; ++i)
        thresholds += Thresholds[i] * State[i];
    return PairEnergy() + thresholds;
}

double Net::PairEnergy() const {
    return Coupled->PairEnergy(State);
}

double Net::PairEnergyAfterFlip(int i, double before) const {
    CheckIndex(i);
    return Coupled->PairEnergyAfterFlip(i, before, State);
}

void Net::SetThreshold(int i, double t) {
    CheckIndex(i);
    Thresholds[i] = t;
    Touched();
}

double Net::Threshold(int i) const {
    CheckIndex(i);
    return Thresholds[i];
}

void Net::SetAllThresholds(double t) {
    Thresholds.assign(N, t);
    Touched();
}

// Each neuron is judged against the same unchanged state, as if it alone were updated. Nothing but
// the count is written, which lets the ranges run in parallel.
int Net::UnstableCount() const {
    const NeuronValues cells{State, StateValues, Thresholds};
    std::atomic<int> count{0};
    SplitRange(N, Threads(), [&](int begin, int end) {
        int changes = 0;
        for (int i = begin; i < end; ++i)
            changes += Coupled->Decide(i, cells).State != State[i];
        // One atomic addition per range, so the threads do not contend for the counter at every
        // neuron.
        count += changes;
    });
    return count;
}

int Net::UpdateNeuron(int i) {
    CheckIndex(i);
    const RunControl none;
    Updates update(Cells(), none, Decided, Counts, 1);
    update.Step(*Coupled, i, 0);
    return State[i];
}

Net::StepDone Net::RandomStep() {
    const int i = RandomRange(0, N);
    // Read before the update, which overwrites State[i].
    const int before = State[i];
    return {i, UpdateNeuron(i) != before};
}

void Net::Propagate() {
    Propagate(RunControl{});
}

RunReport Net::Propagate(const RunControl& control) {
    return Run(StepCount(), control);
}

// With no steps, or a cancel already set, no neuron is touched and the recording is not even
// checked, but Progress is still told the count.
RunReport Net::Run(std::int64_t steps, const RunControl& control) {
    RunReport report;
    if (steps > 0 && control.Cancel != nullptr && control.Cancel->load()) {
        report.Cancelled = true;
    } else if (steps > 0) {
        // Before the first update, so that an unfit recording throws with the state unchanged.
        CheckRecording(control);
        Updates run(Cells(), control, Decided, Counts, Threads());
        Coupled->Run(run, steps);
        report = run.Report();
        if (control.Record)
            control.Record->Advance(report.Updates);
        // Judged by the work done, not by the flag: 640 of 1000 steps count as cancelled, while a
        // cancel that comes after the last step does not.
        report.Cancelled = report.Updates < steps;
    }
    if (control.Progress)
        control.Progress(report.Updates);
    return report;
}

RunReport Net::RunAtTemperature(double t, std::int64_t steps, const RunControl& control,
                                SeededRandom& random) {
    // Written as a negation so that NaN, for which every comparison is false, is refused too; t <
    // 0 would let it pass.
    if (!(t >= 0) || std::isinf(t))
        throw std::invalid_argument("Net: a temperature must be finite and >= 0");
    RunReport report;
    if (steps > 0 && control.Cancel != nullptr && control.Cancel->load()) {
        report.Cancelled = true;
    } else if (steps > 0) {
        CheckRecording(control);
        Updates run(Cells(), control, Decided, Counts, Threads());
        run.AtTemperature(*Coupled, steps, t, random);
        report = run.Report();
        // The recording moves on by the updates made, not by the steps asked for.
        if (control.Record)
            control.Record->Advance(report.Updates);
        report.Cancelled = report.Updates < steps;
    }
    if (control.Progress)
        control.Progress(report.Updates);
    return report;
}

// Each value follows a space and each row ends in CR LF: a row of -1 and 1 becomes " -1 1".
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
    // Every item takes two bytes at least: a text beyond the memory fails before it is counted.
    RequireMemory(FixedTextSize(N));
    const std::unique_ptr<WeightItems> items = Weights().Items();
    const std::uint64_t size = items->TextSize();
    RequireMemory(size);
    std::string text;
    // Reserved at the counted size, so that appending need not reallocate and hold two copies of a
    // large text.
    text.reserve(size);
    // A cancel ends the text after a whole row and returns what there is; the caller has to look
    // at the flag to tell it from a full one.
    for (int i = 0; i < N && !(cancel && cancel->load(std::memory_order_relaxed)); ++i) {
        items->AppendLower(text, i);
        // The diagonal and everything right of it are written as 0: with N = 3, row 1 is one
        // weight followed by " 0 0".
        for (int j = i; j < N; ++j)
            text += " 0";
        text += "\r\n";
    }
    return text;
}

std::uint64_t Net::WeightTextSize() const {
    return Weights().Items()->TextSize();
}

const PairwiseWeights& Net::Weights() const {
    return PairwiseOf(*Coupled);
}

// Fills the N x N buffer row by row, asking for each pair once and writing it to both places, as
// the weights are symmetric: with N = 3, the pair (0, 2) goes to out[2] and out[6]. After a
// cancel, entries between neurons not yet reached keep what the buffer held before.
void CopyWeights(const Net& net, std::span<double> out, const std::atomic<bool>* cancel) {
    const PairwiseWeights& weights = PairwiseOf(net.GetCoupling());
    const auto n = static_cast<std::size_t>(net.NeuronCount());
    if (out.size() != n * n)
        throw std::invalid_argument("CopyWeights: the buffer is not N x N");
    for (std::size_t i = 0; i < n && !(cancel != nullptr && *cancel); ++i) {
        out[i * n + i] = 0;
        for (std::size_t j = i + 1; j < n; ++j)
            out[i * n + j] = out[j * n + i] =
                weights.Weight(static_cast<int>(i), static_cast<int>(j));
    }
}

} // namespace ormasto
