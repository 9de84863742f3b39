// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/StateLook.h"
#include "lab/Analysis.h"
#include "model/Rule.h"
#include "tests/lab/Builders.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace ormasto {
namespace {

// Compares StateLooker, which is handed bare neuron values, with Analyse run on a full network put
// into the same state. Each case builds its network from a seeded generator, and a single looker
// made from it sees twenty states in turn, so anything left over from one look would spoil a later
// one. Energies and shares are compared exactly, which asks both ways for the same double and not
// just a close one.
struct LookCase {
    std::string Name;
    std::function<Net(SeededRandom&)> Make;
};

Net HebbWithThresholds(SeededRandom& random) {
    Net net = Learned(6, 5, RandomValues(3, 30, random), RandomValues(1, 30, random)[0]);
    // Seven thresholds in turn, from -0.3 to 0.3 in tenths: neuron 5 gets 0.5 - 0.3 = 0.2. With
    // them the energy has more than its pair part.
    for (int i = 0; i < net.NeuronCount(); ++i)
        net.SetThreshold(i, 0.1 * (i % 7) - 0.3);
    return net;
}

Net Explicit(SeededRandom& random) {
    Net net = HebbWithThresholds(random);
    // One weight set by hand is enough to make the weights explicit; the patterns stay, so there
    // is still a nearest one.
    net.SetWeight(2, 9, 0.75);
    return net;
}

Net ByRule(SeededRandom& random, RuleKind kind) {
    Net net = Learned(6, 5, RandomValues(3, 30, random), RandomValues(1, 30, random)[0]);
    // Learns a second time from the same stored patterns, replacing the weights that Learned left.
    net.LearnWeights(LearningRule{kind});
    return net;
}

class Look : public testing::TestWithParam<LookCase> {};

/* Looking at one state after the other from a copy gives what the network gives in each, and
   the network looked from stays as it was. */
TEST_P(Look, OneStateAfterTheOtherAgreesWithTheAnalysis) {
    SeededRandom random(8);
    const Net net = GetParam().Make(random);
    const std::string state = net.StateText();
    StateLooker looker(net);
    for (int trial = 0; trial < 20; ++trial) {
        Values values = RandomValues(1, net.NeuronCount(), random)[0];
        // PatternHigh is the last pattern's index and negative when there are none, which also
        // guards the remainder below. Odd trials keep their random values.
        if (net.PatternHigh() >= 0 && trial % 2 == 0) {
            // Near a pattern or its inverse: a few neurons off.
            const int k = trial % (net.PatternHigh() + 1);
            // Trials 0, 4, 8 and so on start from the pattern, the other even ones from its
            // inverse. Trial 4 takes pattern 4 % 3 = 1 and turns neurons 4, 13 and 22, so 27 of 30
            // agree.
            const int sign = trial % 4 == 0 ? 1 : -1;
            for (int i = 0; i < net.NeuronCount(); ++i)
                values[i] = (i % 9 == trial % 9 ? -sign : sign) * net.PatternValue(k, i % 6, i / 6);
        }
        // The state is set in a fresh copy, because the network itself must be unchanged when its
        // text is compared at the end.
        Net holding = net;
        SetValues(holding, values);
        const Analysis expected = Analyse(holding);
        const StateLook look = looker.Look(values);
        EXPECT_EQ(look.Energy, expected.Energy) << "trial " << trial;
        EXPECT_EQ(look.Nearest, expected.Nearest) << "trial " << trial;
        EXPECT_EQ(look.NearestInverse, expected.NearestInverse) << "trial " << trial;
        // Without patterns Nearest is negative and would be no index into Patterns.
        if (expected.Nearest >= 0) {
            EXPECT_EQ(look.Share, expected.Patterns[expected.Nearest].Share) << "trial " << trial;
        }
    }
    EXPECT_EQ(net.StateText(), state);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, Look,
    testing::Values(LookCase{"HebbWithThresholds", HebbWithThresholds},
                    LookCase{"Explicit", Explicit},
                    LookCase{"PseudoInverse",
                             [](SeededRandom& r) { return ByRule(r, RuleKind::PseudoInverse); }},
                    LookCase{"Dense",
                             [](SeededRandom& r) { return ByRule(r, RuleKind::DensePolynomial); }},
                    LookCase{"NoPatterns", [](SeededRandom&) { return Net(6, 5); }}),
    [](const testing::TestParamInfo<LookCase>& info) { return info.param.Name; });

TEST(Look, RefusesAStateThatIsNotOneOfTheNetwork) {
    StateLooker looker(Net(2, 2));
    // The network has four neurons: three values are too few, and in the next call the 0 is
    // neither +1 nor -1.
    EXPECT_THROW(looker.Look({1, 1, 1}), std::invalid_argument);
    EXPECT_THROW(looker.Look({1, 0, 1, -1}), std::invalid_argument);
}

} // namespace
} // namespace ormasto
