// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Rule.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ormasto {

/* How a trial runs from its noisy start: random updates one neuron at a time, or synchronous
   sweeps of every neuron at once. */
enum class UpdateMode { Async, Sync };

/* Patterns of the user's own, by pattern then neuron index, shared by every copy of a setup and
   never changed. */
using StoredPatterns = std::shared_ptr<const std::vector<std::vector<int>>>;

/* The capacity experiment: for every pattern count P of a range, `Trials` networks of their
   own, each with P random patterns learned, started from pattern 0 with NoisePercent percent
   of its neurons flipped and run until stable, at most StepFactor * N random updates. At a
   Temperature above 0 a trial makes exactly StepFactor * N Glauber updates, as there is no
   stable state to wait for; synchronous, at most MostSweeps sweeps (only at temperature 0). */
struct CapacitySetup {
    int Columns = 20;
    int Rows = 20;
    int PatternsFrom = 1; // P = From, From + Step, ... up to To
    int PatternsTo = 100;
    int PatternsStep = 1;
    double NoisePercent = 10; // 0..100
    int Trials = 50;
    int StepFactor = 10; // 0: no updates
    std::uint64_t Seed = 1;
    int Threads = 0; // 0: every core this process may use
    /* The rules compared, each over the whole range with the same trials (patterns, noise and
       draws); none: Hebb alone, and the table as it always was. */
    std::vector<LearningRule> Rules = {};
    double Temperature = 0;
    UpdateMode Update = UpdateMode::Async;
    /* Patterns of the user's own, neuron index x + y * Columns; none (or null): random ones.
       Where there are some, a trial of P learns the first P of them and tries each of them in
       turn from NoisePercent of its neurons flipped; no patterns are drawn. */
    StoredPatterns Stored = nullptr;
};

/* The setup holds patterns of the user's own. */
bool UsesStored(const CapacitySetup& setup);

/* Throws std::invalid_argument, with a German text naming the value, for a setup that cannot
   run: a size below 1 or N beyond the signed 32-bit range, a pattern range with From < 1,
   To < From, Step < 1 or more than a million values (rows of all rules together), a share
   outside 0..100, fewer than 1 trial, a negative step factor or thread count, a rule that CheckRule
   refuses, a temperature below 0 or not finite, synchronous sweeps at a temperature above 0, stored
   patterns fewer than To or not of N values +1 and -1 each. The messages of the parameters'
   ranges are CapacityDescription()'s. */
void CheckSetup(const CapacitySetup& setup);

/* The pattern counts of the range, in order. */
std::vector<int> PatternCounts(const CapacitySetup& setup);

/* One row of the table. */
struct CapacityRow {
    int Patterns = 0;
    double Load = 0; // P / N
    /* Of the final state with pattern 0, m_0 / N over the trials; with stored patterns m_k / N
       of every pattern k tried, over the trials. */
    double MeanOverlap = 0;
    double PerfectShare = 0; // of the trials (or patterns tried) that ended exactly in it
    /* Of each trial's run up to its last flip, when its state settled; at a temperature above 0
       the updates made, synchronous the sweeps made. */
    double MeanUpdates = 0;
    int Rule = 0;        // index into CapacitySetup::Rules, 0 where there are none
    bool Stored = false; // the trials learnt the setup's stored patterns
};

struct CapacityControl {
    /* When it turns true the trials in progress stop after their update in progress. */
    const std::atomic<bool>* Cancel = nullptr;
    /* The trials done of all, now and then and at the end; called on the calling thread. A
       trial stopped by Cancel is not done. */
    std::function<void(std::int64_t done, std::int64_t total)> Progress;
    /* Each row of the result, in order, as soon as its trials and those of every row before it
       are done; called on the calling thread. */
    std::function<void(const CapacityRow& row)> RowDone;
};

struct CapacityResult {
    std::vector<CapacityRow> Rows; // one for every P whose trials all ran, in order
    bool Cancelled = false;
};

/* The final overlap m_0 of one trial and the updates up to its last flip; with stored patterns
   the sums over the patterns tried. */
struct TrialOutcome {
    std::int64_t Overlap = 0;
    std::int64_t Updates = 0;
    bool Cancelled = false;
    std::int64_t Perfect = 0; // of the patterns tried, those it ended exactly in
    std::int64_t Tried = 1;   // patterns: 1, or with stored patterns P
};

/* Trial `trial` of pattern count `patterns`, learned by `rule`: its generator is seeded from
   (Seed, patterns, trial) alone, so every rule sees the same patterns, flips and draws, and
   every trial, and so every row, comes out the same with any thread count, in any range that
   holds its P, and on any machine. The network uses one thread. Throws as Net::LearnWeights
   does. */
TrialOutcome RunTrial(const CapacitySetup& setup, const LearningRule& rule, int patterns, int trial,
                      const std::atomic<bool>* cancel = nullptr);
/* The same by the Hebb rule. */
TrialOutcome RunTrial(const CapacitySetup& setup, int patterns, int trial,
                      const std::atomic<bool>* cancel = nullptr);

/* The bytes that one trial of `patterns` patterns, learned by `rule`, takes at its peak, rounded
   up; without a rule by Hebb. */
std::uint64_t TrialBytes(const CapacitySetup& setup, const LearningRule& rule, int patterns);
std::uint64_t TrialBytes(const CapacitySetup& setup, int patterns);

/* How many trials run at once: setup.Threads (0: every usable core), at most `trials`, and no
   more than the trials of the largest pattern count, by the rule that takes the most, that fit
   `available` bytes together; at least one. */
int TrialsAtOnce(const CapacitySetup& setup, std::int64_t trials, std::uint64_t available);

/* Every trial, as many at once as TrialsAtOnce gives for the memory free at the start; the rows
   in one block per rule in the order given (one block by Hebb without rules), P ascending in
   each. Throws as CheckSetup does before it starts, and std::bad_alloc (after the other threads
   stopped) where a network does not fit. */
CapacityResult RunCapacity(const CapacitySetup& setup, const CapacityControl& control = {});

/* The table as CSV: the header "P,P/N,mean_overlap,perfect_share,mean_updates", then one line
   per row, every line ended by "\n", numbers with a point and the shortest digits that read
   back as the same double. */
std::string CapacityCsv(const std::vector<CapacityRow>& rows);
/* The same for the rows of `setup`; where it has rules, with a column "rule" holding each
   row's RuleCode on the setup's grid, and throwing as CheckSetup does, or std::out_of_range for
   a row whose rule the setup does not hold; where it has stored patterns, with a last column
   "patterns": "stored" or "random" by the row's Stored. */
std::string CapacityCsv(const std::vector<CapacityRow>& rows, const CapacitySetup& setup);

} // namespace ormasto
