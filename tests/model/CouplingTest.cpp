// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Netz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace ormasto {
namespace {

/* p patterns of random +1 and -1 learned on x by y, the state random. */
Net LearnedNet(int x, int y, int p) {
    // The seed comes from the sizes, so a case gets the same patterns in each run: 7 x 6 with 5
    // patterns gives 917 + 102 + 5 = 1024.
    std::mt19937 gen(static_cast<unsigned>(x * 131 + y * 17 + p));
    Net net(x, y);
    const auto randomState = [&] {
        for (int i = 0; i < net.NeuronCount(); ++i)
            net.SetNeuron(net.IndexToX(i), net.IndexToY(i), gen() % 2 ? 1 : -1);
    };
    net.InitPatterns(p);
    for (int k = 0; k < p; ++k) {
        // StorePattern takes the current state, so each pattern needs a new random state first.
        randomState();
        net.StorePattern(k);
    }
    net.LearnWeights();
    // Drawn again after learning, so that the tests do not start in the pattern stored last.
    randomState();
    return net;
}

/* Learned, then one weight made explicit: `same` keeps a learned value, so that large rows stay
   codes. */
Net ExplicitNet(int x, int y, int p, bool same) {
    Net net = LearnedNet(x, y, p);
    net.SetWeight(0, 1, same ? net.GetWeight(0, 2) : 0.3);
    return net;
}

struct CouplingCase {
    std::string Name;
    // Builds a new network for each test, because the tests change theirs.
    std::function<Net()> Make;
    // Whether the weights still count as learned by Hebb's rule; setting a single weight ends
    // that.
    bool Learned;
    std::string Description;
};

void PrintTo(const CouplingCase& c, std::ostream* os) {
    *os << c.Name;
}

/* -1/2 sum over i != j of w(i, j) s(i) s(j), pair by pair from the weights. */
double PairsFromWeights(const Net& net) {
    // Each pair is taken once, with j above i. As w(i, j) = w(j, i), this cancels the factor 1/2
    // and leaves out the diagonal.
    double sum = 0;
    for (int i = 0; i < net.NeuronCount(); ++i)
        for (int j = i + 1; j < net.NeuronCount(); ++j)
            sum += net.GetWeight(i, j) * net.GetNeuron(net.IndexToX(i), net.IndexToY(i)) *
                   net.GetNeuron(net.IndexToX(j), net.IndexToY(j));
    return -sum;
}

class Couplings : public testing::TestWithParam<CouplingCase> {};

TEST_P(Couplings, PairEnergyFollowsEveryFlip) {
    Net net = GetParam().Make();
    // The tolerance grows with the network: 4.2e-8 for 42 neurons, about 1.06e-6 for 1056.
    const double scale = net.NeuronCount() * 1e-9;
    double pairs = net.PairEnergy();
    EXPECT_NEAR(pairs, PairsFromWeights(net), scale);
    std::mt19937 gen(7);
    for (int flip = 0; flip < 40; ++flip) {
        const int i = static_cast<int>(gen() % net.NeuronCount());
        // ToggleNeuron counts columns and rows from 1, IndexToX and IndexToY from 0.
        net.ToggleNeuron(net.IndexToX(i) + 1, net.IndexToY(i) + 1);
        // Called after the flip, with the energy from before it. The result goes into the next
        // round, so an error in one update would be carried through the remaining flips.
        pairs = net.PairEnergyAfterFlip(i, pairs);
        ASSERT_NEAR(pairs, net.PairEnergy(), scale) << "flip " << flip;
    }
    EXPECT_NEAR(pairs, PairsFromWeights(net), scale);
    // The thresholds are set only now, after the pair checks. They enter Energy as plus the sum of
    // threshold times state, and values such as -2/8 and 1/8 are exact in doubles.
    double thresholds = 0;
    for (int i = 0; i < net.NeuronCount(); ++i) {
        net.SetThreshold(i, (i % 5 - 2) / 8.0);
        thresholds += net.Threshold(i) * net.GetNeuron(net.IndexToX(i), net.IndexToY(i));
    }
    EXPECT_NEAR(net.Energy(), net.PairEnergy() + thresholds, scale);
}

TEST_P(Couplings, ACopyRunsAndChangesAlone) {
    const Net original = GetParam().Make();
    const std::string state = original.StateText();
    const std::string weights = original.WeightText();
    // Copied into a vector of its own, so that the later comparison is with the values of this
    // moment.
    const std::vector<std::int64_t> overlaps(original.Overlaps().begin(),
                                             original.Overlaps().end());
    const double pairs = original.PairEnergy();
    const int unstable = original.UnstableCount();

    Net copy = original;
    std::mt19937 gen(11);
    RunControl control;
    // Draw must return an index from 0 to n - 1, which the remainder ensures. The generator is
    // captured by reference and has to outlive the run.
    control.Draw = [&](int n) { return static_cast<int>(gen() % n); };
    copy.Run(200, control);
    copy.ToggleNeuron(1, 1);
    // The copy goes from its first kind of weights to explicit ones, back to learned ones and to
    // explicit again. Storage still shared with the original would show in one of the comparisons
    // below.
    copy.SetWeight(0, 1, -0.7);
    copy.LearnWeights();
    copy.SetWeight(1, 2, 0.1);

    EXPECT_EQ(original.StateText(), state);
    EXPECT_EQ(original.WeightText(), weights);
    EXPECT_EQ(std::vector<std::int64_t>(original.Overlaps().begin(), original.Overlaps().end()),
              overlaps);
    // Exact equality is right here: nothing in the original has changed, so the same sum must give
    // the same double.
    EXPECT_EQ(original.PairEnergy(), pairs);
    EXPECT_EQ(original.UnstableCount(), unstable);
    EXPECT_EQ(original.WeightsLearned(), GetParam().Learned);
}

TEST_P(Couplings, DescribesItsKind) {
    const Net net = GetParam().Make();
    const Coupling& coupling = net.GetCoupling();
    EXPECT_EQ(coupling.Kind() == CouplingKind::Hebb, GetParam().Learned);
    EXPECT_EQ(net.WeightsLearned(), GetParam().Learned);
    EXPECT_EQ(coupling.Description(), GetParam().Description);
    EXPECT_TRUE(coupling.Pairwise());
    EXPECT_GT(coupling.Bytes(), 0u);
}

// The cases cover 42 neurons with 5 patterns, 9 neurons with 12, and explicit weights on 25 and on
// 1056 neurons. The last one reuses a learned value, so that its large rows can stay in codes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Couplings,
    testing::Values(CouplingCase{"HebbFewPatterns", [] { return LearnedNet(7, 6, 5); }, true,
                                 "Hebb"},
                    CouplingCase{"HebbMorePatternsThanNeurons", [] { return LearnedNet(3, 3, 12); },
                                 true, "Hebb"},
                    CouplingCase{"ExplicitDoubles", [] { return ExplicitNet(5, 5, 3, false); },
                                 false, "Explizite Gewichte"},
                    CouplingCase{"ExplicitCodes", [] { return ExplicitNet(33, 32, 4, true); },
                                 false, "Explizite Gewichte"}),
    [](const testing::TestParamInfo<CouplingCase>& info) { return info.param.Name; });

/* What a coupling holds: bits for the patterns, rows beside them where there are more patterns
   than neurons, one byte a weight for large learned rows, eight for changed ones. */
TEST(CouplingBytes, CountWhatIsHeld) {
    const Net few = LearnedNet(10, 10, 5);
    // The bound is 1000 bytes, while a full table for 100 neurons would need 10000 even at one
    // byte a weight.
    EXPECT_LT(few.GetCoupling().Bytes(), 100u * 8 + 200);
    const Net many = LearnedNet(3, 3, 12);
    // Full rows of doubles for 9 neurons take 9 * 9 * 8 = 648 bytes.
    EXPECT_GE(many.GetCoupling().Bytes(), 9u * 9 * 8);
    const Net codes = ExplicitNet(33, 32, 4, true);
    // 1056 neurons make 1115136 weights. Less than two bytes for each leaves room for the patterns
    // and a code table, but not for wider entries.
    const std::uint64_t n = 33 * 32;
    EXPECT_GE(codes.GetCoupling().Bytes(), n * n);
    EXPECT_LT(codes.GetCoupling().Bytes(), n * n * 2);
    const Net doubles = ExplicitNet(33, 32, 4, false);
    // The value 0.3 is not a learned one, so the rows are held as doubles, at least 8921088 bytes.
    EXPECT_GE(doubles.GetCoupling().Bytes(), n * n * 8);
}

} // namespace
} // namespace ormasto
