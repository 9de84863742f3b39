// SPDX-License-Identifier: GPL-3.0-or-later
// Learning and propagation of the network against the literal layout of the rules, then every
// figure that the network's speed and memory are judged by, one line each.
#include "Workload.h"
#include "bench/Timing.h"
#include "model/Netz.h"
#include "model/Threads.h"
#include "platform/Cores.h"
#include "platform/Random.h"
#include "tests/support/LiteralNet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace ormasto::bench {
namespace {

// The seeds are shared by the network and the literal layout: the same patterns, the same flipped
// neurons and the same draws are what make their final states comparable. Changing a seed for one
// side only would break the check in PrintFigures.
constexpr unsigned PatternSeed = 1;
constexpr unsigned FlipSeed = 2;
constexpr std::uint64_t DrawSeed = 7;

/* The final state of every propagation benchmark, to check that the network and the literal
   layout went exactly the same way. */
std::map<std::string, std::vector<int>>& FinalStates() {
    // Built on first use and filled while the benchmarks run, under the benchmark's name as key;
    // PrintFigures reads it afterwards.
    static std::map<std::string, std::vector<int>> states;
    return states;
}

// Flattens the grid row by row, so that with side 10 entry 12 is the neuron at x = 2, y = 1. It
// uses nothing but GetNeuron and so serves both kinds of network, whose results can then be
// compared as plain vectors.
template <class Network> std::vector<int> StateOf(const Network& net, int side) {
    std::vector<int> state(side * side);
    for (int i = 0; i < side * side; ++i)
        state[i] = net.GetNeuron(i % side, i / side);
    return state;
}

/* The decisions of every propagation benchmark's network, for the share of literal sums. */
std::map<std::string, DecisionCounts>& Decided() {
    static std::map<std::string, DecisionCounts> counts;
    return counts;
}

// Gives 0 when no decision was counted, which avoids dividing by zero.
double LiteralShare(const DecisionCounts& counts) {
    const auto all = static_cast<double>(counts.ByOverlaps + counts.ByLiteralSum);
    return all > 0 ? static_cast<double>(counts.ByLiteralSum) / all : 0;
}

/* How a benchmarked network holds its weights and how many threads it may use. */
struct Variant {
    int Threads = 0; // 0: every core
    bool Doubles = false;
};

std::unique_ptr<Net> LearnedNet(int side, Variant variant) {
    auto net = std::make_unique<Net>(side, side);
    // The limit is set before learning, so it is in place for that as well as for the propagation
    // later.
    net->SetThreadLimit(variant.Threads);
    StorePatterns(*net, side, RandomPatterns(side * side, PatternSeed));
    net->LearnWeights();
    if (variant.Doubles) // one weight off the table by an ulp turns the storage into doubles
        net->SetWeight(0, 1, std::nextafter(net->GetWeight(0, 1), 1.0));
    return net;
}

// Only LearnWeights is inside the timed loop; creating the network and storing the patterns are
// left out. Each iteration learns the same patterns again on the same network.
void LearnNet(benchmark::State& state, int side, Variant variant) {
    Net net(side, side);
    net.SetThreadLimit(variant.Threads);
    StorePatterns(net, side, RandomPatterns(side * side, PatternSeed));
    for (auto _ : state)
        net.LearnWeights();
}

void LearnLiteral(benchmark::State& state, int side) {
    LiteralNet net(side, side);
    StorePatterns(net, side, RandomPatterns(side * side, PatternSeed));
    for (auto _ : state)
        net.LearnWeights();
}

// Learns once, then repeats one identical run: every iteration restores the distorted pattern 0
// and the seed of the draws. Without the reset, later iterations would start from the state
// already reached and time a different run.
void PropagateNet(benchmark::State& state, int side, Variant variant, const std::string& key) {
    const auto net = LearnedNet(side, variant);
    const auto start = Distorted(RandomPatterns(side * side, PatternSeed)[0], FlipSeed);
    const DecisionCounts before = net->Decisions();
    for (auto _ : state) {
        // Restoring the state and the seed is inside the timed loop and counts in the time, here
        // as in PropagateLiteral.
        SetState(*net, side, start);
        RandSeed(DrawSeed);
        net->Propagate();
    }
    // The state after the last iteration stands for all of them, since each repeats the same run.
    // A further repetition of the benchmark overwrites the entry under the same key.
    FinalStates()[key] = StateOf(*net, side);
    const DecisionCounts after = net->Decisions();
    // The difference covers all iterations of this call, so the totals grow with the number of
    // iterations chosen; the share of literal sums is the figure to compare.
    Decided()[key] = {after.ByOverlaps - before.ByOverlaps,
                      after.ByLiteralSum - before.ByLiteralSum};
}

// The counterpart of PropagateNet, with the same patterns, start and draws, so that the state it
// leaves is the reference for every variant of the network of that side.
void PropagateLiteral(benchmark::State& state, int side, const std::string& key) {
    LiteralNet net(side, side);
    StorePatterns(net, side, RandomPatterns(side * side, PatternSeed));
    net.LearnWeights();
    const auto start = Distorted(RandomPatterns(side * side, PatternSeed)[0], FlipSeed);
    for (auto _ : state) {
        SetState(net, side, start);
        RandSeed(DrawSeed);
        net.Propagate();
    }
    FinalStates()[key] = StateOf(net, side);
}

/* Keeps the median time of every benchmark, in seconds, besides printing the usual table. */
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                Medians[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Medians;
};

// Builds names such as "Propagate/Net/100x100/1 thread". Registration and every lookup of a time,
// state or count go through here, and a suffix spelled differently in one place would find
// nothing.
std::string Name(const char* what, const char* who, int side, const char* how = "") {
    return std::string(what) + "/" + who + "/" + std::to_string(side) + "x" + std::to_string(side) +
           how;
}

void Register(benchmark::internal::Benchmark* b, int repetitions, bool slow) {
    // Real time is measured because the network may work on several threads, whose effort the main
    // thread's processor time would miss.
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(repetitions);
    b->ReportAggregatesOnly(true);
    // A slow benchmark runs once in each repetition; the others repeat for at least 0.2 s, so that
    // short runs are averaged over many iterations.
    if (slow)
        b->Iterations(1);
    else
        b->MinTime(0.2);
}

// The lambdas capture sides and names by value, since they are called only after this function has
// returned.
void RegisterAll() {
    for (const int side : {10, 30, 100}) {
        // At side 100 the literal layout goes through 10^8 pairs to learn and reads 10^9 weights
        // to propagate, so it gets three single runs instead of five timed repetitions.
        const bool big = side == 100;
        Register(
            benchmark::RegisterBenchmark(Name("Learn", "Literal", side).c_str(),
                                         [side](benchmark::State& s) { LearnLiteral(s, side); }),
            big ? 3 : 5, big);
        Register(
            benchmark::RegisterBenchmark(Name("Learn", "Net", side).c_str(),
                                         [side](benchmark::State& s) { LearnNet(s, side, {}); }),
            5, false);
        const std::string literal = Name("Propagate", "Literal", side);
        Register(benchmark::RegisterBenchmark(
                     literal.c_str(),
                     [side, literal](benchmark::State& s) { PropagateLiteral(s, side, literal); }),
                 big ? 3 : 5, big);
        const std::string net = Name("Propagate", "Net", side);
        Register(
            benchmark::RegisterBenchmark(
                net.c_str(), [side, net](benchmark::State& s) { PropagateNet(s, side, {}, net); }),
            5, false);
    }
    Register(benchmark::RegisterBenchmark(Name("Learn", "Net", 100, "/1 thread").c_str(),
                                          [](benchmark::State& s) {
                                              LearnNet(s, 100, {1, false});
                                          }),
             5, false);
    const std::string one = Name("Propagate", "Net", 100, "/1 thread");
    Register(benchmark::RegisterBenchmark(one.c_str(),
                                          [one](benchmark::State& s) {
                                              PropagateNet(s, 100, {1, false}, one);
                                          }),
             5, false);
    const std::string large = Name("Propagate", "Net", 200);
    Register(benchmark::RegisterBenchmark(
                 large.c_str(), [large](benchmark::State& s) { PropagateNet(s, 200, {}, large); }),
             5, false);
    const std::string doubles = Name("Propagate", "Net", 100, "/doubles");
    Register(benchmark::RegisterBenchmark(doubles.c_str(),
                                          [doubles](benchmark::State& s) {
                                              // All cores with the weights held as doubles: the
                                              // case set against the read bandwidth at the end of
                                              // PrintFigures.
                                              PropagateNet(s, 100, {0, true}, doubles);
                                          }),
             5, false);
}

/* All-core read bandwidth in bytes a second: every core sums its share of a buffer far larger
   than the caches; the median of several passes. */
double ReadBandwidth() {
    constexpr std::size_t bytes = std::size_t{2} << 30;
    const std::size_t words = bytes / sizeof(std::uint64_t);
    // Filling with ones writes every page of the 2 GiB before the first pass, so the passes time
    // reading and not the first touch of the memory.
    std::vector<std::uint64_t> buffer(words, 1);
    const int threads = UsableCores();
    std::vector<double> rates;
    std::atomic<std::uint64_t> total{0};
    for (int pass = 0; pass < 7; ++pass) {
        const auto began = Clock::now();
        // The range holds one index for each share, and the body loops over whatever indices it is
        // handed, so all shares are summed however the range is split.
        SplitRange(threads, threads, [&](int begin, int end) {
            for (int t = begin; t < end; ++t) {
                std::uint64_t sum = 0;
                // Multiplying before dividing makes neighbouring shares meet without gap or
                // overlap: 10 words for 3 threads give 0 to 3, 3 to 6 and 6 to 10.
                const std::size_t from = words * t / threads, to = words * (t + 1) / threads;
                for (std::size_t w = from; w < to; ++w)
                    sum += buffer[w];
                // Added once for each share, so the shared atomic does not slow the inner loop.
                // The total is used after the passes only to keep the compiler from dropping the
                // reads.
                total += sum;
            }
        });
        rates.push_back(static_cast<double>(bytes) / Seconds(Clock::now() - began));
    }
    benchmark::DoNotOptimize(total.load());
    return Median(rates);
}

/* Median seconds of the numpy loop, or a negative value when it cannot run. */
double NumpySeconds(int side) {
    const std::string command = "/usr/bin/python3 " ORMASTO_BENCH_DIR "/numpy_propagate.py " +
                                std::to_string(side) + " 3 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    double seconds = -1;
    // No number at the start of the output, as when python3 or numpy is missing, leaves the
    // negative value.
    if (std::fscanf(pipe, "%lf", &seconds) != 1)
        seconds = -1;
    // Closing the pipe waits for the script and yields its exit status; a number from a script
    // that then failed is discarded.
    return pclose(pipe) == 0 ? seconds : -1;
}

/* Peak resident bytes of the memory probe beside this program, by /usr/bin/time -v, for a grid
of side x side, that many patterns and one neuron in `share` flipped at the start. */
double ProbePeakBytes(int side, int patterns, int share) {
    // Resolves this program's own path through Linux's /proc, so that the probe is found in the
    // same directory whatever the working directory is.
    const auto probe =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ormasto-memory-probe";
    // time writes its report to standard error while popen reads standard output, hence the
    // redirection at the end.
    const std::string command = "/usr/bin/time -v " + probe.string() + " " + std::to_string(side) +
                                " " + std::to_string(patterns) + " " + std::to_string(share) +
                                " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    double kilobytes = -1;
    char line[512];
    const char key[] = "Maximum resident set size (kbytes):";
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        if (const char* at = std::strstr(line, key))
            kilobytes = std::atof(at + sizeof key - 1);
    // The report is in units of 1024 bytes: 51200 becomes 52,428,800. If the line never appeared
    // the result is -1024, which callers treat like -1 because they test for a positive value.
    return pclose(pipe) == 0 ? kilobytes * 1024 : -1;
}

/* A million neurons: Create, InitPatterns, storing the patterns and LearnWeights together, then
   a run of step factor 10 from pattern 0 with a tenth of its neurons flipped. */
struct MillionNeurons {
    double Build = 0, Propagate = 0;
    double Recalled = 0; // m_0 / N after the run
    DecisionCounts Decisions;
};

// The patterns and the distorted start are made once, outside the timing. Each of the three runs
// builds a fresh network, and the state is restored between the two timed parts so that it counts
// in neither.
MillionNeurons TimeMillionNeurons() {
    constexpr int side = 1000, patterns = 10, share = 10;
    const auto values = RandomPatterns(side * side, PatternSeed, patterns);
    const auto start = Distorted(values[0], FlipSeed, share);
    std::vector<double> build, propagate;
    MillionNeurons result;
    for (int run = 0; run < 3; ++run) {
        auto began = Clock::now();
        Net net(side, side);
        StorePatterns(net, side, values);
        net.LearnWeights();
        build.push_back(Seconds(Clock::now() - began));
        SetState(net, side, start);
        const DecisionCounts before = net.Decisions();
        RandSeed(DrawSeed);
        began = Clock::now();
        net.Propagate();
        propagate.push_back(Seconds(Clock::now() - began));
        // An overlap is the sum of the products of state and pattern, so dividing by N gives 1 for
        // an exact recall and -1 for the inverse. This and the decisions are those of the last
        // run.
        result.Recalled = static_cast<double>(net.Overlaps()[0]) / net.NeuronCount();
        result.Decisions = {net.Decisions().ByOverlaps - before.ByOverlaps,
                            net.Decisions().ByLiteralSum - before.ByLiteralSum};
    }
    result.Build = Median(build);
    result.Propagate = Median(propagate);
    return result;
}

/* The run of 100 x 100 above with every threshold on its neuron's field at the start,
   fl(I(i) / N): a neuron's update needs the literal sum for as long as its field stays there. */
struct Ties {
    double Propagate = 0;
    DecisionCounts Decisions;
};

Ties TimeTies() {
    constexpr int side = 100;
    const auto net = LearnedNet(side, {});
    const auto start = Distorted(RandomPatterns(side * side, PatternSeed)[0], FlipSeed);
    // The state has to be in place before the thresholds are computed, because the overlaps read
    // below belong to the current state.
    SetState(*net, side, start);
    const int n = net->NeuronCount(), p = net->LearnedPatternCount();
    for (int i = 0; i < n; ++i) {
        // The overlaps include each neuron's product with itself, which adds its state once for
        // every pattern, P * s(i) in all. As there is no weight from a neuron to itself, that part
        // is taken off first. With P = 5, a state of 1 and a sum of 8005, the field is 8000 and
        // the threshold 8000 / 10000 = 0.8.
        std::int64_t field = -static_cast<std::int64_t>(p) * start[i];
        for (int k = 0; k < p; ++k)
            field += net->LearnedPatternValue(k, i) * net->Overlaps()[k];
        net->SetThreshold(i, static_cast<double>(field) / n);
    }
    std::vector<double> times;
    Ties ties;
    for (int run = 0; run < 5; ++run) {
        // The thresholds stay as set above for all five runs; only the state and the draws are
        // restored.
        SetState(*net, side, start);
        const DecisionCounts before = net->Decisions();
        RandSeed(DrawSeed);
        const auto began = Clock::now();
        net->Propagate();
        times.push_back(Seconds(Clock::now() - began));
        ties.Decisions = {net->Decisions().ByOverlaps - before.ByOverlaps,
                          net->Decisions().ByLiteralSum - before.ByLiteralSum};
    }
    ties.Propagate = Median(times);
    return ties;
}

void Line(const std::string& figure, const std::string& measured, const std::string& reference,
          double ratio, const std::string& target, bool met) {
    // The column widths are repeated in the heading that PrintFigures prints, and the two have to
    // be changed together.
    std::printf("%-52s %14s %22s %9.2f  %-16s %s\n", figure.c_str(), measured.c_str(),
                reference.c_str(), ratio, target.c_str(), met ? "met" : "NOT MET");
}

std::string Ms(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1000);
    return text;
}

// Takes the medians kept by the reporter, compares them with their targets and then makes its own
// measurements: numpy, the probe's memory, the million neurons, the ties and the read bandwidth.
// It relies on the benchmarks having run before.
void PrintFigures(const std::map<std::string, double>& t) {
    const auto at = [&t](const std::string& name) {
        const auto found = t.find(name);
        // A benchmark that did not run, for example because a filter left it out, gives NaN. Every
        // comparison with NaN is false, so its line reads NOT MET rather than passing by accident.
        return found == t.end() ? NAN : found->second;
    };
    std::printf("\nCores: %u (usable %d)\n\n", std::thread::hardware_concurrency(), UsableCores());
    std::printf("%-52s %14s %22s %9s  %-16s\n", "figure", "measured", "reference", "ratio",
                "target");
    for (const char* what : {"Learn", "Propagate"})
        for (const int side : {10, 30, 100}) {
            const double net = at(Name(what, "Net", side)), lit = at(Name(what, "Literal", side));
            Line(std::string(what) + " " + std::to_string(side) + "x" + std::to_string(side) +
                     ", all cores, vs literal",
                 Ms(net), Ms(lit) + " literal", lit / net, "not slower", lit >= net);
        }
    bool same = true;
    for (const int side : {10, 30, 100})
        for (const char* how : {"", "/1 thread", "/doubles"}) {
            const auto net = FinalStates().find(Name("Propagate", "Net", side, how));
            // Combinations that were not registered are passed over: the suffixed variants exist
            // only at side 100.
            if (net != FinalStates().end())
                same = same && net->second == FinalStates()[Name("Propagate", "Literal", side)];
        }
    std::printf("final states of the network and the literal layout identical: %s\n\n",
                same ? "yes" : "NO");

    const double all = at(Name("Propagate", "Net", 100)),
                 lit = at(Name("Propagate", "Literal", 100));
    Line("Propagate 100x100, P=5, vs literal", Ms(all), Ms(lit) + " literal", lit / all, ">= 1000",
         lit / all >= 1000);
    const double numpy = NumpySeconds(100);
    // A negative time means that the script gave no usable result, and a message replaces the
    // ratio.
    if (numpy > 0)
        Line("Propagate 100x100, P=5, vs numpy", Ms(all), Ms(numpy) + " numpy", numpy / all,
             ">= 100", numpy / all >= 100);
    else
        std::printf("numpy comparison: python3 with numpy not available\n");
    const double one = at(Name("Propagate", "Net", 100, "/1 thread"));
    Line("Propagate 100x100, one thread, vs literal", Ms(one), Ms(lit) + " literal", lit / one,
         ">= 1000", lit / one >= 1000);
    const double mid = at(Name("Propagate", "Net", 30)),
                 midLit = at(Name("Propagate", "Literal", 30));
    Line("Propagate 30x30, vs literal", Ms(mid), Ms(midLit) + " literal", midLit / mid, ">= 7",
         midLit / mid >= 7);
    const double learn = at(Name("Learn", "Net", 100, "/1 thread"));
    const double learnLit = at(Name("Learn", "Literal", 100));
    Line("LearnWeights 100x100, one thread, vs literal", Ms(learn), Ms(learnLit) + " literal",
         learnLit / learn, ">= 12", learnLit / learn >= 12);
    const double large = at(Name("Propagate", "Net", 200));
    // For limits the ratio is the part used up, so smaller is better: 15 ms of 20 ms is 0.75. In
    // the comparisons of speed above, larger is better.
    Line("Propagate 200x200, P=5, step factor 10", Ms(large), "20 ms limit", large / 0.02, "<= 1",
         large <= 0.02);

    char text[2][32];
    // The arguments repeat the setting of the benchmarks, five patterns and one neuron in five
    // flipped. A failed probe shows as n/a and counts as not met.
    const double peak = ProbePeakBytes(100, 5, 5);
    std::snprintf(text[0], sizeof text[0], "%.1f MB", peak / 1e6);
    Line("peak memory, create/learn/propagate 100x100", peak > 0 ? text[0] : "n/a", "150 MB limit",
         peak / 150e6, "<= 1", peak > 0 && peak <= 150e6);

    const MillionNeurons million = TimeMillionNeurons();
    // The limit is one second, so the time in seconds is already the ratio; the next line divides
    // by its limit of two.
    Line("1000x1000, P=10: Create, InitPatterns, store, Learn", Ms(million.Build), "1000 ms limit",
         million.Build, "<= 1", million.Build <= 1);
    Line("1000x1000, P=10: Propagate, step factor 10", Ms(million.Propagate), "2000 ms limit",
         million.Propagate / 2, "<= 1", million.Propagate <= 2);
    std::printf("  (pattern 0 recalled from 10 %% flipped: overlap m_0 / N = %.4f after the run)\n",
                million.Recalled);
    const double millionPeak = ProbePeakBytes(1000, 10, 10);
    std::snprintf(text[0], sizeof text[0], "%.1f MB", millionPeak / 1e6);
    Line("peak memory, create/learn/propagate 1000x1000", millionPeak > 0 ? text[0] : "n/a",
         "400 MB limit", millionPeak / 400e6, "<= 1", millionPeak > 0 && millionPeak <= 400e6);

    std::printf("\nupdates that needed the literal sum (ties inside the bound):\n");
    for (const int side : {10, 30, 100, 200}) {
        const auto found = Decided().find(Name("Propagate", "Net", side));
        if (found != Decided().end())
            std::printf(
                "  Propagate %dx%d, P=5: %lld of %lld (%.4f %%)\n", side, side,
                static_cast<long long>(found->second.ByLiteralSum),
                static_cast<long long>(found->second.ByLiteralSum + found->second.ByOverlaps),
                100 * LiteralShare(found->second));
    }
    std::printf(
        "  Propagate 1000x1000, P=10: %lld of %lld (%.4f %%)\n",
        static_cast<long long>(million.Decisions.ByLiteralSum),
        static_cast<long long>(million.Decisions.ByLiteralSum + million.Decisions.ByOverlaps),
        100 * LiteralShare(million.Decisions));
    const Ties ties = TimeTies();
    std::printf("  and with every threshold on its field at the start, 100x100, P=5: %lld of %lld "
                "(%.4f %%), the run %s\n\n",
                static_cast<long long>(ties.Decisions.ByLiteralSum),
                static_cast<long long>(ties.Decisions.ByLiteralSum + ties.Decisions.ByOverlaps),
                100 * LiteralShare(ties.Decisions), Ms(ties.Propagate).c_str());

    const double bandwidth = ReadBandwidth();
    // A run of step factor 10 makes 10 * 10,000 updates, each reading 10,000 weights of 8 bytes:
    // 8e9 bytes. At 40 GB/s that takes at least 200 ms, and the target allows half as much again.
    const double bound = 8e9 / bandwidth;
    const double doubles = at(Name("Propagate", "Net", 100, "/doubles"));
    std::snprintf(text[1], sizeof text[1], "%.1f GB/s", bandwidth / 1e9);
    Line("Propagate 100x100 full doubles vs read bound", Ms(doubles), Ms(bound) + " bound",
         doubles / bound, "<= 1.5", doubles / bound <= 1.5);
    std::printf("  (all-core read bandwidth %s: 8e9 bytes in %s)\n", text[1], Ms(bound).c_str());
}

} // namespace
} // namespace ormasto::bench

int main(int argc, char** argv) {
    // Takes the library's own options out of the arguments before anything is registered or run.
    benchmark::Initialize(&argc, argv);
    ormasto::bench::RegisterAll();
    ormasto::bench::MedianReporter reporter;
    // Has to come before PrintFigures, because it fills the medians, the final states and the
    // decision counts that are printed there.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ormasto::bench::PrintFigures(reporter.Medians);
    benchmark::Shutdown();
}
