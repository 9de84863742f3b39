// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Synchronous.h"

#include "model/Netz.h"
#include "model/Recording.h"
#include "model/Threads.h"

#include <atomic>
#include <stdexcept>
#include <vector>

namespace ormasto {

// Updates all neurons together, sweep by sweep: threads decide every next state from the same
// unchanged State, then the calling thread alone applies the changes in index order and tells the
// recording and callbacks. It ends at a fixed point, a 2-cycle, the sweep limit or a cancel, which
// is looked at only between sweeps.
SweepReport Net::RunSynchronous(int mostSweeps, const RunControl& control) {
    if (mostSweeps < 0)
        throw std::invalid_argument("Net: a negative number of sweeps");
    CheckRecording(control);
    if (control.Record)
        control.Record->MarkSweeps();
    SweepReport report;
    const NeuronValues cells{State, StateValues, Thresholds};
    const int threads = Threads();
    std::vector<int> next(N);
    std::vector<int> oneBack;
    std::vector<int> twoBack;
    while (true) {
        if (control.Cancel != nullptr && control.Cancel->load()) {
            report.Cancelled = true;
            break;
        }
        std::atomic<bool> changes{false};
        SplitRange(N, threads, [&](int begin, int end) {
            bool any = false;
            for (int i = begin; i < end; ++i) {
                // Each range writes only its own part of next, and State stays untouched until
                // SplitRange has joined its threads; that join also makes the relaxed store below
                // visible.
                next[i] = Coupled->Decide(i, cells).State;
                any |= next[i] != State[i];
            }
            if (any)
                changes.store(true, std::memory_order_relaxed);
        });
        if (!changes) {
            report.End = SweepEnd::FixedPoint;
            break;
        }
        // Tested after deciding, so a state that is already stable reports FixedPoint even with
        // mostSweeps = 0.
        if (report.Sweeps == mostSweeps)
            break;
        // Afterwards oneBack is the state before this sweep and twoBack the one before the
        // previous sweep. For states A, B, A the second sweep finds State == twoBack; in the
        // first, twoBack is still empty and cannot match.
        twoBack.swap(oneBack);
        oneBack = State;
        for (int i = 0; i < N; ++i)
            if (next[i] != State[i]) {
                SetState(i, next[i]);
                ++report.Flips;
                if (control.Record)
                    control.Record->Flip(report.Sweeps + 1, i);
                if (control.Flip)
                    control.Flip(i, next[i]);
            }
        ++report.Sweeps;
        if (control.Progress)
            control.Progress(report.Sweeps);
        if (State == twoBack) {
            report.End = SweepEnd::TwoCycle;
            break;
        }
    }
    if (control.Record)
        control.Record->Advance(report.Sweeps);
    if (control.Progress)
        control.Progress(report.Sweeps);
    return report;
}

// Each neuron takes the sign of its sum over the listed patterns, a sum of 0 giving -1. A repeated
// index counts each time. All indices go through CheckPattern before the first SetState.
void Net::SetMixture(const std::vector<int>& patterns) {
    if (patterns.empty())
        throw std::invalid_argument("Net: a mixture of no patterns");
    for (const int k : patterns)
        CheckPattern(k);
    for (int i = 0; i < N; ++i) {
        long long sum = 0;
        for (const int k : patterns)
            sum += Patterns[k][i];
        SetState(i, sum > 0 ? 1 : -1);
    }
}

} // namespace ormasto
