// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Rule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ormasto {

/* One textbook capacity of a rule for random patterns, as a load. */
struct TextbookScale {
    double Load = 0;     // P / N; +infinity where it is beyond every double
    std::string Formula; // the capacity P in N, short: "P = N/(2 ln N)"
};

/* Hebb's load up to which random patterns are retrieved with few errors. */
constexpr double HebbRetrievalLoad = 0.138;

/* The textbook capacities of `rule` on `neurons` neurons, in rising load: Hebb 0.138 N
   (retrieval with few errors) and N/(2 ln N) (every pattern stable), Storkey N/√(2 ln N),
   the pseudo-inverse N, the polynomial dense memory N^(n-1)/(2 (2n-3)!! ln N), the exponential
   one 2^(N/2). None below 2 neurons, where ln N gives no scale. */
std::vector<TextbookScale> TextbookScales(const LearningRule& rule, std::int64_t neurons);

} // namespace ormasto
