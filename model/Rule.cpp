// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Rule.h"

#include "model/Coupling.h"
#include "model/RuleTable.h"
#include "platform/NumberText.h"

#include <stdexcept>

namespace ormasto {

// Naming, checking and learning each look up the rule's entry in the rule table and leave what
// differs between rules to it, so no rule kind is named here.
std::string RuleName(const LearningRule& rule, int neurons) {
    const RuleEntry& entry = EntryOf(rule);
    std::string name = entry.Caption;
    if (const RuleParameter* parameter = entry.Parameter) {
        // ValueOf, not Get: a sharpness of 0 is shown as the neuron count, 400 for 400 neurons.
        const double value = parameter->ValueOf(rule, neurons);
        name += std::string(", ") + parameter->Symbol + " = " +
                (parameter->Whole ? IntToStr(static_cast<int>(value)) : FloatToStr(value));
    }
    return name;
}

void CheckRule(const LearningRule& rule) {
    const RuleParameter* parameter = EntryOf(rule).Parameter;
    if (parameter == nullptr)
        return;
    const double value = parameter->Get(rule);
    // Sharpness 0 fails Accepts, which wants value > 0, so it is let through first; degree 0 has
    // no such exemption and throws.
    if (!(parameter->ZeroIsN && value == 0) && !parameter->Accepts(value))
        throw std::invalid_argument(parameter->Refusal(value));
}

std::unique_ptr<Coupling> LearnCoupling(const LearningRule& rule,
                                        const std::vector<std::vector<int>>& patterns,
                                        const std::vector<int>& state, int threads,
                                        const std::atomic<bool>* cancel) {
    CheckRule(rule);
    // The Hebb and dense entries ignore `cancel`, so for them this is the only check.
    if (cancel != nullptr && cancel->load())
        return nullptr;
    return EntryOf(rule).Learn(rule, patterns, state, threads, cancel);
}

} // namespace ormasto
