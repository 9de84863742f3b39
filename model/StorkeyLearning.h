// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/RowsCoupling.h"

#include <atomic>
#include <memory>
#include <vector>

namespace ormasto {

/* Storkey's rule from W = 0, pattern by pattern in order (by pattern, then neuron index, every
   value +1 or -1, else std::invalid_argument): h = W xi, then
   W <- (1 + 2/N) W + (1/N)(xi xi^T - xi h^T - h xi^T) with the diagonal 0, the closed form of
   w(i, j) += (1/N)(xi_i xi_j - xi_i h_ji - h_ij xi_j), h_ij the field at i without i and j.
   The rows are split over `threads` threads. Returns nullptr, nothing kept, once *cancel turned
   true; throws std::bad_alloc, before anything is built, where N^2 reals cannot be had. */
std::unique_ptr<RowsCoupling> LearnStorkey(const std::vector<std::vector<int>>& patterns, int n,
                                           int threads, const std::atomic<bool>* cancel);

} // namespace ormasto
