// SPDX-License-Identifier: GPL-3.0-or-later
// The module `ormasto`: the network, the experiments and the files for Python, with numpy arrays
// at the boundary. Every computation is the layers' own; this file only converts and waits.
#include "import/Letters.h"
#include "lab/Analysis.h"
#include "lab/Basin.h"
#include "lab/Capacity.h"
#include "lab/Dynamics.h"
#include "lab/Phase.h"
#include "lab/RuleCodes.h"
#include "model/Netz.h"
#include "model/Rule.h"
#include "model/Synchronous.h"
#include "platform/Memory.h"
#include "platform/Random.h"
#include "storage/NetFile.h"
#include "storage/NetFileIO.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace py = pybind11;
using namespace py::literals;

namespace {

using ormasto::Net;

/* How often waiting work looks for Ctrl+C: well within the 100 ms it may take to stop. */
constexpr auto SignalSlice = std::chrono::milliseconds(50);

/* Runs work(cancel) on a thread of its own while the calling thread, without the GIL, waits in
   slices and lets Python's signal handlers run between them. A handler that raises (Ctrl+C's
   KeyboardInterrupt) turns cancel true; once the work has stopped, that exception is raised.
   The handlers must run on the calling thread, Python's main thread, hence the worker. */
template <class Work> auto Interruptible(Work work) {
    using Result = std::invoke_result_t<Work&, const std::atomic<bool>*>;
    // Lives on this frame and is read by the worker, so the frame must outlast the thread; the
    // join below sees to that. Atomic because one thread writes it while the other polls it.
    std::atomic<bool> cancel{false};
    // An optional cannot hold void, so a void result is stood in for by a bool. For other results
    // the optional spares the type a default constructor, as the value is built in place once the
    // work returns.
    std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
    // Written by the worker and read after the join, which orders the two accesses, so it needs no
    // lock of its own; the same goes for result.
    std::exception_ptr failure;
    // Touched by the calling thread alone, hence a plain bool, unlike cancel.
    bool interrupted = false;
    {
        // Gives the GIL back at the closing brace of this scope, on an exception too. The throws
        // after the scope build Python errors and so must stay outside it.
        py::gil_scoped_release release;
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        // The lambda holds references to locals of this scope. From here to the join nothing may
        // leave the scope: destroying a std::thread that is still joinable ends the process.
        std::thread worker([&] {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work(&cancel);
                    result = true;
                } else {
                    result.emplace(work(&cancel));
                }
            } catch (...) {
                // An exception that left the thread's function would call std::terminate, so it is
                // carried over to the caller's thread instead and thrown there.
                failure = std::current_exception();
            }
            // The flag is set under the mutex so that it cannot turn true between the waiter's
            // test of the predicate and its falling asleep, which would lose the notification and
            // cost a whole slice.
            const std::lock_guard lock(mutex);
            done = true;
            finished.notify_all();
        });
        std::unique_lock lock(mutex);
        // wait_for returns false when a slice ran out with done still false, and only then does
        // the body run. Work that takes 3 ms wakes the caller at once through the notification and
        // never reaches the signal check.
        while (!finished.wait_for(lock, SignalSlice, [&] { return done; })) {
            // After an interrupt the loop goes on waiting, because the worker still uses this
            // frame. The handlers are not run again, as a Python exception is already pending on
            // this thread.
            if (interrupted)
                continue;
            // The mutex is let go before the GIL is asked for: another thread may hold the GIL for
            // long, and a handler may run any Python code, while the worker needs the mutex to
            // report its end. A notification sent meanwhile is not lost, since wait_for tests done
            // again before sleeping.
            lock.unlock();
            {
                py::gil_scoped_acquire acquire;
                // A nonzero return means that a handler raised. The exception stays set in this
                // thread's Python state until error_already_set picks it up below. On a thread
                // other than Python's main one the call runs no handler and returns 0.
                if (PyErr_CheckSignals() != 0) {
                    interrupted = true;
                    cancel = true;
                }
            }
            lock.lock();
        }
        lock.unlock();
        // done is set before the worker's lambda has quite returned, so the join is still needed;
        // after it result and failure are final.
        worker.join();
    }
    // Tested before failure, so that Ctrl+C wins where the cancelled work also threw, and a result
    // finished despite the cancel is dropped. error_already_set fetches the pending exception and
    // needs the GIL, which is held again here.
    if (interrupted)
        throw py::error_already_set();
    if (failure)
        std::rethrow_exception(failure);
    // At this point the worker has neither thrown nor been interrupted, so result holds a value
    // and may be dereferenced.
    if constexpr (!std::is_void_v<Result>)
        return std::move(*result);
}

/* For a run, whose progress is told every few milliseconds on the running thread: the run
   stays on the calling thread, without the GIL, sparing a short call a worker's start, and its
   progress lets the signal handlers run about every SignalSlice, as Interruptible does.
   work(cancel, progress) returns the run's report. */
template <class Work> auto RunInterruptible(Work work) {
    using Clock = std::chrono::steady_clock;
    // Handed to the work as a pointer and set from within its own progress call, so the work sees
    // it at its next look at the flag.
    std::atomic<bool> cancel{false};
    bool interrupted = false;
    // The first signal check is due one slice after the start, so a run shorter than 50 ms never
    // takes the GIL back before its end.
    Clock::time_point next = Clock::now() + SignalSlice;
    const std::function<void(std::int64_t)> progress = [&](std::int64_t) {
        // Leaves on the flag or the clock alone, before the GIL is touched, which keeps frequent
        // progress calls cheap. Once interrupted it stays idle, because an exception is pending
        // and no more Python code may run over it.
        if (interrupted || Clock::now() < next)
            return;
        // Counted from now and not from the old deadline, so after a long gap between two progress
        // calls there is one check and no burst of overdue ones.
        next = Clock::now() + SignalSlice;
        // The enclosing call has released the GIL, and both the handlers and the exception they
        // may set need it. It is let go again when this lambda returns.
        py::gil_scoped_acquire acquire;
        if (PyErr_CheckSignals() != 0) {
            interrupted = true;
            cancel = true;
        }
    };
    std::optional<std::invoke_result_t<Work&, const std::atomic<bool>*,
                                       const std::function<void(std::int64_t)>&>>
        result;
    {
        py::gil_scoped_release release;
        // If the work throws, the exception passes through the release's destructor, so it reaches
        // the caller with the GIL held. No worker is involved and nothing has to be carried across
        // threads.
        result.emplace(work(&cancel, progress));
    }
    // The work returns normally after a cancel, with a report of what it did until then; that
    // report is discarded in favour of the pending exception.
    if (interrupted)
        throw py::error_already_set();
    return std::move(*result);
}

/* A network as Python holds it: the network, the field size that a file records for the
   window, and the seed of the last run that drew one. */
struct PyNet {
    // Sole owner of the network. It makes the struct movable but not copyable, which is why the
    // constructor and load hand a PyNet over by move.
    std::unique_ptr<Net> Network;
    // Starts at the file format's own default, is replaced by load and written out by save, so
    // that loading and saving keep it. Nothing here computes with it.
    int FieldSize = ormasto::NetFile{}.FieldSize;
    // Empty until Generator is first called. Synchronous sweeps make no generator and leave it as
    // it was.
    std::optional<std::uint64_t> LastSeed;
    /* True while a call works on the network without the GIL, which another Python thread
       could take meanwhile. */
    mutable bool Busy = false;

    /* The network for a call that holds the GIL; RuntimeError while another call works on it. */
    Net& Get() const {
        // Busy is a plain bool because it is read and written with the GIL held, which orders the
        // accesses. A call that sets it must therefore fetch its Net first: Get throws from then
        // on, for that same call too.
        if (Busy)
            throw std::runtime_error("ormasto: the network is busy with a call on another thread");
        return *Network;
    }

    // These four go to Network directly and not through Get, so they also answer during a call
    // that has marked the network busy; __repr__ and the shape checks rely on them.
    int Columns() const { return Network->HighX() + 1; }
    int Rows() const { return Network->HighY() + 1; }
    int N() const { return Network->NeuronCount(); }
    int Patterns() const { return Network->PatternHigh() + 1; }

    /* The run's own generator: from the seed given, else from the clock; either way told by
       last_seed. The application's generator is never drawn from. */
    ormasto::SeededRandom Generator(std::optional<std::uint64_t> seed) {
        // A clock seed is turned into a generator of the same type, whose Seed() can be read back.
        // Passing last_seed as the seed of a later call thus starts the same sequence of draws.
        ormasto::SeededRandom random =
            seed ? ormasto::SeededRandom(*seed) : ormasto::SeededRandom::FromClock();
        LastSeed = random.Seed();
        return random;
    }
};

/* Marks the network busy for a call that lets the GIL go, from the start to the end. */
class Working {
public:
    // Get is called for its check alone. If the network is already busy it throws, and as a
    // constructor that throws has no destructor run, the flag of the call that set it stays up.
    explicit Working(const PyNet& net) : Held(net) {
        net.Get();
        net.Busy = true;
    }
    // Must run with the GIL held, like the constructor. A scope that also releases the GIL has to
    // declare the release after this object, so that it is undone first.
    ~Working() { Held.Busy = false; }
    // A copy would clear the flag when it dies while the first object still counts on it.
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;

private:
    // Const suffices because Busy is mutable; methods that only read the network, such as weights
    // and save, can mark it too.
    const PyNet& Held;
};

// Writes a shape as Python prints a tuple, so {20, 30} gives "(20, 30)" and {5} gives "(5,)", with
// the comma that tells a tuple of one from a number in brackets.
std::string Shape(const std::vector<py::ssize_t>& shape) {
    std::string text = "(";
    for (std::size_t d = 0; d < shape.size(); ++d)
        text += (d ? ", " : "") + std::to_string(shape[d]);
    return text + (shape.size() == 1 ? ",)" : ")");
}

std::string Shape(const py::array& array) {
    return Shape(std::vector<py::ssize_t>(array.shape(), array.shape() + array.ndim()));
}

/* The values of an array of exactly `shape`, in C order; any real dtype, each value +1 or -1,
   else ValueError. */
std::vector<int> Spins(const py::array_t<double, py::array::c_style | py::array::forcecast>& array,
                       const std::vector<py::ssize_t>& shape, const char* what) {
    // The dimension counts are compared first, since std::equal reads as many entries of
    // array.shape() as shape has and would run past the end of a shorter one.
    if (array.ndim() != static_cast<py::ssize_t>(shape.size()) ||
        !std::equal(shape.begin(), shape.end(), array.shape()))
        throw std::invalid_argument(std::string(what) + ": an array of shape " + Shape(shape) +
                                    " was expected, not " + Shape(array));
    // A separate copy is filled, and callers write to the network only after this function has
    // returned, so a bad value halfway through leaves the network as it was.
    std::vector<int> values(static_cast<std::size_t>(array.size()));
    // One flat pointer is enough because the c_style flag makes pybind11 convert other layouts to
    // contiguous C order before the call.
    const double* data = array.data();
    for (std::size_t i = 0; i < values.size(); ++i) {
        // NaN differs from both numbers and is refused as well. The comparison is on the double,
        // before the cast, so 1.5 is refused and not cut down to 1.
        if (data[i] != 1 && data[i] != -1)
            throw std::invalid_argument(std::string(what) + ": a neuron is +1 or -1, not " +
                                        py::repr(py::float_(data[i])).cast<std::string>());
        values[i] = static_cast<int>(data[i]);
    }
    return values;
}

// The grid is addressed as (x, y) and the array as [y, x], so the indexes swap places here. The
// array owns its memory; later changes to the network do not show in it.
py::array_t<std::int8_t> StateArray(const Net& net) {
    const int columns = net.HighX() + 1, rows = net.HighY() + 1;
    py::array_t<std::int8_t> array({rows, columns});
    auto out = array.mutable_unchecked<2>();
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            out(y, x) = static_cast<std::int8_t>(net.GetNeuron(x, y));
    return array;
}

// Fills the array in storage order, which fits because a pattern holds its neurons as x + y *
// columns. Every pattern must hold exactly columns * rows values, as the loop does not check it;
// no patterns give shape (0, rows, columns).
py::array_t<std::int8_t> PatternArray(const std::vector<std::vector<int>>& patterns, int columns,
                                      int rows) {
    py::array_t<std::int8_t> array({static_cast<py::ssize_t>(patterns.size()),
                                    static_cast<py::ssize_t>(rows),
                                    static_cast<py::ssize_t>(columns)});
    std::int8_t* out = array.mutable_data();
    for (const std::vector<int>& pattern : patterns)
        for (const int v : pattern)
            *out++ = static_cast<std::int8_t>(v);
    return array;
}

// degree counts only for the bare name "dense" and beta only for "exp"; with another name both are
// ignored. "dense:4" is not the bare name and so goes to the code reader, which takes the degree
// from the text.
ormasto::LearningRule RuleOf(const std::string& name, int degree, std::optional<double> beta) {
    ormasto::LearningRule rule;
    if (name == "dense") {
        rule.Kind = ormasto::RuleKind::DensePolynomial;
        rule.Degree = degree;
    } else if (name == "exp") {
        rule.Kind = ormasto::RuleKind::DenseExponential;
        // Refused here because 0 is what a missing beta is passed on as; an explicit 0 would
        // otherwise be taken for the default.
        if (beta && !(std::isfinite(*beta) && *beta > 0))
            throw std::invalid_argument("learn: beta must be a finite number above 0");
        rule.Sharpness = beta.value_or(0);
    } else {
        rule = ormasto::ReadRuleCode(name);
    }
    // Runs for all three branches, so the degree given with "dense" is checked as well; the branch
    // itself copies it unchecked.
    ormasto::CheckRule(rule);
    return rule;
}

/* A whole-number range as From, To and Step: a Python range with a positive step and at least
   one value, or a single int. */
struct WholeRange {
    int From = 0;
    // The last value reached, inclusive, unlike a Python range's stop: range(1, 101) becomes From
    // 1, To 100, Step 1.
    int To = 0;
    int Step = 1;
};

WholeRange RangeOf(const py::object& values, const char* what) {
    constexpr long long low = std::numeric_limits<int>::min(),
                        high = std::numeric_limits<int>::max();
    const std::string beyond = std::string(what) + ": the range goes beyond a 32-bit int";
    // A Python int has no upper limit, so the cast to 64 bits can fail. That failure is reported
    // with the same ValueError as a number that merely exceeds 32 bits.
    const auto whole = [&](const py::handle& number) {
        try {
            return number.cast<long long>();
        } catch (const py::cast_error&) {
            throw std::invalid_argument(beyond);
        }
    };
    // A single int v becomes a range of one value, with From and To both v. Python's bool is a
    // kind of int and passes too, True as 1.
    if (py::isinstance<py::int_>(values)) {
        const long long v = whole(values);
        if (v < low || v > high)
            throw std::invalid_argument(beyond);
        return {static_cast<int>(v), static_cast<int>(v), 1};
    }
    // Tests for the builtin range type itself, so a list or a numpy array of numbers raises
    // TypeError even where its values are evenly spaced.
    if (!py::isinstance(values, py::module_::import("builtins").attr("range")))
        throw py::type_error(std::string(what) + ": a range or an int was expected");
    const long long start = whole(values.attr("start"));
    const long long step = whole(values.attr("step"));
    // Python already refuses a step of 0, so this is about ranges that count downwards.
    if (step < 1)
        throw std::invalid_argument(std::string(what) + ": the range's step must be at least 1");
    // start and step are bounded before stop is used, which keeps the arithmetic for last well
    // inside 64 bits.
    if (start < low || start > high || step > high)
        throw std::invalid_argument(beyond);
    const long long stop = whole(values.attr("stop"));
    // stop is exclusive and may lie one past the largest int: a stop of 2147483648 still means a
    // last value of 2147483647 at most.
    if (stop > high + 1)
        throw std::invalid_argument(beyond);
    if (stop <= start)
        throw std::invalid_argument(std::string(what) + ": the range is empty");
    // Rounds down to the last value that the steps really hit. For range(1, 101, 10): (101 - 1 -
    // 1) / 10 is 9, times 10 is 90, plus 1 is 91. The result never exceeds stop - 1, so it fits an
    // int after the checks above.
    const long long last = start + (stop - 1 - start) / step * step;
    return {static_cast<int>(start), static_cast<int>(last), static_cast<int>(step)};
}

ormasto::UpdateMode UpdateOf(const std::string& update) {
    if (update == "async")
        return ormasto::UpdateMode::Async;
    if (update == "sync")
        return ormasto::UpdateMode::Sync;
    throw std::invalid_argument("update: \"" + update + "\" is neither \"async\" nor \"sync\"");
}

// Settles the seed before the experiment starts, so the setup holds a definite number that the
// result can report under "seed", even when the clock supplied it.
std::uint64_t SeedOf(const std::optional<std::uint64_t>& seed) {
    return seed ? *seed : ormasto::SeededRandom::FromClock().Seed();
}

// The part that capacity and phase have in common. Temperature is not set here: capacity sets its
// own afterwards, and phase has a range of them in its own setup.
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
    // Written as a negated "within" so that NaN, for which every comparison is false, is refused
    // too.
    if (!(noise >= 0 && noise <= 1))
        throw std::invalid_argument("noise: the share must lie between 0 and 1");
    // As ormasto-experiment's --noise reads it, so that the same share gives the same flips.
    setup.NoisePercent = noise * 100;
    setup.Trials = trials;
    setup.StepFactor = stepFactor;
    setup.Seed = SeedOf(seed);
    setup.Threads = threads;
    // An empty list leaves Rules empty, and the tables built from the setup then have no "rule"
    // column.
    for (const std::string& code : rules)
        setup.Rules.push_back(ormasto::ReadRuleCode(code));
    setup.Update = UpdateOf(update);
    return setup;
}

// Copies into a new array whose dtype follows T, so the caller's vector may go away. An empty
// vector gives an array of length 0.
template <class T> py::array_t<T> Column(const std::vector<T>& values) {
    py::array_t<T> array(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

// pybind11's array_t has no string type of variable length, so numpy builds the array from a list
// and chooses the width by the longest entry.
py::array Strings(const std::vector<std::string>& values) {
    py::list list;
    for (const std::string& value : values)
        list.append(value);
    return py::module_::import("numpy").attr("array")(list, "dtype"_a = "str");
}

std::vector<std::string> Codes(const std::vector<ormasto::LearningRule>& rules, int neurons) {
    std::vector<std::string> codes;
    for (const ormasto::LearningRule& rule : rules)
        codes.push_back(ormasto::RuleCode(rule, neurons));
    return codes;
}

py::dict CapacityTable(const ormasto::CapacitySetup& setup,
                       const std::vector<ormasto::CapacityRow>& rows) {
    std::vector<int> p;
    std::vector<double> load, overlap, perfect, updates;
    std::vector<std::string> rule;
    // The codes are made once for each rule and looked up by row.Rule. RuleCode is given the
    // neuron count, so the product must be that of the networks the experiment ran on.
    const std::vector<std::string> codes = Codes(setup.Rules, setup.Columns * setup.Rows);
    for (const ormasto::CapacityRow& row : rows) {
        p.push_back(row.Patterns);
        load.push_back(row.Load);
        overlap.push_back(row.MeanOverlap);
        perfect.push_back(row.PerfectShare);
        updates.push_back(row.MeanUpdates);
        // codes is empty exactly when the setup names no rules; row.Rule then has nothing to point
        // at and is not read. Otherwise at() turns an index out of range into an exception.
        if (!codes.empty())
            rule.push_back(codes.at(static_cast<std::size_t>(row.Rule)));
    }
    py::dict table;
    table["P"] = Column(p);
    table["P/N"] = Column(load);
    table["mean_overlap"] = Column(overlap);
    table["perfect_share"] = Column(perfect);
    table["mean_updates"] = Column(updates);
    if (!codes.empty())
        table["rule"] = Strings(rule);
    // A single number among the columns. CapacityCsvOf does not read it, so a table with or
    // without it gives the same CSV.
    table["seed"] = setup.Seed;
    return table;
}

template <class T> std::vector<T> Values(const py::dict& table, const char* key) {
    if (!table.contains(key))
        throw std::invalid_argument(std::string("csv: the table has no column \"") + key + "\"");
    try {
        // Going through asarray and tolist accepts lists, tuples and numpy arrays of any numeric
        // dtype alike, since the cast then meets plain Python values. A single number comes out as
        // no list and ends in the ValueError below.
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
    std::vector<ormasto::LearningRule> rules;
    std::map<std::string, int> known;
    for (const std::string& code : Values<std::string>(table, "rule")) {
        // try_emplace adds the code only if it is new, with the index that the rule is about to
        // get. The codes "hebb", "storkey", "hebb" give two rules and the indexes 0, 1, 0. A code
        // seen before is not parsed again.
        auto [at, added] = known.try_emplace(code, static_cast<int>(rules.size()));
        if (added)
            rules.push_back(ormasto::ReadRuleCode(code));
        // Appends, so the caller must pass an empty vector for index to line up with the table's
        // rows.
        index.push_back(at->second);
    }
    return rules;
}

template <class Row> void CheckLength(const std::vector<Row>& rows, std::size_t size) {
    if (size != rows.size())
        throw std::invalid_argument("csv: the table's columns differ in length");
}

// The way back from CapacityTable. The columns are separate Python objects that the user may have
// edited, so their kinds and lengths are checked anew.
std::string CapacityCsvOf(const py::dict& table) {
    const auto p = Values<int>(table, "P");
    const auto load = Values<double>(table, "P/N");
    const auto overlap = Values<double>(table, "mean_overlap");
    const auto perfect = Values<double>(table, "perfect_share");
    const auto updates = Values<double>(table, "mean_updates");
    std::vector<ormasto::CapacityRow> rows(p.size());
    // "P" sets the number of rows. The other lengths are compared before the loop below, which
    // indexes all five columns by r and would read beyond a shorter one.
    for (const std::size_t size : {load.size(), overlap.size(), perfect.size(), updates.size()})
        CheckLength(rows, size);
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r] = {p[r], load[r], overlap[r], perfect[r], updates[r], 0};
    // Without a "rule" column the overload without a setup is used; with one, a setup that carries
    // nothing but the rules goes along for the rows' indexes to refer to.
    if (!table.contains("rule"))
        return ormasto::CapacityCsv(rows);
    std::vector<int> index;
    ormasto::CapacitySetup setup;
    setup.Rules = TableRules(table, index);
    // TableRules gives one index for each entry of the column, so this compares the length of
    // "rule" before index[r] is read.
    CheckLength(rows, index.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r].Rule = index[r];
    return ormasto::CapacityCsv(rows, setup);
}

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
    // Passed on in both cases. Without a "rule" column its rules stay empty, and each row keeps
    // the index 0 given above.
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

// Basin tables carry no rule. "radius" and "seed", which basin also returns, are not read here.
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

/* The letters need Qt's font machinery, which a QGuiApplication sets up; a Python process
   has none unless it brought its own, so one without a screen is made on first use. */
void RequireGuiApplication() {
    // The cast also accepts a QApplication, which derives from QGuiApplication, so a process with
    // its own Qt window keeps that one. It finds the module's own application from the second call
    // on, too.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Qt allows one application object per process, so a fitting one cannot be made beside a plain
    // QCoreApplication.
    if (QCoreApplication::instance())
        throw std::invalid_argument(
            "letters: this process has a Qt application without fonts (no QGuiApplication)");
    // Qt keeps a reference to argc and the argv pointers for as long as the application lives, so
    // these must be static like it, and writable.
    static int argc = 3;
    static char name[] = "ormasto", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    // Without a display the platform warns about its runtime folder; the module stays silent.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // A static local is built once, on the thread that calls first, and lives until the process
    // ends. Its construction falls between the two handler changes, so the silence covers just the
    // start-up.
    static QGuiApplication application(argc, argv);
    // Puts back the handler the process had, so that later Qt messages go where they went before.
    qInstallMessageHandler(previous);
}

// These strings are what Python callers compare against in propagate's "end". The return after the
// switch serves Neither and also satisfies a path that no case covers.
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

py::dict Propagate(PyNet& self, std::optional<std::uint64_t> seed,
                   std::optional<std::int64_t> steps, double temperature,
                   const std::string& update) {
    // The reference is taken before Working marks the network, as Get would throw afterwards. From
    // the mark on, each throw below clears the flag through Working's destructor.
    Net& net = self.Get();
    const Working working(self);
    if (UpdateOf(update) == ormasto::UpdateMode::Sync) {
        if (temperature != 0)
            throw std::invalid_argument("propagate: synchronous sweeps only run at temperature 0");
        const std::int64_t sweeps = steps.value_or(ormasto::MostSweeps);
        // Checked while still 64 bits wide; narrowed first, 4294967297 would turn into 1 and pass.
        // An explicit 0 is allowed.
        if (sweeps < 0 || sweeps > std::numeric_limits<int>::max())
            throw std::invalid_argument("propagate: the sweeps must lie in 0..2147483647");
        const ormasto::SweepReport report =
            RunInterruptible([&](const std::atomic<bool>* cancel, const auto& progress) {
                // Cancel points to the flag in RunInterruptible's frame, so the control must not
                // outlive this lambda; it is built anew inside it for that reason.
                ormasto::RunControl control;
                control.Cancel = cancel;
                control.Progress = progress;
                return net.RunSynchronous(static_cast<int>(sweeps), control);
            });
        return py::dict("sweeps"_a = report.Sweeps, "flips"_a = report.Flips,
                        "end"_a = EndName(report.End));
    }
    // Made after the synchronous branch has returned and after the busy check, so neither a
    // synchronous run nor a refused call changes last_seed.
    ormasto::SeededRandom random = self.Generator(seed);
    const std::int64_t count = steps.value_or(net.StepCount());
    const ormasto::RunReport report =
        RunInterruptible([&](const std::atomic<bool>* cancel, const auto& progress) {
            ormasto::RunControl control;
            control.Cancel = cancel;
            control.Progress = progress;
            // Every temperature other than 0 goes this way, negative ones included, and its
            // validity is left to RunAtTemperature. That function takes the generator itself, so
            // Draw is set for the other branch only.
            if (temperature != 0)
                return net.RunAtTemperature(temperature, count, control, random);
            // Ties the neuron draws to this run's generator, which makes the run repeatable from
            // last_seed. The generator is a local of Propagate and outlives the run that draws
            // from it.
            control.Draw = ormasto::DrawFrom(random);
            return net.Run(count, control);
        });
    return py::dict("updates"_a = report.Updates, "flips"_a = report.Flips);
}

void SetThresholds(PyNet& self,
                   const py::array_t<double, py::array::c_style | py::array::forcecast>& array) {
    const int rows = self.Rows(), columns = self.Columns();
    // Spins is not used because a threshold may be any number. The shape is settled before the
    // first write, and the dimension count before shape(1) is read.
    if (array.ndim() != 2 || array.shape(0) != rows || array.shape(1) != columns)
        throw std::invalid_argument("thresholds: an array of shape (" + std::to_string(rows) +
                                    ", " + std::to_string(columns) + ") was expected, not " +
                                    Shape(array));
    const double* data = array.data();
    // The flat index i runs through the array row by row, which matches neuron i = x + y *
    // columns. The GIL is held throughout, so a busy network throws at the first i, before
    // anything is set.
    for (int i = 0; i < self.N(); ++i)
        self.Get().SetThreshold(i, data[i]);
}

void SetPatterns(PyNet& self,
                 const py::array_t<double, py::array::c_style | py::array::forcecast>& array) {
    // P is taken from the array itself. For an array without three dimensions it becomes 0, and
    // the dimension check in Spins then refuses it, naming the expected shape with 0 in the first
    // place.
    const py::ssize_t p = array.ndim() == 3 ? array.shape(0) : 0;
    const std::vector<int> values = Spins(array, {p, self.Rows(), self.Columns()}, "patterns");
    std::vector<std::vector<int>> patterns;
    // Cuts the flat values into pieces of N: on a 20 x 20 grid pattern 1 takes the values 400 to
    // 799. An array with P = 0 passes and hands on an empty list.
    for (py::ssize_t k = 0; k < p; ++k)
        patterns.emplace_back(values.begin() + k * self.N(), values.begin() + (k + 1) * self.N());
    // The first change to the network, made in one call after every value has been checked and
    // copied.
    self.Get().ReplacePatterns(std::move(patterns));
}

py::array_t<double> Weights(const PyNet& self) {
    const Net& net = self.Get();
    const Working working(self);
    if (!net.GetCoupling().Pairwise())
        throw std::invalid_argument("weights: a dense associative memory has no pairwise weights");
    // Widened to 64 bits before it is squared: 50000 neurons give 2500000000 weights, more than a
    // 32-bit int holds.
    const auto n = static_cast<std::uint64_t>(net.NeuronCount());
    // For 10000 neurons this is 800000000 bytes, which the message shows as 762 MiB, since the
    // shift by 20 rounds down.
    const std::uint64_t bytes = n * n * sizeof(double), free = ormasto::AvailableMemory();
    if (bytes > free) {
        const std::string why = "weights: the " + std::to_string(n) + " x " + std::to_string(n) +
                                " weights take " + std::to_string(bytes >> 20) + " MiB, and " +
                                std::to_string(free >> 20) + " MiB are free";
        // Set by hand to keep the figures in the message; a std::bad_alloc would come out of the
        // translator with its fixed text.
        PyErr_SetString(PyExc_MemoryError, why.c_str());
        throw py::error_already_set();
    }
    py::array_t<double> array({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(n)});
    // The array is allocated and its pointer taken while the GIL is held. The worker has no GIL
    // and may touch only this raw memory, never the Python object.
    double* out = array.mutable_data();
    Interruptible([&](const std::atomic<bool>* cancel) {
        const int size = net.NeuronCount();
        // cancel is read once for each row, so after Ctrl+C the worker finishes at most the row it
        // is in. The half-filled array never reaches Python, because Interruptible then throws.
        for (int i = 0; i < size && !*cancel; ++i) {
            out[static_cast<std::size_t>(i) * n + i] = 0;
            // Asks for each pair once, with i < j, and writes it to both places, which halves the
            // calls to GetWeight and makes the array symmetric. The diagonal is set apart, as
            // GetWeight is not called for it.
            for (int j = i + 1; j < size; ++j)
                out[static_cast<std::size_t>(i) * n + j] =
                    out[static_cast<std::size_t>(j) * n + i] = net.GetWeight(i, j);
        }
    });
    return array;
}

py::dict AnalysisOf(const Net& net) {
    const ormasto::Analysis analysis = ormasto::Analyse(net);
    std::vector<std::int64_t> overlaps;
    std::vector<double> shares;
    std::vector<int> distances, inverse;
    // The four lists grow together, so entry k of each array belongs to entry k of
    // analysis.Patterns.
    for (const ormasto::PatternMatch& match : analysis.Patterns) {
        overlaps.push_back(match.Overlap);
        shares.push_back(match.Share);
        distances.push_back(match.Distance);
        inverse.push_back(match.InverseDistance);
    }
    // A negative Nearest stands for no nearest pattern and becomes None, so that Python code does
    // not index with -1 and silently get the last pattern. Both branches are made py::object
    // because the conditional needs one type.
    return py::dict("energy"_a = analysis.Energy, "overlaps"_a = Column(overlaps),
                    "shares"_a = Column(shares), "distances"_a = Column(distances),
                    "inverse_distances"_a = Column(inverse),
                    "nearest"_a = analysis.Nearest < 0 ? py::object(py::none())
                                                       : py::object(py::int_(analysis.Nearest)),
                    "nearest_inverse"_a = analysis.NearestInverse, "unstable"_a = analysis.Unstable,
                    "stable"_a = analysis.Stable());
}

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

PYBIND11_MODULE(ormasto, m) {
    m.doc() = "Discrete Hopfield networks: Ormasto's engine with numpy arrays.\n\n"
              "A network of columns x rows neurons, each +1 or -1; neuron i = x + y * columns "
              "is element [y, x] of every array of shape (rows, columns). Runs given a seed are "
              "reproducible; seed=None takes one from the clock and reports it as "
              "Net.last_seed. Long work releases the GIL and stops on Ctrl+C.";

    // The order of the branches matters: out_of_range is a logic_error and must be caught before
    // it to become IndexError, while invalid_argument falls through to ValueError. What no branch
    // catches is left to pybind11's own translation, which turns the busy network's runtime_error
    // into RuntimeError.
    py::register_exception_translator([](std::exception_ptr failure) {
        try {
            // rethrow_exception must not be given a null pointer.
            if (failure)
                std::rethrow_exception(failure);
        } catch (const ormasto::StorageError& error) {
            PyErr_SetString(PyExc_OSError, error.what());
        } catch (const std::bad_alloc&) {
            PyErr_SetString(PyExc_MemoryError,
                            "ormasto: not enough memory for the network or its work");
        } catch (const ormasto::LetterError& error) {
            PyErr_SetString(PyExc_ValueError, error.what());
        } catch (const std::out_of_range& error) {
            PyErr_SetString(PyExc_IndexError, error.what());
        } catch (const std::logic_error& error) {
            PyErr_SetString(PyExc_ValueError, error.what());
        }
    });

    // Registered before the functions below that return or take a Net, so that pybind11 knows the
    // type when it writes their signatures.
    py::class_<PyNet>(m, "Net",
                      "A Hopfield network of columns x rows neurons, every neuron -1, every weight "
                      "and threshold 0, step factor 10.")
        .def(py::init([](int columns, int rows) {
                 PyNet net;
                 // Net's own constructor judges the size; what it throws passes through the
                 // translator above, so no check is repeated here.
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
                // Completes all checks before the first SetNeuron, which is what lets a refused
                // array leave the state untouched.
                const std::vector<int> values =
                    Spins(array, {self.Rows(), self.Columns()}, "state");
                // Turns the flat index back into coordinates: with 20 columns, i = 45 is x = 5, y
                // = 2.
                for (int i = 0; i < self.N(); ++i)
                    self.Get().SetNeuron(i % self.Columns(), i / self.Columns(), values[i]);
            },
            "The neurons as an int8 array of shape (rows, columns), a copy. Assigning an array "
            "of that shape sets every neuron; a value other than +1 and -1 raises ValueError "
            "and changes nothing.")
        .def_property(
            "patterns",
            [](const PyNet& self) {
                // Reads the values in the order of the flat index, x fastest, since PatternArray
                // later writes them out in just that order. The GIL stays held, so another Python
                // thread cannot change the patterns in between.
                std::vector<std::vector<int>> patterns(static_cast<std::size_t>(self.Patterns()));
                for (int k = 0; k < self.Patterns(); ++k)
                    for (int i = 0; i < self.N(); ++i)
                        patterns[k].push_back(
                            self.Get().PatternValue(k, i % self.Columns(), i / self.Columns()));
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
                // The rule is parsed and checked first, so a bad name or degree is refused before
                // the network is marked busy or any learning starts.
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
                // The count of neurons goes along because the code is written for a network of a
                // given size, as in the experiments' tables.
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
                ormasto::SeededRandom random = self.Generator(seed);
                // Filled in by Draw during the run below. The run only reports how many flips
                // there were, so the neuron has to be noted here.
                int drawn = -1;
                ormasto::RunControl control;
                // Draws from the seed's generator and keeps the number on its way to the run. The
                // capture is by reference, so control must be used within this call.
                control.Draw = [&](int n) { return drawn = random.Below(n); };
                // A single update is short enough to run with the GIL held, so neither Working nor
                // a cancel flag is needed.
                const ormasto::RunReport report = self.Get().Run(1, control);
                // With 20 columns a drawn neuron 67 is row 3, column 7. One update flips at most
                // one neuron, so Flips is 0 or 1.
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
                // Made only after the busy check has passed, so a refused call leaves last_seed
                // alone.
                ormasto::SeededRandom random = self.Generator(seed);
                // Worked out here with the GIL held and passed as a fixed number, so the limit of
                // the run is settled before it starts.
                const std::int64_t most = cap.value_or(ormasto::DefaultUpdateCap(net));
                const ormasto::StableRunReport report =
                    RunInterruptible([&](const std::atomic<bool>* cancel, const auto& progress) {
                        ormasto::RunControl control;
                        control.Cancel = cancel;
                        control.Progress = progress;
                        control.Draw = ormasto::DrawFrom(random);
                        return ormasto::RunUntilStable(net, control, most);
                    });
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
                // The state is copied once and measured against every pattern, sparing a copy for
                // each k.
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
                // Recording the seed is what makes a distortion repeatable: the same state,
                // percent and last_seed flip the same neurons.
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
        .def(
            "save",
            [](const PyNet& self, const std::filesystem::path& path) {
                const QString name = PathText(path);
                const Net& net = self.Get();
                const Working working(self);
                // Declared after Working, so it is destroyed first: the GIL is back before the
                // busy flag is cleared, also when SaveNet throws. The path was converted above,
                // and the worker-free save does not look for Ctrl+C.
                py::gil_scoped_release release;
                ormasto::SaveNet(name, net, self.FieldSize);
            },
            "path"_a,
            "Saves the network as an .ormasto file, atomically; OSError with the window's "
            "message where it cannot.")
        .def("__repr__", [](const PyNet& self) {
            return "<ormasto.Net " + std::to_string(self.Columns()) + " x " +
                   std::to_string(self.Rows()) + ", " + std::to_string(self.Patterns()) +
                   " patterns>";
        });

    m.def(
        "load",
        [](const std::filesystem::path& path) {
            const QString name = PathText(path);
            // Declared outside the inner scope so that it survives it: the file is read without
            // the GIL, and the Python object is made afterwards with it.
            ormasto::OpenedNet opened;
            {
                py::gil_scoped_release release;
                opened = ormasto::OpenNet(name, {std::numeric_limits<std::int64_t>::max(),
                                                 std::numeric_limits<int>::min()});
            }
            // A fresh holder, so a loaded network starts with last_seed None, whatever was run
            // before the file was saved.
            PyNet net;
            net.Network = std::move(opened.Network);
            net.FieldSize = opened.FieldSize;
            return net;
        },
        "path"_a,
        "The network of an .ormasto file, as the window opens it; OSError with the window's "
        "message for a file that cannot be read.");

    m.def(
        "letters",
        [](const std::string& text, int columns, int rows) {
            // Must come first and on the calling thread, because the drawing below runs on
            // Interruptible's worker and finds the application already there.
            RequireGuiApplication();
            const QString letters = QString::fromStdString(text);
            // letters is captured by reference and stays alive, as Interruptible returns only
            // after the worker has ended. The patterns become a numpy array afterwards, when the
            // GIL is held again.
            const auto patterns = Interruptible([&](const std::atomic<bool>* cancel) {
                return ormasto::LetterPatterns(letters, columns, rows, cancel);
            });
            return PatternArray(patterns, columns, rows);
        },
        "text"_a, "columns"_a, "rows"_a,
        "One pattern for every character of the text, drawn as the window draws letters, as an "
        "int8 array of shape (characters, rows, columns).");

    // The default range is a Python object made once at import; range(1, 101) is read as 1 to 100.
    // The default seed is 1 and not None, so two calls without a seed start from the same one.
    m.def(
        "capacity",
        [](int columns, int rows, const py::object& patterns, double noise, int trials,
           int stepFactor, std::optional<std::uint64_t> seed, std::vector<std::string> rules,
           double temperature, int threads, const std::string& update) {
            ormasto::CapacitySetup setup = CapacityOf(columns, rows, patterns, noise, trials,
                                                      stepFactor, seed, rules, threads, update);
            setup.Temperature = temperature;
            // Refuses a bad setup on the calling thread, before a worker is started. It comes
            // after the temperature is set, so that this is checked with the rest.
            ormasto::CheckSetup(setup);
            // setup is shared with the worker by reference and is not changed while it runs.
            // Nothing here belongs to a PyNet, so no Working is needed and other Python threads
            // may go on using their networks.
            const ormasto::CapacityResult result =
                Interruptible([&](const std::atomic<bool>* cancel) {
                    ormasto::CapacityControl control;
                    control.Cancel = cancel;
                    return ormasto::RunCapacity(setup, control);
                });
            return CapacityTable(setup, result.Rows);
        },
        "columns"_a, "rows"_a, "patterns"_a = py::module_::import("builtins").attr("range")(1, 101),
        "noise"_a = 0.1, "trials"_a = 50, "step_factor"_a = 10, "seed"_a = 1,
        "rules"_a = std::vector<std::string>{"hebb"}, "temperature"_a = 0.0, "threads"_a = 0,
        "update"_a = "async",
        "The capacity experiment, as ormasto-experiment capacity runs it: for every pattern "
        "count P of the range, trials networks with P random patterns learned, started from "
        "pattern 0 with the share noise of its neurons flipped. Returns a dict of numpy arrays "
        "keyed by the table's columns (\"P\", \"P/N\", \"mean_overlap\", \"perfect_share\", "
        "\"mean_updates\", and \"rule\" unless rules is empty), and \"seed\". seed=None takes "
        "one from the clock.");

    m.def(
        "phase",
        [](int columns, int rows, const py::object& patterns, double noise, int trials,
           int stepFactor, std::optional<std::uint64_t> seed, std::vector<std::string> rules,
           std::vector<double> temperatures, int threads, const std::string& update) {
            ormasto::PhaseSetup setup;
            setup.Capacity = CapacityOf(columns, rows, patterns, noise, trials, stepFactor, seed,
                                        rules, threads, update);
            // Counts the values before they are indexed. One value gives a single temperature with
            // From equal to To, two give a range in steps of 0.1, and three set the step as well.
            if (temperatures.empty() || temperatures.size() > 3)
                throw std::invalid_argument(
                    "temperatures: (from,), (from, to) or (from, to, step) was expected");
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
            // row.Rule of the result indexes this list, which keeps the order of the rules
            // argument.
            const auto codes = Codes(setup.Capacity.Rules, columns * rows);
            for (const ormasto::PhaseRow& row : result.Rows) {
                p.push_back(row.Patterns);
                load.push_back(row.Load);
                t.push_back(row.Temperature);
                overlap.push_back(row.MeanOverlap);
                if (!codes.empty())
                    rule.push_back(codes.at(static_cast<std::size_t>(row.Rule)));
            }
            // The key "T" is also how csv tells a phase table from the others, so it must stay in
            // step with the test there.
            py::dict table("P"_a = Column(p), "P/N"_a = Column(load), "T"_a = Column(t),
                           "mean_overlap"_a = Column(overlap));
            if (!codes.empty())
                table["rule"] = Strings(rule);
            table["seed"] = setup.Capacity.Seed;
            return table;
        },
        "columns"_a, "rows"_a, "patterns"_a = py::module_::import("builtins").attr("range")(1, 101),
        "noise"_a = 0.1, "trials"_a = 50, "step_factor"_a = 10, "seed"_a = 1,
        "rules"_a = std::vector<std::string>{"hebb"},
        "temperatures"_a = std::vector<double>{0.0, 1.5, 0.1}, "threads"_a = 0,
        "update"_a = "async",
        "The phase diagram, as ormasto-experiment phase runs it: the capacity experiment's "
        "trials at every temperature of (from, to, step). Returns a dict of numpy arrays keyed "
        "\"P\", \"P/N\", \"T\", \"mean_overlap\", and \"rule\" unless rules is empty, and "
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
            // The rule is read even when a net is given, so a malformed code is refused in either
            // case.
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
            // None arrives as a null pointer. The network is fetched before Working marks it, as
            // Get throws from then on.
            const Net* given = net ? &net->Get() : nullptr;
            // An optional, because there is nothing to mark without a net. It lives until the
            // function returns, so the given network stays marked for the whole experiment, while
            // the worker reads it without the GIL.
            std::optional<Working> working;
            if (net)
                working.emplace(*net);
            const ormasto::BasinResult result = Interruptible([&](const std::atomic<bool>* cancel) {
                return given ? ormasto::RunBasin(*given, setup, cancel)
                             : ormasto::RunBasin(setup, cancel);
            });
            std::vector<int> r;
            std::vector<double> share, returns, overlap;
            for (const ormasto::BasinRow& row : result.Rows) {
                r.push_back(row.Distance);
                share.push_back(row.Share);
                returns.push_back(row.ReturnShare);
                overlap.push_back(row.MeanOverlap);
            }
            // "radius" and "seed" are single numbers beside the four columns. "return_share" is
            // the key by which csv recognises this table.
            return py::dict("r"_a = Column(r), "r/N"_a = Column(share),
                            "return_share"_a = Column(returns), "mean_overlap"_a = Column(overlap),
                            "radius"_a = result.Radius, "seed"_a = setup.Seed);
        },
        "columns"_a = 20, "rows"_a = 20, "patterns"_a = 1, "rule"_a = "hebb", "pattern"_a = 0,
        "distances"_a = 0, "trials"_a = 50, "step_factor"_a = 10, "seed"_a = 1, "threads"_a = 0,
        "net"_a = py::none(),
        "The basin experiment, as ormasto-experiment basin runs it: for every distance r of the "
        "range, trials runs from pattern `pattern` with exactly r neurons flipped, counted as "
        "returned where they end in it; on random networks of patterns patterns learned by the "
        "rule, or on a copy of net (its own size and patterns). Returns a dict of numpy arrays "
        "keyed \"r\", \"r/N\", \"return_share\", \"mean_overlap\", and \"radius\" and \"seed\".");

    m.def(
        "draws",
        [](std::uint64_t seed, int n, std::int64_t count) {
            // Must come before the casts to unsigned and to a size: a negative count would turn
            // into an enormous one. n is bounded because Below draws from the n values 0 to n - 1.
            if (n < 1 || count < 0)
                throw std::invalid_argument("draws: n must be at least 1 and count not negative");
            // Asks before allocating, so that a count far beyond the memory is refused at once. A
            // million draws need 4000000 bytes.
            ormasto::RequireMemory(static_cast<std::uint64_t>(count) * sizeof(std::int32_t));
            py::array_t<std::int32_t> array(static_cast<py::ssize_t>(count));
            ormasto::SeededRandom random(seed);
            std::int32_t* out = array.mutable_data();
            for (std::int64_t t = 0; t < count; ++t)
                out[t] = random.Below(n);
            return array;
        },
        "seed"_a, "n"_a, "count"_a,
        "The neurons that propagate(seed) at temperature 0 updates on a network of n neurons, "
        "in order: the first count draws of the seed's generator, for checking a run elsewhere.");

    m.def(
        "csv",
        [](const py::dict& table) {
            // The three tables share "mean_overlap", so each is told by a key the others lack.
            // capacity returns no "T" even when run at a temperature. What has neither key is read
            // as a capacity table, where a missing column raises ValueError by name.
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
