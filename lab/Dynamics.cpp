// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Dynamics.h"

#include "lab/Analysis.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace ormasto {

int FlipCount(double percent, int n) {
    // Negating the whole range test refuses NaN as well, because both comparisons are false for
    // it.
    if (!(percent >= 0 && percent <= 100))
        throw std::invalid_argument("FlipCount: the share lies outside 0..100 percent");
    // Ten percent of 25 neurons is 2.5 and rounds to 3; one percent of 25 is 0.25 and gives 0, so
    // a small share can flip nothing.
    const long long count = std::llround(percent * n / 100);
    return static_cast<int>(std::min<long long>(count, n));
}

// The order of calls on `random` is part of the result: the same generator state, share and
// network size choose the same neurons in the same order. FlipCount comes first, so a refused
// share leaves both the network and the generator untouched.
std::vector<int> Distort(Net& net, double percent, SeededRandom& random) {
    const int n = net.NeuronCount();
    const int count = FlipCount(percent, n);
    // The first `count` steps of a Fisher-Yates shuffle: a uniform choice without replacement.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Step t swaps one of the positions t..n-1 into slot t and never touches the slots before it,
    // so no index can be chosen twice. As count is at most n, Below is given at least 1.
    for (int t = 0; t < count; ++t)
        std::swap(order[t], order[t + random.Below(n - t)]);
    order.resize(count);
    const int columns = net.HighX() + 1;
    // Indexes run row by row: with 20 columns, index 47 is x = 7, y = 2. As they are distinct, no
    // neuron is flipped back.
    for (const int i : order) {
        const int x = i % columns, y = i / columns;
        net.SetNeuron(x, y, -net.GetNeuron(x, y));
    }
    return order;
}

// The generator is captured by reference, so every copy of the returned function advances the same
// sequence.
NeuronDraw DrawFrom(SeededRandom& random) {
    return [&random](int n) { return random.Below(n); };
}

std::int64_t DefaultUpdateCap(const Net& net) {
    // The 64-bit factor makes the product 64-bit; in 32 bits it would overflow from 2,147,484
    // neurons on.
    return std::int64_t{1000} * net.NeuronCount();
}

// The run is cut into chunks of at most N updates, with the caller's Draw, Flip and Progress
// wrapped so that the counts cover the whole run. Only a chunk without a flip leads to another
// exact check inside the loop.
StableRunReport RunUntilStable(Net& net, const RunControl& control, std::int64_t cap) {
    if (!control.Draw)
        throw std::invalid_argument("RunUntilStable: no generator of the run's own");
    using Clock = std::chrono::steady_clock;
    constexpr auto ProgressEvery = std::chrono::milliseconds(10);

    StableRunReport report;
    auto told = Clock::now();
    RunControl chunk = control;
    // A run may draw ahead of its updates, but applies them in the order drawn. Between two
    // flips the state stands still, so an earlier update of the same neuron since the flip
    // before would have flipped it already: a flip of neuron i is the first draw of i since.
    std::vector<int> drawn;
    std::size_t seek = 0; // the draws up to the last flip of the chunk
    // Each draw is logged so that the Flip wrapper can tell at which update of the chunk a flip
    // happened.
    chunk.Draw = [&](int n) {
        drawn.push_back(control.Draw(n));
        return drawn.back();
    };
    // For the draws 4, 7, 4, 2, a flip of 7 stops at position 1 and counts 2 updates; a later flip
    // of 2 searches on from position 2 and counts 4. report.Updates still holds only the earlier
    // chunks here, as it grows after Net::Run returns.
    chunk.Flip = [&](int i, int s) {
        while (seek < drawn.size() && drawn[seek] != i)
            ++seek;
        report.SettledAfter = report.Updates + static_cast<std::int64_t>(++seek);
        if (control.Flip)
            control.Flip(i, s);
    };
    chunk.Progress = [&](std::int64_t done) {
        // Every chunk ends with a call; small networks would otherwise call thousands of
        // times a second.
        if (control.Progress && Clock::now() - told >= ProgressEvery) {
            // `done` counts within the chunk, so the updates of the earlier chunks are added.
            control.Progress(report.Updates + done);
            told = Clock::now();
        }
    };
    const std::int64_t n = net.NeuronCount();
    report.Stable = net.Stable();
    while (!report.Stable && report.Updates < cap) {
        if (control.Cancel && control.Cancel->load()) {
            report.Cancelled = true;
            break;
        }
        // The log and the search position belong to one chunk and must be reset together before it
        // runs; this also keeps the log from growing with the whole run.
        drawn.clear();
        seek = 0;
        // The last chunk is cut to the cap: N = 400 and a cap of 1000 give chunks of 400, 400 and
        // 200.
        const RunReport run = net.Run(std::min(n, cap - report.Updates), chunk);
        report.Updates += run.Updates;
        report.Flips += run.Flips;
        if (run.Cancelled) {
            report.Cancelled = true;
            break;
        }
        // A chunk without flips proves nothing alone, since random draws may have missed a neuron
        // that would change; hence the exact check.
        if (run.Flips == 0)
            report.Stable = net.Stable();
    }
    // The cap or a cancellation can end the loop just after a flip, before a check was due, so a
    // cancelled run may still be reported as stable.
    if (!report.Stable)
        report.Stable = net.Stable();
    // This last call ignores the time limit between calls, so the final count is told even when
    // the start was already stable.
    if (control.Progress)
        control.Progress(report.Updates);
    return report;
}

// The sums are computed in full once here and only adjusted by each flip afterwards. Values keeps
// all patterns of one neuron side by side, so a flip reads one contiguous row.
TraceRecorder::TraceRecorder(const Net& net, std::size_t limit)
    : Network(net), Limit(std::max<std::size_t>(limit, 2)), N(net.NeuronCount()),
      P(net.PatternHigh() + 1), Values(static_cast<std::size_t>(N) * P), Overlap(P, 0) {
    const std::vector<int> state = StateOf(net);
    for (int k = 0; k < P; ++k) {
        Overlap[k] = PatternOverlap(net, k, state);
        for (int i = 0; i < N; ++i)
            Values[static_cast<std::size_t>(i) * P + k] =
                static_cast<signed char>(net.PatternValue(k, net.IndexToX(i), net.IndexToY(i)));
    }
    // Infinite terms are counted by sign and kept out of the running sum, which could not recover
    // from them. A threshold of -infinity with state -1 gives a positive term and counts in Above.
    for (int i = 0; i < N; ++i) {
        const double t = net.Threshold(i);
        if (std::isnan(t))
            Undefined = true;
        else if (std::isinf(t))
            ++((t > 0) == (state[i] > 0) ? Above : Below);
        else
            FiniteThresholds += t * state[i];
    }
    Pairs = net.PairEnergy();
    // Record indexes Overlaps by pattern, so the outer vector needs its size before point 0 is
    // taken.
    Points.Overlaps.resize(P);
    Record();
}

void TraceRecorder::Flip(int i, int s) {
    const std::size_t row = static_cast<std::size_t>(i) * P;
    // The product s * value changes sign, which moves the overlap by twice the new product: value
    // -1 and new state +1 give -2.
    for (int k = 0; k < P; ++k)
        Overlap[k] += 2 * s * Values[row + k];
    const double t = Network.Threshold(i);
    if (std::isinf(t)) {
        // The term of neuron i went from -t * s to t * s.
        const bool above = (t > 0) == (s > 0);
        --(above ? Below : Above);
        ++(above ? Above : Below);
    } else if (!std::isnan(t)) {
        // Neumaier's summation keeps the rounding of millions of flips out of the sum.
        const double term = 2 * t * s;
        const double sum = FiniteThresholds + term;
        // The operand of larger magnitude is taken first, so that the subtraction recovers the low
        // bits the smaller one lost in `sum`.
        Compensation += std::abs(FiniteThresholds) >= std::abs(term)
                            ? (FiniteThresholds - sum) + term
                            : (term - sum) + FiniteThresholds;
        FiniteThresholds = sum;
    }
    Pairs = Network.PairEnergyAfterFlip(i, Pairs);
    ++Done;
    if (Done % Stride == 0) {
        Record();
        if (Points.Flips.size() >= Limit)
            Thin();
    }
}

// Infinite terms of both signs have no defined sum and give NaN. As they are counted, the energy
// becomes finite again once flips have emptied both counters, which a NaN in a running sum would
// prevent.
double TraceRecorder::CurrentEnergy() const {
    double thresholds = FiniteThresholds + Compensation;
    if (Undefined || (Above > 0 && Below > 0))
        thresholds = std::numeric_limits<double>::quiet_NaN();
    else if (Above > 0)
        thresholds = std::numeric_limits<double>::infinity();
    else if (Below > 0)
        thresholds = -std::numeric_limits<double>::infinity();
    return Pairs + thresholds;
}

void TraceRecorder::Record() {
    Points.Flips.push_back(Done);
    Points.Energy.push_back(CurrentEnergy());
    for (int k = 0; k < P; ++k)
        Points.Overlaps[k].push_back(static_cast<double>(Overlap[k]) / N);
}

// With a limit of 4, the points 0, 1, 2, 3 shrink to 0 and 2; the stride becomes 2 and the next
// point is flip 4, so the spacing stays even. Flips, Energy and each overlap row must be thinned
// alike to stay aligned.
void TraceRecorder::Thin() {
    const auto keepEven = [](auto& values) {
        std::size_t kept = 0;
        for (std::size_t at = 0; at < values.size(); at += 2)
            values[kept++] = values[at];
        values.resize(kept);
    };
    keepEven(Points.Flips);
    keepEven(Points.Energy);
    for (auto& overlaps : Points.Overlaps)
        keepEven(overlaps);
    Stride *= 2;
}

// The closing point goes into a copy, so recording can continue without an unevenly spaced point
// in Points. Flip thins as soon as the limit is reached, which leaves room for this one.
Trace TraceRecorder::Finish() const {
    Trace trace = Points;
    if (trace.Flips.back() != Done) {
        trace.Flips.push_back(Done);
        trace.Energy.push_back(CurrentEnergy());
        for (int k = 0; k < P; ++k)
            trace.Overlaps[k].push_back(static_cast<double>(Overlap[k]) / N);
    }
    return trace;
}

std::int64_t MostUpdates(const Net& net, RunLength length) {
    return length == RunLength::UntilStable ? DefaultUpdateCap(net)
                                            : std::max<std::int64_t>(net.StepCount(), 0);
}

TracedRun RunTraced(Net& net, RunLength length, const RunControl& control) {
    // The recorder takes its starting point from the present state, so it must be built before the
    // run changes anything.
    TraceRecorder trace(net);
    RunControl traced = control;
    traced.Flip = [&trace, &control](int i, int s) {
        trace.Flip(i, s);
        if (control.Flip)
            control.Flip(i, s);
    };
    TracedRun run;
    if (length == RunLength::UntilStable) {
        const StableRunReport report = RunUntilStable(net, traced, DefaultUpdateCap(net));
        run.Updates = report.Updates;
        run.Flips = report.Flips;
        run.SettledAfter = report.SettledAfter;
        run.Stable = report.Stable;
        run.Cancelled = report.Cancelled;
    } else {
        const RunReport report = net.Propagate(traced);
        run.Updates = report.Updates;
        run.Flips = report.Flips;
        run.Cancelled = report.Cancelled;
    }
    run.Points = trace.Finish();
    return run;
}

TracedRun RunTracedAtTemperature(Net& net, double t, const RunControl& control,
                                 SeededRandom& random) {
    // The negated comparison also catches NaN, and the test precedes the recorder's costly start.
    if (!(t >= 0) || std::isinf(t))
        throw std::invalid_argument("a temperature must be finite and >= 0");
    TraceRecorder trace(net);
    RunControl traced = control;
    traced.Flip = [&trace, &control](int i, int s) {
        trace.Flip(i, s);
        if (control.Flip)
            control.Flip(i, s);
    };
    const RunReport report = net.RunAtTemperature(t, net.StepCount(), traced, random);
    TracedRun run;
    run.Updates = report.Updates;
    run.Flips = report.Flips;
    run.Cancelled = report.Cancelled;
    run.Points = trace.Finish();
    return run;
}

} // namespace ormasto
