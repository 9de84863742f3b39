// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Analysis.h"
#include "tests/lab/Builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace ormasto {
namespace {

// Neurons are numbered row by row: index i is column i % 2 and row i / 2, so here the upper row is
// on.
const Values Row0{1, 1, -1, -1};    // the 2 x 2 grid's pattern 0
const Values Column0{1, -1, 1, -1}; // and its pattern 1

struct AnalysisCase {
    std::string Name;
    std::function<Net()> Make;
    double Energy;
    int Unstable;
    // The pattern's number, or -1 for a network without patterns, as in NewNetwork and
    // ExplicitWeights.
    int Nearest;
    bool NearestInverse;
};

std::ostream& operator<<(std::ostream& out, const AnalysisCase& c) {
    return out << c.Name;
}

/* The definitions written out: every pair of neurons, every neuron's literal field. */
double DirectEnergy(const Net& net) {
    const Values s = StateOf(net);
    double pairs = 0, thresholds = 0;
    // The loops meet a pair twice, as (i, j) and (j, i), so the sum is halved at the end, while a
    // threshold enters once and with a plus sign. At pattern 0 the pairs (0, 3) and (1, 2) give
    // 1/2 each, twice that is 2, and the energy is -1.
    for (int i = 0; i < net.NeuronCount(); ++i) {
        for (int j = 0; j < net.NeuronCount(); ++j)
            if (i != j)
                pairs += net.GetWeight(i, j) * s[i] * s[j];
        thresholds += net.Threshold(i) * s[i];
    }
    return -pairs / 2 + thresholds;
}

int DirectUnstable(const Net& net) {
    const Values s = StateOf(net);
    int count = 0;
    for (int i = 0; i < net.NeuronCount(); ++i) {
        double h = 0;
        for (int j = 0; j < net.NeuronCount(); ++j)
            h = h + s[j] * net.GetWeight(i, j);
        const double d = h - net.Threshold(i);
        // A field equal to the threshold makes d 0, which neither part counts: a tie is stable in
        // either state.
        count += (d > 0 && s[i] != 1) || (d < 0 && s[i] != -1);
    }
    return count;
}

class AnalysisTable : public testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalysisTable, AgreesWithTheDefinitions) {
    const AnalysisCase& c = GetParam();
    const Net net = c.Make();
    const Analysis analysis = Analyse(net);
    // Fractions such as 1/3 are rounded and the sums may run in another order, so the energies are
    // compared to within 1e-12.
    EXPECT_NEAR(analysis.Energy, c.Energy, 1e-12);
    EXPECT_NEAR(analysis.Energy, DirectEnergy(net), 1e-12);
    EXPECT_DOUBLE_EQ(Energy(net), analysis.Energy);
    EXPECT_EQ(analysis.Unstable, c.Unstable);
    EXPECT_EQ(analysis.Unstable, DirectUnstable(net));
    EXPECT_EQ(analysis.Stable(), c.Unstable == 0);
    EXPECT_EQ(analysis.Nearest, c.Nearest);
    EXPECT_EQ(analysis.NearestInverse, c.NearestInverse);

    const Values s = StateOf(net);
    const int n = net.NeuronCount(), columns = net.HighX() + 1;
    // The loop below indexes Patterns by the network's own count, so a different size has to end
    // the case here.
    ASSERT_EQ(static_cast<int>(analysis.Patterns.size()), net.PatternHigh() + 1);
    for (int k = 0; k <= net.PatternHigh(); ++k) {
        int overlap = 0, distance = 0, inverse = 0;
        for (int i = 0; i < n; ++i) {
            const int p = net.PatternValue(k, i % columns, i / columns);
            // A position either agrees or differs, so distance and inverse add up to n, and the
            // overlap is n - 2 * distance. The state 1, 1, -1, 1 against pattern 0 gives overlap
            // 2, share 0.5, distance 1 and inverse 3.
            overlap += p * s[i];
            distance += p != s[i];
            inverse += -p != s[i];
        }
        const PatternMatch& match = analysis.Patterns[k];
        EXPECT_EQ(match.Overlap, overlap) << "pattern " << k;
        EXPECT_DOUBLE_EQ(match.Share, static_cast<double>(overlap) / n) << "pattern " << k;
        EXPECT_EQ(match.Distance, distance) << "pattern " << k;
        EXPECT_EQ(match.InverseDistance, inverse) << "pattern " << k;
    }
}

Net TwoByTwo(const Values& state) {
    return Learned(2, 2, {Row0, Column0}, state);
}

Net TwoByTwoThreshold(double t) {
    Net net = TwoByTwo(Row0);
    // Neuron 0 is on, so its threshold adds t to the energy of -1: 0.5 gives -0.5, 0.75 gives
    // -0.25 and -2 gives -3.
    net.SetThreshold(0, t);
    return net;
}

INSTANTIATE_TEST_SUITE_P(
    SmallNetworks, AnalysisTable,
    testing::Values(
        // w(0, 3) = w(1, 2) = -1/2, every other weight 0.
        AnalysisCase{"AtAPattern", [] { return TwoByTwo(Row0); }, -1, 0, 0, false},
        // Neurons 0 and 3 each see -1/2; equally far from pattern 0 and from the inverse of
        // pattern 1, the lower number is the nearest.
        AnalysisCase{"OneOff",
                     [] {
                         return TwoByTwo({1, 1, -1, 1});
                     },
                     0, 2, 0, false},
        AnalysisCase{"AtAnInverse",
                     [] {
                         return TwoByTwo({-1, 1, -1, 1});
                     },
                     -1, 0, 1, true},
        // h(0) = 1/2 against a threshold of 1/2 is a tie, which keeps the neuron.
        AnalysisCase{"ThresholdTie", [] { return TwoByTwoThreshold(0.5); }, -0.5, 0, 0, false},
        AnalysisCase{"ThresholdAboveTheField", [] { return TwoByTwoThreshold(0.75); }, -0.25, 1, 0,
                     false},
        AnalysisCase{"NegativeThreshold", [] { return TwoByTwoThreshold(-2); }, -3, 0, 0, false},
        // Neuron 0 sums 1/3 - 1/3 = 0 exactly and keeps its state, as does neuron 1.
        AnalysisCase{"CancellingTerms",
                     [] {
                         // Neuron 2 sees -1/3 - 1/3 = -2/3 while it is on, which makes it the one
                         // unstable neuron.
                         return Learned(3, 1, {{1, 1, -1}}, {1, 1, 1});
                     },
                     1.0 / 3, 1, 0, false},
        // Stable, yet two neurons away from every pattern and every inverse.
        AnalysisCase{"StableSpuriousState",
                     [] {
                         // The state differs from pattern 0 at neurons 2 and 5, and from the
                         // inverses of patterns 1 and 2 in two places as well. The three are
                         // equally far, so the lowest number is the nearest.
                         return Learned(4, 2,
                                        {{1, 1, -1, -1, -1, 1, -1, -1},
                                         {-1, -1, -1, -1, 1, 1, 1, -1},
                                         {-1, -1, -1, 1, -1, 1, -1, 1}},
                                        {1, 1, 1, -1, -1, -1, -1, -1});
                     },
                     -1.5, 0, 0, false},
        // Patterns initialised and never stored: every weight is 3/9.
        AnalysisCase{"NeverStored",
                     [] {
                         // The centre sees eight neurons at -1, a field of -8/3, and would turn
                         // off. Any other sees seven at -1 and one at 1, a field of -2, and stays.
                         // The products over all pairs sum to 28 - 8 = 20, hence -20/3.
                         Values state(9, -1);
                         state[4] = 1;
                         return Learned(3, 3, {Values(9, -1), Values(9, -1), Values(9, -1)}, state);
                     },
                     -20.0 / 3, 1, 0, false},
        // The patterns held now are no longer those learned from: the energy follows the
        // weights, the matches the patterns held.
        AnalysisCase{"PatternsChangedAfterLearning",
                     [] {
                         Net net = TwoByTwo(Row0);
                         net.InitPatterns(1);
                         return net;
                     },
                     -1, 0, 0, false},
        // No weights: a threshold below 0 turns every neuron on.
        AnalysisCase{"NewNetwork",
                     [] {
                         // The six neurons start at -1, so the thresholds give 6 * 0.25 = 1.5. The
                         // field of 0 lies above -0.25, so all six are unstable.
                         Net net(3, 2);
                         net.SetAllThresholds(-0.25);
                         return net;
                     },
                     1.5, 6, -1, false},
        // w(0, 1) = 1/4, w(0, 2) = -1, w(1, 2) = 1/2; every neuron's field points away.
        AnalysisCase{"ExplicitWeights",
                     [] {
                         // A weight set as (2, 0) is also read as (0, 2). The pairs sum to -0.25 -
                         // 1 - 0.5 = -1.75 and the thresholds to 0.1 + 0.2 = 0.3, so the energy is
                         // 1.75 + 0.3 = 2.05.
                         Net net(3, 1);
                         net.SetWeight(0, 1, 0.25);
                         net.SetWeight(2, 0, -1);
                         net.SetWeight(1, 2, 0.5);
                         net.SetThreshold(0, 0.1);
                         net.SetThreshold(1, -0.2);
                         SetValues(net, {1, -1, 1});
                         return net;
                     },
                     2.05, 3, -1, false}),
    [](const testing::TestParamInfo<AnalysisCase>& info) { return info.param.Name; });

TEST(Analysis, FollowsTheStateAfterAClick) {
    Net net = TwoByTwo(Row0);
    // Column and row count from 1 here, unlike in PatternValue. The state becomes that of OneOff,
    // hence its energy of 0 and the unstable neurons 0 and 3.
    net.ToggleNeuron(2, 2); // neuron 3
    const Analysis analysis = Analyse(net);
    EXPECT_DOUBLE_EQ(analysis.Energy, 0);
    EXPECT_EQ(analysis.Patterns[0].Distance, 1);
    EXPECT_EQ(analysis.Unstable, 2);
}

} // namespace
} // namespace ormasto
