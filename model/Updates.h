// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Coupling.h"
#include "model/Glauber.h"
#include "model/Propagation.h"
#include "model/Recording.h"
#include "model/RunControl.h"
#include "model/WeightMatrix.h"
#include "platform/Random.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <stdexcept>

namespace ormasto {

/* The updates of one run, or of a single update, and the bookkeeping after each: every way a
   network updates goes through After. C is a coupling kind; a final class gets its Decide,
   Follow, Prefetch and Cost called without a virtual call. */
class Updates {
public:
    Updates(const Neurons& cells, const RunControl& control, const DecisionObserver& decided,
            DecisionCounts& counts, int threads)
        : Cells(cells), Read{cells.State, cells.Values, cells.Thresholds}, Control(control),
          Decided(decided), Counts(counts), Threads(threads),
          N(static_cast<int>(cells.State.size())) {}

    /* The updates applied so far, in order. */
    const RunReport& Report() const { return Made; }

    /* After the update of neuron i, whose state was `before` and now stands in the neurons: the
       coupling follows a change, the callbacks are told, progress is reported. `work` is the
       update's cost in terms summed. False once the run is to stop. */
    template <class C> bool After(C& coupling, int i, int before, bool literal, std::int64_t work) {
        ++(literal ? Counts.ByLiteralSum : Counts.ByOverlaps);
        ++Made.Updates;
        const int now = Cells.State[i];
        if (now != before) {
            coupling.Follow(i, before, now);
            ++Made.Flips;
            if (Control.Record)
                Control.Record->Flip(Made.Updates, i);
            if (Control.Flip)
                Control.Flip(i, now);
        }
        if (Decided)
            Decided(i, now);
        Work += work;
        if (Work >= ProgressEvery && Control.Progress) {
            Control.Progress(Made.Updates);
            Work = 0;
        }
        return Control.Cancel == nullptr || !Control.Cancel->load(std::memory_order_relaxed);
    }

    /* One update of neuron i by the coupling's decision; `cost` is the work of a decision that
       needs no sum over a row. */
    template <class C> bool Step(C& coupling, int i, std::int64_t cost) {
        const int before = Cells.State[i];
        const Decision decision = coupling.Decide(i, Read);
        if (decision.Literal && Cells.Observer)
            Cells.Observer(i, decision.Field);
        if (decision.State != before) {
            Cells.State[i] = decision.State;
            Cells.Values[i] = decision.State;
        }
        return After(coupling, i, before, decision.Literal, decision.Literal ? N : cost);
    }

    /* One update after the other. The neurons are drawn some updates ahead (nothing else draws
       during a run, so these are the same draws in the same order), so that what an update
       reads of a large network is in the caches when it comes. A draw outside 0..N-1 throws
       std::out_of_range, the updates before it made. */
    template <class C> void Sequential(C& coupling, std::int64_t steps) {
        constexpr int Ahead = 16; // a power of two
        std::array<int, Ahead> drawn{};
        std::int64_t last = steps; // the updates to make: fewer after a draw outside the network
        const auto draw = [&](std::int64_t update) {
            if (update >= last)
                return;
            const int i = Control.Draw ? Control.Draw(N) : RandomRange(0, N);
            if (i < 0 || i >= N) {
                last = update;
                return;
            }
            drawn[update % Ahead] = i;
            coupling.Prefetch(i);
            __builtin_prefetch(&Cells.State[i]);
            __builtin_prefetch(&Cells.Thresholds[i]);
        };
        for (std::int64_t update = 0; update < Ahead; ++update)
            draw(update);
        const std::int64_t cost = coupling.Cost() + DrawWork;
        while (Made.Updates < last) {
            if (!Step(coupling, drawn[Made.Updates % Ahead], cost))
                return;
            draw(Made.Updates + Ahead - 1);
        }
        if (last < steps)
            throw std::out_of_range("Net: a neuron drawn outside the network");
    }

    /* Glauber dynamics at temperature t >= 0: each update draws its neuron from `random`, and at
       t > 0 a coin after it, which turns the neuron +1 with UpProbability(d, t), else -1 (a NaN
       d keeps it). At t = 0 no coin is drawn and each update is exactly Step's decision, so that
       a run equals the deterministic run on the same draws. The draws are made some updates
       ahead, in the same order, so that the neuron's values are in the caches when it comes; a
       cancelled run leaves those unused. */
    void AtTemperature(Coupling& coupling, std::int64_t steps, double t, SeededRandom& random) {
        constexpr int Ahead = 16; // a power of two
        std::array<int, Ahead> drawn{};
        std::array<double, Ahead> coins{};
        const auto draw = [&](std::int64_t update) {
            if (update >= steps)
                return;
            const int i = random.Below(N);
            drawn[update % Ahead] = i;
            coins[update % Ahead] = t > 0 ? Coin(random.Bits()) : 0;
            __builtin_prefetch(&Cells.State[i]);
            __builtin_prefetch(&Cells.Thresholds[i]);
        };
        for (std::int64_t update = 0; update < Ahead; ++update)
            draw(update);
        // The kinds held as patterns decide from the overlaps, explicit weights by a row's sum.
        const bool literal = coupling.ExplicitRows();
        const std::int64_t cost = literal ? N : coupling.PatternCount() + DrawWork;
        while (Made.Updates < steps) {
            const int i = drawn[Made.Updates % Ahead];
            if (t == 0) {
                if (!Step(coupling, i, cost))
                    return;
            } else {
                const int before = Cells.State[i];
                const double d = coupling.Value(i, Read);
                const double u = coins[Made.Updates % Ahead];
                const int now = std::isnan(d) ? before : u < UpProbability(d, t) ? 1 : -1;
                if (now != before) {
                    Cells.State[i] = now;
                    Cells.Values[i] = now;
                }
                if (!After(coupling, i, before, literal, cost))
                    return;
            }
            draw(Made.Updates + Ahead - 1);
        }
    }

    /* The threaded run of the rows (RunUpdates): every update is a sum over a row. */
    template <class C> void ByRows(C& coupling, const WeightMatrix& rows, std::int64_t steps) {
        const AfterUpdate after = [&](int i, int before) {
            return After(coupling, i, before, true, N);
        };
        RunUpdates(rows, Cells, steps, Threads, Control.Draw, after);
    }

private:
    /* The work between two progress reports, in terms summed (a few milliseconds). An update by
       the overlaps counts its cost and some more for the draw. */
    static constexpr std::int64_t ProgressEvery = std::int64_t{1} << 22;
    static constexpr std::int64_t DrawWork = 16;

    Neurons Cells;
    NeuronValues Read;
    const RunControl& Control;
    const DecisionObserver& Decided;
    DecisionCounts& Counts;
    const int Threads;
    const int N;
    RunReport Made;
    std::int64_t Work = 0;
};

} // namespace ormasto
