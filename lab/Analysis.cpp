// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Analysis.h"

namespace ormasto {

std::vector<int> StateOf(const Net& net) {
    std::vector<int> state;
    state.reserve(net.NeuronCount());
    for (int y = 0; y <= net.HighY(); ++y)
        for (int x = 0; x <= net.HighX(); ++x)
            state.push_back(net.GetNeuron(x, y));
    return state;
}

std::int64_t PatternOverlap(const Net& net, int k, const std::vector<int>& state) {
    std::int64_t m = 0;
    int i = 0;
    for (int y = 0; y <= net.HighY(); ++y)
        for (int x = 0; x <= net.HighX(); ++x)
            m += net.PatternValue(k, x, y) * state[i++];
    return m;
}

double PairEnergy(const Net& net) {
    return net.PairEnergy();
}

double Energy(const Net& net) {
    return net.Energy();
}

Analysis Analyse(const Net& net) {
    const std::vector<int> state = StateOf(net);
    const int n = net.NeuronCount();
    Analysis analysis;
    analysis.Energy = net.Energy();
    analysis.Patterns.resize(net.PatternHigh() + 1);
    int nearest = n + 1;
    for (int k = 0; k <= net.PatternHigh(); ++k) {
        PatternMatch& match = analysis.Patterns[k];
        match.Overlap = PatternOverlap(net, k, state);
        match.Share = static_cast<double>(match.Overlap) / n;
        match.Distance = static_cast<int>((n - match.Overlap) / 2);
        match.InverseDistance = n - match.Distance;
        if (match.Distance < nearest) {
            nearest = match.Distance;
            analysis.Nearest = k;
            analysis.NearestInverse = false;
        }
        if (match.InverseDistance < nearest) {
            nearest = match.InverseDistance;
            analysis.Nearest = k;
            analysis.NearestInverse = true;
        }
    }
    analysis.Unstable = net.UnstableCount();
    return analysis;
}

} // namespace ormasto
