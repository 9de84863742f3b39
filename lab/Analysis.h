// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Netz.h"

#include <cstdint>
#include <vector>

namespace ormasto {

/* How the state stands to one of the patterns held now. */
struct PatternMatch {
    std::int64_t Overlap = 0; // m = sum over i of p(i) * s(i), from -N to N
    double Share = 0;         // m / N, from -1 to 1
    int Distance = 0;         // Hamming distance of the state to the pattern, (N - m) / 2
    int InverseDistance =
        0; // to the inverted pattern, which the network stores as well: N - Distance
};

/* A look at a network at one moment; plain values that outlive it. */
struct Analysis {
    double Energy = 0;
    std::vector<PatternMatch> Patterns; // by pattern number
    /* The pattern with the smallest Hamming distance to the state or, by NearestInverse, to
       its inverse; the lowest number among equals, the pattern before its inverse. -1 while
       the network holds no patterns. */
    int Nearest = -1;
    bool NearestInverse = false;
    int Unstable = 0; // the neurons that an update would change now
    bool Stable() const { return Unstable == 0; }
};

/* E = -1/2 sum over i != j of w(i, j) s(i) s(j) + sum over i of theta(i) s(i), as the network's
   coupling computes it (Net::Energy): for learned weights from the overlaps with the patterns
   learned from, in O(N + P), since sum over i != j of S(i, j) s(i) s(j) = sum over k of
   m_k^2 - P * N, with S(i, j) = N * w(i, j) before the weight's rounding. Explicit weights are
   summed pair by pair, in O(N^2). */
double Energy(const Net& net);
/* The first term of the energy alone, -1/2 sum over i != j of w(i, j) s(i) s(j). */
double PairEnergy(const Net& net);

/* The energy, every pattern's match and the stability verdict: O(N * P) for learned weights
   (a few milliseconds on 200 x 200 with 10 patterns), O(N^2) for explicit ones. */
Analysis Analyse(const Net& net);

/* The state by neuron index. */
std::vector<int> StateOf(const Net& net);

/* m = sum over i of p_k(i) * state[i], for pattern k held now and a state by neuron index. */
std::int64_t PatternOverlap(const Net& net, int k, const std::vector<int>& state);

} // namespace ormasto
