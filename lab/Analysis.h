// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Netz.h"

#include <cstdint>
#include <string>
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

/* What the state is, as the analysis names it. */
struct StateName {
    enum class Kind {
        None,      // no patterns held
        Pattern,   // the state is pattern `Pattern`
        Inverse,   // the state is the inverse of pattern `Pattern`
        Spurious,  // stable but neither: a spurious state, nearest pattern `Pattern` by |m|
        Unsettled, // neither, and not stable yet: nearest pattern `Pattern` by |m|
    };
    Kind What = Kind::None;
    int Pattern = -1;
    bool operator==(const StateName&) const = default;
};

/* The lowest-numbered pattern the state equals, else the lowest whose inverse it equals, else
   the pattern of the largest |m|, the lowest number among equals. */
StateName NameState(const Analysis& analysis);
/* "gespeichertes Muster k", "Inverse von Muster k", "Scheinzustand (kein gespeichertes Muster),
   am nächsten an Muster k", "nicht stabil, am nächsten an Muster k"; empty for Kind::None.
   UTF-8. */
std::string StateNameText(const StateName& name);

/* The patterns held now, one bit a neuron (set for +1: bit i % 64 of word i / 64 of the
   pattern's words), so that two of them are compared by popcounts. */
struct PatternBits {
    int Columns = 0;
    int Rows = 0;
    int Words = 0;                   // a pattern's, (N + 63) / 64
    std::vector<std::uint64_t> Bits; // pattern k from word k * Words; unused bits 0
    int Count() const { return Words == 0 ? 0 : static_cast<int>(Bits.size()) / Words; }
    int Neurons() const { return Columns * Rows; }
    /* 0 <= k < Count(), 0 <= x < Columns, 0 <= y < Rows */
    bool Active(int k, int x, int y) const;
    bool operator==(const PatternBits&) const = default;
};

PatternBits PackPatterns(const Net& net);

/* The overlaps of every two patterns, D(mu, nu) = xi^mu . xi^nu = N - 2 popcount(xi^mu xor
   xi^nu), exact; C(mu, nu) = D(mu, nu) / N. O(P^2 N / 64): for 300 patterns of 100 x 100 some
   milliseconds. */
struct PatternSimilarity {
    int Count = 0;
    int Neurons = 0;
    std::vector<std::int64_t> Dots; // row by row, Count x Count
    /* The pair mu < nu of the largest |D| off the diagonal, the first such pair in row order;
       -1 for fewer than two patterns. */
    int First = -1;
    int Second = -1;
    std::int64_t Dot(int mu, int nu) const {
        return Dots[static_cast<std::size_t>(mu) * Count + nu];
    }
    double C(int mu, int nu) const { return static_cast<double>(Dot(mu, nu)) / Neurons; }
};

PatternSimilarity ComparePatterns(const PatternBits& patterns);

/* A sentence on the most similar pair: how many of the neurons they share (or, for a negative
   overlap, in how many they differ) and what that means for the Hebb rule. Empty for fewer than
   two patterns. UTF-8. */
std::string SimilarityText(const PatternSimilarity& similarity);

} // namespace ormasto
