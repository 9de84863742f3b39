// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace ormasto {

/* The application's one pseudo-random generator. It starts from the same fixed state at every
   program start; only Randomize and RandSeed change its state besides drawing. */

/* Reseeds the generator from the clock. */
void Randomize();

/* Sets the generator's state, so that a sequence of draws can be repeated. */
void RandSeed(std::uint64_t seed);

/* A whole number from `from` to `to - 1`, every value equally likely; requires from < to. */
int RandomRange(int from, int to);

} // namespace ormasto
