// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Propagation.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace ormasto {

class Recording;

/* How a run is watched and stopped. Every callback is called on the thread that runs. */
struct RunControl {
    /* When it turns true, the run stops after the update in progress; already true at the start,
       the run makes no update. */
    const std::atomic<bool>* Cancel = nullptr;
    /* Told the number of updates done so far, now and then (at least every few milliseconds
       of work, and at the end). */
    std::function<void(std::int64_t done)> Progress;
    /* After every update that changed neuron i, now s. The network may be read (const) inside. */
    std::function<void(int i, int s)> Flip;
    /* Called ahead of the updates, by up to 16 draws or eight a thread, which a cancelled run
       then leaves unused; never more often than the run has steps. */
    NeuronDraw Draw;
    /* Told every flip of the run, with its update; of as many neurons as the network, else the
       run throws std::invalid_argument before it starts. */
    Recording* Record = nullptr;
};

/* Told every update in order: the neuron and its state after the update. */
using DecisionObserver = std::function<void(int i, int s)>;

/* How updates were decided: from the overlaps alone, or by the sum over a row of weights. */
struct DecisionCounts {
    std::int64_t ByOverlaps = 0;
    std::int64_t ByLiteralSum = 0;
};

struct RunReport {
    std::int64_t Updates = 0; // applied, in order: the state is that after these updates
    std::int64_t Flips = 0;   // of them, the ones that changed their neuron
    bool Cancelled = false;   // stopped by Cancel before every update asked for was made
};

} // namespace ormasto
