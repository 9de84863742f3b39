// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ormasto {

/* What a parameter's value is, and how the command line writes it. */
enum class ParameterType {
    Whole,      // an int
    Real,       // a double
    WholeRange, // FROM[:TO[:STEP]] of ints; TO defaults to FROM, STEP to 1
    RealRange,  // FROM[:TO[:STEP]] of doubles; TO defaults to FROM, STEP to 0.1
    Seed,       // 0 .. 2^64 - 1; none: drawn from the clock
    Rules,      // rule codes, any number of them
    Rule,       // one rule code
    Choice,     // one of Choices
};

/* Values from Low to High, and the one German sentence that refuses any other. */
struct Bound {
    double Low = 0;
    double High = 0;
    std::string_view Message = {};
};

/* One parameter of an experiment, as every front end shows and reads it. */
struct Parameter {
    std::string_view Key = {};  // the option --Key; the keyword Key with '_' for '-'
    std::string_view Help = {}; // the command line's help, without the default
    std::string_view ValueName = {};
    ParameterType Type = ParameterType::Whole;
    /* Every value (From and To of a range, each value of a choice's none); for a share, as
       the command line and the module write it. */
    Bound Value = {};
    /* As the command line writes it; "" for none: the clock's seed, no rules. */
    std::string_view Default = {};
    /* The dialog: the form row's label ("" for the row of the parameter before), its field's
       object name or, for a range, the prefix of From, To and Step ("" for no field). */
    std::string_view Label = {};
    std::string_view Field = {};
    /* The dialog shows Value times DialogScale (a share as percent). */
    double DialogScale = 1;
    /* The highest value the dialog's field takes, 0 for Value.High. */
    double DialogHigh = 0;
    /* A default the dialog offers on purpose instead of Default, "" for Default; "grid" for
       the one that GridDefault gives, "grid size" for the grid the dialog is given. */
    std::string_view DialogDefault = {};
    /* The module's keyword where it is not Key's, and its default where it is not Default. */
    std::string_view Keyword = {};
    std::string_view ModuleDefault = {};
    /* A range's order and step: To >= From, Step within Step. */
    std::string_view OrderMessage = {};
    Bound Step = {};
    std::vector<std::string_view> Choices = {};
};

/* An experiment: its sub-command, the parameters in the order of the help and the form, and
   its table's columns. */
struct ExperimentDescription {
    std::string_view Command = {};
    std::string_view Help = {}; // the sub-command's description in --help
    std::vector<Parameter> Parameters;
    std::vector<std::string_view> Columns = {};
    /* The column that only rows of compared rules have, "" for none. */
    std::string_view RuleColumn = {};
    /* The dialog's range FROM, TO, STEP offered on a grid of `neurons` neurons. */
    std::array<int, 3> (*GridDefault)(long long neurons) = nullptr;

    /* The parameter of that key; std::out_of_range for none. */
    const Parameter& At(std::string_view key) const;
};

const ExperimentDescription& CapacityDescription();
const ExperimentDescription& PhaseDescription();
const ExperimentDescription& BasinDescription();
/* capacity, phase, basin. */
const std::vector<const ExperimentDescription*>& ExperimentDescriptions();

/* The one check of a value: throws std::invalid_argument with bound's message where value is
   not a number from Low to High. */
void CheckValue(const Bound& bound, double value);
/* The same of a range's From and To against the parameter's Value, then To >= From, then Step
   against its Step bound, in that order. */
void CheckRange(const Parameter& parameter, double from, double to, double step);

/* The table's columns joined by commas, with the rule column where `rules`; no line end. */
std::string TableHeader(const ExperimentDescription& experiment, bool rules);

/* The index of text among the choice parameter's Choices; std::invalid_argument, quoting it,
   for any other text. */
std::size_t ReadChoice(const Parameter& parameter, std::string_view text);

/* The numbers of a default as the command line writes it, "1:100:1" or "0.1"; none for "". */
std::vector<double> DefaultNumbers(std::string_view text);

/* The module's keyword of the parameter: Keyword, or Key with '_' for '-'. */
std::string KeywordOf(const Parameter& parameter);

} // namespace ormasto
