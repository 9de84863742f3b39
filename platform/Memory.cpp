// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Memory.h"

#include <fstream>
#include <limits>
#include <new>
#include <string>

namespace ormasto {

std::uint64_t AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:")
            return kilobytes * 1024;
    }
    // Without the figure the allocation itself is the only test.
    return std::numeric_limits<std::uint64_t>::max();
}

void RequireMemory(std::uint64_t bytes) {
    if (bytes > AvailableMemory())
        throw std::bad_alloc();
}

} // namespace ormasto
