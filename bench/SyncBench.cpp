// SPDX-License-Identifier: GPL-3.0-or-later
// Synchronous sweeps of a large learned network on every core, one line each.
#include "bench/Timing.h"
#include "model/Netz.h"
#include "platform/Cores.h"
#include "platform/Random.h"

#include <cstdio>
#include <vector>

namespace {

using namespace ormasto;

constexpr int Side = 1000;
constexpr int Patterns = 10;
constexpr double Target = 0.050; // seconds a sweep

/* Side x Side, Patterns random patterns learned by Hebb's rule, the state random. */
Net Learned(SeededRandom& random) {
    Net net(Side, Side);
    net.InitPatterns(Patterns);
    std::vector<std::vector<int>> patterns(Patterns, std::vector<int>(net.NeuronCount()));
    for (std::vector<int>& pattern : patterns)
        for (int& s : pattern)
            s = random.Below(2) == 0 ? 1 : -1;
    net.ReplacePatterns(std::move(patterns));
    net.LearnWeights();
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            net.SetNeuron(x, y, random.Below(2) == 0 ? 1 : -1);
    return net;
}

} // namespace

int main() {
    SeededRandom random(1);
    const Net start = Learned(random);
    // One sweep: the decisions of every neuron, the changes applied, and the next decisions that
    // would tell a fixed point (RunSynchronous(1) makes both).
    std::vector<double> once;
    for (int run = 0; run < 5; ++run) {
        Net net = start;
        const auto began = Clock::now();
        const SweepReport report = net.RunSynchronous(1, RunControl{});
        once.push_back(Seconds(Clock::now() - began));
        if (report.Sweeps != 1)
            std::printf("unexpected: %d sweeps\n", report.Sweeps);
    }
    Net net = start;
    const auto began = Clock::now();
    const SweepReport report = net.RunSynchronous(MostSweeps, RunControl{});
    const double whole = Seconds(Clock::now() - began);
    const double perSweep = whole / (report.Sweeps + 1); // +1: the sweep that saw the end
    const double median = Median(once);
    std::printf("synchronous, %d x %d, P = %d, %d cores: one sweep and its check %.1f ms; "
                "from a random state %d sweeps to %s in %.1f ms, %.1f ms a sweep (target < "
                "%.0f ms): %s\n",
                Side, Side, Patterns, UsableCores(), median * 1e3, report.Sweeps,
                report.End == SweepEnd::FixedPoint ? "a fixed point"
                : report.End == SweepEnd::TwoCycle ? "a 2-cycle"
                                                   : "neither",
                whole * 1e3, perSweep * 1e3, Target * 1e3, perSweep < Target ? "met" : "missed");
}
