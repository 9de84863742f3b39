// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Propagation.h"

#include "platform/Random.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <utility>

namespace ormasto {

namespace {

/* Sums computed side by side in one pass over their rows. One sum is a chain of dependent
   additions; several independent chains keep the core and the memory busy. */
constexpr int Batch = 8;
/* Columns between the partial sums kept, so that a flip of neuron q rewinds a later sum only to
   the last boundary at or below q. */
constexpr int Chunk = 256;
/* More threads than this would only wait for each other; a round also counts its groups in 16
   bits. */
constexpr int MaxThreads = 256;
/* Reads the weights of learning: one byte a weight, a code into the table of exact values. */
struct CodedRows {
    /* The sums that a round puts into one group at least: a pass over four rows takes hardly
       longer than over one, since one sum alone waits for each of its additions. */
    static constexpr int MinGroup = 4;
    const WeightMatrix& Weights;
    using Row = const std::uint8_t*;
    Row RowOf(int i) const { return Weights.CodeRow(i); }
    double At(Row row, int j) const { return Table[row[j]]; }
    const double* Table = Weights.CodeTable();
};

struct ValueRows {
    /* Rows of doubles are eight times the bytes: fewer to a group, so that the rows of new draws
       are read by more cores, each limited in how fast it reads memory. */
    static constexpr int MinGroup = 2;
    const WeightMatrix& Weights;
    using Row = const double*;
    Row RowOf(int i) const { return Weights.ValueRow(i); }
    double At(Row row, int j) const { return row[j]; }
};

/* Continues K sums over the columns from..to-1: sums[k] += s(j) * w(neurons[k], j), j ascending,
   every sum in an accumulator of its own. */
template <int K, class Rows>
void SumColumns(const Rows& rows, const int* neurons, const double* s, int from, int to,
                double* sums) {
    typename Rows::Row row[K];
    double acc[K];
    for (int k = 0; k < K; ++k) {
        row[k] = rows.RowOf(neurons[k]);
        acc[k] = sums[k];
    }
    for (int j = from; j < to; ++j) {
        const double sj = s[j];
        for (int k = 0; k < K; ++k)
            acc[k] = acc[k] + sj * rows.At(row[k], j);
    }
    for (int k = 0; k < K; ++k)
        sums[k] = acc[k];
}

template <class Rows, std::size_t... K>
constexpr auto SumColumnsByCount(std::index_sequence<K...>) {
    return std::array{&SumColumns<static_cast<int>(K) + 1, Rows>...};
}

/* SumColumns for 1 <= count <= Batch sums. */
template <class Rows>
void SumColumns(int count, const Rows& rows, const int* neurons, const double* s, int from, int to,
                double* sums) {
    static constexpr auto byCount = SumColumnsByCount<Rows>(std::make_index_sequence<Batch>());
    byCount[count - 1](rows, neurons, s, from, to, sums);
}

/* Threads that wait spinning between rounds: a round lasts microseconds, far less than waking a
   sleeping thread takes. They exist only as long as the run. A round is a number of groups of
   work that the caller and the helpers claim one by one; the caller waits only for the groups
   claimed, never for a helper that is busy elsewhere or not scheduled at all. */
class Crew {
public:
    template <class Work> Crew(int helpers, const Work& work) {
        Helpers.reserve(helpers);
        for (int t = 0; t < helpers; ++t)
            Helpers.emplace_back([this, &work] { Serve(work); });
    }
    ~Crew() { Stop.store(true, std::memory_order_relaxed); }
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    /* Runs work(g) for every g in 0..groups-1, here and on the helpers; returns when all are
       done. */
    template <class Work> void Round(int groups, const Work& work) {
        Done.store(0, std::memory_order_relaxed);
        ++Number;
        Claims.store(Pack(Number, groups, 0), std::memory_order_release);
        for (int g; TryClaim(g);) {
            work(g);
            Done.fetch_add(1, std::memory_order_release);
        }
        for (int spins = 0; Done.load(std::memory_order_acquire) < groups; ++spins)
            Pause(spins);
    }

private:
    /* The round's number, its count of groups and the next group to claim, in one word, so that
       a claim can never take a group of a round that has not begun or has ended. */
    static std::uint64_t Pack(std::uint32_t round, int groups, int next) {
        return std::uint64_t{round} << 32 | static_cast<std::uint64_t>(groups) << 16 |
               static_cast<std::uint64_t>(next);
    }
    bool TryClaim(int& group) {
        std::uint64_t claims = Claims.load(std::memory_order_acquire);
        for (;;) {
            const int groups = static_cast<int>(claims >> 16 & 0xffff);
            const int next = static_cast<int>(claims & 0xffff);
            if (next >= groups)
                return false;
            if (Claims.compare_exchange_weak(claims, claims + 1, std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
                group = next;
                return true;
            }
        }
    }
    /* Spins for some tens of microseconds, longer than the gap between two rounds, then gives
       the core away, so that a machine with fewer free cores than threads still makes progress. */
    static void Pause(int spins) {
        if (spins > 20000)
            std::this_thread::yield();
#if defined(__x86_64__) || defined(__i386__)
        else
            __builtin_ia32_pause();
#endif
    }
    template <class Work> void Serve(const Work& work) {
        for (int spins = 0; !Stop.load(std::memory_order_relaxed); ++spins) {
            int g;
            if (TryClaim(g)) {
                work(g);
                Done.fetch_add(1, std::memory_order_release);
                spins = 0;
            } else {
                Pause(spins);
            }
        }
    }

    std::uint32_t Number = 0; // of the round, kept by the caller
    std::atomic<std::uint64_t> Claims{0};
    std::atomic<int> Done{0};
    std::atomic<bool> Stop{false};
    std::vector<std::jthread> Helpers; // last, so that they are joined before the rest goes
};

/* A run of asynchronous updates. The neurons are drawn ahead, a batch at a time (nothing else
   draws during a run, so these are the same draws in the same order), and their sums computed
   together with the state as it is; then they are applied in order. When an update changes a
   neuron q, every later sum of the batch has used the old s(q) and is rewound to the partial sum
   kept at the chunk boundary at or below q, to be continued with the new state in the next
   round. So each applied h is the in-order sum over the state at its own update. */
template <class Rows> class Run {
public:
    Run(const Rows& rows, Neurons& neurons, int threads, const NeuronDraw& draw,
        const AfterUpdate& after)
        : Rows_(rows), Cells(neurons), Draw(draw), After(after),
          N(static_cast<int>(neurons.State.size())), Chunks((N + Chunk - 1) / Chunk),
          Threads(threads), Capacity(Batch * threads), Items(Capacity),
          LinesPerSlot((Chunks + 1 + PerLine - 1) / PerLine),
          Partials(static_cast<std::size_t>(Capacity) * LinesPerSlot),
          Wanted(std::max(threads, Batch)) {
        for (int slot = Capacity - 1; slot >= 0; --slot)
            Free.push_back(slot);
    }

    std::int64_t Go(std::int64_t steps) {
        const auto work = [this](int g) { SumGroup(g); };
        if (Threads == 1) {
            Loop(steps, [this, &work] {
                for (int g = 0; g < Groups; ++g)
                    work(g);
            });
        } else {
            Crew crew(Threads - 1, work);
            Loop(steps, [this, &crew, &work] { crew.Round(Groups, work); });
        }
        if (BadDraw && !Stopped)
            throw std::out_of_range("Net: a neuron drawn outside the network");
        return Applied;
    }

private:
    struct Item {
        int Neuron;
        int Done; // chunks summed over the current state
    };

    double& Partial(int slot, int chunk) {
        return Partials[static_cast<std::size_t>(slot) * LinesPerSlot + chunk / PerLine]
            .Sums[chunk % PerLine];
    }

    template <class Sum> void Loop(std::int64_t steps, const Sum& sum) {
        std::int64_t drawn = 0;
        while (!Stopped && (!Pending.empty() || drawn < steps)) {
            while (!Free.empty() && drawn < steps) {
                const int neuron = Draw ? Draw(N) : RandomRange(0, N);
                if (neuron < 0 || neuron >= N) {
                    BadDraw = true;
                    steps = drawn;
                    break;
                }
                const int slot = Free.back();
                Free.pop_back();
                Items[slot] = {neuron, 0};
                Partial(slot, 0) = 0;
                Pending.push_back(slot);
                ++drawn;
            }
            if (Pending.empty())
                break;
            PlanWork();
            sum();
            ApplyInOrder();
        }
    }

    /* The sums to continue in this round: those among the first Wanted pending ones that are not
       complete, dealt round-robin into at most one group per thread and at least
       Rows::MinGroup sums a group, so that the sums of new draws, which need whole rows, are spread
       over the threads. Groups are claimed, not assigned: a thread that the system does not run
       leaves its group to the others. */
    void PlanWork() {
        std::vector<int>& open = Open;
        open.clear();
        const std::size_t wanted = std::min<std::size_t>(Wanted, Pending.size());
        for (std::size_t k = 0; k < wanted; ++k)
            if (Items[Pending[k]].Done < Chunks)
                open.push_back(Pending[k]);
        const int count = static_cast<int>(open.size());
        Groups = std::min(Threads, (count + Rows::MinGroup - 1) / Rows::MinGroup);
        Work.assign(open.size(), 0);
        GroupStart.assign(Groups + 1, 0);
        for (int g = 0, at = 0; g < Groups; ++g) {
            GroupStart[g] = at;
            for (int k = g; k < count; k += Groups)
                Work[at++] = open[k];
        }
        GroupStart[Groups] = count;
    }

    void SumGroup(int g) {
        SumGroup(Work.data() + GroupStart[g], GroupStart[g + 1] - GroupStart[g]);
    }

    /* Brings up to Batch sums to the end of their rows, chunk by chunk, keeping the partial sum
       at every boundary; a sum joins the pass at the chunk where it stands. */
    void SumGroup(const int* slots, int count) {
        // Kept locally while the pass runs: Items is shared with the other threads' groups.
        int done[Batch];
        int chunk = Chunks;
        for (int k = 0; k < count; ++k) {
            done[k] = Items[slots[k]].Done;
            chunk = std::min(chunk, done[k]);
        }
        for (; chunk < Chunks; ++chunk) {
            int active[Batch] = {}, neurons[Batch] = {};
            double sums[Batch] = {};
            int m = 0;
            for (int k = 0; k < count; ++k)
                if (done[k] == chunk) {
                    active[m] = k;
                    neurons[m] = Items[slots[k]].Neuron;
                    sums[m] = Partial(slots[k], chunk);
                    ++m;
                }
            SumColumns(m, Rows_, neurons, Cells.Values.data(), chunk * Chunk,
                       std::min(N, (chunk + 1) * Chunk), sums);
            for (int k = 0; k < m; ++k) {
                Partial(slots[active[k]], chunk + 1) = sums[k];
                done[active[k]] = chunk + 1;
            }
        }
        for (int k = 0; k < count; ++k)
            Items[slots[k]].Done = Chunks;
    }

    /* Applies the complete sums in the order of the draws up to the first change of a state,
       and sizes the next round: about twice the updates that went through, since a larger batch
       would mostly be rewound, and up to every slot while nothing changes. */
    void ApplyInOrder() {
        std::size_t applied = 0;
        bool changed = false;
        while (applied < Pending.size() && Items[Pending[applied]].Done == Chunks && !changed) {
            const Item& item = Items[Pending[applied]];
            const int before = Cells.State[item.Neuron];
            changed = Cells.Apply(item.Neuron, Partial(Pending[applied], Chunks));
            ++applied;
            ++Applied;
            if (After && !After(item.Neuron, before)) {
                Stopped = true;
                return;
            }
            if (changed) {
                const int rewind = item.Neuron / Chunk;
                for (std::size_t later = applied; later < Pending.size(); ++later) {
                    int& done = Items[Pending[later]].Done;
                    done = std::min(done, rewind);
                }
            }
        }
        const int next = changed ? 2 * static_cast<int>(applied) : 2 * Wanted;
        Wanted = std::clamp(next, std::max(Threads, Batch), Capacity);
        Free.insert(Free.end(), Pending.begin(), Pending.begin() + applied);
        Pending.erase(Pending.begin(), Pending.begin() + applied);
    }

    const Rows& Rows_;
    Neurons& Cells;
    const NeuronDraw& Draw;
    const AfterUpdate& After;
    std::int64_t Applied = 0;
    bool Stopped = false; // by After
    bool BadDraw = false; // a draw outside the network ended the draws
    const int N;
    const int Chunks;
    const int Threads;
    const int Capacity; // sums in flight
    std::vector<Item> Items;
    /* The partial sums of one slot fill cache lines of their own: the threads write them at
       every chunk boundary, and a line shared with another thread's sums would travel between
       the cores at each write. */
    static constexpr int PerLine = 8;
    struct alignas(64) Line {
        double Sums[PerLine];
    };
    const int LinesPerSlot;
    std::vector<Line> Partials;  // by slot, the partial sum before every chunk and at the end
    std::vector<int> Free;       // slots not in use
    std::vector<int> Pending;    // slots drawn and not yet applied, in the order of the draws
    int Wanted;                  // pending sums to bring to an end in this round
    std::vector<int> Open;       // slots whose sum is continued in this round, in draw order
    std::vector<int> Work;       // the same, group by group
    std::vector<int> GroupStart; // where each group begins in Work, and the end
    int Groups = 0;
};

} // namespace

bool Neurons::Apply(int i, double h) {
    if (Observer)
        Observer(i, h);
    const double d = h - Thresholds[i];
    const int before = State[i];
    if (d > 0)
        State[i] = 1;
    else if (d < 0)
        State[i] = -1;
    Values[i] = State[i];
    return State[i] != before;
}

double FieldOf(const WeightMatrix& weights, const std::vector<double>& values, int i) {
    const int n = static_cast<int>(values.size());
    double h = 0;
    if (weights.Coded())
        SumColumns<1>(CodedRows{weights}, &i, values.data(), 0, n, &h);
    else
        SumColumns<1>(ValueRows{weights}, &i, values.data(), 0, n, &h);
    return h;
}

std::int64_t RunUpdates(const WeightMatrix& weights, Neurons& neurons, std::int64_t steps,
                        int threads, const NeuronDraw& draw, const AfterUpdate& after) {
    threads = std::clamp(threads, 1, MaxThreads);
    if (weights.Coded()) {
        const CodedRows rows{weights};
        return Run<CodedRows>(rows, neurons, threads, draw, after).Go(steps);
    }
    const ValueRows rows{weights};
    return Run<ValueRows>(rows, neurons, threads, draw, after).Go(steps);
}

} // namespace ormasto
