// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Rule.h"

#include "model/Coupling.h"
#include "model/DenseCoupling.h"
#include "model/HebbCoupling.h"
#include "model/PseudoInverseCoupling.h"
#include "model/StorkeyLearning.h"
#include "platform/NumberText.h"

#include <cmath>
#include <stdexcept>

namespace ormasto {

// Turns a LearningRule into its display name, checks its parameters, and passes it to the learner
// for its kind. LearnCoupling runs the check first, so the learners get only a degree or sharpness
// that passed; RuleName does not check. A new kind needs a case in both switches.
std::string RuleName(const LearningRule& rule, int neurons) {
    switch (rule.Kind) {
    case RuleKind::Hebb:
        return "Hebb";
    case RuleKind::PseudoInverse:
        return "Pseudoinverse";
    case RuleKind::Storkey:
        return "Storkey";
    case RuleKind::DensePolynomial:
        return "Dichtes Gedächtnis (Polynom), n = " + IntToStr(rule.Degree);
    case RuleKind::DenseExponential:
        return "Dichtes Gedächtnis (exponentiell), β = " +
               FloatToStr(rule.Sharpness > 0 ? rule.Sharpness : neurons);
    }
    // Reached only with a Kind that is none of the enumerators; the name is then empty, whereas
    // LearnCoupling throws.
    return {};
}

void CheckRule(const LearningRule& rule) {
    // A parameter is checked only for the kind that uses it: a Hebb rule with Degree 99 passes.
    if (rule.Kind == RuleKind::DensePolynomial &&
        (rule.Degree < LowestDegree || rule.Degree > HighestDegree))
        throw std::invalid_argument("Der Grad n muss zwischen 2 und 10 liegen, nicht " +
                                    std::to_string(rule.Degree) + ".");
    // NaN < 0 is false, so the finiteness test is what rejects NaN, along with infinity. A
    // sharpness of 0 passes, since it stands for N.
    if (rule.Kind == RuleKind::DenseExponential &&
        (!std::isfinite(rule.Sharpness) || rule.Sharpness < 0))
        throw std::invalid_argument("Die Schärfe β muss eine Zahl größer als 0 sein.");
}

std::unique_ptr<Coupling> LearnCoupling(const LearningRule& rule,
                                        const std::vector<std::vector<int>>& patterns,
                                        const std::vector<int>& state, int threads,
                                        const std::atomic<bool>* cancel) {
    CheckRule(rule);
    // Comes after the check, so a bad rule throws even when already cancelled. For Hebb and the
    // dense rules this is the only look at the flag, as their learners are not given it; a null
    // pointer means no cancelling.
    if (cancel != nullptr && cancel->load())
        return nullptr;
    switch (rule.Kind) {
    case RuleKind::Hebb:
        return HebbCoupling::Learn(patterns, state, threads);
    case RuleKind::DensePolynomial:
        return DensePolynomialCoupling::Learn(rule.Degree, patterns, state);
    case RuleKind::DenseExponential:
        return DenseExponentialCoupling::Learn(rule.Sharpness, patterns, state);
    case RuleKind::PseudoInverse:
        return PseudoInverseCoupling::Learn(patterns, state, threads, cancel);
    case RuleKind::Storkey:
        // Storkey learning is given only the neuron count, not the state's values, because
        // explicit rows follow no state.
        return LearnStorkey(patterns, static_cast<int>(state.size()), threads, cancel);
    }
    throw std::invalid_argument("Unbekannte Lernregel.");
}

} // namespace ormasto
