// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace ormasto {

/* The bytes of memory that the system can still give this process without swapping; a
   large allocation beyond it risks the process being killed when its pages are touched. */
std::uint64_t AvailableMemory();

/* Fails with std::bad_alloc when the system cannot give the bytes without swapping: Linux grants
   a large allocation and kills the process later, when its pages are touched. */
void RequireMemory(std::uint64_t bytes);

} // namespace ormasto
