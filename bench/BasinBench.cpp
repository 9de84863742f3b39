// SPDX-License-Identifier: GPL-3.0-or-later
// The basin curve of the figure on every core, one line.
#include "bench/Timing.h"
#include "lab/Basin.h"
#include "platform/Cores.h"

#include <cstdio>

// Times one call of RunBasin on a fixed workload: 201 distances with 50 trials each, 10,050 trials
// in all. Seed 1 keeps the work the same from run to run, so that the times can be compared.
int main() {
    using namespace ormasto;
    const BasinSetup setup{.Columns = 20,
                           .Rows = 20,
                           .Patterns = 20,
                           .DistanceFrom = 0,
                           .DistanceTo = 200,
                           .DistanceStep = 1,
                           .Trials = 50,
                           .Seed = 1};
    const auto start = Clock::now();
    const BasinResult result = RunBasin(setup);
    // The thread count comes from UsableCores, not from the setup, which leaves Threads unset.
    std::printf("Basin curve, 20 x 20, P = 20, r = 0..200, 50 trials, %d threads: %.2f s (target "
                "under 5 s), radius %d\n",
                UsableCores(), Seconds(Clock::now() - start), result.Radius);
}
