// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Textbook.h"

#include <cmath>

namespace ormasto {

// Passes N and ln N, as doubles, to the Textbook function of the rule's table entry, which makes
// the list.
std::vector<TextbookScale> TextbookScales(const LearningRule& rule, std::int64_t neurons) {
    if (neurons < 2)
        return {};
    const double n = static_cast<double>(neurons);
    return EntryOf(rule).Textbook(rule, n, std::log(n));
}

} // namespace ormasto
