// SPDX-License-Identifier: GPL-3.0-or-later
// The experiments, their tables as numpy columns and as ormasto-experiment's CSV.
#include "lab/Experiments.h"
#include "lab/Basin.h"
#include "lab/Capacity.h"
#include "lab/Phase.h"
#include "lab/RuleCodes.h"
#include "model/Netz.h"
#include "platform/Random.h"
#include "python/Arrays.h"
#include "python/Bindings.h"
#include "python/Interrupt.h"
#include "python/PyNet.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace py = pybind11;
using namespace py::literals;

namespace ormasto::binding {

namespace {

/* A whole-number range as From, To and Step: a Python range with a positive step and at least
   one value, or a single int. */
struct WholeRange {
    // Both ends are inclusive, unlike the stop of a Python range: range(10, 31, 10) becomes From
    // 10, To 30, Step 10, and the int 5 becomes 5, 5, 1.
    int From = 0;
    int To = 0;
    int Step = 1;
};

// Checks the argument and converts it to inclusive bounds; `what` names the argument at the head
// of each message. Another type raises TypeError, while a range that is empty, counts down or
// leaves 32 bits raises ValueError through std::invalid_argument. What comes back therefore has
// From <= To and Step >= 1.
WholeRange RangeOf(const py::object& values, const char* what) {
    // The limits are held as long long so that the comparisons, and high + 1 further down, are
    // reckoned without overflowing an int.
    constexpr long long low = std::numeric_limits<int>::min(),
                        high = std::numeric_limits<int>::max();
    const std::string beyond = std::string(what) + ": the range goes beyond a 32-bit int";
    // A Python int has no upper limit, and one beyond 64 bits fails the cast. Uncaught, pybind11's
    // cast_error would reach Python as RuntimeError instead of the ValueError that a merely 33-bit
    // number gets.
    const auto whole = [&](const py::handle& number) {
        try {
            return number.cast<long long>();
        } catch (const py::cast_error&) {
            throw std::invalid_argument(beyond);
        }
    };
    if (py::isinstance<py::int_>(values)) {
        const long long v = whole(values);
        if (v < low || v > high)
            throw std::invalid_argument(beyond);
        return {static_cast<int>(v), static_cast<int>(v), 1};
    }
    // pybind11 has no wrapper type for range, so the class is fetched from builtins. A list or
    // tuple is refused here even where its numbers are evenly spaced.
    if (!py::isinstance(values, py::module_::import("builtins").attr("range")))
        throw py::type_error(std::string(what) + ": a range or an int was expected");
    const long long start = whole(values.attr("start"));
    const long long step = whole(values.attr("step"));
    // Python itself refuses a step of 0, so this turns away the ranges that count down. It must
    // come before the division by step below.
    if (step < 1)
        throw std::invalid_argument(std::string(what) + ": the range's step must be at least 1");
    if (start < low || start > high || step > high)
        throw std::invalid_argument(beyond);
    // The stop is read after start and step are known to fit an int. It gets a limit of its own,
    // because it lies outside the range.
    const long long stop = whole(values.attr("stop"));
    // A stop is exclusive and may be one past the largest int: range(0, 2147483648) ends at
    // 2147483647, which still fits.
    if (stop > high + 1)
        throw std::invalid_argument(beyond);
    // The formula below needs at least one value. For range(5, 5) it would reckon (5 - 1 - 5) / 1
    // = -1 and give 4 as the last value, below the start.
    if (stop <= start)
        throw std::invalid_argument(std::string(what) + ": the range is empty");
    // Steps from the start to the last value really reached, which need not be stop - 1. For
    // range(10, 35, 10), (35 - 1 - 10) / 10 is 2 in whole numbers, so the last value is 10 + 2 *
    // 10 = 30.
    const long long last = start + (stop - 1 - start) / step * step;
    return {static_cast<int>(start), static_cast<int>(last), static_cast<int>(step)};
}

// Settles the seed before the run, so that one taken from the clock stands in the setup and goes
// back to the caller under "seed", ready to repeat the run. The test is whether a seed was given,
// so a seed of 0 is used as it is.
std::uint64_t SeedOf(const std::optional<std::uint64_t>& seed) {
    return seed ? *seed : ormasto::SeededRandom::FromClock().Seed();
}

// Fills what the capacity and phase experiments have in common. The temperature is left out, since
// one takes a single value and the other a range, and the caller must still pass the finished
// setup through CheckSetup before it runs.
ormasto::CapacitySetup CapacityOf(int columns, int rows, const py::object& patterns, double noise,
                                  int trials, int stepFactor,
                                  const std::optional<std::uint64_t>& seed,
                                  const std::vector<std::string>& rules, int threads,
                                  const std::string& update) {
    ormasto::CapacitySetup setup;
    setup.Columns = columns;
    setup.Rows = rows;
    const WholeRange range = RangeOf(patterns, "patterns");
    setup.PatternsFrom = range.From;
    setup.PatternsTo = range.To;
    setup.PatternsStep = range.Step;
    // As ormasto-experiment's --noise reads it, so that the same share gives the same flips;
    // CheckSetup refuses a share outside 0..1.
    setup.NoisePercent = noise * 100;
    setup.Trials = trials;
    setup.StepFactor = stepFactor;
    setup.Seed = SeedOf(seed);
    setup.Threads = threads;
    // The order of the codes is kept: a result row names its rule by the index in this list.
    for (const std::string& code : rules)
        setup.Rules.push_back(ormasto::ReadRuleCode(code));
    // The network's propagate reads its update argument through the same function, so both take
    // the same words.
    setup.Update = UpdateOf(update);
    return setup;
}

// Gives one code for each rule, at the same index as the rule, so that a row's Rule looks up its
// code directly. No rules give an empty list, which the tables take as the sign to leave out the
// "rule" column.
std::vector<std::string> Codes(const std::vector<ormasto::LearningRule>& rules, int neurons) {
    std::vector<std::string> codes;
    for (const ormasto::LearningRule& rule : rules)
        codes.push_back(ormasto::RuleCode(rule, neurons));
    return codes;
}

// Turns the rows into columns, one value per row in each, so that the arrays have equal lengths.
// The keys are the ones CapacityCsvOf looks up when the dict comes back through csv; a key renamed
// here must be renamed there too.
py::dict CapacityTable(const ormasto::CapacitySetup& setup,
                       const std::vector<ormasto::CapacityRow>& rows) {
    std::vector<int> p;
    std::vector<double> load, overlap, perfect, updates;
    std::vector<std::string> rule;
    // The codes are made once for the whole table, and the rows then pick theirs by index.
    const std::vector<std::string> codes = Codes(setup.Rules, setup.Columns * setup.Rows);
    for (const ormasto::CapacityRow& row : rows) {
        p.push_back(row.Patterns);
        load.push_back(row.Load);
        overlap.push_back(row.MeanOverlap);
        perfect.push_back(row.PerfectShare);
        updates.push_back(row.MeanUpdates);
        // Without rules there is no code to look up, and at() would throw for the row's index.
        if (!codes.empty())
            rule.push_back(codes.at(static_cast<std::size_t>(row.Rule)));
    }
    py::dict table;
    table["P"] = Column(p);
    table["P/N"] = Column(load);
    table["mean_overlap"] = Column(overlap);
    table["perfect_share"] = Column(perfect);
    table["mean_updates"] = Column(updates);
    // The key is left out rather than set to an empty array, because CapacityCsvOf chooses the
    // form of the CSV by whether it is there.
    if (!codes.empty())
        table["rule"] = Strings(rule);
    // The seed is a single number among the arrays. The way back to CSV does not read it.
    table["seed"] = setup.Seed;
    return table;
}

/* The parameter's default as the module takes it: a range or an int for whole ranges, a tuple
   for real ranges and rules, None for the clock's seed. */
py::object DefaultOf(const ormasto::Parameter& parameter) {
    // A default meant for the module wins where there is one; an empty one means that the
    // parameter's general default holds here too.
    const std::string_view text =
        parameter.ModuleDefault.empty() ? parameter.Default : parameter.ModuleDefault;
    // The text is read as numbers before the type is looked at. The rule and choice types make no
    // use of them, while the numeric cases use at(), which throws where the description holds too
    // few.
    const std::vector<double> numbers = ormasto::DefaultNumbers(text);
    switch (parameter.Type) {
    case ormasto::ParameterType::Whole:
        return py::int_(static_cast<long long>(numbers.at(0)));
    case ormasto::ParameterType::Real:
        return py::float_(numbers.at(0));
    case ormasto::ParameterType::WholeRange: {
        // Three numbers are needed here: from, to and step, with `to` inclusive as in WholeRange.
        const auto from = static_cast<long long>(numbers.at(0)),
                   to = static_cast<long long>(numbers.at(1)),
                   step = static_cast<long long>(numbers.at(2));
        // One value is shown as a plain int, which RangeOf turns back into the same From and To
        // with a step of 1.
        if (from == to)
            return py::int_(from);
        // The stop is exclusive in Python, hence to + 1: 10, 30, 10 becomes range(10, 31, 10),
        // from which RangeOf finds 30 as the last value again.
        const py::object range = py::module_::import("builtins").attr("range");
        return step == 1 ? range(from, to + 1) : range(from, to + 1, step);
    }
    // A tuple cannot be altered by a caller who gets hold of the default, and pybind11 converts it
    // to the std::vector<double> that the phase experiment takes.
    case ormasto::ParameterType::RealRange:
        return py::tuple(py::cast(numbers));
    // A description without a number gives None, which SeedOf later replaces by a seed from the
    // clock.
    case ormasto::ParameterType::Seed:
        return numbers.empty() ? py::object(py::none())
                               : py::object(py::int_(static_cast<std::uint64_t>(numbers[0])));
    // The whole text becomes one code in a tuple of one; it is not split. An empty text gives the
    // empty tuple, which stands for no rules and so for no "rule" column.
    case ormasto::ParameterType::Rules:
        return text.empty() ? py::tuple() : py::make_tuple(std::string(text));
    case ormasto::ParameterType::Rule:
    case ormasto::ParameterType::Choice:
        break;
    }
    // The rule and choice types leave the switch and end here, their default being the text
    // itself.
    return py::str(std::string(text));
}

/* The keyword argument of the experiment's parameter, by its key, with the default of the
   description. */
py::arg_v Keyword(const ormasto::ExperimentDescription& experiment, std::string_view key) {
    // pybind11 keeps the name's pointer: the names live as long as the module.
    static std::deque<std::string> names;
    const ormasto::Parameter& parameter = experiment.At(key);
    // The deque matters: its push_back leaves the strings already held where they are. A vector
    // would move them as it grows, and the pointers given to pybind11 earlier would dangle.
    names.push_back(ormasto::KeywordOf(parameter));
    return py::arg_v(names.back().c_str(), DefaultOf(parameter));
}

/* Every experiment's keywords and their defaults, for the test of the stubs. */
py::dict Defaults() {
    // Nested by command, then by keyword. The values come from DefaultOf, as those in the
    // signatures do, so the two cannot drift apart.
    py::dict all;
    for (const ormasto::ExperimentDescription* experiment : ormasto::ExperimentDescriptions()) {
        py::dict defaults;
        for (const ormasto::Parameter& parameter : experiment->Parameters)
            defaults[py::str(ormasto::KeywordOf(parameter))] = DefaultOf(parameter);
        all[py::str(std::string(experiment->Command))] = defaults;
    }
    return all;
}

// Reads one column back into C++. asarray lets plain lists and tuples through as well as arrays,
// and tolist turns numpy's scalars into Python's own numbers and strings, which the cast
// understands.
template <class T> std::vector<T> Values(const py::dict& table, const char* key) {
    // Looked up first so that a missing column raises ValueError with its name, instead of the
    // bare KeyError of table[key].
    if (!table.contains(key))
        throw std::invalid_argument(std::string("csv: the table has no column \"") + key + "\"");
    try {
        // The cast also guards the shape: a two-dimensional column becomes nested lists and a
        // single number no list at all, and both fail. Floats are refused for an int column, so
        // "P" cannot hold 10.0, while ints pass for a column of doubles.
        return py::module_::import("numpy")
            .attr("asarray")(table[key])
            .attr("tolist")()
            .cast<std::vector<T>>();
    } catch (const py::cast_error&) {
        throw std::invalid_argument(std::string("csv: the column \"") + key +
                                    "\" holds values of another kind");
    }
}

/* The rules of the table's "rule" column, each once in the order of its first row, and for
   every row its index among them. */
std::vector<ormasto::LearningRule> TableRules(const py::dict& table, std::vector<int>& index) {
    // The codes hebb, storkey, hebb give two rules and the indexes 0, 1, 0. The codes are compared
    // as text, so two spellings of one rule would count as two. `index` is appended to and must be
    // empty when passed in.
    std::vector<ormasto::LearningRule> rules;
    std::map<std::string, int> known;
    for (const std::string& code : Values<std::string>(table, "rule")) {
        // The size is taken before the push_back and is thus the index that a new rule is about to
        // get. For a code already known, try_emplace changes nothing and `at` points to the
        // earlier entry.
        auto [at, added] = known.try_emplace(code, static_cast<int>(rules.size()));
        if (added)
            rules.push_back(ormasto::ReadRuleCode(code));
        index.push_back(at->second);
    }
    return rules;
}

// The rows are sized by the first column, and the loops that fill them index the other columns
// unchecked. A shorter column would be read past its end without this test.
template <class Row> void CheckLength(const std::vector<Row>& rows, std::size_t size) {
    if (size != rows.size())
        throw std::invalid_argument("csv: the table's columns differ in length");
}

// The way back from CapacityTable: the rows are rebuilt from the columns and handed to the writer
// of the CSV. The dict may come from the caller's own hands, so each column is checked for
// presence, kind and length before use.
std::string CapacityCsvOf(const py::dict& table) {
    const auto p = Values<int>(table, "P");
    const auto load = Values<double>(table, "P/N");
    const auto overlap = Values<double>(table, "mean_overlap");
    const auto perfect = Values<double>(table, "perfect_share");
    const auto updates = Values<double>(table, "mean_updates");
    std::vector<ormasto::CapacityRow> rows(p.size());
    for (const std::size_t size : {load.size(), overlap.size(), perfect.size(), updates.size()})
        CheckLength(rows, size);
    // The values are set by position and must follow the order of CapacityRow's fields. The
    // closing 0 is the rule's index, overwritten below where the table has rules.
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r] = {p[r], load[r], overlap[r], perfect[r], updates[r], 0};
    if (!table.contains("rule"))
        return ormasto::CapacityCsv(rows);
    std::vector<int> index;
    // The setup carries nothing but the rules here, for the rows' indexes to point into; its other
    // fields keep their defaults.
    ormasto::CapacitySetup setup;
    setup.Rules = TableRules(table, index);
    CheckLength(rows, index.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r].Rule = index[r];
    return ormasto::CapacityCsv(rows, setup);
}

// Works as CapacityCsvOf does, with the temperature as a further column. The setup is passed in
// either case, and its empty list of rules stands for a table without the "rule" column.
std::string PhaseCsvOf(const py::dict& table) {
    const auto p = Values<int>(table, "P");
    const auto load = Values<double>(table, "P/N");
    const auto t = Values<double>(table, "T");
    const auto overlap = Values<double>(table, "mean_overlap");
    std::vector<ormasto::PhaseRow> rows(p.size());
    for (const std::size_t size : {load.size(), t.size(), overlap.size()})
        CheckLength(rows, size);
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r] = {p[r], load[r], t[r], overlap[r], 0};
    ormasto::PhaseSetup setup;
    if (table.contains("rule")) {
        std::vector<int> index;
        setup.Capacity.Rules = TableRules(table, index);
        CheckLength(rows, index.size());
        for (std::size_t r = 0; r < rows.size(); ++r)
            rows[r].Rule = index[r];
    }
    return ormasto::PhaseCsv(rows, setup);
}

// A basin table has one rule for the whole run and so no "rule" column. Its "radius" and "seed"
// are not read.
std::string BasinCsvOf(const py::dict& table) {
    const auto r = Values<int>(table, "r");
    const auto share = Values<double>(table, "r/N");
    const auto returns = Values<double>(table, "return_share");
    const auto overlap = Values<double>(table, "mean_overlap");
    std::vector<ormasto::BasinRow> rows(r.size());
    for (const std::size_t size : {share.size(), returns.size(), overlap.size()})
        CheckLength(rows, size);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = {r[i], share[i], returns[i], overlap[i]};
    return ormasto::BasinCsv(rows);
}

} // namespace

// ReadChoice gives the position of the word among the choices in the capacity description.
// Position 1 means synchronous, so reordering those choices would change the meaning here. The
// function stands outside the unnamed namespace because the network's bindings call it too.
ormasto::UpdateMode UpdateOf(const std::string& update) {
    return ormasto::ReadChoice(ormasto::CapacityDescription().At("update"), update) == 1
               ? ormasto::UpdateMode::Sync
               : ormasto::UpdateMode::Async;
}

void InitExperiments(py::module_& m) {
    const ormasto::ExperimentDescription& capacity = ormasto::CapacityDescription();
    const ormasto::ExperimentDescription& phase = ormasto::PhaseDescription();
    const ormasto::ExperimentDescription& basin = ormasto::BasinDescription();
    m.attr("_defaults") = Defaults();

    // pybind11 pairs the keywords with the lambda's parameters by position, here and in the two
    // experiments below. A parameter added or moved needs its Keyword at the same place.
    m.def(
        "capacity",
        [](int columns, int rows, const py::object& patterns, double noise, int trials,
           int stepFactor, std::optional<std::uint64_t> seed, std::vector<std::string> rules,
           double temperature, int threads, const std::string& update) {
            ormasto::CapacitySetup setup = CapacityOf(columns, rows, patterns, noise, trials,
                                                      stepFactor, seed, rules, threads, update);
            setup.Temperature = temperature;
            // Checked on the calling thread before a worker is started, so that a bad setup raises
            // at once.
            ormasto::CheckSetup(setup);
            // The worker runs without the GIL and must touch no Python object, so the setup is
            // complete C++ data by now. Capturing it by reference is sound because Interruptible
            // joins the worker before it returns. After Ctrl+C it throws, and no partial table is
            // built.
            const ormasto::CapacityResult result =
                Interruptible([&](const std::atomic<bool>* cancel) {
                    ormasto::CapacityControl control;
                    control.Cancel = cancel;
                    return ormasto::RunCapacity(setup, control);
                });
            return CapacityTable(setup, result.Rows);
        },
        Keyword(capacity, "columns"), Keyword(capacity, "rows"), Keyword(capacity, "patterns"),
        Keyword(capacity, "noise"), Keyword(capacity, "trials"), Keyword(capacity, "step-factor"),
        Keyword(capacity, "seed"), Keyword(capacity, "rule"), Keyword(capacity, "temperature"),
        Keyword(capacity, "threads"), Keyword(capacity, "update"),
        "The capacity experiment, as ormasto-experiment capacity runs it: for every pattern "
        "count P of the range, trials networks with P random patterns learned, started from "
        "pattern 0 with the share noise of its neurons flipped. Returns a dict of numpy arrays "
        "keyed by the table's columns (\"P\", \"P/N\", \"mean_overlap\", \"perfect_share\", "
        "\"mean_updates\", and \"rule\" where rules are given), and \"seed\". seed=None takes "
        "one from the clock.");

    m.def(
        "phase",
        [](int columns, int rows, const py::object& patterns, double noise, int trials,
           int stepFactor, std::optional<std::uint64_t> seed, std::vector<std::string> rules,
           std::vector<double> temperatures, int threads, const std::string& update) {
            ormasto::PhaseSetup setup;
            setup.Capacity = CapacityOf(columns, rows, patterns, noise, trials, stepFactor, seed,
                                        rules, threads, update);
            // Tested before the elements are indexed: the vector takes a Python sequence of
            // whatever length.
            if (temperatures.empty() || temperatures.size() > 3)
                throw std::invalid_argument(
                    "temperatures: (from,), (from, to) or (from, to, step) was expected");
            // Each T of the range is a capacity run's temperature, as the command line reads it.
            for (const double t : temperatures)
                ormasto::CheckValue(ormasto::CapacityDescription().At("temperature").Value, t);
            // A lone (0.5,) gives From and To 0.5, thus one temperature; (0, 1) runs from 0 to 1
            // in steps of 0.1; a third number replaces that step.
            setup.TemperatureFrom = temperatures[0];
            setup.TemperatureTo = temperatures.size() > 1 ? temperatures[1] : temperatures[0];
            setup.TemperatureStep = temperatures.size() > 2 ? temperatures[2] : 0.1;
            ormasto::CheckSetup(setup);
            const ormasto::PhaseResult result = Interruptible([&](const std::atomic<bool>* cancel) {
                ormasto::PhaseControl control;
                control.Cancel = cancel;
                return ormasto::RunPhase(setup, control);
            });
            std::vector<int> p;
            std::vector<double> load, t, overlap;
            std::vector<std::string> rule;
            const auto codes = Codes(setup.Capacity.Rules, columns * rows);
            for (const ormasto::PhaseRow& row : result.Rows) {
                p.push_back(row.Patterns);
                load.push_back(row.Load);
                t.push_back(row.Temperature);
                overlap.push_back(row.MeanOverlap);
                if (!codes.empty())
                    rule.push_back(codes.at(static_cast<std::size_t>(row.Rule)));
            }
            // The _a names serve as dict keys here, so "P/N" works although it could not be a
            // Python identifier. PhaseCsvOf reads these same keys, and "T" is what csv recognises
            // a phase table by.
            py::dict table("P"_a = Column(p), "P/N"_a = Column(load), "T"_a = Column(t),
                           "mean_overlap"_a = Column(overlap));
            if (!codes.empty())
                table["rule"] = Strings(rule);
            table["seed"] = setup.Capacity.Seed;
            return table;
        },
        Keyword(phase, "columns"), Keyword(phase, "rows"), Keyword(phase, "patterns"),
        Keyword(phase, "noise"), Keyword(phase, "trials"), Keyword(phase, "step-factor"),
        Keyword(phase, "seed"), Keyword(phase, "rule"), Keyword(phase, "temperature"),
        Keyword(phase, "threads"), Keyword(phase, "update"),
        "The phase diagram, as ormasto-experiment phase runs it: the capacity experiment's "
        "trials at every temperature of (from, to, step). Returns a dict of numpy arrays keyed "
        "\"P\", \"P/N\", \"T\", \"mean_overlap\", and \"rule\" where rules are given, and "
        "\"seed\".");

    m.def(
        "basin",
        [](int columns, int rows, int patterns, const std::string& rule, int pattern,
           const py::object& distances, int trials, int stepFactor,
           std::optional<std::uint64_t> seed, int threads, const PyNet* net) {
            ormasto::BasinSetup setup;
            setup.Columns = columns;
            setup.Rows = rows;
            setup.Patterns = patterns;
            setup.Rule = ormasto::ReadRuleCode(rule);
            setup.Pattern = pattern;
            const WholeRange range = RangeOf(distances, "distances");
            setup.DistanceFrom = range.From;
            setup.DistanceTo = range.To;
            setup.DistanceStep = range.Step;
            setup.Trials = trials;
            setup.StepFactor = stepFactor;
            setup.Seed = SeedOf(seed);
            setup.Threads = threads;
            // The network is fetched before its Working object is made, the order that the
            // network's own methods keep as well.
            const Net* given = net ? &net->Get() : nullptr;
            // Made where a network was given, and kept until the lambda returns. It thus spans the
            // whole run, during which the GIL is free and other Python threads could reach the
            // same network.
            std::optional<Working> working;
            if (net)
                working.emplace(*net);
            const ormasto::BasinResult result = Interruptible([&](const std::atomic<bool>* cancel) {
                return given ? ormasto::RunBasin(*given, setup, {.Cancel = cancel})
                             : ormasto::RunBasin(setup, {.Cancel = cancel});
            });
            std::vector<int> r;
            std::vector<double> share, returns, overlap;
            for (const ormasto::BasinRow& row : result.Rows) {
                r.push_back(row.Distance);
                share.push_back(row.Share);
                returns.push_back(row.ReturnShare);
                overlap.push_back(row.MeanOverlap);
            }
            // The radius is one number for the whole run, taken from the result rather than worked
            // out from the rows.
            return py::dict("r"_a = Column(r), "r/N"_a = Column(share),
                            "return_share"_a = Column(returns), "mean_overlap"_a = Column(overlap),
                            "radius"_a = result.Radius, "seed"_a = setup.Seed);
        },
        Keyword(basin, "columns"), Keyword(basin, "rows"), Keyword(basin, "patterns"),
        Keyword(basin, "rule"), Keyword(basin, "pattern"), Keyword(basin, "distances"),
        Keyword(basin, "trials"), Keyword(basin, "step-factor"), Keyword(basin, "seed"),
        Keyword(basin, "threads"), "net"_a = py::none(),
        "The basin experiment, as ormasto-experiment basin runs it: for every distance r of the "
        "range, trials runs from pattern `pattern` with exactly r neurons flipped, counted as "
        "returned where they end in it; on random networks of patterns patterns learned by the "
        "rule, or on a copy of net (its own size and patterns). Returns a dict of numpy arrays "
        "keyed \"r\", \"r/N\", \"return_share\", \"mean_overlap\", and \"radius\" and \"seed\".");

    m.def(
        "csv",
        [](const py::dict& table) {
            // The kind of table is told by a column that the others lack, so these tests come
            // before the fallback: capacity's "P", "P/N" and "mean_overlap" stand in a phase table
            // too. A dict that fits none ends in CapacityCsvOf, which reports the first column it
            // misses, "P".
            if (table.contains("T"))
                return PhaseCsvOf(table);
            if (table.contains("return_share"))
                return BasinCsvOf(table);
            return CapacityCsvOf(table);
        },
        "table"_a,
        "The table of capacity, phase or basin as CSV, exactly as ormasto-experiment writes "
        "it.");
}

} // namespace ormasto::binding
