// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace ormasto {

class Coupling;

/* How a network learns from its patterns. */
enum class RuleKind {
    Hebb,
    PseudoInverse,    // the projection on the patterns' span
    Storkey,          // held as explicit weights once learned
    DensePolynomial,  // dense associative memory, F(x) = x^n / (n N^(n-1))
    DenseExponential, // dense associative memory, F(x) = (N / beta) exp(beta (x - N) / N)
};

struct LearningRule {
    RuleKind Kind = RuleKind::Hebb;
    int Degree = 3;       // n of DensePolynomial, 2..10
    double Sharpness = 0; // beta of DenseExponential, > 0; 0 stands for N

    bool operator==(const LearningRule&) const = default;
};

constexpr int LowestDegree = 2;
constexpr int HighestDegree = 10;

/* The rule's name with its parameter, as the analysis shows it: "Hebb", "Pseudoinverse",
   "Storkey", "Dichtes Gedächtnis (Polynom), n = 3", "Dichtes Gedächtnis (exponentiell),
   β = 400", beta in the regional number form and taken as `neurons` where it stands for N. */
std::string RuleName(const LearningRule& rule, int neurons);

/* Throws std::invalid_argument, naming the value, for a degree outside 2..10 or a sharpness that
   is not a finite real >= 0. */
void CheckRule(const LearningRule& rule);

/* The coupling that `rule` learns from the patterns (by pattern, then neuron index), following
   `state`. Returns nullptr, having built nothing that lasts, once *cancel turned true. Throws as
   CheckRule does, std::invalid_argument for a pattern value other than +1 and -1 where the rule
   needs them, and std::bad_alloc, before anything is built, where the memory cannot be had. */
std::unique_ptr<Coupling> LearnCoupling(const LearningRule& rule,
                                        const std::vector<std::vector<int>>& patterns,
                                        const std::vector<int>& state, int threads,
                                        const std::atomic<bool>* cancel);

} // namespace ormasto
