// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Netz.h"

#include <cstdint>
#include <vector>

namespace ormasto {

/* The energy of a state and the pattern it lies nearest to: Analyse without the stability
   check, for looking at many states in a row. */
struct StateLook {
    double Energy = 0; // Net::Energy
    /* The nearest pattern or, by NearestInverse, its inverse, as Analysis::Nearest; -1 while
       the network holds no patterns. */
    int Nearest = -1;
    bool NearestInverse = false;
    double Share = 0; // m / N with that pattern, negative for the inverse
};

/* Looks at one state after the other under a network's weights, thresholds and patterns as
   they were when it was made: it keeps a copy of the network, brought to each state by the
   neurons that differ, and the patterns as bytes. */
class StateLooker {
public:
    /* Throws std::bad_alloc where the copy cannot be had. */
    explicit StateLooker(const Net& net);

    /* state: by neuron index, N values of +1 or -1, else std::invalid_argument. As Analyse on
       the network in that state; O(P) a neuron changed since the last look, and O(N * P) for
       the overlaps (O(N^2) for the energy of explicit weights). */
    StateLook Look(const std::vector<int>& state);

private:
    Net Copy;
    std::vector<int> State;
    std::vector<std::vector<signed char>> Patterns; // by pattern, then neuron index
};

} // namespace ormasto
