// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Basin.h"

#include "lab/Analysis.h"
#include "lab/Dynamics.h"
#include "lab/Experiments.h"
#include "lab/RandomPatterns.h"
#include "platform/Cores.h"
#include "platform/Random.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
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
    net.RecallPattern(setup.Pattern);
    std::iota(order.begin(), order.end(), 0);
    const int n = net.NeuronCount();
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
    std::atomic<bool> halt{control.Cancel && control.Cancel->load()};
    std::mutex mutex; // guards everything below
    std::condition_variable changed;
    std::int64_t done = 0;
    std::exception_ptr failure;
    const int threads = static_cast<int>(std::max<std::int64_t>(
        1, std::min<std::int64_t>(setup.Threads > 0 ? setup.Threads : UsableCores(), total)));
    int running = threads;
    const auto work = [&] {
        Slot slot;
        for (std::int64_t t = next++; t < total && !halt; t = next++) {
            const std::size_t row = static_cast<std::size_t>(t / setup.Trials);
            try {
                const Outcome outcome =
                    trial(distances[row], static_cast<int>(t % setup.Trials), slot, &halt);
                const std::lock_guard lock(mutex);
                if (!outcome.Cancelled) {
                    sums[row].Overlap += outcome.Overlap;
                    sums[row].Returned += outcome.Overlap == neurons;
                    ++sums[row].Finished;
                    ++done;
                }
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                halt = true;
            }
            changed.notify_one();
        }
        const std::lock_guard lock(mutex);
        --running;
        changed.notify_one();
    };
    const double trials = setup.Trials;
    const auto rowOf = [&](std::size_t r) {
        return BasinRow{distances[r], static_cast<double>(distances[r]) / neurons,
                        static_cast<double>(sums[r].Returned) / trials,
                        static_cast<double>(sums[r].Overlap) / (trials * neurons)};
    };
    std::size_t rowsTold = 0;
    // Under the lock; unlocks it while the rows are told.
    const auto tellRows = [&](std::unique_lock<std::mutex>& lock) {
        while (control.RowDone && rowsTold < rows && sums[rowsTold].Finished == setup.Trials) {
            const BasinRow row = rowOf(rowsTold++);
            lock.unlock();
            control.RowDone(row);
            lock.lock();
        }
    };
    bool cancelled = halt;
    std::int64_t told = -1;
    {
        std::vector<std::jthread> workers;
        workers.reserve(threads);
        for (int t = 0; t < threads; ++t)
            workers.emplace_back(work);
        std::unique_lock lock(mutex);
        for (;;) {
            if (control.Cancel && control.Cancel->load() && !halt) {
                cancelled = true;
                halt = true;
            }
            if (control.Progress && done != told) {
                told = done;
                lock.unlock();
                control.Progress(told, total);
                lock.lock();
            }
            if (!failure)
                tellRows(lock);
            if (running == 0)
                break;
            changed.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    // The last trials may have ended while the report before was being told.
    if (control.Progress && done != told)
        control.Progress(done, total);
    if (failure)
        std::rethrow_exception(failure);
    {
        std::unique_lock lock(mutex);
        tellRows(lock);
    }
    BasinResult result;
    for (std::size_t r = 0; r < rows && sums[r].Finished == setup.Trials; ++r)
        result.Rows.push_back(rowOf(r));
    result.Cancelled = cancelled && result.Rows.size() < rows;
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
