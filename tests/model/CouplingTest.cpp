// SPDX-License-Identifier: GPL-3.0-or-later
// What every kind of coupling promises, one row a kind: the rule table's rules are enrolled by
// iterating the table, so that a new rule is tested as soon as it has its entry.
#include "model/Netz.h"
#include "model/RuleTable.h"
#include "platform/Random.h"
#include "tests/model/Twins.h"
#include "tests/support/LiteralNet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

/* The bytes asked of operator new on this thread, for the memory figure's bound. */
thread_local std::uint64_t AllocatedBytes = 0;

// The replacements pair malloc with free, which GCC takes for a mismatch with operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    AllocatedBytes += size;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

#pragma GCC diagnostic pop

namespace ormasto {
namespace {

using Patterns = std::vector<std::vector<int>>;

void RandomState(Net& net, std::mt19937& gen) {
    for (int i = 0; i < net.NeuronCount(); ++i)
        net.SetNeuron(net.IndexToX(i), net.IndexToY(i), gen() % 2 ? 1 : -1);
}

/* Where a kind's decisions have a literal reference: the rules' Hebb sums of the patterns, or
   the sum over a row of the coupling's own weights. */
enum class Literal { None, HebbRule, OwnWeights };

struct CouplingCase {
    std::string Name;
    /* Of x by y neurons, having learned the patterns its way, in a random state of `seed`. */
    std::function<Net(int x, int y, const Patterns& patterns, unsigned seed)> Make;
    bool HoldsHebb;
    bool Pairwise;
    /* The description on n neurons. */
    std::function<std::string(int n)> Description;
    Literal Reference;
    /* The energy never rises even by a rounding: a kind that decides by its exact energy. */
    bool ExactEnergy;
};

void PrintTo(const CouplingCase& c, std::ostream* os) {
    *os << c.Name;
}

Net Learning(int x, int y, const Patterns& patterns, unsigned seed,
             const std::optional<LearningRule>& rule) {
    Net net(x, y);
    net.ReplacePatterns(patterns);
    std::mt19937 gen(seed);
    RandomState(net, gen);
    if (rule)
        EXPECT_TRUE(net.LearnWeights(*rule));
    else
        net.LearnWeights();
    return net;
}

/* Hebb-learned, then one weight made explicit: `same` keeps a learned value, so that large rows
   stay codes. */
CouplingCase Explicit(const std::string& name, bool same) {
    return {name,
            [same](int x, int y, const Patterns& patterns, unsigned seed) {
                Net net = Learning(x, y, patterns, seed, std::nullopt);
                net.SetWeight(0, 1, same ? net.GetWeight(0, 2) : 0.3);
                return net;
            },
            false,
            true,
            [](int) { return std::string("Explizite Gewichte"); },
            Literal::OwnWeights,
            false};
}

/* The row of a rule, learned through the network as every front end learns it. */
CouplingCase ByRule(const std::string& name, const LearningRule& rule) {
    // A rule whose energy the weight display writes out has no pairwise weights.
    const bool pairwise = EntryOf(rule).EnergyText(rule, 1).empty();
    return {name,
            [rule](int x, int y, const Patterns& patterns, unsigned seed) {
                return Learning(x, y, patterns, seed, rule);
            },
            rule == LearningRule{},
            pairwise,
            [rule](int n) { return RuleName(rule, n); },
            rule == LearningRule{} ? Literal::HebbRule
                                   : (pairwise ? Literal::OwnWeights : Literal::None),
            !pairwise};
}

std::vector<CouplingCase> Cases() {
    std::vector<CouplingCase> cases;
    for (const RuleEntry& entry : RuleTable())
        cases.push_back(ByRule(std::string("Table_") + entry.Code, LearningRule{entry.Kind}));
    cases.push_back(Explicit("ExplicitDoubles", false));
    cases.push_back(Explicit("ExplicitCodes", true));
    for (const int degree : {2, 4, 7})
        cases.push_back(ByRule("DensePolynomial" + std::to_string(degree),
                               {RuleKind::DensePolynomial, degree, 0}));
    for (const auto& [name, beta] : {std::pair{"Half", 0.5}, std::pair{"TwelveAndAHalf", 12.5},
                                     std::pair{"TwoThousand", 2000.0}})
        cases.push_back(
            ByRule(std::string("DenseExponential") + name, {RuleKind::DenseExponential, 3, beta}));
    return cases;
}

class Couplings : public testing::TestWithParam<CouplingCase> {
protected:
    Net Make(int x, int y, int p, unsigned seed) const {
        std::mt19937 gen(seed);
        return GetParam().Make(x, y, RandomPatterns(p, x * y, gen), seed + 1);
    }
};

/* The energy at T = 0 never rises, update by update and over a run, with few patterns and with
   more than neurons. */
TEST_P(Couplings, EnergyNeverRisesOverAnAsynchronousRun) {
    std::mt19937 gen(28);
    for (const int p : {3, 12, 40}) {
        Net net = Make(6, 4, p, 29 + p);
        double energy = net.Energy();
        for (int update = 0; update < 2000; ++update) {
            net.UpdateNeuron(static_cast<int>(gen() % 24));
            const double now = net.Energy();
            ASSERT_LE(now, energy + 1e-12 * (1 + std::fabs(energy)))
                << "P = " << p << ", update " << update;
            energy = now;
        }
    }
    Net net = Make(9, 8, 30, 17);
    const int n = net.NeuronCount();
    double energy = net.Energy();
    int flips = 0;
    RunControl control;
    control.Flip = [&](int, int) {
        const double now = net.Energy();
        if (GetParam().ExactEnergy)
            EXPECT_LE(now, energy);
        else
            EXPECT_LE(now, energy + 1e-12 * (1 + std::fabs(energy)));
        energy = now;
        ++flips;
    };
    net.Run(20 * n, control);
    EXPECT_GT(flips, 0);
}

TEST_P(Couplings, PairEnergyFollowsEveryFlip) {
    Net net = Make(7, 6, 5, 3);
    const double scale = net.NeuronCount() * 1e-9;
    double pairs = net.PairEnergy();
    std::mt19937 gen(7);
    for (int flip = 0; flip < 40; ++flip) {
        const int i = static_cast<int>(gen() % net.NeuronCount());
        net.ToggleNeuron(net.IndexToX(i) + 1, net.IndexToY(i) + 1);
        pairs = net.PairEnergyAfterFlip(i, pairs);
        ASSERT_NEAR(pairs, net.PairEnergy(), scale) << "flip " << flip;
    }
    double thresholds = 0;
    for (int i = 0; i < net.NeuronCount(); ++i) {
        net.SetThreshold(i, (i % 5 - 2) / 8.0);
        thresholds += net.Threshold(i) * net.GetNeuron(net.IndexToX(i), net.IndexToY(i));
    }
    EXPECT_NEAR(net.Energy(), net.PairEnergy() + thresholds, scale);
}

/* For pairwise weights the term is -1/2 sum over i != j of w(i, j) s(i) s(j), summed here in
   long double. */
TEST_P(Couplings, PairEnergyIsThatOfTheWeights) {
    if (!GetParam().Pairwise)
        return;
    for (const int p : {5, 9, 12, 45}) {
        const Net net = Make(5, 4, p, 30 + p);
        long double pairs = 0;
        for (int i = 0; i < 20; ++i)
            for (int j = i + 1; j < 20; ++j)
                pairs += net.GetWeight(i, j) * net.GetNeuron(net.IndexToX(i), net.IndexToY(i)) *
                         net.GetNeuron(net.IndexToX(j), net.IndexToY(j));
        EXPECT_NEAR(net.PairEnergy(), static_cast<double>(-pairs), 1e-12) << "P = " << p;
    }
}

TEST_P(Couplings, DescribesItsKind) {
    const Net net = Make(7, 6, 5, 5);
    const Coupling& coupling = net.GetCoupling();
    EXPECT_EQ(net.HoldsHebbWeights(), GetParam().HoldsHebb);
    EXPECT_EQ(coupling.Description(), GetParam().Description(net.NeuronCount()));
    EXPECT_EQ(coupling.Pairwise() != nullptr, GetParam().Pairwise);
    EXPECT_GT(coupling.Bytes(), 0u);
}

/* A copy keeps the kind, its rule, its patterns and its decisions, and follows on its own. */
TEST_P(Couplings, CopiesKeepTheKindAndDecideAlike) {
    std::mt19937 gen(32);
    Net net = Make(5, 5, 6, 33);
    Net copy = net;
    EXPECT_EQ(typeid(copy.GetCoupling()), typeid(net.GetCoupling()));
    EXPECT_EQ(copy.GetCoupling().Description(), net.GetCoupling().Description());
    EXPECT_EQ(copy.LearnedRule(), net.LearnedRule());
    EXPECT_EQ(copy.GetCoupling().Pairwise() != nullptr, GetParam().Pairwise);
    EXPECT_EQ(copy.LearnedPatternCount(), net.LearnedPatternCount());
    if (!net.Overlaps().empty()) {
        copy.ToggleNeuron(1, 1);
        EXPECT_NE(std::vector<std::int64_t>(copy.Overlaps().begin(), copy.Overlaps().end()),
                  std::vector<std::int64_t>(net.Overlaps().begin(), net.Overlaps().end()));
        copy.ToggleNeuron(1, 1);
    }
    EXPECT_EQ(copy.PairEnergy(), net.PairEnergy());
    for (int update = 0; update < 500; ++update) {
        const int i = static_cast<int>(gen() % 25);
        ASSERT_EQ(copy.UpdateNeuron(i), net.UpdateNeuron(i));
    }
    EXPECT_EQ(copy.Overlaps().size(), net.Overlaps().size());
}

TEST_P(Couplings, ACopyRunsAndChangesAlone) {
    for (const auto& [x, y, p] :
         {std::tuple{7, 6, 5}, std::tuple{3, 3, 12}, std::tuple{33, 32, 4}}) {
        const Net original = Make(x, y, p, 9);
        const bool pairwise = GetParam().Pairwise;
        const std::string state = original.StateText();
        const std::string weights = pairwise ? original.WeightText() : std::string();
        const std::vector<std::int64_t> overlaps(original.Overlaps().begin(),
                                                 original.Overlaps().end());
        const double pairs = original.PairEnergy();
        const int unstable = original.UnstableCount();

        Net copy = original;
        std::mt19937 gen(11);
        RunControl control;
        control.Draw = [&](int n) { return static_cast<int>(gen() % n); };
        copy.Run(200, control);
        copy.ToggleNeuron(1, 1);
        if (pairwise)
            copy.SetWeight(0, 1, -0.7);
        copy.LearnWeights();
        copy.SetWeight(1, 2, 0.1);

        EXPECT_EQ(original.StateText(), state);
        if (pairwise) {
            EXPECT_EQ(original.WeightText(), weights);
        }
        EXPECT_EQ(std::vector<std::int64_t>(original.Overlaps().begin(), original.Overlaps().end()),
                  overlaps);
        EXPECT_EQ(original.PairEnergy(), pairs);
        EXPECT_EQ(original.UnstableCount(), unstable);
        EXPECT_EQ(original.HoldsHebbWeights(), GetParam().HoldsHebb);
    }
}

/* From each stored pattern every neuron decides as the literal rules do, where they exist. */
TEST_P(Couplings, AStoredPatternDecidesAsTheLiteralReference) {
    if (GetParam().Reference == Literal::None)
        return;
    std::mt19937 gen(40);
    const Patterns patterns = RandomPatterns(4, 36, gen);
    Net net = GetParam().Make(6, 6, patterns, 41);
    LiteralNet literal(6, 6);
    if (GetParam().Reference == Literal::HebbRule) {
        literal.InitPatterns(net.LearnedPatternCount());
        for (int k = 0; k < net.LearnedPatternCount(); ++k) {
            for (int i = 0; i < 36; ++i)
                literal.SetIndex(i, net.LearnedPatternValue(k, i));
            literal.StorePattern(k);
        }
        literal.LearnWeights();
    } else {
        for (int i = 0; i < 36; ++i)
            for (int j = i + 1; j < 36; ++j)
                literal.SetWeight(i, j, net.GetWeight(i, j));
    }
    for (const std::vector<int>& pattern : patterns) {
        for (int i = 0; i < 36; ++i) {
            net.SetNeuron(net.IndexToX(i), net.IndexToY(i), pattern[i]);
            literal.SetIndex(i, pattern[i]);
        }
        for (int i = 0; i < 36; ++i) {
            LiteralNet probe = literal;
            const int expected = probe.UpdateNeuron(i);
            ASSERT_EQ(net.UpdateNeuron(i), expected) << "neuron " << i;
            net.SetNeuron(net.IndexToX(i), net.IndexToY(i), pattern[i]);
        }
    }
}

/* Runs at T = 0 and at a temperature leave every neuron +1 or -1. */
TEST_P(Couplings, RunsKeepEveryStatePlusOrMinusOne) {
    Net net = Make(6, 5, 7, 50);
    const auto binary = [&] {
        for (int i = 0; i < net.NeuronCount(); ++i) {
            const int s = net.GetNeuron(net.IndexToX(i), net.IndexToY(i));
            if (s != 1 && s != -1)
                return false;
        }
        return true;
    };
    net.Run(300, {});
    EXPECT_TRUE(binary());
    SeededRandom random(51);
    net.RunAtTemperature(0.5, 300, {}, random);
    EXPECT_TRUE(binary());
}

/* The memory figure bounds what a copy of the coupling allocates, beyond the object itself. */
TEST_P(Couplings, BytesBoundWhatIsAllocated) {
    for (const auto& [x, y, p] : {std::tuple{12, 12, 10}, std::tuple{6, 5, 40}}) {
        const Net net = Make(x, y, p, 60);
        const Coupling& coupling = net.GetCoupling();
        const std::uint64_t before = AllocatedBytes;
        const std::unique_ptr<Coupling> copy = coupling.Clone();
        const std::uint64_t allocated = AllocatedBytes - before;
        EXPECT_GT(allocated, 0u) << "the copy is an allocation of its own";
        // The object itself and the allocator's few bytes a block.
        EXPECT_LE(allocated, coupling.Bytes() + 1024) << x << " x " << y << ", P = " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Couplings, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CouplingCase>& info) {
                             return info.param.Name;
                         });

/* What a coupling holds: bits for the patterns, rows beside them where there are more patterns
   than neurons, one byte a weight for large learned rows, eight for changed ones. */
TEST(CouplingBytes, CountWhatIsHeld) {
    std::mt19937 gen(1);
    const auto hebb = [&](int x, int y, int p) {
        return Learning(x, y, RandomPatterns(p, x * y, gen), 2, std::nullopt);
    };
    const Net few = hebb(10, 10, 5);
    EXPECT_LT(few.GetCoupling().Bytes(), 100u * 8 + 200);
    const Net many = hebb(3, 3, 12);
    EXPECT_GE(many.GetCoupling().Bytes(), 9u * 9 * 8);
    Net codes = hebb(33, 32, 4);
    codes.SetWeight(0, 1, codes.GetWeight(0, 2));
    const std::uint64_t n = 33 * 32;
    EXPECT_GE(codes.GetCoupling().Bytes(), n * n);
    EXPECT_LT(codes.GetCoupling().Bytes(), n * n * 2);
    Net doubles = hebb(33, 32, 4);
    doubles.SetWeight(0, 1, 0.3);
    EXPECT_GE(doubles.GetCoupling().Bytes(), n * n * 8);
}

} // namespace
} // namespace ormasto
