// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>

namespace ormasto {

/* 1 / (1 + exp(-2d/T)) for T > 0, the chance that an update at temperature T turns the neuron +1.
   The exponential is only ever taken of a value <= 0, so it never overflows: 2d/T beyond the
   doubles is +-infinity and gives exactly 1 or 0, and d = 0 gives 1/2 however small T. NaN only
   for a NaN d. */
inline double UpProbability(double d, double t) {
    const double x = 2 * (d / t); // d / t first: 2d may overflow where 2d/T does not
    if (x >= 0)
        return 1 / (1 + std::exp(-x));
    const double e = std::exp(x);
    return e / (1 + e);
}

/* A coin in [0, 1) from 64 random bits: the top 53, every double of the grid 2^-53 equally
   likely. */
inline double Coin(std::uint64_t bits) {
    return static_cast<double>(bits >> 11) * 0x1p-53;
}

} // namespace ormasto
