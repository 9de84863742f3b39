// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Netz.h"
#include "platform/Random.h"

#include <vector>

namespace ormasto {

/* Values by neuron index. */
using Values = std::vector<int>;

inline void SetValues(Net& net, const Values& values) {
    const int columns = net.HighX() + 1;
    for (int i = 0; i < net.NeuronCount(); ++i)
        net.SetNeuron(i % columns, i / columns, values[i]);
}

/* A network of x by y with the patterns stored and learned, the state left at `state`. */
inline Net Learned(int x, int y, const std::vector<Values>& patterns, const Values& state) {
    Net net(x, y);
    net.InitPatterns(static_cast<int>(patterns.size()));
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        SetValues(net, patterns[k]);
        net.StorePattern(static_cast<int>(k));
    }
    net.LearnWeights();
    SetValues(net, state);
    return net;
}

/* p patterns of n random values each, drawn from `random`. */
inline std::vector<Values> RandomValues(int p, int n, SeededRandom& random) {
    std::vector<Values> patterns(p, Values(n));
    for (Values& pattern : patterns)
        for (int& v : pattern)
            v = random.Below(2) ? 1 : -1;
    return patterns;
}

} // namespace ormasto
