// SPDX-License-Identifier: GPL-3.0-or-later
// Recording a run: its cost to the run, the time to replay any position of the largest recording
// and the memory it holds.
#include "bench/Timing.h"
#include "model/Netz.h"
#include "model/Recording.h"
#include "platform/Random.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace ormasto;

/* A side x side network learned by Hebb from 10 random patterns, the state random. */
Net Learned(int side, SeededRandom& random) {
    Net net(side, side);
    net.InitPatterns(10);
    for (int k = 0; k <= net.PatternHigh(); ++k) {
        // Each pattern is drawn into the network's own state first, because StorePattern is given
        // only the index k and no values.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                net.SetNeuron(x, y, random.Below(2) ? 1 : -1);
        net.StorePattern(k);
    }
    net.LearnWeights();
    // The loop above leaves the last pattern drawn in the state, so the neurons are drawn again to
    // give the runs a random start.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            net.SetNeuron(x, y, random.Below(2) ? 1 : -1);
    return net;
}

// Lists the neurons by index, using the network's own mapping from index to x and y; RunsOf hands
// the list to each Recording as its starting state.
std::vector<int> StateOf(const Net& net) {
    std::vector<int> state(static_cast<std::size_t>(net.NeuronCount()));
    for (int i = 0; i < net.NeuronCount(); ++i)
        state[i] = net.GetNeuron(net.IndexToX(i), net.IndexToY(i));
    return state;
}

struct Timed {
    double Seconds = 0;
    std::int64_t Flips = 0;
};

/* The medians of 5 runs of `updates` at temperature t from `start` without and with a recording,
   taken in turns so that both meet the machine alike; the last recording is kept in *kept. */
std::pair<Timed, Timed> RunsOf(const Net& start, double t, std::int64_t updates,
                               std::unique_ptr<Recording>* kept) {
    // Indexed by `record`: times[0] holds the runs without a recording, times[1] those with one.
    std::vector<double> times[2];
    std::int64_t flips = 0;
    for (int run = 0; run < 10; ++run) {
        const bool record = run % 2 == 1;
        // A fresh copy of the start and the same seed give all ten runs the same beginning and the
        // same random sequence, so the flips of the last run can stand for both results. Copying
        // and creating the recording come before the clock starts and stay out of the figure.
        Net net = start;
        auto recording = record ? std::make_unique<Recording>(StateOf(start)) : nullptr;
        RunControl control;
        control.Record = recording.get();
        SeededRandom random(7);
        const auto began = Clock::now();
        flips = net.RunAtTemperature(t, updates, control, random).Flips;
        times[record].push_back(Seconds(Clock::now() - began));
        // Moved only after the time is taken. Each recorded run replaces the recording kept before
        // it; without `kept` the recording is freed at the end of the pass.
        if (record && kept != nullptr)
            *kept = std::move(recording);
    }
    return {{Median(times[0]), flips}, {Median(times[1]), flips}};
}

// The overhead is the ratio of the two medians less one: 1.00 s without and 1.08 s with a
// recording print +8.0 %.
void Cost(int side, double t, std::int64_t updates, std::unique_ptr<Recording>* kept = nullptr) {
    SeededRandom random(1);
    const Net start = Learned(side, random);
    const auto [plain, recorded] = RunsOf(start, t, updates, kept);
    std::printf("%4d x %-4d P = 10, T = %.1f, %lld updates, %lld flips: %.3f s without recording, "
                "%.3f s with, %+.1f %% (target <= 10 %%)\n",
                side, side, t, static_cast<long long>(updates), static_cast<long long>(plain.Flips),
                plain.Seconds, recorded.Seconds, (recorded.Seconds / plain.Seconds - 1) * 100);
}

void Scrub(const Recording& recording) {
    SeededRandom random(3);
    std::vector<int> state;
    std::vector<double> times;
    for (int probe = 0; probe < 200; ++probe) {
        // The + 1 makes both ends reachable: 5 flips give k from 0 to 5. It also keeps the divisor
        // above zero for a recording without flips.
        const std::int64_t k = static_cast<std::int64_t>(
            random.Bits() % static_cast<std::uint64_t>(recording.Flips() + 1));
        const auto began = Clock::now();
        recording.StateAt(k, state);
        recording.UpdateAt(k);
        times.push_back(Seconds(Clock::now() - began));
    }
    std::printf("scrub, %d neurons, %lld flips: 200 random positions, median %.2f ms, slowest "
                "%.2f ms (target < 100 ms)\n",
                recording.NeuronCount(), static_cast<long long>(recording.Flips()),
                Median(times) * 1e3, *std::max_element(times.begin(), times.end()) * 1e3);
}

} // namespace

int main() {
    std::printf("Recording (model/Recording.h), RunAtTemperature, median of 5:\n");
    Cost(100, 0, 2'000'000);
    Cost(100, 2, 2'000'000);
    Cost(1000, 0, 10'000'000);
    std::unique_ptr<Recording> largest;
    Cost(1000, 2, 21'000'000, &largest);
    std::printf("recording of %lld flips (cut: %s): %.1f MB while it grows, ",
                static_cast<long long>(largest->Flips()), largest->Cut() ? "yes" : "no",
                static_cast<double>(largest->Bytes()) / 1e6);
    // The size while growing has to be printed before this call, and Scrub below then times the
    // compacted form.
    largest->Compact();
    std::printf("%.1f MB once compacted (%.2f bytes a flip)\n",
                static_cast<double>(largest->Bytes()) / 1e6,
                static_cast<double>(largest->Bytes()) / static_cast<double>(largest->Flips()));
    Scrub(*largest);
}
