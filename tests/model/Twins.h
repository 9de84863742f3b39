// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Netz.h"
#include "tests/support/LiteralNet.h"

#include <cmath>
#include <random>
#include <vector>

namespace ormasto {

/* p patterns of n random values +1 and -1 each, by pattern then neuron index. */
inline std::vector<std::vector<int>> RandomPatterns(int p, int n, std::mt19937& gen) {
    std::vector<std::vector<int>> patterns(p, std::vector<int>(n));
    for (auto& pattern : patterns)
        for (int& v : pattern)
            v = gen() % 2 ? 1 : -1;
    return patterns;
}

/* A network and its literal twin, set up alike: the network through its operations, the
   reference through its fields. */
struct Twins {
    Net net;
    LiteralNet literal;

    Twins(int x, int y) : net(x, y), literal(x, y) {}

    /* By neuron index, in both. */
    void SetNeuron(int i, int s) {
        net.SetNeuron(i % literal.X, i / literal.X, s);
        literal.SetIndex(i, s);
    }

    /* Weights m * 2^e, m in (-1, 1), |e| <= exponents, through SetWeight: of widely varied
       magnitude, so that any reordering of a sum changes its rounding. */
    void RandomWeights(std::mt19937_64& gen, int exponents) {
        std::uniform_real_distribution<double> mantissa(-1, 1);
        std::uniform_int_distribution<int> exponent(-exponents, exponents);
        for (int i = 0; i < literal.N; ++i)
            for (int j = i + 1; j < literal.N; ++j) {
                const double w = std::ldexp(mantissa(gen), exponent(gen));
                net.SetWeight(i, j, w);
                literal.SetWeight(i, j, w);
            }
    }

    /* Every neuron +1 or -1 at random; with `odd`, every seventh from neuron 3 on 2 instead, a
       value that only the picture import's SetNeuron may store. */
    void RandomStates(std::mt19937_64& gen, bool odd = false) {
        for (int i = 0; i < literal.N; ++i)
            SetNeuron(i, odd && i % 7 == 3 ? 2 : gen() % 2 ? 1 : -1);
    }

    /* p random patterns, stored and learned by the network, the literal weights learned from
       the same; the state is left at the last pattern. */
    std::vector<std::vector<int>> Learn(std::mt19937_64& gen, int p) {
        std::vector<std::vector<int>> patterns(p, std::vector<int>(literal.N));
        net.InitPatterns(p);
        literal.InitPatterns(p);
        for (int k = 0; k < p; ++k) {
            for (int i = 0; i < literal.N; ++i)
                SetNeuron(i, patterns[k][i] = gen() % 2 ? 1 : -1);
            net.StorePattern(k);
            literal.StorePattern(k);
        }
        net.LearnWeights();
        literal.LearnWeights();
        return patterns;
    }

    /* The state: the pattern with each neuron flipped at the given chance. */
    void Distorted(std::mt19937_64& gen, const std::vector<int>& pattern, double chance) {
        std::bernoulli_distribution flip(chance);
        for (int i = 0; i < literal.N; ++i)
            SetNeuron(i, flip(gen) ? -pattern[i] : pattern[i]);
    }

    /* Every third neuron gets the threshold that ties with its field now. */
    void TieThresholds() {
        for (int i = 0; i < literal.N; i += 3) {
            const double tie = literal.Field(i);
            net.SetThreshold(i, tie);
            literal.SetThreshold(i, tie);
        }
    }
};

} // namespace ormasto
