// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Random.h"

#include <atomic>
#include <vector>

namespace ormasto {

/* `count` patterns of `neurons` values each, every value +1 or -1 with probability 1/2, drawn
   from `random` alone, 64 neurons a draw. count >= 0 and neurons >= 1, else
   std::invalid_argument; std::bad_alloc before the first draw where the memory cannot be had.
   Once *cancel turns true, returns the patterns drawn so far, fewer than count. */
std::vector<std::vector<int>> RandomPatterns(int count, int neurons, SeededRandom& random,
                                             const std::atomic<bool>* cancel = nullptr);

} // namespace ormasto
