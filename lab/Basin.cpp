// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Basin.h"

#include "lab/Analysis.h"
#include "lab/Dynamics.h"
#include "lab/RandomPatterns.h"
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
#include <thread>

namespace ormasto {

namespace {

/* More rows than a curve can be looked at; the bound keeps the row sums in memory. */
constexpr std::int64_t MaxDistances = 1'000'000;

void Require(bool holds, const char* message) {
    if (!holds)
        throw std::invalid_argument(message);
}

std::vector<int> Distances(const BasinSetup& setup) {
    std::vector<int> distances;
    // The counter is 64 bits wide so that adding the step near the largest int cannot overflow.
    // From 0 to 10 by 4 gives 0, 4 and 8: the upper end is a row only where a step lands on it.
    for (std::int64_t r = setup.DistanceFrom; r <= setup.DistanceTo; r += setup.DistanceStep)
        distances.push_back(static_cast<int>(r));
    return distances;
}

// Overlap lies between -N and N and reaches N only where every neuron agrees with the pattern,
// which is how RunAll recognises a return. It counts for nothing once Cancelled is set.
struct Outcome {
    std::int64_t Overlap = 0;
    bool Cancelled = false;
};

/* Pattern k of `net` with exactly r distinct neurons flipped, chosen uniformly by a partial
   shuffle of `order`, then run until stable. */
Outcome RunFrom(Net& net, const BasinSetup& setup, int r, SeededRandom& random,
                std::vector<int>& order, const std::atomic<bool>* cancel) {
    net.RecallPattern(setup.Pattern);
    // Starting again from the identity keeps the choice of neurons dependent on the generator
    // alone, not on the shuffle an earlier trial left in this thread's buffer.
    std::iota(order.begin(), order.end(), 0);
    const int n = net.NeuronCount();
    for (int f = 0; f < r; ++f) {
        // Positions before f hold neurons already flipped, so drawing from f to n - 1 cannot pick
        // one twice. With n = 5 and f = 2, Below(3) adds 0 to 2 and j is 2, 3 or 4.
        const int j = f + random.Below(n - f);
        std::swap(order[f], order[j]);
        const int x = net.IndexToX(order[f]), y = net.IndexToY(order[f]);
        net.SetNeuron(x, y, -net.GetNeuron(x, y));
    }
    RunControl control;
    control.Cancel = cancel;
    // The updates go on drawing from the generator that chose the flips, so a single seed fixes
    // the whole trial.
    control.Draw = DrawFrom(random);
    const StableRunReport run =
        RunUntilStable(net, control, static_cast<std::int64_t>(setup.StepFactor) * n);
    return {PatternOverlap(net, setup.Pattern, StateOf(net)), run.Cancelled};
}

/* Every trial of every distance on setup.Threads threads; `trial` runs one, given its
   distance, its trial number and its thread's slot, which it prepares on its first use. */
template <typename Slot, typename Trial>
BasinResult RunAll(const BasinSetup& setup, int neurons, const std::atomic<bool>* cancel,
                   Trial trial) {
    const std::vector<int> distances = Distances(setup);
    // Trials are numbered through from 0 to total - 1, row by row: with 50 trials a distance,
    // number 120 is trial 20 of row 2.
    const std::int64_t total = static_cast<std::int64_t>(distances.size()) * setup.Trials;
    // Whole-number sums are exact, so the order in which threads finish cannot change a row.
    struct Sums {
        __int128 Overlap = 0;
        std::int64_t Returned = 0;
    };
    std::vector<Sums> sums(distances.size());
    std::atomic<std::int64_t> next{0};
    std::atomic<bool> halt{cancel && cancel->load()};
    std::mutex mutex; // guards sums and failure
    std::exception_ptr failure;
    const auto work = [&] {
        // The slot belongs to one worker, so trials can reuse its buffers without the lock.
        Slot slot;
        for (std::int64_t t = next++; t < total && !halt; t = next++) {
            if (cancel && cancel->load()) {
                halt = true;
                break;
            }
            const std::size_t row = static_cast<std::size_t>(t / setup.Trials);
            // The running trial watches the caller's flag, not `halt`: after a failure in one
            // thread the others still finish the trial they are in.
            try {
                const Outcome outcome =
                    trial(distances[row], static_cast<int>(t % setup.Trials), slot, cancel);
                const std::lock_guard lock(mutex);
                // A run cut short has no final state to count, and its row could not be completed
                // anyway.
                if (outcome.Cancelled) {
                    halt = true;
                    break;
                }
                sums[row].Overlap += outcome.Overlap;
                sums[row].Returned += outcome.Overlap == neurons;
            } catch (...) {
                // An exception leaving a thread's function would end the program, so the first one
                // is kept and rethrown on the calling thread. The lock taken in the try block is
                // already released here.
                const std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                halt = true;
            }
        }
    };
    // Never more threads than trials: 3 trials on 8 cores start 3.
    const int threads = static_cast<int>(std::max<std::int64_t>(
        1, std::min<std::int64_t>(setup.Threads > 0 ? setup.Threads : UsableCores(), total)));
    {
        // The end of this block joins the workers, which is why `failure` and `sums` can be read
        // below without the mutex.
        std::vector<std::jthread> workers;
        workers.reserve(threads);
        for (int t = 0; t < threads; ++t)
            workers.emplace_back(work);
    }
    if (failure)
        std::rethrow_exception(failure);
    BasinResult result;
    // A cancel seen only after the last trial also counts: the rows stay empty and Radius stays
    // -1.
    if (halt || (cancel && cancel->load())) {
        result.Cancelled = true;
        return result;
    }
    const double trials = setup.Trials;
    for (std::size_t r = 0; r < distances.size(); ++r)
        result.Rows.push_back({distances[r], static_cast<double>(distances[r]) / neurons,
                               static_cast<double>(sums[r].Returned) / trials,
                               static_cast<double>(sums[r].Overlap) / (trials * neurons)});
    result.Radius = BasinRadius(result.Rows);
    return result;
}

} // namespace

void CheckBasin(const BasinSetup& setup, int neurons, int patterns) {
    Require(setup.DistanceFrom >= 0, "Der kleinste Abstand darf nicht negativ sein.");
    Require(setup.DistanceTo >= setup.DistanceFrom,
            "Der größte Abstand darf nicht kleiner als der kleinste sein.");
    Require(setup.DistanceTo <= neurons,
            "Der größte Abstand darf nicht größer als die Zahl der Neuronen sein.");
    Require(setup.DistanceStep >= 1, "Die Schrittweite des Abstands muss mindestens 1 sein.");
    // The quotient is one less than the number of rows, hence the strict comparison. The step has
    // to be checked before it divides.
    Require((static_cast<std::int64_t>(setup.DistanceTo) - setup.DistanceFrom) /
                    setup.DistanceStep <
                MaxDistances,
            "Der Bereich der Abstände hat zu viele Werte.");
    Require(patterns >= 1, "Das Netz hat keine Muster.");
    Require(setup.Pattern >= 0 && setup.Pattern < patterns,
            "Die Musternummer liegt außerhalb der gespeicherten Muster.");
    Require(setup.Trials >= 1, "Es muss mindestens einen Versuch je Abstand geben.");
    Require(setup.Threads >= 0, "Die Zahl der Threads darf nicht negativ sein.");
}

// The first row below 0.9 ends the search, even if later ones recover: shares 1, 0.94, 0.8 and
// 0.92 at r = 0, 5, 10 and 15 give 5. Exactly 45 of 50 still passes.
int BasinRadius(const std::vector<BasinRow>& rows) {
    int radius = -1;
    for (const BasinRow& row : rows) {
        if (row.ReturnShare < 0.9)
            break;
        radius = row.Distance;
    }
    return radius;
}

BasinResult RunBasin(const Net& net, const BasinSetup& setup, const std::atomic<bool>* cancel) {
    CheckBasin(setup, net.NeuronCount(), net.PatternHigh() + 1);
    struct Slot {
        std::optional<Net> Copy;
        std::vector<int> Order;
    };
    return RunAll<Slot>(setup, net.NeuronCount(), cancel,
                        [&](int r, int trial, Slot& slot, const std::atomic<bool>* halt) {
                            // Each worker copies `net` at its first trial, while others may
                            // already be running, so the caller must leave `net` unchanged until
                            // the call returns.
                            if (!slot.Copy) {
                                slot.Copy.emplace(net);
                                // The trials already occupy the cores, so each network keeps to
                                // its own thread.
                                slot.Copy->SetThreadLimit(1);
                                slot.Order.resize(net.NeuronCount());
                            }
                            // The seed takes the distance itself, not its row number, so a given r
                            // repeats the same trials in a different range.
                            SeededRandom random(
                                SeededRandom::Derive(setup.Seed, static_cast<std::uint64_t>(r),
                                                     static_cast<std::uint64_t>(trial)));
                            return RunFrom(*slot.Copy, setup, r, random, slot.Order, halt);
                        });
}

BasinResult RunBasin(const BasinSetup& setup, const std::atomic<bool>* cancel) {
    Require(setup.Columns >= 1, "Die Spaltenzahl muss mindestens 1 sein.");
    Require(setup.Rows >= 1, "Die Zeilenzahl muss mindestens 1 sein.");
    // The product is checked in 64 bits before it is formed as an int below.
    Require(static_cast<std::int64_t>(setup.Columns) * setup.Rows <=
                std::numeric_limits<int>::max(),
            "Das Netz hat zu viele Neuronen.");
    Require(setup.Patterns >= 1, "Die Musterzahl muss mindestens 1 sein.");
    const int n = setup.Columns * setup.Rows;
    CheckBasin(setup, n, setup.Patterns);
    CheckRule(setup.Rule);
    struct Slot {
        std::vector<int> Order;
    };
    return RunAll<Slot>(
        setup, n, cancel, [&](int r, int trial, Slot& slot, const std::atomic<bool>* halt) {
            // Patterns, flips and updates draw from this generator in that order; changing the
            // order would change the results for a given seed.
            SeededRandom random(SeededRandom::Derive(setup.Seed, static_cast<std::uint64_t>(r),
                                                     static_cast<std::uint64_t>(trial)));
            Net net(setup.Columns, setup.Rows);
            net.SetThreadLimit(1);
            net.ReplacePatterns(RandomPatterns(setup.Patterns, n, random));
            // Learning that stops early is reported as a cancelled trial, which halts the whole
            // run.
            if (!net.LearnWeights(setup.Rule, halt))
                return Outcome{0, true};
            slot.Order.resize(n);
            return RunFrom(net, setup, r, random, slot.Order, halt);
        });
}

std::string BasinCsv(const std::vector<BasinRow>& rows) {
    std::string text = "r,r/N,return_share,mean_overlap\n";
    for (const BasinRow& row : rows) {
        text += std::to_string(row.Distance);
        for (const double value : {row.Share, row.ReturnShare, row.MeanOverlap}) {
            // The shortest form of a double needs at most 24 characters, so the buffer always
            // suffices.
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
