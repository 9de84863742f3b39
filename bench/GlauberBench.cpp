// SPDX-License-Identifier: GPL-3.0-or-later
// Glauber dynamics: the speed of updates at a temperature on a large network, and the mean final
// overlap of a small one beside the mean-field law m = tanh(m / T).
#include "bench/Timing.h"
#include "model/Netz.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using namespace ormasto;

/* A side x side network learned by Hebb from `patterns` random patterns, in pattern 0. */
Net Learned(int side, int patterns, SeededRandom& random) {
    Net net(side, side);
    net.InitPatterns(patterns);
    for (int k = 0; k < patterns; ++k) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                net.SetNeuron(x, y, random.Below(2) ? 1 : -1);
        net.StorePattern(k);
    }
    net.LearnWeights();
    net.RecallPattern(0);
    return net;
}

double Overlap(const Net& net) {
    std::int64_t m = 0;
    const int side = net.HighX() + 1;
    for (int i = 0; i < net.NeuronCount(); ++i)
        m += net.PatternValue(0, i % side, i / side) * net.GetNeuron(i % side, i / side);
    return static_cast<double>(m) / net.NeuronCount();
}

void Speed() {
    SeededRandom random(1);
    Net net = Learned(1000, 10, random);
    constexpr std::int64_t updates = 10'000'000;
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        net.RunAtTemperature(0.5, updates, RunControl{}, random);
        times.push_back(Seconds(Clock::now() - start));
    }
    std::printf("Glauber, 1000 x 1000, P = 10, T = 0.5: 10^7 updates in %.3f s (median of 3; "
                "target < 2 s), final overlap %.4f\n",
                Median(times), Overlap(net));
}

/* The solution of m = tanh(m / T) with m > 0, 0 at and above T = 1. */
double MeanField(double t) {
    if (t >= 1)
        return 0;
    double m = 1;
    for (int i = 0; i < 10000; ++i)
        m = std::tanh(m / t);
    return m;
}

void MeanFieldRow() {
    constexpr int trials = 100;
    std::printf("Mean field, P = 1, N = 400, Hebb, from the pattern, 50 N updates, %d trials:\n",
                trials);
    std::printf("  T     measured  spread   tanh theory\n");
    for (const double t : {0.5, 0.8, 0.9, 1.2}) {
        double sum = 0;
        double squares = 0;
        for (int trial = 0; trial < trials; ++trial) {
            SeededRandom random(SeededRandom::Derive(1, static_cast<std::uint64_t>(t * 1000),
                                                     static_cast<std::uint64_t>(trial)));
            Net net = Learned(20, 1, random);
            net.RunAtTemperature(t, 50 * 400, RunControl{}, random);
            const double m = Overlap(net);
            sum += m;
            squares += m * m;
        }
        const double mean = sum / trials;
        std::printf("  %.1f   %.4f    %.4f   %.4f\n", t, mean,
                    std::sqrt(std::max(0.0, squares / trials - mean * mean)), MeanField(t));
    }
}

} // namespace

int main() {
    Speed();
    MeanFieldRow();
}
