// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Cores.h"

#include <algorithm>
#include <thread>

#include <sched.h>

namespace ormasto {

// Takes the smaller of the hardware's count and the affinity mask's, or whichever one is known,
// and returns at least 1.
int UsableCores() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof(mask), &mask) == 0)
        cores = cores > 0 ? std::min(cores, CPU_COUNT(&mask)) : CPU_COUNT(&mask);
    return std::max(1, cores);
}

} // namespace ormasto
