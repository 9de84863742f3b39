// SPDX-License-Identifier: GPL-3.0-or-later
// Creates, learns and propagates one network and nothing else, so that its peak resident memory
// is the network's: "ormasto-memory-probe side patterns share" for a grid of side x side, that
// many random patterns, the start pattern 0 with one neuron in `share` flipped.
#include "model/Netz.h"

#include <cstdlib>
#include <random>

int main(int argc, char** argv) {
    using namespace ormasto;
    const int side = argc > 1 ? std::atoi(argv[1]) : 100;
    const int patterns = argc > 2 ? std::atoi(argv[2]) : 5;
    const int share = argc > 3 ? std::atoi(argv[3]) : 5;
    Net net(side, side);
    net.InitPatterns(patterns);
    std::mt19937 gen(1);
    // Each pattern straight into the state and stored, so that no copy of them stands beside.
    for (int k = 0; k < patterns; ++k) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                net.SetNeuron(x, y, gen() % 2 ? 1 : -1);
        net.StorePattern(k);
    }
    net.LearnWeights();
    net.RecallPattern(0);
    std::bernoulli_distribution flip(1.0 / share);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (flip(gen))
                net.ToggleNeuron(x + 1, y + 1);
    net.Propagate();
    return net.GetNeuron(0, 0) == 1 || net.GetNeuron(0, 0) == -1 ? 0 : 1;
}
