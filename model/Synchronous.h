// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace ormasto {

/* The sweeps a synchronous run makes at most when nothing else is asked. */
constexpr int MostSweeps = 1000;

/* How a run of synchronous sweeps ended. */
enum class SweepEnd {
    FixedPoint, // a sweep would change nothing
    TwoCycle,   // the state is again the one of two sweeps before
    Neither,    // the most sweeps were made, or the run was cancelled
};

struct SweepReport {
    /* The sweeps applied: for a fixed point those before the sweep that changed nothing, for a
       2-cycle those up to the one that brought back the state of two sweeps before. */
    int Sweeps = 0;
    std::int64_t Flips = 0; // the neurons changed, summed over the sweeps
    SweepEnd End = SweepEnd::Neither;
    bool Cancelled = false;
};

} // namespace ormasto
