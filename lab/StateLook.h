// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Netz.h"

namespace ormasto {

/* The energy of the state and the pattern it lies nearest to: Analyse without the stability
   check, for looking at many states in a row. */
struct StateLook {
    double Energy = 0; // Net::Energy
    /* The nearest pattern or, by NearestInverse, its inverse, as Analysis::Nearest; -1 while
       the network holds no patterns. */
    int Nearest = -1;
    bool NearestInverse = false;
    double Share = 0; // m / N with that pattern, negative for the inverse
};

/* O(N * P) for learned weights, O(N^2) for explicit ones. */
StateLook LookAt(const Net& net);

} // namespace ormasto
