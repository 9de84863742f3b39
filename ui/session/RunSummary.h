// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Dynamics.h"
#include "model/Synchronous.h"

#include <cstdint>
#include <memory>

namespace ormasto {

class Recording;

/* A run of the network as the session keeps it and the analysis window tells it: the counts of
   its report, how it ended and its trace. */
struct RunSummary {
    enum class Kind {
        Propagate,     // "Propagiere": StepFactor * N updates
        UntilStable,   // "Propagiere bis stabil": until the exact check calls the state stable
        AtTemperature, // "Propagiere bei Temperatur": StepFactor * N updates at Temperature
        Synchronous,   // "Propagiere synchron": sweeps until a fixed point or a 2-cycle
    };
    Kind Command = Kind::Propagate;
    std::int64_t Updates = 0;
    std::int64_t Flips = 0;
    std::int64_t SettledAfter = 0; // the updates up to the last flip
    bool Stable = false;           // by the exact check at the end
    bool Cancelled = false;
    Trace Points;
    int Sweeps = 0; // synchronous: as SweepReport
    SweepEnd End = SweepEnd::Neither;
    double Temperature = 0; // of AtTemperature
    /* The run flip by flip, for the replay. */
    std::shared_ptr<const Recording> Recorded{};
};

} // namespace ormasto
