// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long work without the GIL that stops on Ctrl+C.

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace ormasto::binding {

namespace py = pybind11;

/* How often waiting work looks for Ctrl+C: well within the 100 ms it may take to stop. */
constexpr auto SignalSlice = std::chrono::milliseconds(50);

/* Runs work(cancel) on a thread of its own while the calling thread, without the GIL, waits in
   slices and lets Python's signal handlers run between them. A handler that raises (Ctrl+C's
   KeyboardInterrupt) turns cancel true; once the work has stopped, that exception is raised.
   The handlers must run on the calling thread, Python's main thread, hence the worker. */
template <class Work> auto Interruptible(Work work) {
    using Result = std::invoke_result_t<Work&, const std::atomic<bool>*>;
    std::atomic<bool> cancel{false};
    std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
    std::exception_ptr failure;
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::thread worker([&] {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work(&cancel);
                    result = true;
                } else {
                    result.emplace(work(&cancel));
                }
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(mutex);
            done = true;
            finished.notify_all();
        });
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, SignalSlice, [&] { return done; })) {
            if (interrupted)
                continue;
            lock.unlock();
            {
                py::gil_scoped_acquire acquire;
                if (PyErr_CheckSignals() != 0) {
                    interrupted = true;
                    cancel = true;
                }
            }
            lock.lock();
        }
        lock.unlock();
        worker.join();
    }
    if (interrupted)
        throw py::error_already_set();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<Result>)
        return std::move(*result);
}

/* For a run, whose progress is told every few milliseconds on the running thread: the run
   stays on the calling thread, without the GIL, sparing a short call a worker's start, and its
   progress lets the signal handlers run about every SignalSlice, as Interruptible does.
   work(cancel, progress) returns the run's report. */
template <class Work> auto RunInterruptible(Work work) {
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> cancel{false};
    bool interrupted = false;
    Clock::time_point next = Clock::now() + SignalSlice;
    const std::function<void(std::int64_t)> progress = [&](std::int64_t) {
        if (interrupted || Clock::now() < next)
            return;
        next = Clock::now() + SignalSlice;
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
        result.emplace(work(&cancel, progress));
    }
    if (interrupted)
        throw py::error_already_set();
    return std::move(*result);
}

} // namespace ormasto::binding
