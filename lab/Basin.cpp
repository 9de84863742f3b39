// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Basin.h"

#include "lab/Analysis.h"
#include "lab/Dynamics.h"
#include "lab/Experiments.h"
#include "lab/RandomPatterns.h"
#include "lab/TrialPool.h"
#include "platform/Cores.h"
#include "platform/Random.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>

namespace ormasto {

namespace {

/* More rows than a curve can be looked at; the bound keeps the row sums in memory. */
constexpr std::int64_t MaxDistances = 1'000'000;

void Require(bool holds, const char* message) {
    if (!holds)
        throw std::invalid_argument(message);
}

// The counter is 64-bit because the last addition goes past To and could leave the int range when
// To lies near its top. To itself is included only where the steps hit it: From 0, To 10, Step 4
// gives 0, 4, 8.
std::vector<int> Distances(const BasinSetup& setup) {
    std::vector<int> distances;
    for (std::int64_t r = setup.DistanceFrom; r <= setup.DistanceTo; r += setup.DistanceStep)
        distances.push_back(static_cast<int>(r));
    return distances;
}

struct Outcome {
    std::int64_t Overlap = 0;
    bool Cancelled = false;
};

/* Pattern k of `net` with exactly r distinct neurons flipped, chosen uniformly by a partial
   shuffle of `order`, then run until stable. */
Outcome RunFrom(Net& net, const BasinSetup& setup, int r, SeededRandom& random,
                std::vector<int>& order, const std::atomic<bool>* cancel) {
    // The net and `order` may have served an earlier trial, so both are reset here. Otherwise the
    // start state and the flips would depend on which trials the thread ran before, and the rows
    // on the thread count.
    net.RecallPattern(setup.Pattern);
    std::iota(order.begin(), order.end(), 0);
    const int n = net.NeuronCount();
    // Positions before f hold the neurons already flipped and j is drawn from f onwards, so no
    // neuron is flipped twice. With n = 4 and r = 2, draws of 2 and then 1 turn 0,1,2,3 into
    // 2,1,0,3 and then 2,0,1,3: neurons 2 and 0 are flipped. This needs r <= n, which CheckBasin
    // ensures.
    for (int f = 0; f < r; ++f) {
        const int j = f + random.Below(n - f);
        std::swap(order[f], order[j]);
        const int x = net.IndexToX(order[f]), y = net.IndexToY(order[f]);
        net.SetNeuron(x, y, -net.GetNeuron(x, y));
    }
    RunControl control;
    control.Cancel = cancel;
    control.Draw = DrawFrom(random);
    const StableRunReport run =
        RunUntilStable(net, control, static_cast<std::int64_t>(setup.StepFactor) * n);
    return {PatternOverlap(net, setup.Pattern, StateOf(net)), run.Cancelled};
}

/* Every trial of every distance on setup.Threads threads; `trial` runs one, given its
   distance, its trial number and its thread's slot, which it prepares on its first use. The
   control's calls come from the calling thread, which waits for the workers. */
template <typename Slot, typename Trial>
BasinResult RunAll(const BasinSetup& setup, int neurons, const BasinControl& control, Trial trial) {
    const std::vector<int> distances = Distances(setup);
    const std::size_t rows = distances.size();
    const std::int64_t total = static_cast<std::int64_t>(rows) * setup.Trials;
    // Whole-number sums, so that the order in which the trials end cannot change a row.
    struct Sums {
        __int128 Overlap = 0;
        std::int64_t Returned = 0;
        std::int64_t Finished = 0;
    };
    std::vector<Sums> sums(rows);
    std::atomic<std::int64_t> next{0};
    TrialPool pool; // its Mutex guards the sums
    pool.Halt = control.Cancel && control.Cancel->load();
    const int threads = static_cast<int>(std::max<std::int64_t>(
        1, std::min<std::int64_t>(setup.Threads > 0 ? setup.Threads : UsableCores(), total)));
    const auto work = [&] {
        Slot slot;
        // Each worker takes the next free trial number in one atomic step, so no trial runs twice.
        // The numbers go through one row before the next begins: with 50 trials a row, t = 123 is
        // trial 23 of row 2.
        for (std::int64_t t = next++; t < total && !pool.Halt; t = next++) {
            const std::size_t row = static_cast<std::size_t>(t / setup.Trials);
            try {
                const Outcome outcome =
                    trial(distances[row], static_cast<int>(t % setup.Trials), slot, &pool.Halt);
                const std::lock_guard lock(pool.Mutex);
                // A cancelled trial adds nothing, not even to Finished, so its row cannot reach
                // Trials and pass for a whole one.
                if (!outcome.Cancelled) {
                    sums[row].Overlap += outcome.Overlap;
                    sums[row].Returned += outcome.Overlap == neurons;
                    ++sums[row].Finished;
                    ++pool.Done;
                }
            } catch (...) {
                // An exception that left a thread's function would end the program, so the first
                // is kept in the pool and later ones are dropped. Halt then stops the other
                // workers, also within a trial, as each trial gets it as its cancel flag.
                const std::lock_guard lock(pool.Mutex);
                if (!pool.Failure)
                    pool.Failure = std::current_exception();
                pool.Halt = true;
            }
            pool.Changed.notify_one();
        }
    };
    const double trials = setup.Trials;
    // Divides by the full number of trials, so it holds only for a row whose Finished has reached
    // Trials. With N = 400 and two trials ending at overlaps 400 and 360, the return share is 0.5
    // and the mean overlap 760 / 800 = 0.95.
    const auto rowOf = [&](std::size_t r) {
        return BasinRow{distances[r], static_cast<double>(distances[r]) / neurons,
                        static_cast<double>(sums[r].Returned) / trials,
                        static_cast<double>(sums[r].Overlap) / (trials * neurons)};
    };
    BasinResult result;
    result.Rows = RunTrialRows<BasinRow>(
        pool, threads, total, control.Cancel, work, control.Progress, rows,
        [&](std::size_t r) { return sums[r].Finished == setup.Trials; }, rowOf, control.RowDone,
        result.Cancelled);
    // A cancelled run may hold only the first rows, and a radius taken from them could be too
    // small; Radius keeps its -1 instead.
    if (!result.Cancelled)
        result.Radius = BasinRadius(result.Rows);
    return result;
}

} // namespace

void CheckBasin(const BasinSetup& setup, int neurons, int patterns) {
    const ExperimentDescription& basin = BasinDescription();
    const Parameter& distances = basin.At("distances");
    CheckValue(distances.Value, setup.DistanceFrom);
    Require(setup.DistanceTo >= setup.DistanceFrom, distances.OrderMessage.data());
    Require(setup.DistanceTo <= neurons,
            "Der größte Abstand darf nicht größer als die Zahl der Neuronen sein.");
    // The step is checked before it divides below, where 0 would be undefined. The quotient is one
    // less than the number of distances, so exactly MaxDistances of them still pass: From 0, To
    // 10, Step 3 gives 3 for the four values 0, 3, 6, 9.
    CheckValue(distances.Step, setup.DistanceStep);
    Require((static_cast<std::int64_t>(setup.DistanceTo) - setup.DistanceFrom) /
                    setup.DistanceStep <
                MaxDistances,
            "Der Bereich der Abstände hat zu viele Werte.");
    Require(patterns >= 1, "Das Netz hat keine Muster.");
    CheckValue(basin.At("pattern").Value, setup.Pattern);
    Require(setup.Pattern < patterns, basin.At("pattern").Value.Message.data());
    CheckValue(basin.At("trials").Value, setup.Trials);
    CheckValue(basin.At("step-factor").Value, setup.StepFactor);
    CheckValue(basin.At("threads").Value, setup.Threads);
}

int BasinRadius(const std::vector<BasinRow>& rows) {
    int radius = -1;
    // Stops at the first row below 0.9 even if later rows recover: shares 1, 0.95, 0.8, 0.92 at r
    // = 0, 1, 2, 3 give 1. No rows give -1.
    for (const BasinRow& row : rows) {
        if (row.ReturnShare < 0.9)
            break;
        radius = row.Distance;
    }
    return radius;
}

BasinResult RunBasin(const Net& net, const BasinSetup& setup, const BasinControl& control) {
    CheckBasin(setup, net.NeuronCount(), net.PatternHigh() + 1);
    struct Slot {
        std::optional<Net> Copy;
        std::vector<int> Order;
    };
    return RunAll<Slot>(setup, net.NeuronCount(), control,
                        [&](int r, int trial, Slot& slot, const std::atomic<bool>* halt) {
                            // The copy is made in the worker's first trial, so an exception from
                            // it reaches the catch in RunAll. Order gets its N elements here
                            // because RunFrom fills it but does not grow it.
                            if (!slot.Copy) {
                                slot.Copy.emplace(net);
                                slot.Copy->SetThreadLimit(1);
                                slot.Order.resize(net.NeuronCount());
                            }
                            SeededRandom random(
                                SeededRandom::Derive(setup.Seed, static_cast<std::uint64_t>(r),
                                                     static_cast<std::uint64_t>(trial)));
                            return RunFrom(*slot.Copy, setup, r, random, slot.Order, halt);
                        });
}

void CheckSetup(const BasinSetup& setup) {
    const ExperimentDescription& basin = BasinDescription();
    CheckValue(basin.At("columns").Value, setup.Columns);
    CheckValue(basin.At("rows").Value, setup.Rows);
    // Multiplied in 64 bits so that too large a grid is refused instead of overflowing. The plain
    // int products Columns * Rows, below and in RunBasin, rely on this check.
    Require(static_cast<std::int64_t>(setup.Columns) * setup.Rows <=
                std::numeric_limits<int>::max(),
            "Das Netz hat zu viele Neuronen.");
    CheckValue(basin.At("patterns").Value, setup.Patterns);
    CheckBasin(setup, setup.Columns * setup.Rows, setup.Patterns);
    CheckRule(setup.Rule);
}

BasinResult RunBasin(const BasinSetup& setup, const BasinControl& control) {
    CheckSetup(setup);
    const int n = setup.Columns * setup.Rows;
    struct Slot {
        std::vector<int> Order;
    };
    return RunAll<Slot>(
        setup, n, control, [&](int r, int trial, Slot& slot, const std::atomic<bool>* halt) {
            SeededRandom random(SeededRandom::Derive(setup.Seed, static_cast<std::uint64_t>(r),
                                                     static_cast<std::uint64_t>(trial)));
            Net net(setup.Columns, setup.Rows);
            net.SetThreadLimit(1);
            // The patterns are drawn first, the flips and updates after them from the same
            // generator. Another order would give other results for the same seed.
            net.ReplacePatterns(RandomPatterns(setup.Patterns, n, random));
            if (!net.LearnWeights(setup.Rule, halt))
                return Outcome{0, true};
            slot.Order.resize(n);
            return RunFrom(net, setup, r, random, slot.Order, halt);
        });
}

std::string BasinCsv(const std::vector<BasinRow>& rows) {
    std::string text = TableHeader(BasinDescription(), false) + '\n';
    for (const BasinRow& row : rows) {
        text += std::to_string(row.Distance);
        for (const double value : {row.Share, row.ReturnShare, row.MeanOverlap}) {
            // The shortest form of a double takes at most 24 characters, as in
            // -2.2250738585072014e-308, so the conversion has room enough and only its end pointer
            // is used.
            char digits[32];
            const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
            text += ',';
            text.append(digits, end);
        }
        text += '\n';
    }
    return text;
}

} // namespace ormasto
