// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <random>
#include <vector>

namespace ormasto::bench {

/* The benchmarks' network: P random patterns of a square grid, learned, and a start that is
   pattern 0 with a fifth of its neurons flipped. */
constexpr int PatternCount = 5;

/* Patterns by pattern, then neuron index, each value +1 or -1. */
inline std::vector<std::vector<int>> RandomPatterns(int n, unsigned seed,
                                                    int count = PatternCount) {
    std::mt19937 gen(seed);
    std::vector<std::vector<int>> patterns(count, std::vector<int>(n));
    for (auto& pattern : patterns)
        for (int& v : pattern)
            v = gen() % 2 ? 1 : -1;
    return patterns;
}

/* The pattern with exactly n / share of its neurons, chosen at random, flipped. */
inline std::vector<int> Distorted(std::vector<int> pattern, unsigned seed, int share = 5) {
    std::vector<int> order(pattern.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    for (std::size_t k = 0; k < pattern.size() / share; ++k)
        pattern[order[k]] = -pattern[order[k]];
    return pattern;
}

/* Sets the state of a network of the given side to values by neuron index. */
template <class Network> void SetState(Network& net, int side, const std::vector<int>& values) {
    for (int i = 0; i < side * side; ++i)
        net.SetNeuron(i % side, i / side, values[i]);
}

/* Stores the patterns in a network of the given side. */
template <class Network>
void StorePatterns(Network& net, int side, const std::vector<std::vector<int>>& patterns) {
    net.InitPatterns(static_cast<int>(patterns.size()));
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        SetState(net, side, patterns[k]);
        net.StorePattern(static_cast<int>(k));
    }
}

} // namespace ormasto::bench
