// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>

namespace ormasto {

/* The bytes of memory that the system can still give this process without swapping; a
   large allocation beyond it risks the process being killed when its pages are touched. */
std::uint64_t AvailableMemory();

/* Fails with std::bad_alloc when the system cannot give the bytes without swapping: Linux grants
   a large allocation and kills the process later, when its pages are touched. */
void RequireMemory(std::uint64_t bytes);

/* a * b, or the largest value where that does not fit: enough to tell that memory is short. */
inline std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

inline std::uint64_t Plus(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

} // namespace ormasto
