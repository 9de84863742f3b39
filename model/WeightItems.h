// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Coupling.h"
#include "model/WeightMatrix.h"

#include <cstdint>
#include <memory>

namespace ormasto {

/* The part of the weight text of n neurons that does not depend on the weights: " 0" on and
   right of the diagonal, "\r\n" at every line's end. */
std::uint64_t FixedTextSize(int n);

/* Every item as its real-number text, from weights.Weight; the size is an upper bound. The
   weights must outlive the items. */
std::unique_ptr<WeightItems> RealItems(const PairwiseWeights& weights, int n);

/* The items of rows: one text per code while the rows are codes (exact size), else as
   RealItems. Both must outlive the items. */
std::unique_ptr<WeightItems> RowItems(const WeightMatrix& rows, const PairwiseWeights& weights,
                                      int n);

} // namespace ormasto
