// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ormasto {

/* A run as it happened: its start state and its flips in order, each with the number of its
   update (for synchronous sweeps, of its sweep), so that any position can be replayed exactly.
   Position k is the state after the first k flips, 0 <= k <= Flips(). A run is recorded by
   setting RunControl::Record; Net::Run, Net::RunAtTemperature and Net::RunSynchronous tell it
   every flip. One recording may follow several runs in a row (a run until stable is made of
   some), their updates numbered on from one to the next.

   About 8 bytes a flip, and a checkpoint of the state as bits every CheckpointEvery flips, so
   that StateAt replays at most that many flips. */
class Recording {
public:
    static constexpr std::int64_t MostFlips = 10'000'000;
    static constexpr std::int64_t CheckpointEvery = std::int64_t{1} << 16;

    /* start: the state by neuron index, each +1 or -1 (else std::invalid_argument); limit >= 0:
       the flips recorded at most, those after it only counted as cut. */
    explicit Recording(const std::vector<int>& start, std::int64_t limit = MostFlips);

    int NeuronCount() const { return N; }
    /* The flips recorded. */
    std::int64_t Flips() const { return Count; }
    /* True once a flip past the limit was left out: then the end is not the run's end. */
    bool Cut() const { return WasCut; }
    /* The updates (or sweeps) of the runs recorded, all of them, also those past a cut. */
    std::int64_t Updates() const { return Base; }
    /* True for a recording of synchronous sweeps, where an update number is a sweep's. */
    bool BySweeps() const { return Sweeps; }

    /* The state at position k, by neuron index, each +1 or -1; 0 <= k <= Flips(), else
       std::out_of_range. `state` is resized to N. */
    void StateAt(std::int64_t k, std::vector<int>& state) const;
    std::vector<int> StateAt(std::int64_t k) const;
    /* The neuron of the j-th flip, 0 <= j < Flips(), else std::out_of_range. */
    int NeuronOf(std::int64_t j) const;
    /* The update (or sweep) number, counted from 1, of the k-th flip; 0 at position 0.
       0 <= k <= Flips(), else std::out_of_range. */
    std::int64_t UpdateAt(std::int64_t k) const;

    /* The memory held, in bytes. */
    std::uint64_t Bytes() const;
    /* Gives back the spare capacity of a recording that is complete. */
    void Compact();

    /* For the run loop. Update u (from 1) of the run in progress changed neuron i, 0 <= i < N. */
    void Flip(std::int64_t u, int i) {
        if (Count == Limit) {
            WasCut = true;
            return;
        }
        if (Count % CheckpointEvery == 0 && Count > 0) {
            Checkpoints.insert(Checkpoints.end(), Bits.begin(), Bits.end());
            Bases.push_back(Last);
        }
        const std::uint64_t step = static_cast<std::uint64_t>(Base + u - Last);
        if (step < Far) {
            Steps.push_back(static_cast<std::uint32_t>(step));
        } else {
            Steps.push_back(Far);
            Wide.emplace_back(Count, Base + u - Last);
        }
        Neurons.push_back(static_cast<std::uint32_t>(i));
        Bits[static_cast<std::size_t>(i) >> 6] ^= std::uint64_t{1} << (i & 63);
        Last = Base + u;
        ++Count;
    }
    /* A run recorded into this one made `updates` updates (or sweeps). */
    void Advance(std::int64_t updates) { Base += updates; }
    /* The runs recorded are synchronous sweeps. */
    void MarkSweeps() { Sweeps = true; }

private:
    static constexpr std::uint32_t Far = 0xffffffffu; // a step kept in Wide

    std::int64_t StepOf(std::int64_t j) const;

    int N;
    std::size_t Words;
    std::int64_t Limit;
    std::int64_t Count = 0;
    std::int64_t Base = 0; // the updates of the runs before the one in progress
    std::int64_t Last = 0; // the update number of the last flip
    bool WasCut = false;
    bool Sweeps = false;
    std::vector<std::uint64_t> Bits;        // the state now, bit i set for +1
    std::vector<std::uint64_t> Checkpoints; // Words each: the state after c * CheckpointEvery flips
    std::vector<std::int64_t> Bases;        // the update number of the flip before checkpoint c
    std::vector<std::uint32_t> Neurons;     // by flip
    std::vector<std::uint32_t> Steps;       // update number of a flip less the one before
    std::vector<std::pair<std::int64_t, std::int64_t>> Wide; // flip, step: those >= Far
};

} // namespace ormasto
