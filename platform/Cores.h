// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ormasto {

/* The cores this process may run on: the hardware's count, less when an affinity mask (taskset,
   a container) leaves fewer, since more threads than cores only wait for each other. */
int UsableCores();

} // namespace ormasto
