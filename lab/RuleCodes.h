// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Rule.h"

#include <string>

namespace ormasto {

/* The rule's short code, as tables and the command line write it: "hebb", "pseudoinverse",
   "storkey", "dense:3", "exp:400"; beta in the shortest digits that read back, with a point,
   and written as `neurons` where it stands for N. */
std::string RuleCode(const LearningRule& rule, int neurons);

/* The rule of a code as RuleCode writes it; "exp" alone takes beta = N. Throws
   std::invalid_argument, with a German text quoting the code, for an unknown name, a parameter
   where the rule takes none, a missing or unreadable one, a degree outside 2..10 and a sharpness
   that is no finite number above 0. */
LearningRule ReadRuleCode(const std::string& code);

} // namespace ormasto
