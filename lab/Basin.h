// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Netz.h"
#include "model/Rule.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ormasto {

/* The basin experiment: for every distance r of a range, `Trials` runs from pattern `Pattern`
   with exactly r distinct neurons flipped, each until stable, at most StepFactor * N random
   updates, counted as returned where it ends exactly in that pattern. */
struct BasinSetup {
    int Columns = 20; // of the random networks; a given network has its own size
    int Rows = 20;
    int Patterns = 1; // P of the random networks
    LearningRule Rule = {};
    int Pattern = 0;      // k
    int DistanceFrom = 0; // r = From, From + Step, ... up to To, at most N
    int DistanceTo = 0;
    int DistanceStep = 1;
    int Trials = 50;
    int StepFactor = 10; // 0: no updates
    std::uint64_t Seed = 1;
    int Threads = 0; // 0: every core this process may use
};

struct BasinRow {
    int Distance = 0;
    double Share = 0;       // r / N
    double ReturnShare = 0; // of the trials that ended exactly in pattern k
    double MeanOverlap = 0; // of the final state with pattern k, m_k / N over the trials
};

struct BasinControl {
    /* When it turns true the trials in progress stop after their update in progress. */
    const std::atomic<bool>* Cancel = nullptr;
    /* The trials done of all, now and then and at the end; called on the calling thread. A
       trial stopped by Cancel is not done. */
    std::function<void(std::int64_t done, std::int64_t total)> Progress = {};
    /* Each row, in order, as soon as its trials and those of every row before it are done;
       called on the calling thread. */
    std::function<void(const BasinRow& row)> RowDone = {};
};

struct BasinResult {
    /* One for every r of the range, in order; where cancelled, the whole rows done before. */
    std::vector<BasinRow> Rows;
    /* The largest r of the range such that the return share is >= 0.9 at it and at every r of
       the range below it; -1 where already the first r of the range falls short, or where the
       run was cancelled. A range that starts above 0 thus tells nothing below its start. */
    int Radius = -1;
    bool Cancelled = false;
};

/* Throws std::invalid_argument, with a German text naming the value, for a setup that cannot
   run on `neurons` neurons holding `patterns` patterns: a distance range with From < 0,
   To < From, To > N or Step < 1, a pattern number outside 0..P-1, fewer than 1 trial, a
   negative step factor or thread count; the messages are BasinDescription()'s. */
void CheckBasin(const BasinSetup& setup, int neurons, int patterns);

/* Throws as CheckBasin does for the random networks of the setup, and for a grid of fewer than
   1 column or row or more neurons than an int holds, fewer than 1 pattern, a rule that
   CheckRule refuses. */
void CheckSetup(const BasinSetup& setup);

/* The radius of rows in ascending r, as BasinResult::Radius defines it. */
int BasinRadius(const std::vector<BasinRow>& rows);

/* On a copy of `net` for each thread: the network itself never changes. Its trial `trial` at r
   draws from a generator seeded from (Seed, r, trial) alone, so the result is the same for any
   thread count. Columns, Rows, Patterns and Rule of the setup are not used. */
BasinResult RunBasin(const Net& net, const BasinSetup& setup, const BasinControl& control = {});

/* On random networks: trial `trial` at r learns P random patterns of its own by the rule, all
   drawn from a generator seeded from (Seed, r, trial) alone. Throws as CheckSetup and
   Net::LearnWeights do. */
BasinResult RunBasin(const BasinSetup& setup, const BasinControl& control = {});

/* The header "r,r/N,return_share,mean_overlap", then one line per row, every line ended by
   "\n", numbers with a point and the shortest digits that read back as the same double. */
std::string BasinCsv(const std::vector<BasinRow>& rows);

} // namespace ormasto
