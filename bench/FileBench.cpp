// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and opening the file of a 100 x 100 network with five learned patterns: the time of
// each and the file's size.
#include "model/Netz.h"
#include "storage/NetFileIO.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <climits>
#include <random>
#include <string>

namespace ormasto::bench {
namespace {

constexpr GridLimits Window{32767, INT_MIN};

Net Network() {
    Net net(100, 100);
    std::mt19937 random(1);
    const auto paint = [&] {
        for (int y = 0; y <= net.HighY(); ++y)
            for (int x = 0; x <= net.HighX(); ++x)
                net.SetNeuron(x, y, random() % 2 ? 1 : -1);
    };
    net.InitPatterns(5);
    for (int k = 0; k < 5; ++k) {
        paint();
        net.StorePattern(k);
    }
    net.LearnWeights();
    paint();
    return net;
}

void Save(benchmark::State& state) {
    const Net net = Network();
    QTemporaryDir folder;
    const QString path = folder.filePath("netz.ormasto");
    for (auto _ : state)
        SaveNet(path, net, 5);
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(path).size());
}

/* Opening includes building the network, and so learning the weights again. */
void Open(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath("netz.ormasto");
    SaveNet(path, Network(), 5);
    for (auto _ : state) {
        OpenedNet opened = OpenNet(path, Window);
        benchmark::DoNotOptimize(opened.Network);
    }
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(path).size());
}

/* Of that, reading and checking the text alone. */
void ReadText(benchmark::State& state) {
    const std::string text = NetFileText(NetFileOf(Network(), 5));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadNetFileText(text, "netz.ormasto", Window));
    state.counters["file_bytes"] = static_cast<double>(text.size());
}

BENCHMARK(Save)->Unit(benchmark::kMillisecond);
BENCHMARK(Open)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadText)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ormasto::bench

BENCHMARK_MAIN();
