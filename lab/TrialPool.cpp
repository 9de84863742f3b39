// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/TrialPool.h"

#include <chrono>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace ormasto {

bool RunTrialPool(TrialPool& pool, int threads, std::int64_t total, const std::atomic<bool>* cancel,
                  const std::function<void()>& work,
                  const std::function<void(std::int64_t done, std::int64_t total)>& progress,
                  std::size_t rows, const std::function<bool(std::size_t row)>& finished,
                  const std::function<void(std::size_t row)>& tell) {
    std::size_t rowsTold = 0;
    // Under the lock; lets go of it while the rows are told.
    const auto tellRows = [&](std::unique_lock<std::mutex>& lock) {
        while (tell && rowsTold < rows && finished(rowsTold)) {
            lock.unlock();
            tell(rowsTold++);
            lock.lock();
        }
    };
    bool cancelled = pool.Halt;
    int running = threads;
    std::int64_t told = -1;
    {
        std::vector<std::jthread> workers;
        workers.reserve(threads);
        try {
            for (int t = 0; t < threads; ++t)
                workers.emplace_back([&] {
                    work();
                    const std::lock_guard lock(pool.Mutex);
                    --running;
                    pool.Changed.notify_one();
                });
        } catch (const std::system_error&) {
            // The system gives no more threads (an address-space or process limit): the threads
            // started share the trials; without any, the memory does not suffice.
            if (workers.empty())
                throw std::bad_alloc();
        }
        std::unique_lock lock(pool.Mutex);
        running -= threads - static_cast<int>(workers.size());
        for (;;) {
            if (cancel && cancel->load() && !pool.Halt) {
                cancelled = true;
                pool.Halt = true;
            }
            if (progress && pool.Done != told) {
                told = pool.Done;
                lock.unlock();
                progress(told, total);
                lock.lock();
            }
            if (!pool.Failure)
                tellRows(lock);
            if (running == 0)
                break;
            pool.Changed.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    // The last trials may have ended while the report before was being told.
    if (progress && pool.Done != told)
        progress(pool.Done, total);
    if (pool.Failure)
        std::rethrow_exception(pool.Failure);
    std::unique_lock lock(pool.Mutex);
    tellRows(lock);
    return cancelled;
}

} // namespace ormasto
