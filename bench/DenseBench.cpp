// SPDX-License-Identifier: GPL-3.0-or-later
// The dense associative memories' figures: a run of 10^5 updates on 100 x 100 with P = 1000,
// for degree 3 and for the exponential memory at beta = N, and the same run in plain numpy
// (numpy_dense.py) on the same patterns, start and draws, whose final states must agree.
#include "bench/Timing.h"
#include "model/Netz.h"
#include "platform/Random.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace ormasto;

// One seeded generator supplies patterns, start state and update order. main learns and times both
// memories on them, then hands the same data to the numpy script and compares speed and final
// states. The target times belong to these sizes, 10,000 neurons and 100,000 updates, so changing
// one makes them meaningless.
constexpr int Side = 100;
constexpr int N = Side * Side;
constexpr int P = 1000;
constexpr int Steps = 100000;

struct Figure {
    double Seconds;
    // Flips and Final come from the last run; as each run repeats the same start and draws, one
    // run stands for all.
    std::int64_t Flips;
    std::vector<int> Final;
};

// Runs the learned network seven times and keeps the median, which a single disturbed run hardly
// moves.
Figure Time(const Net& learned, const std::vector<int>& order) {
    std::vector<double> times;
    Figure figure{};
    for (int run = 0; run < 7; ++run) {
        // Copied before the clock starts, so each run begins from the same state and the copying
        // is not timed.
        Net net = learned;
        std::size_t next = 0;
        RunControl control;
        // Replays the prepared order instead of drawing at random, which lets numpy follow the
        // same path. The index is not checked, so order needs an entry for each draw.
        control.Draw = [&](int) { return order[next++]; };
        const auto began = Clock::now();
        const RunReport report = net.Run(Steps, control);
        times.push_back(Seconds(Clock::now() - began));
        figure.Flips = report.Flips;
        figure.Final.assign(N, 0);
        // Neurons are numbered row by row: i = 257 is x = 57, y = 2. The start state is set with
        // the same formula.
        for (int i = 0; i < N; ++i)
            figure.Final[i] = net.GetNeuron(i % Side, i / Side);
    }
    figure.Seconds = Median(times);
    return figure;
}

/* The numpy run's seconds for both memories and its final states; empty where python3 with
   numpy cannot run. */
std::vector<double> Numpy(const std::vector<std::vector<int>>& patterns,
                          const std::vector<int>& start, const std::vector<int>& order,
                          std::vector<std::int8_t>& finals) {
    // The process id in the names keeps two benchmarks running at once from sharing files.
    const auto folder = std::filesystem::temp_directory_path();
    const auto input = folder / ("ormasto-dense-" + std::to_string(getpid()) + ".in");
    const auto output = folder / ("ormasto-dense-" + std::to_string(getpid()) + ".out");
    {
        // The inner block closes, and so flushes, the file before python3 reads it.
        std::ofstream file(input, std::ios::binary);
        // Layout the script relies on: three 64-bit integers, P times N pattern bytes, N start
        // bytes, then Steps 32-bit indices, in the machine's byte order. That makes 24 +
        // 10,000,000 + 10,000 + 400,000 = 10,410,024 bytes.
        const std::int64_t header[3] = {N, P, Steps};
        file.write(reinterpret_cast<const char*>(header), sizeof header);
        for (const auto& pattern : patterns)
            for (const int v : pattern)
                file.put(static_cast<char>(v));
        for (const int v : start)
            file.put(static_cast<char>(v));
        for (const int i : order) {
            const std::int32_t index = i;
            file.write(reinterpret_cast<const char*>(&index), sizeof index);
        }
    }
    const std::string command = "/usr/bin/python3 " ORMASTO_BENCH_DIR "/numpy_dense.py " +
                                input.string() + " " + output.string() + " 1 2>/dev/null";
    std::vector<double> seconds;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        double s = 0;
        while (std::fscanf(pipe, "%lf", &s) == 1)
            seconds.push_back(s);
        // A failing script may already have printed a time, so a nonzero exit discards what was
        // read.
        if (pclose(pipe) != 0)
            seconds.clear();
    }
    finals.assign(2 * N, 0);
    std::ifstream result(output, std::ios::binary);
    result.read(reinterpret_cast<char*>(finals.data()), static_cast<std::streamsize>(2 * N));
    // A missing or short output file sets the stream's fail state, and then the times are dropped
    // too.
    if (!result)
        seconds.clear();
    std::filesystem::remove(input);
    std::filesystem::remove(output);
    return seconds;
}

} // namespace

int main() {
    // Patterns, start and order are drawn one after the other from this generator; swapping the
    // loops would change all the data after the swap.
    SeededRandom random(1);
    std::vector<std::vector<int>> patterns(P, std::vector<int>(N));
    for (auto& pattern : patterns)
        for (int& v : pattern)
            v = random.Below(2) ? 1 : -1;
    // The first pattern with a fifth of its neurons flipped.
    std::vector<int> start = patterns[0];
    for (int& v : start)
        if (random.Below(5) == 0)
            v = -v;
    std::vector<int> order(Steps);
    for (int& i : order)
        i = random.Below(N);

    Net net(Side, Side);
    net.ReplacePatterns(patterns);
    for (int i = 0; i < N; ++i)
        net.SetNeuron(i % Side, i / Side, start[i]);
    const struct {
        const char* Name;
        LearningRule Rule;
        double Target;
    } kinds[] = {{"dense n = 3", {RuleKind::DensePolynomial, 3, 0}, 0.050},
                 {"exponential, beta = N", {RuleKind::DenseExponential, 3, 0}, 0.100}};
    std::vector<Figure> figures;
    std::printf("%-58s %12s %10s  %s\n", "figure", "measured", "target", "");
    for (const auto& kind : kinds) {
        const auto began = Clock::now();
        // Learns anew on the same net for each kind; its neurons keep the start state, because
        // Time runs only on copies.
        net.LearnWeights(kind.Rule);
        const double learning = Seconds(Clock::now() - began);
        figures.push_back(Time(net, order));
        const Figure& f = figures.back();
        char name[96];
        std::snprintf(name, sizeof name, "%s, %dx%d, P=%d: %d updates (%lld flips)", kind.Name,
                      Side, Side, P, Steps, static_cast<long long>(f.Flips));
        std::printf("%-58s %9.2f ms %7.0f ms  %s   (learning %.2f ms)\n", name, f.Seconds * 1000,
                    kind.Target * 1000, f.Seconds < kind.Target ? "met" : "NOT MET",
                    learning * 1000);
    }

    std::vector<std::int8_t> finals;
    const std::vector<double> numpy = Numpy(patterns, start, order, finals);
    // Anything but two times means that the comparison could not be made, which is not treated as
    // a failure.
    if (numpy.size() != 2) {
        std::printf("numpy comparison: python3 with numpy not available\n");
        return 0;
    }
    // k runs over kinds, figures, numpy and finals alike, so the script must report in the order
    // of kinds. The second memory's states start at finals[10000].
    for (int k = 0; k < 2; ++k) {
        bool same = true;
        for (int i = 0; i < N; ++i)
            same = same && figures[k].Final[i] == finals[static_cast<std::size_t>(k) * N + i];
        const double ratio = numpy[k] / figures[k].Seconds;
        std::printf("%-58s %9.2f ms numpy  x%.0f  %s (>= x50), final states %s\n", kinds[k].Name,
                    numpy[k] * 1000, ratio, ratio >= 50 ? "met" : "NOT MET",
                    same ? "equal" : "DIFFER");
    }
    return 0;
}
