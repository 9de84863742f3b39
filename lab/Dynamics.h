// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Netz.h"
#include "platform/Random.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ormasto {

/* round(percent * n / 100), halves away from zero. Throws std::invalid_argument for a share
   outside 0..100 and for NaN. */
int FlipCount(double percent, int n);

/* Flips exactly FlipCount(percent, N) distinct neurons, chosen uniformly without replacement
   by `random`, and returns their indexes in the order flipped. Throws before anything changes. */
std::vector<int> Distort(Net& net, double percent, SeededRandom& random);

/* A NeuronDraw from the lab's generator, which must outlive it. */
NeuronDraw DrawFrom(SeededRandom& random);

/* The cap of a run until stable when none is given: 1000 updates per neuron. */
std::int64_t DefaultUpdateCap(const Net& net);

struct StableRunReport {
    std::int64_t Updates = 0; // made, in order, each by control.Draw
    std::int64_t Flips = 0;   // of them, the ones that changed their neuron
    /* The updates up to and including the last flip: the state has been the final one since. */
    std::int64_t SettledAfter = 0;
    bool Stable = false; // by the exact check at the end: no update would change the state
    bool Cancelled = false;
};

/* Random updates until the state is stable or `cap` updates are made (none when cap <= 0).
   The state is checked exactly (Net::UnstableCount) at the start and then each time N updates
   in a row changed nothing, so the check costs little; the run thus goes on for at most about
   2 N updates after the state became stable. control.Draw must be set: an empty one would draw
   from the application's generator. Cancel and Flip are honoured as by Net::Run; Progress is
   told the updates made in this whole run. The same draws give the same updates as one
   Net::Run of `cap` updates, up to the point where this one stops. */
StableRunReport RunUntilStable(Net& net, const RunControl& control, std::int64_t cap);

/* The energy and the overlaps over a run, for a chart. Point 0 is the state at the start;
   point f the state after the f-th flip, as long as the run is short. When the points would
   pass `limit`, every other one is dropped and only every second flip from then on is kept,
   and so on: a run of any length keeps at most `limit` points, evenly spread, the last flip
   always among them once Finish is called. */
struct Trace {
    std::vector<std::int64_t> Flips;           // the flips done at each point
    std::vector<double> Energy;                // at each point
    std::vector<std::vector<double>> Overlaps; // [k][point]: m_k / N, for the patterns held
};

/* Records a Trace through RunControl::Flip. The network must outlive the recorder, and its
   patterns, weights and thresholds must stay as they are while the run is recorded: each flip
   costs O(P) for learned weights (O(N) for explicit ones). */
class TraceRecorder {
public:
    /* limit >= 2 (smaller is taken as 2). */
    explicit TraceRecorder(const Net& net, std::size_t limit = 2000);

    /* For RunControl::Flip: neuron i is now s. */
    void Flip(int i, int s);
    /* The trace up to now, with the last flip's point. */
    Trace Finish() const;

private:
    double CurrentEnergy() const;
    void Record();
    void Thin();

    const Net& Network;
    std::size_t Limit;
    int N;
    int P;
    std::vector<signed char> Values; // the patterns, by neuron index, then pattern
    std::vector<std::int64_t> Overlap;
    double Pairs = 0;            // the pair term of the energy (Net::PairEnergy)
    double FiniteThresholds = 0; // sum of theta(i) s(i) over the finite thresholds
    double Compensation = 0;     // of that sum's rounding errors
    std::int64_t Above = 0;      // terms of +infinity
    std::int64_t Below = 0;      // terms of -infinity
    bool Undefined = false;      // some threshold is NaN
    std::int64_t Done = 0;       // flips so far
    std::int64_t Stride = 1;     // a point is kept for every Stride-th flip
    Trace Points;
};

/* How far a traced run goes. */
enum class RunLength {
    StepCount,   // as Net::Propagate: StepCount() updates
    UntilStable, // as RunUntilStable, capped at DefaultUpdateCap
};

/* The updates a run of that length makes at most: its total for a progress display. */
std::int64_t MostUpdates(const Net& net, RunLength length);

/* A run with its trace: the counts of its report and how it ended. */
struct TracedRun {
    std::int64_t Updates = 0;
    std::int64_t Flips = 0;
    std::int64_t SettledAfter = 0; // until stable: the updates up to the last flip; else 0
    bool Stable = false;           // until stable: by the exact check at the end; else false
    bool Cancelled = false;
    Trace Points;
};

/* The run of `length` on `net`, its trace recorded by a TraceRecorder begun here (on explicit
   weights its start costs O(N^2), so it belongs to the run's own work). control's Cancel,
   Progress and Draw are honoured as by the run; its Flip is told every flip as well. The same
   draws give the same updates as Net::Propagate or RunUntilStable. */
TracedRun RunTraced(Net& net, RunLength length, const RunControl& control);

/* StepCount() updates at temperature t (Net::RunAtTemperature, neurons and coins drawn from
   `random`), traced as RunTraced traces; control.Draw is not asked. Throws as
   Net::RunAtTemperature does, before anything changes. */
TracedRun RunTracedAtTemperature(Net& net, double t, const RunControl& control,
                                 SeededRandom& random);

} // namespace ormasto
