// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Rule.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ormasto {

class Coupling;

/* The one parameter a rule may take, with its bounds and its one check. */
struct RuleParameter {
    const char* Named;       // as a sentence names it: "der Grad n", "die Schärfe β"
    const char* Label;       // before its dialog field: "Grad n", "Schärfe β"
    const char* Symbol;      // in the rule's name: "n", "β"
    const char* Placeholder; // in the code's usage: "N", "BETA"
    const char* Usage;       // the code with its bounds: "dense:N, N von 2 bis 10"
    const char* Field;       // the stem of its dialog fields' object names: "Degree", "Sharpness"
    bool Whole;              // an integer from Lowest to Highest; else a real above Lowest
    int Lowest;
    int Highest;
    /* The value 0 stands for the number of neurons, the parameter then left out of a code. */
    bool ZeroIsN;
    double (*Get)(const LearningRule&);
    void (*Set)(LearningRule&, double);

    /* The one check: a whole number within the bounds, or a finite real above Lowest. */
    bool Accepts(double value) const;
    /* A dialog field's text in the regional number form, checked; none where it is no number
       or the check refuses it. */
    std::optional<double> ReadField(const std::string& text) const;
    /* The value as the rule reads it, 0 taken as `neurons` where it stands for N. */
    double ValueOf(const LearningRule& rule, int neurons) const;
    /* "Der Grad n muss zwischen 2 und 10 liegen, nicht 11.", "Die Schärfe β muss eine Zahl
       größer als 0 sein." */
    std::string Refusal(double value) const;
    /* "der Grad n muss eine ganze Zahl von 2 bis 10 sein", as a code's refusal says it. */
    std::string Requirement() const;
};

/* One textbook capacity of a rule for random patterns, as a load. */
struct TextbookScale {
    double Load = 0;     // P / N; +infinity where it is beyond every double
    std::string Formula; // the capacity P in N, short: "P = N/(2 ln N)"
};

/* Hebb's load up to which random patterns are retrieved with few errors. */
constexpr double HebbRetrievalLoad = 0.138;

/* Everything the program knows of one learning rule; the front ends, the files and the
   experiments list the table and never ask for a kind. */
struct RuleEntry {
    RuleKind Kind;
    const char* Code;      // for the command line and Python: "hebb", "dense", "exp"
    const char* Caption;   // the German name without its parameter: "Dichtes Gedächtnis (Polynom)"
    const char* ShortName; // beside a chart's mark: "Polynom"
    const char* BoxName;   // the object name of its check box in the capacity dialog
    std::uint32_t Colour;  // its curves' colour, 0xRRGGBB
    const RuleParameter* Parameter; // none for a rule without one
    /* The word after "gewichte" in a network file, and the file version that knows it; none
       where the learned weights are saved as explicit ones. */
    const char* FileWord;
    int FileVersion;

    /* As LearnCoupling (model/Rule.h), the rule checked already. */
    std::unique_ptr<Coupling> (*Learn)(const LearningRule& rule,
                                       const std::vector<std::vector<int>>& patterns,
                                       const std::vector<int>& state, int threads,
                                       const std::atomic<bool>* cancel);
    /* The bytes a network of n neurons holds for the coupling learned from p patterns, and what
       learning it takes beside, as measured in a capacity trial. */
    std::uint64_t (*Bytes)(std::uint64_t n, std::uint64_t p);
    /* The reals that learning again from p patterns holds at its peak, checked before a file's
       patterns are read; 0 where the coupling's own size bounds it. */
    std::uint64_t (*PeakReals)(std::uint64_t n, std::uint64_t p);
    /* The textbook capacities on n >= 2 neurons (log = ln n), in rising load. */
    std::vector<TextbookScale> (*Textbook)(const LearningRule& rule, double n, double log);
    /* The energy as "Zeige Gewichtsmatrix w" writes it for a coupling with no pairwise weights,
       "F(x) = ..."; empty for pairwise weights. */
    std::string (*EnergyText)(const LearningRule& rule, int neurons);
};

/* Every rule, in the order the dialogs list them. */
std::span<const RuleEntry> RuleTable();
/* The entry of the rule's kind. */
const RuleEntry& EntryOf(const LearningRule& rule);
/* The entry of a code's name ("dense" of "dense:3"), nullptr for none. */
const RuleEntry* EntryOfCode(const std::string& name);

} // namespace ormasto
