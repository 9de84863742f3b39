// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace ormasto {

/* What the threads of a run of trials share with the calling thread. Done, Failure and the
   sums the trials add up are guarded by Mutex; a trial that ends notifies Changed. */
struct TrialPool {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::atomic<bool> Halt{false}; // the trials stop: cancelled or failed
    std::int64_t Done = 0;
    std::exception_ptr Failure; // the first
};

/* Runs work on `threads` threads of their own, each until it returns. Meanwhile, at least
   every 20 ms, the calling thread turns Halt on once *cancel turns true, calls
   progress(Done, total) whenever Done has changed and, unless a trial failed, tell(r) for each
   row r of `rows` in order as soon as finished(r) (asked under the lock) and every row before
   it are; tell runs without the lock. Once the threads have ended: progress once more where
   Done changed, the failure rethrown, the rows left told. True where the trials were
   cancelled, by *cancel or by Halt on at the start. */
bool RunTrialPool(TrialPool& pool, int threads, std::int64_t total, const std::atomic<bool>* cancel,
                  const std::function<void()>& work,
                  const std::function<void(std::int64_t done, std::int64_t total)>& progress,
                  std::size_t rows, const std::function<bool(std::size_t row)>& finished,
                  const std::function<void(std::size_t row)>& tell);

/* The rows of a run of trials through RunTrialPool: row r is done once finished(r), made by
   rowOf(r) and told by rowDone (none: not told) as soon as it and every row before it are.
   Returns the rows done, in order, and sets `cancelled` where the run was cancelled before every
   row was done. */
template <class Row>
std::vector<Row> RunTrialRows(TrialPool& pool, int threads, std::int64_t total,
                              const std::atomic<bool>* cancel, const std::function<void()>& work,
                              const std::function<void(std::int64_t, std::int64_t)>& progress,
                              std::size_t rows, const std::function<bool(std::size_t)>& finished,
                              const std::function<Row(std::size_t)>& rowOf,
                              const std::function<void(const Row&)>& rowDone, bool& cancelled) {
    const bool halted = RunTrialPool(
        pool, threads, total, cancel, work, progress, rows, finished,
        rowDone ? std::function<void(std::size_t)>([&](std::size_t r) { rowDone(rowOf(r)); })
                : nullptr);
    std::vector<Row> done;
    for (std::size_t r = 0; r < rows && finished(r); ++r)
        done.push_back(rowOf(r));
    cancelled = halted && done.size() < rows;
    return done;
}

} // namespace ormasto
