// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/StateLook.h"

#include "lab/Analysis.h"

#include <stdexcept>

namespace ormasto {

namespace {

/* The nearest of the patterns, by their overlaps m with a state of n neurons, as Analyse
   chooses it. */
void Nearest(StateLook& look, int k, std::int64_t m, std::int64_t n, std::int64_t& nearest) {
    // With d neurons differing, m = (n - d) - d, so d = (n - m) / 2: for n = 10 and m = 6, 2
    // neurons differ from the pattern and 8 from its inverse.
    const std::int64_t distance = (n - m) / 2;
    // The strict comparison leaves a tie to the earlier pattern and, at m = 0, to the pattern
    // before its inverse.
    if (distance < nearest) {
        nearest = distance;
        look.Nearest = k;
        look.NearestInverse = false;
        look.Share = static_cast<double>(m) / static_cast<double>(n);
    }
    if (n - distance < nearest) {
        nearest = n - distance;
        look.Nearest = k;
        look.NearestInverse = true;
        look.Share = static_cast<double>(m) / static_cast<double>(n);
    }
}

} // namespace

// Copy and State start out equal and must stay so, since Look passes on only the neurons where
// State differs.
StateLooker::StateLooker(const Net& net) : Copy(net), State(StateOf(net)) {
    const int columns = net.HighX() + 1;
    Patterns.resize(static_cast<std::size_t>(net.PatternHigh() + 1));
    for (int k = 0; k <= net.PatternHigh(); ++k) {
        Patterns[k].resize(State.size());
        // Neuron i lies in column i % columns and row i / columns: with 5 columns, neuron 12 is at
        // (2, 2).
        for (int i = 0; i < net.NeuronCount(); ++i)
            Patterns[k][i] =
                static_cast<signed char>(net.PatternValue(k, i % columns, i / columns));
    }
}

StateLook StateLooker::Look(const std::vector<int>& state) {
    if (state.size() != State.size())
        throw std::invalid_argument("StateLooker: a state of another number of neurons");
    // All values are checked before the first neuron is set, so a refused state changes neither
    // Copy nor State.
    for (const int s : state)
        if (s != 1 && s != -1)
            throw std::invalid_argument("StateLooker: a state other than +1 or -1");
    const int columns = Copy.HighX() + 1;
    for (std::size_t i = 0; i < state.size(); ++i)
        if (State[i] != state[i]) {
            const int n = static_cast<int>(i);
            Copy.SetNeuron(n % columns, n / columns, state[i]);
            State[i] = state[i];
        }
    const auto n = static_cast<std::int64_t>(state.size());
    StateLook look;
    // Read only now that the copy holds the whole new state.
    look.Energy = Copy.Energy();
    // Above every possible distance, so the first pattern is taken at once; without patterns, look
    // keeps Nearest = -1.
    std::int64_t nearest = n + 1;
    for (std::size_t k = 0; k < Patterns.size(); ++k) {
        std::int64_t m = 0;
        const std::vector<signed char>& pattern = Patterns[k];
        for (std::size_t i = 0; i < state.size(); ++i)
            m += pattern[i] * state[i];
        Nearest(look, static_cast<int>(k), m, n, nearest);
    }
    return look;
}

} // namespace ormasto
