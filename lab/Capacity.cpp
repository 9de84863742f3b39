// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Capacity.h"

#include "lab/Analysis.h"
#include "lab/Dynamics.h"
#include "lab/Experiments.h"
#include "lab/RuleCodes.h"
#include "lab/TrialPool.h"
#include "model/Netz.h"
#include "model/RuleTable.h"
#include "model/Synchronous.h"
#include "platform/Cores.h"
#include "platform/Memory.h"
#include "platform/Random.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace ormasto {

namespace {

/* More rows than a table can be looked at; the bound keeps the row sums in memory. */
constexpr std::int64_t MaxPatternCounts = 1'000'000;

void Require(bool holds, const char* message) {
    if (!holds)
        throw std::invalid_argument(message);
}

void AppendNumber(std::string& text, double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

} // namespace

void CheckSetup(const CapacitySetup& setup) {
    const ExperimentDescription& capacity = CapacityDescription();
    CheckValue(capacity.At("columns").Value, setup.Columns);
    CheckValue(capacity.At("rows").Value, setup.Rows);
    Require(static_cast<std::int64_t>(setup.Columns) * setup.Rows <=
                std::numeric_limits<int>::max(),
            "Das Netz hat zu viele Neuronen.");
    CheckRange(capacity.At("patterns"), setup.PatternsFrom, setup.PatternsTo, setup.PatternsStep);
    // CheckRange comes first, as the step divides here and must not be 0. The difference is taken
    // in 64 bits, and the quotient is the number of pattern counts less one.
    Require((static_cast<std::int64_t>(setup.PatternsTo) - setup.PatternsFrom) /
                    setup.PatternsStep <
                MaxPatternCounts,
            "Der Bereich der Musterzahlen hat zu viele Werte.");
    // The setup holds the share in percent, as the dialog shows it.
    const Parameter& noise = capacity.At("noise");
    // The parameter's bounds are multiplied by DialogScale to bring them to the percent of
    // NoisePercent; the message stays as it is.
    CheckValue({noise.Value.Low * noise.DialogScale, noise.Value.High * noise.DialogScale,
                noise.Value.Message},
               setup.NoisePercent);
    CheckValue(capacity.At("trials").Value, setup.Trials);
    CheckValue(capacity.At("step-factor").Value, setup.StepFactor);
    CheckValue(capacity.At("threads").Value, setup.Threads);
    const std::int64_t counts =
        (static_cast<std::int64_t>(setup.PatternsTo) - setup.PatternsFrom) / setup.PatternsStep + 1;
    // Rules times counts is the number of rows, and dividing the limit instead of multiplying the
    // two cannot overflow. With 3000 pattern counts the quotient is 333, so 333 rules pass and 334
    // do not. The check above keeps counts at or below the limit, so at least one rule fits.
    Require(setup.Rules.size() <= static_cast<std::uint64_t>(MaxPatternCounts / counts),
            "Für so viele Regeln hat der Bereich der Musterzahlen zu viele Werte.");
    for (const LearningRule& rule : setup.Rules)
        CheckRule(rule);
    CheckValue(capacity.At("temperature").Value, setup.Temperature);
    // RunFrom looks at the temperature before the update mode, so a synchronous setup at a
    // temperature above 0 would run single random updates without a word.
    Require(setup.Update == UpdateMode::Async || setup.Temperature == 0,
            "Synchrone Schritte gibt es nur bei der Temperatur 0.");
    if (!UsesStored(setup))
        return;
    // RunTrial copies the first P stored patterns by iterator without a check of its own, so the
    // largest P must not go past the end of the list.
    Require(static_cast<std::uint64_t>(setup.PatternsTo) <= setup.Stored->size(),
            "Die größte Musterzahl darf nicht größer als die Zahl der gespeicherten Muster sein.");
    const auto n = static_cast<std::size_t>(setup.Columns) * static_cast<std::size_t>(setup.Rows);
    // Every stored pattern is checked, also those beyond PatternsTo that no trial will learn.
    for (const std::vector<int>& pattern : *setup.Stored)
        Require(pattern.size() == n &&
                    std::ranges::all_of(pattern, [](int v) { return v == 1 || v == -1; }),
                "Ein gespeichertes Muster passt nicht zum Netz.");
}

bool UsesStored(const CapacitySetup& setup) {
    return setup.Stored && !setup.Stored->empty();
}

std::vector<int> PatternCounts(const CapacitySetup& setup) {
    std::vector<int> counts;
    for (std::int64_t p = setup.PatternsFrom; p <= setup.PatternsTo; p += setup.PatternsStep)
        counts.push_back(static_cast<int>(p));
    return counts;
}

std::uint64_t TrialBytes(const CapacitySetup& setup, const LearningRule& rule, int patterns) {
    const auto n =
        static_cast<std::uint64_t>(setup.Columns) * static_cast<std::uint64_t>(setup.Rows);
    const auto p = static_cast<std::uint64_t>(patterns);
    // The network's states, fields and thresholds, the trial's own state and the order in which
    // Distort flips: 44 bytes a neuron, a tenth above a trial of one pattern as measured. Each
    // pattern at 4 bytes a neuron in a block of its own, and a byte more while it is learned.
    const std::uint64_t neurons = n * (3 * sizeof(double) + 5 * sizeof(int));
    const std::uint64_t stored = p * (n * (sizeof(int) + 1) + 64);
    const std::uint64_t learned = EntryOf(rule).Bytes(n, p);
    return neurons + stored + learned;
}

std::uint64_t TrialBytes(const CapacitySetup& setup, int patterns) {
    return TrialBytes(setup, LearningRule{}, patterns);
}

int TrialsAtOnce(const CapacitySetup& setup, std::int64_t trials, std::uint64_t available) {
    const std::int64_t wanted =
        std::min<std::int64_t>(setup.Threads > 0 ? setup.Threads : UsableCores(), trials);
    // The largest pattern count by the rule that takes the most stands for every row: its trials
    // may all run at once.
    std::uint64_t each = setup.Rules.empty() ? TrialBytes(setup, setup.PatternsTo) : 1;
    for (const LearningRule& rule : setup.Rules)
        each = std::max(each, TrialBytes(setup, rule, setup.PatternsTo));
    each = std::max<std::uint64_t>(each, 1);
    // With 8 threads wanted, 1000 MB available and 300 MB a trial, 3 trials run at once. Where not
    // even one fits, the result is still 1, and that trial is left to succeed or throw.
    const std::uint64_t fitting = available / each;
    return static_cast<int>(std::max<std::int64_t>(
        1, std::min<std::uint64_t>(static_cast<std::uint64_t>(wanted), fitting)));
}

TrialOutcome RunTrial(const CapacitySetup& setup, int patterns, int trial,
                      const std::atomic<bool>* cancel) {
    return RunTrial(setup, LearningRule{}, patterns, trial, cancel);
}

namespace {

/* From the state it is in, distorted, to its end as the setup runs a trial: the overlap with
   pattern k and the updates (or sweeps) counted. */
TrialOutcome RunFrom(Net& net, const CapacitySetup& setup, int k, SeededRandom& random,
                     const std::atomic<bool>* cancel) {
    Distort(net, setup.NoisePercent, random);
    RunControl control;
    control.Cancel = cancel;
    // Reads the net's state when called, so it must be called after the run has ended. An overlap
    // equal to N means that every neuron agrees with pattern k. For a cancelled run the overlap is
    // worked out too, but the callers drop it.
    const auto outcome = [&](std::int64_t updates, bool cancelled) {
        const std::int64_t overlap = PatternOverlap(net, k, StateOf(net));
        return TrialOutcome{overlap, updates, cancelled, overlap == net.NeuronCount(), 1};
    };
    if (setup.Temperature > 0) {
        const RunReport run = net.RunAtTemperature(
            setup.Temperature, static_cast<std::int64_t>(setup.StepFactor) * net.NeuronCount(),
            control, random);
        return outcome(run.Updates, run.Cancelled);
    }
    if (setup.Update == UpdateMode::Sync) {
        const SweepReport run = net.RunSynchronous(MostSweeps, control);
        return outcome(run.Sweeps, run.Cancelled);
    }
    control.Draw = DrawFrom(random);
    const StableRunReport run = RunUntilStable(
        net, control, static_cast<std::int64_t>(setup.StepFactor) * net.NeuronCount());
    // SettledAfter is reported rather than all updates made, so the updates that only confirm the
    // stable state do not raise the mean.
    return outcome(run.SettledAfter, run.Cancelled);
}

} // namespace

TrialOutcome RunTrial(const CapacitySetup& setup, const LearningRule& rule, int patterns, int trial,
                      const std::atomic<bool>* cancel) {
    const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };
    if (cancelled())
        return {0, 0, true};
    // The rule is left out of the seed on purpose of comparison: rules are set against each other
    // on the same random patterns. Adding it would make their rows differ by chance as well.
    SeededRandom random(SeededRandom::Derive(setup.Seed, static_cast<std::uint64_t>(patterns),
                                             static_cast<std::uint64_t>(trial)));
    Net net(setup.Columns, setup.Rows);
    net.SetThreadLimit(1);
    if (UsesStored(setup)) {
        net.ReplacePatterns({setup.Stored->begin(), setup.Stored->begin() + patterns});
        if (!net.LearnWeights(rule, cancel) || cancelled())
            return {0, 0, true};
        // Tried starts at 0 here, against the default of 1, because the loop counts each pattern
        // itself.
        TrialOutcome sum{0, 0, false, 0, 0};
        for (int k = 0; k < patterns; ++k) {
            // The run before left the net in its end state, so each try starts again from the
            // clean pattern. One generator serves all of them in turn, so the order of k is part
            // of the result.
            net.RecallPattern(k);
            const TrialOutcome one = RunFrom(net, setup, k, random, cancel);
            // Sums over only some of the patterns would distort the row, so the whole trial counts
            // as cancelled.
            if (one.Cancelled)
                return {0, 0, true};
            sum.Overlap += one.Overlap;
            sum.Updates += one.Updates;
            sum.Perfect += one.Perfect;
            ++sum.Tried;
        }
        return sum;
    }
    net.InitPatterns(patterns);
    // The state is each pattern in turn, set where it differs from the one before.
    std::vector<int> state(net.NeuronCount(), -1);
    for (int k = 0; k < patterns; ++k) {
        // One draw gives 64 neurons, each +1 or -1 with probability one half.
        std::uint64_t bits = 0;
        // Both restart for every pattern, so bits left over are thrown away. With 400 neurons a
        // pattern takes 7 draws, and the last gives only 16 of its 64 bits. Carrying the rest over
        // would change every later pattern of a seed.
        int left = 0, i = 0;
        for (int y = 0; y <= net.HighY(); ++y)
            for (int x = 0; x <= net.HighX(); ++x, ++i) {
                if (left == 0) {
                    bits = random.Bits();
                    left = 64;
                }
                const int s = (bits & 1) ? 1 : -1;
                if (s != state[i]) {
                    net.SetNeuron(x, y, s);
                    state[i] = s;
                }
                bits >>= 1;
                --left;
            }
        net.StorePattern(k);
    }
    if (!net.LearnWeights(rule, cancel) || cancelled())
        return {0, 0, true};
    // After the loop the net still shows the last pattern drawn, while the trial has to start from
    // pattern 0.
    net.RecallPattern(0);
    return RunFrom(net, setup, 0, random, cancel);
}

CapacityResult RunCapacity(const CapacitySetup& setup, const CapacityControl& control) {
    CheckSetup(setup);
    const std::vector<int> counts = PatternCounts(setup);
    // Row r is pattern count r % counts of rule r / counts.
    const std::size_t rows = counts.size() * std::max<std::size_t>(setup.Rules.size(), 1);
    const std::int64_t total = static_cast<std::int64_t>(rows) * setup.Trials;
    // Whole-number sums, so that the order in which the trials end cannot change a row.
    struct Sums {
        __int128 Overlap = 0;
        __int128 Updates = 0;
        std::int64_t Perfect = 0;
        std::int64_t Tried = 0;
        std::int64_t Finished = 0;
    };
    std::vector<Sums> sums(rows);
    const int n = setup.Columns * setup.Rows;

    std::atomic<std::int64_t> next{0};
    TrialPool pool; // its Mutex guards the sums
    pool.Halt = control.Cancel && control.Cancel->load();
    // Each trial checks its own memory, but all threads pass their checks before any touches
    // it: the memory of the trials at once is counted here.
    const int threads = TrialsAtOnce(setup, total, AvailableMemory());

    const auto work = [&] {
        // With 10 pattern counts and 50 trials, t = 1234 is trial 34 of row 24, which is rule 2
        // with the pattern count at index 4. RunCapacity's sums, rows and CSV rule index all rest
        // on this numbering.
        for (std::int64_t t = next++; t < total && !pool.Halt; t = next++) {
            const std::size_t row = static_cast<std::size_t>(t / setup.Trials);
            const std::size_t rule = row / counts.size();
            try {
                const TrialOutcome outcome = RunTrial(
                    setup, setup.Rules.empty() ? LearningRule{} : setup.Rules[rule],
                    counts[row % counts.size()], static_cast<int>(t % setup.Trials), &pool.Halt);
                const std::lock_guard lock(pool.Mutex);
                if (!outcome.Cancelled) {
                    sums[row].Overlap += outcome.Overlap;
                    sums[row].Updates += outcome.Updates;
                    sums[row].Perfect += outcome.Perfect;
                    sums[row].Tried += outcome.Tried;
                    ++sums[row].Finished;
                    ++pool.Done;
                }
            } catch (...) {
                // The first failure, such as a network that does not fit in memory, is kept for
                // the pool. Setting Halt makes the other trials end as cancelled, so they add
                // nothing to the sums.
                const std::lock_guard lock(pool.Mutex);
                if (!pool.Failure)
                    pool.Failure = std::current_exception();
                pool.Halt = true;
            }
            pool.Changed.notify_one();
        }
    };

    const auto rowOf = [&](std::size_t r) {
        const int patterns = counts[r % counts.size()];
        // Tried is the divisor, not Trials, since a trial with stored patterns tries P of them: 50
        // trials at P = 3 give 150. It is above 0 once a row has all its trials.
        const double tried = static_cast<double>(sums[r].Tried);
        return CapacityRow{patterns,
                           static_cast<double>(patterns) / n,
                           static_cast<double>(sums[r].Overlap) / (tried * n),
                           static_cast<double>(sums[r].Perfect) / tried,
                           static_cast<double>(sums[r].Updates) / tried,
                           static_cast<int>(r / counts.size()),
                           UsesStored(setup)};
    };
    CapacityResult result;
    result.Rows = RunTrialRows<CapacityRow>(
        pool, threads, total, control.Cancel, work, control.Progress, rows,
        [&](std::size_t r) { return sums[r].Finished == setup.Trials; }, rowOf, control.RowDone,
        result.Cancelled);
    return result;
}

std::string CapacityCsv(const std::vector<CapacityRow>& rows) {
    return CapacityCsv(rows, CapacitySetup{});
}

std::string CapacityCsv(const std::vector<CapacityRow>& rows, const CapacitySetup& setup) {
    const bool rules = !setup.Rules.empty();
    const bool stored = UsesStored(setup);
    if (rules || stored)
        CheckSetup(setup);
    std::string text = TableHeader(CapacityDescription(), rules);
    text += stored ? ",patterns\n" : "\n";
    const int n = setup.Columns * setup.Rows;
    for (const CapacityRow& row : rows) {
        text += std::to_string(row.Patterns);
        // The order of these values has to match the columns that TableHeader writes.
        for (const double value : {row.Load, row.MeanOverlap, row.PerfectShare, row.MeanUpdates}) {
            text += ',';
            AppendNumber(text, value);
        }
        if (rules) {
            // Rows and setup come separately from the caller, so the index is checked before it is
            // used on Rules.
            if (row.Rule < 0 || static_cast<std::size_t>(row.Rule) >= setup.Rules.size())
                throw std::out_of_range("CapacityCsv: a row of a rule the setup does not hold");
            text += ',';
            text += RuleCode(setup.Rules[row.Rule], n);
        }
        if (stored)
            text += row.Stored ? ",stored" : ",random";
        text += '\n';
    }
    return text;
}

} // namespace ormasto
