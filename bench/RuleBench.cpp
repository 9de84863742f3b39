// SPDX-License-Identifier: GPL-3.0-or-later
// The pseudo-inverse and Storkey rules' figures, one line each: the pseudo-inverse on 1000 x 1000
// with P = 100 (learning, a run of 10^7 updates, peak memory, measured in a child process of its
// own so that the peak is the network's), its learning of 2000 patterns on one neuron, Storkey's
// learning on 100 x 100 with P = 50, and both against the plain numpy rules of numpy_pairrules.py
// on the same patterns and draws.
#include "bench/Timing.h"
#include "model/Netz.h"
#include "platform/Cores.h"
#include "platform/Random.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace ormasto;

constexpr LearningRule PseudoInverse{RuleKind::PseudoInverse};
constexpr LearningRule Storkey{RuleKind::Storkey};

/* Random patterns, the start pattern 0 with a tenth of its neurons flipped, and the neurons of
   the updates, drawn once so that both implementations get the same. */
struct Workload {
    int Side = 0;
    std::vector<std::vector<int>> Patterns;
    std::vector<int> Start;
    std::vector<int> Draws;
};

Workload Draw(int side, int p, std::int64_t steps, std::uint64_t seed) {
    SeededRandom random(seed);
    const int n = side * side;
    Workload work{side, std::vector<std::vector<int>>(p, std::vector<int>(n)), {}, {}};
    for (auto& pattern : work.Patterns)
        for (int& v : pattern)
            v = random.Below(2) ? 1 : -1;
    work.Start = p > 0 ? work.Patterns[0] : std::vector<int>(n, 1);
    for (int& s : work.Start)
        if (random.Below(10) == 0)
            s = -s;
    work.Draws.resize(steps);
    for (int& i : work.Draws)
        i = random.Below(n);
    return work;
}

Net Prepare(const Workload& work, std::vector<std::vector<int>> patterns) {
    Net net(work.Side, work.Side);
    net.ReplacePatterns(std::move(patterns));
    for (int i = 0; i < net.NeuronCount(); ++i)
        net.SetNeuron(net.IndexToX(i), net.IndexToY(i), work.Start[i]);
    return net;
}

std::string StateText(const Net& net) {
    std::string text;
    for (int i = 0; i < net.NeuronCount(); ++i)
        text += net.GetNeuron(net.IndexToX(i), net.IndexToY(i)) == 1 ? '+' : '-';
    return text;
}

/* Learning and the run of the drawn updates, in seconds, and the state after the run. */
struct Measured {
    double Learn = 0;
    double Run = 0;
    std::string State;
};

Measured Measure(const Workload& work, const LearningRule& rule, int repeats) {
    std::vector<double> learn, run;
    Measured made;
    for (int r = 0; r < repeats; ++r) {
        Net net = Prepare(work, work.Patterns);
        auto start = Clock::now();
        net.LearnWeights(rule);
        learn.push_back(Seconds(Clock::now() - start));
        if (work.Draws.empty())
            continue;
        std::size_t next = 0;
        RunControl control;
        control.Draw = [&](int) { return work.Draws[next++]; };
        start = Clock::now();
        net.Run(static_cast<std::int64_t>(work.Draws.size()), control);
        run.push_back(Seconds(Clock::now() - start));
        made.State = StateText(net);
    }
    made.Learn = Median(learn);
    made.Run = run.empty() ? 0 : Median(run);
    return made;
}

/* The numpy rules on the same workload, through a file of int32 values: rule (0 pseudo-inverse,
   1 Storkey), N, P, steps, then the patterns, the start state and the draws. */
bool Numpy(const Workload& work, int rule, Measured& numpy) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("ormasto-pairrules-" + std::to_string(getpid()) + ".bin");
    {
        std::ofstream file(path, std::ios::binary);
        const auto put = [&file](std::int32_t v) {
            file.write(reinterpret_cast<const char*>(&v), sizeof v);
        };
        const int n = work.Side * work.Side;
        put(rule);
        put(n);
        put(static_cast<std::int32_t>(work.Patterns.size()));
        put(static_cast<std::int32_t>(work.Draws.size()));
        for (const auto& pattern : work.Patterns)
            for (const int v : pattern)
                put(v);
        for (const int s : work.Start)
            put(s);
        for (const int i : work.Draws)
            put(i);
    }
    const std::string command = "/usr/bin/python3 " ORMASTO_BENCH_DIR "/numpy_pairrules.py " +
                                path.string() + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    bool read = false;
    if (pipe != nullptr) {
        std::vector<char> state(work.Start.size() + 2);
        read = std::fscanf(pipe, "%lf %lf", &numpy.Learn, &numpy.Run) == 2;
        if (read && !work.Draws.empty())
            read = std::fscanf(pipe, " %s", state.data()) == 1;
        numpy.State = state.data();
        read = pclose(pipe) == 0 && read;
    }
    std::filesystem::remove(path);
    return read;
}

void Line(const std::string& what, double seconds, const std::string& target, bool met) {
    std::printf("%-62s %10.3f s  %-14s %s\n", what.c_str(), seconds, target.c_str(),
                met ? "ok" : "MISSED");
}

void Ratio(const std::string& what, double ours, double numpy, const std::string& note) {
    std::printf("%-62s %10.0f x  %-14s %s  (%.3g s against %.3g s%s)\n", what.c_str(), numpy / ours,
                ">= 50", numpy / ours >= 50 ? "ok" : "MISSED", ours, numpy, note.c_str());
}

/* The pseudo-inverse on 1000 x 1000 with P = 100 in a child process: learning and a run of 10^7
   updates in seconds, the child's peak resident bytes. */
struct Large {
    double Learn = -1, Run = -1, Peak = -1;
};

Large PseudoInverseMillion() {
    int out[2];
    Large large;
    if (pipe(out) != 0)
        return large;
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        Workload work = Draw(1000, 100, 0, 7);
        Net net = Prepare(work, std::move(work.Patterns));
        auto start = Clock::now();
        net.LearnWeights(PseudoInverse);
        double times[2] = {Seconds(Clock::now() - start), 0};
        start = Clock::now();
        net.Run(10'000'000, RunControl{});
        times[1] = Seconds(Clock::now() - start);
        const bool written = write(out[1], times, sizeof times) == sizeof times;
        _exit(written ? 0 : 1);
    }
    close(out[1]);
    double times[2];
    const bool read = child > 0 && ::read(out[0], times, sizeof times) == sizeof times;
    close(out[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    if (read && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        large = {times[0], times[1], static_cast<double>(usage.ru_maxrss) * 1024};
    return large;
}

} // namespace

int main() {
    std::printf("Cores: %d usable\n\n", UsableCores());
    const Large large = PseudoInverseMillion();
    Line("Pseudo-inverse 1000x1000, P=100: learning", large.Learn, "< 3 s",
         large.Learn >= 0 && large.Learn < 3);
    Line("Pseudo-inverse 1000x1000, P=100: a run of 10^7 updates", large.Run, "< 5 s",
         large.Run >= 0 && large.Run < 5);
    std::printf("%-62s %10.0f MB %-14s %s\n", "Pseudo-inverse 1000x1000, P=100: peak memory",
                large.Peak / 1e6, "< 1500 MB",
                large.Peak > 0 && large.Peak < 1.5e9 ? "ok" : "MISSED");

    const Workload storkey = Draw(100, 50, 0, 8);
    const Measured ours = Measure(storkey, Storkey, 3);
    Line("Storkey 100x100, P=50: learning, all cores", ours.Learn, "< 10 s", ours.Learn < 10);
    // Far more patterns than neurons, as a file may hold them: learning works in the N-dimensional
    // space, so opening such a file must not take the P^3 of the patterns' space.
    const Measured wide = Measure(Draw(1, 2000, 0, 10), PseudoInverse, 3);
    Line("Pseudo-inverse 1x1, P=2000: learning", wide.Learn, "< 0.1 s", wide.Learn < 0.1);

    // numpy forms the N^2 weights, which 1000 x 1000 cannot hold: the pseudo-inverse is set
    // against it on 30 x 30, and scaled by the plain rule's costs, N^2 P a learning and N an
    // update, to 1000 x 1000.
    std::printf("\nagainst numpy_pairrules.py (the same patterns and draws):\n");
    const Workload small = Draw(30, 100, 200'000, 9);
    const Measured piSmall = Measure(small, PseudoInverse, 5);
    Measured numpy;
    if (!Numpy(small, 0, numpy)) {
        std::printf("numpy comparison: python3 with numpy not available\n");
        return 0;
    }
    std::printf("  pseudo-inverse 30x30, P=100: final states identical: %s\n",
                numpy.State == piSmall.State ? "yes" : "NO");
    Ratio("Pseudo-inverse 30x30, P=100: learning", piSmall.Learn, numpy.Learn, "");
    Ratio("Pseudo-inverse 30x30, P=100: a run of 2 x 10^5 updates", piSmall.Run, numpy.Run, "");
    const double scale = (1e6 / 900) * (1e6 / 900);
    Ratio("Pseudo-inverse 1000x1000, P=100: learning", large.Learn, numpy.Learn * scale,
          ", numpy scaled by N^2");
    Ratio("Pseudo-inverse 1000x1000, P=100: run of 10^7 updates", large.Run,
          numpy.Run / 200'000 * 1e7 * (1e6 / 900), ", numpy scaled by N");
    if (Numpy(storkey, 1, numpy))
        Ratio("Storkey 100x100, P=50: learning", ours.Learn, numpy.Learn, "");
    return 0;
}
