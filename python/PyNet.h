// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Netz.h"
#include "platform/Random.h"
#include "storage/NetFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ormasto::binding {

/* A network as Python holds it: the network, the field size that a file records for the
   window, and the seed of the last run that drew one. */
struct PyNet {
    std::unique_ptr<Net> Network;
    int FieldSize = ormasto::NetFile{}.FieldSize;
    std::optional<std::uint64_t> LastSeed;
    /* True while a call works on the network without the GIL, which another Python thread
       could take meanwhile. */
    mutable bool Busy = false;

    /* The network for a call that holds the GIL; RuntimeError while another call works on it. */
    Net& Get() const {
        if (Busy)
            throw std::runtime_error("ormasto: the network is busy with a call on another thread");
        return *Network;
    }

    int Columns() const { return Network->HighX() + 1; }
    int Rows() const { return Network->HighY() + 1; }
    int N() const { return Network->NeuronCount(); }
    int Patterns() const { return Network->PatternHigh() + 1; }

    /* The run's own generator: from the seed given, else from the clock; either way told by
       last_seed. The application's generator is never drawn from. */
    ormasto::SeededRandom Generator(std::optional<std::uint64_t> seed) {
        ormasto::SeededRandom random =
            seed ? ormasto::SeededRandom(*seed) : ormasto::SeededRandom::FromClock();
        LastSeed = random.Seed();
        return random;
    }
};

/* Marks the network busy for a call that lets the GIL go, from the start to the end. */
class Working {
public:
    explicit Working(const PyNet& net) : Held(net) {
        net.Get();
        net.Busy = true;
    }
    ~Working() { Held.Busy = false; }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;

private:
    const PyNet& Held;
};

} // namespace ormasto::binding
