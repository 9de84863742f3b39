// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Analysis.h"

namespace ormasto {

namespace {

double ThresholdTerm(const Net& net, const std::vector<int>& state) {
    double sum = 0;
    for (int i = 0; i < net.NeuronCount(); ++i)
        sum += net.Threshold(i) * state[i];
    return sum;
}

double Pairs(const Net& net, const std::vector<int>& state) {
    const int n = net.NeuronCount();
    if (net.WeightsLearned()) {
        // Exact in whole numbers: each m_k^2 - N lies within -N..N^2, and P * N^2 fits into
        // 128 bits for every network that fits into memory; one rounding at the end.
        __int128 sum = 0;
        for (const std::int64_t m : net.Overlaps())
            sum += static_cast<__int128>(m) * m - n;
        return -static_cast<double>(sum) / (2.0 * n);
    }
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        double row = 0;
        for (int j = i + 1; j < n; ++j)
            row += net.GetWeight(i, j) * state[j];
        sum += row * state[i];
    }
    return -sum;
}

} // namespace

std::vector<int> StateOf(const Net& net) {
    std::vector<int> state;
    state.reserve(net.NeuronCount());
    for (int y = 0; y <= net.HighY(); ++y)
        for (int x = 0; x <= net.HighX(); ++x)
            state.push_back(net.GetNeuron(x, y));
    return state;
}

double PairEnergy(const Net& net) {
    return Pairs(net, net.WeightsLearned() ? std::vector<int>() : StateOf(net));
}

double Energy(const Net& net) {
    const std::vector<int> state = StateOf(net);
    return Pairs(net, state) + ThresholdTerm(net, state);
}

Analysis Analyse(const Net& net) {
    const std::vector<int> state = StateOf(net);
    const int n = net.NeuronCount();
    Analysis analysis;
    analysis.Energy = Pairs(net, state) + ThresholdTerm(net, state);
    analysis.Patterns.resize(net.PatternHigh() + 1);
    int nearest = n + 1;
    for (int k = 0; k <= net.PatternHigh(); ++k) {
        PatternMatch& match = analysis.Patterns[k];
        int i = 0;
        for (int y = 0; y <= net.HighY(); ++y)
            for (int x = 0; x <= net.HighX(); ++x)
                match.Overlap += net.PatternValue(k, x, y) * state[i++];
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
