// SPDX-License-Identifier: GPL-3.0-or-later
// The network: its state, patterns, thresholds, learning, runs and figures.
#include "lab/Analysis.h"
#include "lab/Dynamics.h"
#include "lab/RuleCodes.h"
#include "model/Netz.h"
#include "model/Rule.h"
#include "model/RuleTable.h"
#include "model/Synchronous.h"
#include "platform/Memory.h"
#include "platform/Random.h"
#include "python/Arrays.h"
#include "python/Bindings.h"
#include "python/Interrupt.h"
#include "python/PyNet.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;
using namespace py::literals;

namespace ormasto::binding {

namespace {

/* The rule of learn's arguments by the code that ReadRuleCode reads and checks: a rule's name
   without its parameter takes it from `degree` where it is a whole number, from `beta` (None:
   the rule's own default) where it is a real. */
ormasto::LearningRule RuleOf(const std::string& name, int degree, std::optional<double> beta) {
    // Three kinds of name go to ReadRuleCode as they stand: unknown ones, which it has to judge,
    // rules without a parameter, and codes that bring their own. For "dense:4" the degree argument
    // is therefore ignored, and for "hebb" both arguments are.
    const ormasto::RuleEntry* entry = ormasto::EntryOfCode(name);
    if (entry == nullptr || entry->Parameter == nullptr || name.find(':') != std::string::npos)
        return ormasto::ReadRuleCode(name);
    // "dense" with degree 3 goes on as "dense:3", and "exp" with beta 400 as "exp:400". The
    // argument that does not belong to the rule is dropped without a word.
    const std::optional<double> value =
        entry->Parameter->Whole ? std::optional<double>(degree) : beta;
    // Empty where the rule takes a real and beta is None. The bare name then lets the rule's own
    // default apply.
    if (!value)
        return ormasto::ReadRuleCode(name);
    // to_chars writes the shortest text that reads back as the same double, whatever the locale:
    // 3.0 becomes 3, without a decimal point, as a whole parameter needs. 32 characters hold the
    // longest such text. It adds no closing zero, hence the string built from two pointers.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, *value).ptr;
    return ormasto::ReadRuleCode(name + ":" + std::string(digits, end));
}

// These words are what Python callers compare with, so they are part of the module's interface.
// "neither" covers a run that ended without a fixed point or a 2-cycle.
const char* EndName(ormasto::SweepEnd end) {
    switch (end) {
    case ormasto::SweepEnd::FixedPoint:
        return "fixed_point";
    case ormasto::SweepEnd::TwoCycle:
        return "two_cycle";
    case ormasto::SweepEnd::Neither:
        break;
    }
    return "neither";
}

// Serves two kinds of run whose dicts differ: sweeps, flips and end for the synchronous one,
// updates and flips for the other. `steps` counts sweeps in the first and single updates in the
// second.
py::dict Propagate(PyNet& self, std::optional<std::uint64_t> seed,
                   std::optional<std::int64_t> steps, double temperature,
                   const std::string& update) {
    Net& net = self.Get();
    // Stands until the method returns, and so covers the run below, in which the GIL is released
    // and another thread could call into the same network.
    const Working working(self);
    if (UpdateOf(update) == ormasto::UpdateMode::Sync) {
        // Refused rather than ignored, so that no one takes a deterministic run for one at a
        // temperature. A seed, by contrast, is accepted and goes unused, since this branch returns
        // before a generator is made.
        if (temperature != 0)
            throw std::invalid_argument("propagate: synchronous sweeps only run at temperature 0");
        const std::int64_t sweeps = steps.value_or(ormasto::MostSweeps);
        // Tested on the 64-bit number, before the cast to int below could cut it short.
        if (sweeps < 0 || sweeps > std::numeric_limits<int>::max())
            throw std::invalid_argument("propagate: the sweeps must lie in 0..2147483647");
        const ormasto::SweepReport report =
            RunInterruptible([&](const std::atomic<bool>* cancel, const auto& progress) {
                ormasto::RunControl control;
                control.Cancel = cancel;
                control.Progress = progress;
                return net.RunSynchronous(static_cast<int>(sweeps), control);
            });
        return py::dict("sweeps"_a = report.Sweeps, "flips"_a = report.Flips,
                        "end"_a = EndName(report.End));
    }
    // Made once for the run and used by reference inside it, so that each draw carries on from the
    // one before.
    ormasto::SeededRandom random = self.Generator(seed);
    // Without `steps` the network's own count applies, which follows from its step factor.
    const std::int64_t count = steps.value_or(net.StepCount());
    const ormasto::RunReport report =
        RunInterruptible([&](const std::atomic<bool>* cancel, const auto& progress) {
            ormasto::RunControl control;
            control.Cancel = cancel;
            control.Progress = progress;
            // At a temperature the run gets the generator itself. At 0 it gets a Draw function
            // made from it instead, which is why Draw is set after this branch.
            if (temperature != 0)
                return net.RunAtTemperature(temperature, count, control, random);
            control.Draw = ormasto::DrawFrom(random);
            return net.Run(count, control);
        });
    // Reached by a run that was not interrupted. After Ctrl+C, RunInterruptible throws instead:
    // the updates made stay in the network, but no report comes back.
    return py::dict("updates"_a = report.Updates, "flips"_a = report.Flips);
}

// forcecast and c_style make pybind11 hand over contiguous doubles in row order, whatever type or
// memory layout the caller passed, so that the flat index i below is the neuron x + y * columns.
void SetThresholds(PyNet& self,
                   const py::array_t<double, py::array::c_style | py::array::forcecast>& array) {
    const int rows = self.Rows(), columns = self.Columns();
    // The number of axes is tested first, since shape(1) of a one-dimensional array would itself
    // throw. Nothing has been set yet when the shape is refused.
    if (array.ndim() != 2 || array.shape(0) != rows || array.shape(1) != columns)
        throw std::invalid_argument("thresholds: an array of shape (" + std::to_string(rows) +
                                    ", " + std::to_string(columns) + ") was expected, not " +
                                    Shape(array));
    const double* data = array.data();
    for (int i = 0; i < self.N(); ++i)
        self.Get().SetThreshold(i, data[i]);
}

void SetPatterns(PyNet& self,
                 const py::array_t<double, py::array::c_style | py::array::forcecast>& array) {
    // Asking for shape(0) is put off until there are three axes. Any other array leaves 0 here and
    // is then measured against the three-dimensional shape that Spins is given.
    const py::ssize_t p = array.ndim() == 3 ? array.shape(0) : 0;
    // The values are read and checked in full before the network is touched, so that a refusal
    // leaves the old patterns in place.
    const std::vector<int> values = Spins(array, {p, self.Rows(), self.Columns()}, "patterns");
    std::vector<std::vector<int>> patterns;
    // Cuts the flat values into blocks of N. On a grid of 3 columns and 2 rows N is 6, so pattern
    // 1 takes the values 6 to 11.
    for (py::ssize_t k = 0; k < p; ++k)
        patterns.emplace_back(values.begin() + k * self.N(), values.begin() + (k + 1) * self.N());
    // The old patterns are replaced in one call, once the new ones are complete. Learned weights
    // are not relearned here; that takes a call of learn.
    self.Get().ReplacePatterns(std::move(patterns));
}

py::array_t<double> Weights(const PyNet& self) {
    const Net& net = self.Get();
    const Working working(self);
    // Asked before the memory is reckoned, so that a dense memory gets the message that fits it
    // however large it is.
    if (!net.GetCoupling().Pairwise())
        throw std::invalid_argument("weights: a dense associative memory has no pairwise weights");
    // Widened to 64 bits because n * n in an int would overflow from 46341 neurons on.
    const auto n = static_cast<std::uint64_t>(net.NeuronCount());
    const std::uint64_t bytes = n * n * sizeof(double), free = ormasto::AvailableMemory();
    // For 100000 neurons, 100000 * 100000 * 8 is 80000000000 bytes, and the shift by 20 bits
    // reports them as 76293 MiB. Refusing here spares the machine an allocation that it could not
    // fill.
    if (bytes > free) {
        const std::string why = "weights: the " + std::to_string(n) + " x " + std::to_string(n) +
                                " weights take " + std::to_string(bytes >> 20) + " MiB, and " +
                                std::to_string(free >> 20) + " MiB are free";
        // Set by hand because a std::bad_alloc would be translated into a MemoryError with a fixed
        // text, and the figures would be lost. error_already_set carries the Python error just set
        // through the C++ frames.
        PyErr_SetString(PyExc_MemoryError, why.c_str());
        throw py::error_already_set();
    }
    // The array is created while the GIL is held, since that is work on a Python object. Its
    // memory is left unset and is filled below.
    py::array_t<double> array({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(n)});
    // A plain span over the array's memory, so that the worker can write without the GIL and
    // without touching the Python object. `array` outlives the worker, which Interruptible joins.
    // If the copy is interrupted, the exception discards the half-filled array.
    const std::span<double> out(array.mutable_data(), n * n);
    Interruptible([&](const std::atomic<bool>* cancel) { ormasto::CopyWeights(net, out, cancel); });
    return array;
}

// Turns the matches into one array per figure, in the order of the patterns, so that element k of
// each belongs to pattern k.
py::dict AnalysisOf(const Net& net) {
    const ormasto::Analysis analysis = ormasto::Analyse(net);
    std::vector<std::int64_t> overlaps;
    std::vector<double> shares;
    std::vector<int> distances, inverse;
    for (const ormasto::PatternMatch& match : analysis.Patterns) {
        overlaps.push_back(match.Overlap);
        shares.push_back(match.Share);
        distances.push_back(match.Distance);
        inverse.push_back(match.InverseDistance);
    }
    // A negative Nearest means that there is no nearest pattern and becomes None. Passed on as -1,
    // it would work as a Python index and quietly pick the last pattern.
    return py::dict("energy"_a = analysis.Energy, "overlaps"_a = Column(overlaps),
                    "shares"_a = Column(shares), "distances"_a = Column(distances),
                    "inverse_distances"_a = Column(inverse),
                    "nearest"_a = analysis.Nearest < 0 ? py::object(py::none())
                                                       : py::object(py::int_(analysis.Nearest)),
                    "nearest_inverse"_a = analysis.NearestInverse, "unstable"_a = analysis.Unstable,
                    "stable"_a = analysis.Stable());
}

} // namespace

// The class object is returned so that the module can hand it to InitFiles, which adds `save` to
// it.
py::class_<PyNet> InitNetwork(py::module_& m) {
    py::class_<PyNet> net(
        m, "Net",
        "A Hopfield network of columns x rows neurons, every neuron -1, every weight "
        "and threshold 0, step factor 10.");
    net.def(py::init([](int columns, int rows) {
                PyNet net;
                // The PyNet owns its network through this pointer. An exception from the
                // constructor leaves no half-made object behind, as nothing has been returned to
                // Python yet.
                net.Network = std::make_unique<Net>(columns, rows);
                return net;
            }),
            "columns"_a, "rows"_a,
            "A network of columns x rows neurons (each at least 1); ValueError below that, "
            "MemoryError where it does not fit.")
        .def_property_readonly("columns", &PyNet::Columns, "The grid's columns.")
        .def_property_readonly("rows", &PyNet::Rows, "The grid's rows.")
        .def_property_readonly("neurons", &PyNet::N, "N = columns * rows.")
        .def_property_readonly("pattern_count", &PyNet::Patterns, "The patterns held now.")
        .def_property_readonly(
            "last_seed", [](const PyNet& self) { return self.LastSeed; },
            "The seed of the last run, distortion or step that drew, given or taken from the "
            "clock; None before the first.")
        .def_property(
            "state", [](const PyNet& self) { return StateArray(self.Get()); },
            [](PyNet& self,
               const py::array_t<double, py::array::c_style | py::array::forcecast>& array) {
                // Spins delivers the whole array checked and flat before the loop sets the first
                // neuron. A check inside the loop would leave the state half assigned when a bad
                // value came late.
                const std::vector<int> values =
                    Spins(array, {self.Rows(), self.Columns()}, "state");
                // The flat index runs along the rows: with 5 columns, i = 7 is x = 7 % 5 = 2 and y
                // = 7 / 5 = 1, the array's element [1, 2].
                for (int i = 0; i < self.N(); ++i)
                    self.Get().SetNeuron(i % self.Columns(), i / self.Columns(), values[i]);
            },
            "The neurons as an int8 array of shape (rows, columns), a copy. Assigning an array "
            "of that shape sets every neuron; a value other than +1 and -1 raises ValueError "
            "and changes nothing.")
        .def_property(
            "patterns",
            [](const PyNet& self) {
                std::vector<std::vector<int>> patterns(static_cast<std::size_t>(self.Patterns()));
                // The values are appended in the order of i = x + y * columns, the same order in
                // which SetPatterns cuts them, so that an array read here can be assigned back
                // unchanged.
                for (int k = 0; k < self.Patterns(); ++k)
                    for (int i = 0; i < self.N(); ++i)
                        patterns[k].push_back(
                            self.Get().PatternValue(k, i % self.Columns(), i / self.Columns()));
                // Columns and rows are passed along because with no patterns held the empty list
                // could not tell them.
                return PatternArray(patterns, self.Columns(), self.Rows());
            },
            &SetPatterns,
            "The patterns held now as an int8 array of shape (P, rows, columns), a copy; "
            "assigning is set_patterns.")
        .def(
            "init_patterns", [](PyNet& self, int p) { self.Get().InitPatterns(p); }, "p"_a,
            "Discards every pattern and holds p new ones, every value -1.")
        .def(
            "store_pattern", [](PyNet& self, int k) { self.Get().StorePattern(k); }, "k"_a,
            "Stores the state as pattern k (0 <= k < P, else IndexError).")
        .def(
            "recall_pattern", [](PyNet& self, int k) { self.Get().RecallPattern(k); }, "k"_a,
            "Sets the state to pattern k (0 <= k < P, else IndexError).")
        .def("set_patterns", &SetPatterns, "patterns"_a,
             "Replaces every pattern by those of an array of shape (P, rows, columns), each value "
             "+1 or -1, else ValueError and nothing changes.")
        .def_property(
            "thresholds",
            [](const PyNet& self) {
                // A new array on each read. Writing into it, as in net.thresholds[0, 1] = 2,
                // changes the copy and not the network; the whole array has to be assigned.
                py::array_t<double> array({self.Rows(), self.Columns()});
                double* out = array.mutable_data();
                for (int i = 0; i < self.N(); ++i)
                    out[i] = self.Get().Threshold(i);
                return array;
            },
            &SetThresholds,
            "Every neuron's threshold as a float64 array of shape (rows, columns), a copy; "
            "assigning an array of that shape sets them.")
        .def(
            "set_all_thresholds", [](PyNet& self, double t) { self.Get().SetAllThresholds(t); },
            "t"_a, "Sets every neuron's threshold to t.")
        .def_property(
            "step_factor", [](const PyNet& self) { return self.Get().GetStepFactor(); },
            [](PyNet& self, int n) { self.Get().SetStepFactor(n); },
            "A run makes step_factor * N random updates (none at 0 or below).")
        .def(
            "learn",
            [](PyNet& self, const std::string& rule, int degree, std::optional<double> beta) {
                // The rule is worked out before the network is touched, so that a code that cannot
                // be read raises without any learning begun.
                const ormasto::LearningRule learning = RuleOf(rule, degree, beta);
                Net& net = self.Get();
                const Working working(self);
                // Cancelled only by Ctrl+C, whose exception Interruptible raises.
                Interruptible(
                    [&](const std::atomic<bool>* cancel) { net.LearnWeights(learning, cancel); });
            },
            "rule"_a = "hebb", "degree"_a = 3, "beta"_a = py::none(),
            "Learns the weights from the patterns held now by the rule: \"hebb\", "
            "\"pseudoinverse\", \"storkey\", \"dense\" (a dense associative memory, polynomial of "
            "the degree 2..10) or \"exp\" (exponential, sharpness beta > 0, None for N); the "
            "codes \"dense:4\" and \"exp:400\" are taken too. Interrupted, nothing changes.")
        .def_property_readonly(
            "rule",
            [](const PyNet& self) -> std::optional<std::string> {
                // An empty optional becomes None in Python. The number of neurons goes into the
                // code, as it does for the codes in the experiments' tables.
                if (const auto rule = self.Get().LearnedRule())
                    return ormasto::RuleCode(*rule, self.N());
                return std::nullopt;
            },
            "The code of the rule the weights were learned by (\"hebb\" for a new network), "
            "None for explicit weights.")
        .def("propagate", &Propagate, "seed"_a = py::none(), "steps"_a = py::none(),
             "temperature"_a = 0.0, "update"_a = "async",
             "Runs the network. update=\"async\": steps random updates (None: step_factor * N), "
             "neurons drawn by the seed's generator; at a temperature above 0 by Glauber "
             "dynamics. Returns {\"updates\", \"flips\"}. update=\"sync\": synchronous sweeps "
             "until a fixed point or a 2-cycle, at most steps (None: 1000), at temperature 0 "
             "only; returns {\"sweeps\", \"flips\", \"end\"}. Ctrl+C raises KeyboardInterrupt, "
             "the updates made so far kept.")
        .def(
            "step",
            [](PyNet& self, std::optional<std::uint64_t> seed) {
                // The GIL stays held for this single update, so no other Python thread can get in
                // between, and neither Working nor RunInterruptible is used.
                ormasto::SeededRandom random = self.Generator(seed);
                int drawn = -1;
                ormasto::RunControl control;
                // The run's report does not say which neuron was updated, so the Draw function
                // notes its number on the way through. With 5 columns, a draw of 7 is reported as
                // row 1, column 2.
                control.Draw = [&](int n) { return drawn = random.Below(n); };
                // With one update Flips is 0 or 1, which the dict turns into the bool "changed".
                const ormasto::RunReport report = self.Get().Run(1, control);
                return py::dict("row"_a = drawn / self.Columns(),
                                "column"_a = drawn % self.Columns(),
                                "changed"_a = report.Flips == 1);
            },
            "seed"_a = py::none(),
            "One update of a neuron drawn by the seed's generator; returns {\"row\", \"column\", "
            "\"changed\"}.")
        .def(
            "run_until_stable",
            [](PyNet& self, std::optional<std::uint64_t> seed, std::optional<std::int64_t> cap) {
                Net& net = self.Get();
                const Working working(self);
                ormasto::SeededRandom random = self.Generator(seed);
                // A cap of 0 given by the caller is kept; None alone brings in the default, which
                // depends on the network.
                const std::int64_t most = cap.value_or(ormasto::DefaultUpdateCap(net));
                const ormasto::StableRunReport report =
                    RunInterruptible([&](const std::atomic<bool>* cancel, const auto& progress) {
                        ormasto::RunControl control;
                        control.Cancel = cancel;
                        control.Progress = progress;
                        control.Draw = ormasto::DrawFrom(random);
                        return ormasto::RunUntilStable(net, control, most);
                    });
                // Reaching the cap is no error. The dict comes back all the same, and the caller
                // has to look at "stable" to learn whether the network settled.
                return py::dict("updates"_a = report.Updates, "flips"_a = report.Flips,
                                "settled_after"_a = report.SettledAfter,
                                "stable"_a = report.Stable);
            },
            "seed"_a = py::none(), "cap"_a = py::none(),
            "Random updates until no update would change the state, at most cap (None: 1000 * "
            "N). Returns {\"updates\", \"flips\", \"settled_after\", \"stable\"}.")
        .def(
            "overlaps",
            [](const PyNet& self) {
                // The state is copied out once and compared with each pattern in turn. With no
                // patterns held the result is an empty array.
                const std::vector<int> state = ormasto::StateOf(self.Get());
                std::vector<std::int64_t> overlaps;
                for (int k = 0; k < self.Patterns(); ++k)
                    overlaps.push_back(ormasto::PatternOverlap(self.Get(), k, state));
                return Column(overlaps);
            },
            "m_k = sum over i of p_k(i) * s(i) for every pattern held now, an int64 array.")
        .def(
            "energy", [](const PyNet& self) { return self.Get().Energy(); },
            "E = -1/2 sum over i != j of w(i, j) s(i) s(j) + sum over i of theta(i) s(i).")
        .def(
            "unstable_count", [](const PyNet& self) { return self.Get().UnstableCount(); },
            "The neurons that an update would change now.")
        .def(
            "stable", [](const PyNet& self) { return self.Get().Stable(); },
            "True where no update would change the state.")
        .def(
            "analysis", [](const PyNet& self) { return AnalysisOf(self.Get()); },
            "The analysis window's figures: {\"energy\", \"overlaps\", \"shares\", "
            "\"distances\", \"inverse_distances\", \"nearest\", \"nearest_inverse\", "
            "\"unstable\", \"stable\"}, by pattern held now.")
        .def(
            "distort",
            [](PyNet& self, double percent, std::optional<std::uint64_t> seed) {
                // Distort changes the network in place and returns the indexes it flipped. With 25
                // neurons, 20 percent flips 20 * 25 / 100 = 5 of them.
                ormasto::SeededRandom random = self.Generator(seed);
                return Column(ormasto::Distort(self.Get(), percent, random));
            },
            "percent"_a, "seed"_a = py::none(),
            "Flips round(percent * N / 100) distinct neurons drawn by the seed's generator "
            "(0 <= percent <= 100); returns their indexes i = x + y * columns in the order "
            "flipped.")
        .def("weights", &Weights,
             "The weights w(i, j) as an N x N float64 array, zero on the diagonal. ValueError "
             "for a dense memory, which has none; MemoryError where they do not fit.")
        .def("__repr__", [](const PyNet& self) {
            // Columns come first here, as in the constructor, while the arrays put rows first:
            // Net(5, 7) prints 5 x 7, and its state has the shape (7, 5).
            return "<ormasto.Net " + std::to_string(self.Columns()) + " x " +
                   std::to_string(self.Rows()) + ", " + std::to_string(self.Patterns()) +
                   " patterns>";
        });

    m.def(
        "draws",
        [](std::uint64_t seed, int n, std::int64_t count) {
            // Both are tested before use: a negative count would become a huge unsigned number in
            // the cast below.
            if (n < 1 || count < 0)
                throw std::invalid_argument("draws: n must be at least 1 and count not negative");
            // Asked before the array is allocated; a million draws at 4 bytes each need 4000000
            // bytes.
            ormasto::RequireMemory(static_cast<std::uint64_t>(count) * sizeof(std::int32_t));
            py::array_t<std::int32_t> array(static_cast<py::ssize_t>(count));
            // A generator of its own, made from the seed alone. No network takes part, so no
            // last_seed changes.
            ormasto::SeededRandom random(seed);
            std::int32_t* out = array.mutable_data();
            // The numbers depend on n as well as on the seed, so n must be the neuron count of the
            // network being checked.
            for (std::int64_t t = 0; t < count; ++t)
                out[t] = random.Below(n);
            return array;
        },
        "seed"_a, "n"_a, "count"_a,
        "The neurons that propagate(seed) at temperature 0 updates on a network of n neurons, "
        "in order: the first count draws of the seed's generator, for checking a run elsewhere.");
    return net;
}

} // namespace ormasto::binding
