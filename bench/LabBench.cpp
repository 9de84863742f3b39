// SPDX-License-Identifier: GPL-3.0-or-later
// The lab's figures: the analysis after a click on a large grid and the capacity sweeps, one
// line each. A sweep that runs past its time limit is cancelled and says how far it came.
#include "bench/Timing.h"
#include "lab/Analysis.h"
#include "lab/Capacity.h"
#include "lab/Dynamics.h"
#include "lab/Phase.h"
#include "model/Netz.h"
#include "model/Rule.h"
#include "platform/Cores.h"
#include "platform/Random.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

using namespace ormasto;

/* Times `work` until a second has passed and at least three times; the median in seconds. */
template <class Work> double MedianSeconds(const Work& work) {
    std::vector<double> times;
    const auto began = Clock::now();
    // The count comes first, so slow work still gives three samples: calls of 0.4 s stop after the
    // third, at 1.2 s. The cap of 1000 ends quick work early, so calls of 10 microseconds stop
    // after about 10 ms.
    while (times.size() < 3 ||
           (Clock::now() - began < std::chrono::seconds(1) && times.size() < 1000)) {
        const auto start = Clock::now();
        work();
        times.push_back(Seconds(Clock::now() - start));
    }
    return Median(times);
}

// Builds one seeded network and takes two medians on it, first of a click with its analysis, then
// of the stability check alone. The second is timed in a loop of its own, not inside the first.
void AnalysisAfterAClick() {
    constexpr int side = 200, patterns = 10;
    const auto built = Clock::now();
    Net net(side, side);
    SeededRandom random(1);
    net.InitPatterns(patterns);
    for (int k = 0; k < patterns; ++k) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                net.SetNeuron(x, y, random.Below(2) ? 1 : -1);
        net.StorePattern(k);
    }
    net.LearnWeights();
    net.RecallPattern(0);
    Distort(net, 10, random);
    std::printf("Analysis: a %d x %d network with %d patterns built and learned in %.2f s\n", side,
                side, patterns, Seconds(Clock::now() - built));
    // Clicks on two cells in turn keep the state within a few flips of where it started.
    int click = 0;
    const double analyse = MedianSeconds([&] {
        ++click;
        // The two cells are toggled as (2,1), (1,1), (2,1), (1,1), which brings back the starting
        // state after four calls, so the state is at most two flips away however often the work is
        // repeated.
        net.ToggleNeuron(click % 2 + 1, 1);
        Analyse(net);
    });
    const double stable = MedianSeconds([&] { (void)net.UnstableCount(); });
    std::printf("Analysis after a click, %d x %d, P = %d: median %.3f ms (target under 5 ms), of "
                "which the stability check %.3f ms\n",
                side, side, patterns, analyse * 1e3, stable * 1e3);
}

/* What the analysis window pays when the patterns change: packing them, and comparing every two
   of them. */
void PatternSimilarityFigures() {
    struct Size {
        int Side, Patterns;
    };
    // The sizes load the two steps differently: 300 patterns form 44,850 distinct pairs but 20
    // form only 190, while the neurons of a pattern grow from 10,000 to 1,000,000.
    for (const Size size : {Size{100, 300}, Size{200, 300}, Size{1000, 20}}) {
        Net net(size.Side, size.Side);
        SeededRandom random(1);
        std::vector<std::vector<int>> patterns(size.Patterns, std::vector<int>(net.NeuronCount()));
        for (auto& pattern : patterns)
            for (int& v : pattern)
                v = random.Below(2) ? 1 : -1;
        net.ReplacePatterns(std::move(patterns));
        // Declared outside the timed work so that the last packing remains as the input of the
        // comparison below.
        PatternBits bits;
        const double pack = MedianSeconds([&] { bits = PackPatterns(net); });
        const double compare = MedianSeconds([&] { (void)ComparePatterns(bits); });
        std::printf("Pattern similarity, %d x %d, P = %d: packing %.3f ms, comparing every pair "
                    "%.3f ms\n",
                    size.Side, size.Side, size.Patterns, pack * 1e3, compare * 1e3);
    }
}

/* Runs the sweep with a time limit; prints its time, or how far it came. */
void Sweep(const char* name, const CapacitySetup& setup, double target, double limit) {
    // Written by the watchdog thread while the sweep may be reading it through the control's
    // pointer, hence atomic.
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Declared after the mutex, the condition variable and the flag it uses, so it is destroyed,
    // and thereby joined, before any of them goes away.
    std::jthread watchdog([&] {
        std::unique_lock lock(mutex);
        // The predicate's value is returned, so only a limit that passes with `done` still false
        // cancels the sweep. A spurious wake-up goes back to waiting, and a sweep that finished
        // before this thread began to wait is seen at once.
        if (!finished.wait_for(lock, std::chrono::duration<double>(limit), [&] { return done; }))
            cancel = true;
    });
    std::int64_t trials = 0, total = 0;
    CapacityControl control;
    control.Cancel = &cancel;
    // Keeps the latest counts reported, which are printed once the sweep has returned.
    control.Progress = [&](std::int64_t d, std::int64_t t) {
        trials = d;
        total = t;
    };
    const auto start = Clock::now();
    CapacityResult result;
    bool fitted = true;
    try {
        result = RunCapacity(setup, control);
    } catch (const std::bad_alloc&) {
        fitted = false;
    }
    const double seconds = Seconds(Clock::now() - start);
    {
        // Set under the mutex so that the change cannot fall between the watchdog's check of the
        // flag and its going to sleep, where the notification would be lost.
        const std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    if (!fitted) {
        std::printf("%s: not enough memory for the networks after %.1f s (the machine's memory is "
                    "shared)\n",
                    name, seconds);
        return;
    }
    // The target and the limit are separate: the target is only printed, the limit is what
    // cancels. For a cancelled sweep the counts are the last ones reported.
    if (result.Cancelled)
        std::printf("%s: cancelled after %.1f s with %lld of %lld trials done, %zu rows (target "
                    "under %.0f s)\n",
                    name, seconds, static_cast<long long>(trials), static_cast<long long>(total),
                    result.Rows.size(), target);
    else
        std::printf("%s: %.2f s for %lld trials (target under %.0f s)\n", name, seconds,
                    static_cast<long long>(total), target);
}

} // namespace

int main() {
    // Line buffering shows each figure as soon as it is done, also when the output goes to a pipe
    // or a file, which matters with sweeps that may take minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Cores: %u in the machine, %d usable by this process\n",
                std::thread::hardware_concurrency(), UsableCores());
    AnalysisAfterAClick();
    PatternSimilarityFigures();

    // With 400 neurons, P = 100 is a load P / N of 0.25.
    const CapacitySetup small{.Columns = 20,
                              .Rows = 20,
                              .PatternsFrom = 1,
                              .PatternsTo = 100,
                              .PatternsStep = 1,
                              .NoisePercent = 10,
                              .Trials = 50,
                              .StepFactor = 10};
    Sweep("Capacity sweep 20 x 20, P = 1..100, 50 trials, all cores", small, 5, 120);

    // In steps of 50 from 1 the last value not above 2000 is 1951, a load of about 0.2 on 10,000
    // neurons, and there are 40 values of P.
    const CapacitySetup large{.Columns = 100,
                              .Rows = 100,
                              .PatternsFrom = 1,
                              .PatternsTo = 2000,
                              .PatternsStep = 50,
                              .NoisePercent = 10,
                              .Trials = 20,
                              .StepFactor = 10};
    Sweep("Capacity sweep 100 x 100, P = 1..2000 step 50, 20 trials, all cores", large, 60, 300);

    // P goes up to the number of neurons, 400, a load of 1, far beyond the first sweep's range.
    const CapacitySetup compared{.Columns = 20,
                                 .Rows = 20,
                                 .PatternsFrom = 4,
                                 .PatternsTo = 400,
                                 .PatternsStep = 4,
                                 .NoisePercent = 10,
                                 .Trials = 20,
                                 .StepFactor = 10,
                                 .Rules = {{RuleKind::Hebb},
                                           {RuleKind::Storkey},
                                           {RuleKind::PseudoInverse},
                                           {RuleKind::DensePolynomial, 3}}};
    Sweep("Comparison sweep 20 x 20 of Hebb, Storkey, pseudo-inverse and dense n = 3, P = "
          "4..400 step 4, 20 trials, all cores",
          compared, 20, 300);

    // The 20 values of P and 16 temperatures make 320 cells, or 6400 trials at 20 each. This run
    // goes without the watchdog of the sweeps, so it is not cut off at a time limit.
    PhaseSetup phase;
    phase.Capacity = {.Columns = 20,
                      .Rows = 20,
                      .PatternsFrom = 1,
                      .PatternsTo = 80,
                      .PatternsStep = 4,
                      .NoisePercent = 10,
                      .Trials = 20,
                      .StepFactor = 20};
    phase.TemperatureFrom = 0;
    phase.TemperatureTo = 1.5;
    phase.TemperatureStep = 0.1;
    const auto start = Clock::now();
    const PhaseResult cells = RunPhase(phase);
    std::printf("Phase diagram 20 x 20, P = 1..77 step 4 (20 values) x T = 0..1.5 step 0.1 (16 "
                "values), 20 trials, step factor 20, all cores: %.2f s for %zu cells (target "
                "under 30 s)\n",
                Seconds(Clock::now() - start), cells.Rows.size());
    return 0;
}
