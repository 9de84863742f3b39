// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace ormasto {

/* The bytes of memory that the system can still give this process without swapping; a
   large allocation beyond it risks the process being killed when its pages are touched. */
std::uint64_t AvailableMemory();

} // namespace ormasto
