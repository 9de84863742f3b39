// SPDX-License-Identifier: GPL-3.0-or-later
// Creates, learns and propagates a network of 100 x 100 and nothing else, so that its peak
// resident memory is the network's.
#include "Workload.h"
#include "model/Netz.h"

int main() {
    using namespace ormasto;
    constexpr int side = 100;
    Net net(side, side);
    const auto patterns = bench::RandomPatterns(side * side, 1);
    bench::StorePatterns(net, side, patterns);
    net.LearnWeights();
    bench::SetState(net, side, bench::Distorted(patterns[0], 2));
    net.Propagate();
    return net.GetNeuron(0, 0) == 1 || net.GetNeuron(0, 0) == -1 ? 0 : 1;
}
