// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Netz.h"
#include "model/Rule.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>

namespace ormasto {
namespace {

/* A network of 3 x 2 neurons with two patterns learned and a state of its own. */
Net Learned() {
    // The order matters: InitPatterns makes room for two patterns, and each StorePattern takes the
    // state as it is at that moment. The last SetNeuron comes after learning, so the state equals
    // neither pattern and recalling one really changes it.
    Net net(3, 2);
    net.InitPatterns(2);
    net.SetNeuron(0, 0, 1);
    net.StorePattern(0);
    net.SetNeuron(2, 1, 1);
    net.StorePattern(1);
    net.LearnWeights();
    net.SetNeuron(1, 0, 1);
    return net;
}

struct Call {
    const char* name;
    std::function<void(Net&)> call;
    // Whether the stamp must differ after the call. Patterns, weights, thresholds and the step
    // factor count as content, the neurons' state does not.
    bool changesContent;
};

void PrintTo(const Call& call, std::ostream* out) {
    *out << call.name;
}

class ContentStamp : public testing::TestWithParam<Call> {};

TEST_P(ContentStamp, ChangesWithTheContentAndNeverWithTheStateAlone) {
    Net net = Learned();
    // Read after the network is built, since building it changes the stamp too.
    const std::uint64_t before = net.ContentStamp();
    GetParam().call(net);
    // One comparison checks both directions: a stamp that stays when content changed fails, and so
    // does one that moves without need.
    EXPECT_EQ(net.ContentStamp() != before, GetParam().changesContent);
}

// LearnHebb repeats the learning already done and still expects a new stamp, so the stamp follows
// the write and not a comparison of weights. SetStepFactor differs: setting the value it already
// has keeps the stamp. The failing calls use the first index past the six neurons and a pattern
// index beyond the two stored; an exception must leave the stamp alone.
INSTANTIATE_TEST_SUITE_P(
    EveryCall, ContentStamp,
    testing::Values(
        Call{"InitPatterns", [](Net& n) { n.InitPatterns(1); }, true},
        Call{"StorePattern", [](Net& n) { n.StorePattern(1); }, true},
        Call{"ReplacePatterns", [](Net& n) { n.ReplacePatterns({}); }, true},
        Call{"SetWeight", [](Net& n) { n.SetWeight(0, 1, 0.5); }, true},
        Call{"LearnHebb", [](Net& n) { n.LearnWeights(); }, true},
        Call{"LearnByRule", [](Net& n) { n.LearnWeights(LearningRule{RuleKind::Storkey}); }, true},
        Call{"SetThreshold", [](Net& n) { n.SetThreshold(2, 0.25); }, true},
        Call{"SetAllThresholds", [](Net& n) { n.SetAllThresholds(-1); }, true},
        Call{"SetStepFactor", [](Net& n) { n.SetStepFactor(3); }, true},
        Call{"SameStepFactor", [](Net& n) { n.SetStepFactor(n.GetStepFactor()); }, false},
        Call{"SetNeuron", [](Net& n) { n.SetNeuron(2, 0, 1); }, false},
        Call{"ToggleNeuron", [](Net& n) { n.ToggleNeuron(1, 1); }, false},
        Call{"RecallPattern", [](Net& n) { n.RecallPattern(1); }, false},
        Call{"SetMixture",
             [](Net& n) {
                 n.SetMixture({0, 1});
             },
             false},
        Call{"UpdateNeuron", [](Net& n) { n.UpdateNeuron(1); }, false},
        Call{"Run", [](Net& n) { n.Run(50, RunControl{}); }, false},
        Call{"Sweeps", [](Net& n) { n.RunSynchronous(10, RunControl{}); }, false},
        Call{"FailedStore", [](Net& n) { EXPECT_THROW(n.StorePattern(5), std::out_of_range); },
             false},
        Call{"FailedThreshold",
             [](Net& n) { EXPECT_THROW(n.SetThreshold(6, 1), std::out_of_range); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentStampOfCopies, ACopyKeepsItAndANewNetworkHasItsOwn) {
    Net net = Learned();
    Net copy = net;
    EXPECT_EQ(copy.ContentStamp(), net.ContentStamp());
    // The copy's state now differs from the original's, yet both still hold the same content and
    // share the stamp.
    copy.SetNeuron(0, 1, 1);
    EXPECT_EQ(copy.ContentStamp(), net.ContentStamp());
    copy.SetAllThresholds(1);
    EXPECT_NE(copy.ContentStamp(), net.ContentStamp());
    // Both networks are empty and equal in size but get different stamps. Equal stamps therefore
    // point to a common origin, while different ones do not prove different content.
    EXPECT_NE(Net(3, 2).ContentStamp(), Net(3, 2).ContentStamp());
}

} // namespace
} // namespace ormasto
