// SPDX-License-Identifier: GPL-3.0-or-later
// The run that python/bench.py times through the module, timed in C++ alone: the network of a
// file, StepCount() updates drawn from the seed's generator. Prints the best seconds of the
// runs, the least disturbed by other work on the machine.
// Usage: ormasto-call-bench FILE SEED RUNS
#include "lab/Dynamics.h"
#include "model/Netz.h"
#include "platform/Random.h"
#include "storage/NetFileIO.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "Aufruf: ormasto-call-bench DATEI STARTWERT LÄUFE\n");
        return 2;
    }
    const ormasto::OpenedNet opened =
        ormasto::OpenNet(QString::fromLocal8Bit(argv[1]), {std::numeric_limits<std::int64_t>::max(),
                                                           std::numeric_limits<int>::min()});
    const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
    const int runs = std::max(1, std::atoi(argv[3]));
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        ormasto::Net net = *opened.Network;
        ormasto::SeededRandom random(seed);
        ormasto::RunControl control;
        control.Draw = ormasto::DrawFrom(random);
        const auto began = std::chrono::steady_clock::now();
        net.Run(net.StepCount(), control);
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }
    std::printf("%.9f\n", *std::min_element(seconds.begin(), seconds.end()));
    return 0;
}
