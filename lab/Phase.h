// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Capacity.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ormasto {

/* The phase diagram: the capacity experiment's trials (Capacity's patterns, noise, trials, step
   factor, rules and update mode; its Temperature is not read) at every temperature T = From,
   From + Step, ... up to To. A trial's generator is seeded as in the capacity experiment, from
   (Seed, P, trial) alone: every temperature sees the same patterns and noise, a row is the same
   with any thread count and in any grid that holds its P and T, and T = 0 is the capacity
   experiment's table. */
struct PhaseSetup {
    CapacitySetup Capacity;
    double TemperatureFrom = 0;
    double TemperatureTo = 1.5;
    double TemperatureStep = 0.1;
};

/* Throws std::invalid_argument, with a German text, where CheckSetup refuses the capacity setup
   at any of the temperatures, for a temperature range with From < 0, To < From, a Step of 0 or
   below, a bound that is not finite, or more than a million cells in the grid. */
void CheckSetup(const PhaseSetup& setup);

/* The temperatures of the range, in order: From + i * Step rounded to 12 significant digits,
   so that 0:1.5:0.1 gives 0.3 and 1.5, every one up to To with room for that rounding. */
std::vector<double> Temperatures(const PhaseSetup& setup);

struct PhaseRow {
    int Patterns = 0;
    double Load = 0; // P / N
    double Temperature = 0;
    double MeanOverlap = 0; // of the final state with pattern 0, m_0 / N over the trials
    int Rule = 0;           // index into Capacity.Rules, 0 where there are none
};

struct PhaseControl {
    /* When it turns true the trials in progress stop after their update in progress. */
    const std::atomic<bool>* Cancel = nullptr;
    /* The trials done of all, now and then and at the end; called on the calling thread. */
    std::function<void(std::int64_t done, std::int64_t total)> Progress;
    /* Each row, in order, as soon as it and every row before it are done; on the calling
       thread. */
    std::function<void(const PhaseRow& row)> RowDone;
};

struct PhaseResult {
    /* One row per temperature and row of the capacity table: T ascending, and for each T the
       capacity experiment's rows in its order. Only whole rows, in order. */
    std::vector<PhaseRow> Rows;
    bool Cancelled = false;
};

/* Throws as CheckSetup does before any trial, and as RunCapacity does. */
PhaseResult RunPhase(const PhaseSetup& setup, const PhaseControl& control = {});

/* The table as CSV: the header "P,P/N,T,mean_overlap", then one line per row ended by "\n",
   numbers in the shortest digits that read back as the same double; where the setup has rules,
   a last column "rule" holding each row's RuleCode. Throws as CheckSetup does, and
   std::out_of_range for a row whose rule the setup does not hold. */
std::string PhaseCsv(const std::vector<PhaseRow>& rows, const PhaseSetup& setup);

} // namespace ormasto
