// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Rule.h"
#include "model/RuleTable.h"

#include <cstdint>
#include <vector>

namespace ormasto {

/* The textbook capacities of `rule` on `neurons` neurons, in rising load, as its entry in the
   rule table gives them: Hebb 0.138 N (retrieval with few errors) and N/(2 ln N) (every pattern
   stable), Storkey N/√(2 ln N), the pseudo-inverse N, the polynomial dense memory
   N^(n-1)/(2 (2n-3)!! ln N), the exponential one 2^(N/2). None below 2 neurons, where ln N gives
   no scale. */
std::vector<TextbookScale> TextbookScales(const LearningRule& rule, std::int64_t neurons);

} // namespace ormasto
