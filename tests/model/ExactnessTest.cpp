// SPDX-License-Identifier: GPL-3.0-or-later
// A run of the network against the literal rules, update by update: the same neurons drawn, the
// same h applied (every bit of it), the same states. Sizes on both sides of the point where runs
// use threads, none a multiple of the sums' chunk or batch sizes.
#include "Twins.h"
#include "model/Netz.h"
#include "platform/Memory.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <ostream>
#include <random>
#include <vector>

namespace ormasto {
namespace {

/* Folds the neuron and every bit of its h into a running hash. */
std::uint64_t Mix(std::uint64_t hash, int i, double h) {
    hash ^= std::bit_cast<std::uint64_t>(h) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    hash ^= static_cast<std::uint64_t>(i) * 0xbf58476d1ce4e5b9ULL;
    return hash * 0x94d049bb133111ebULL;
}

enum class Kind {
    Random,  // full doubles of widely varied magnitude through SetWeight, some odd states
    Learned, // Hebb learning from random patterns
};

struct Case {
    int X, Y;
    Kind Weights;
    int Patterns; // for learning
    int Factor;   // step factor
    int Threads;  // thread limit, 0 for every core
    unsigned Seed;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.X << "x" << c.Y << (c.Weights == Kind::Random ? " random" : " learned P=")
               << (c.Weights == Kind::Random ? "" : std::to_string(c.Patterns)) << " threads "
               << c.Threads << " seed " << c.Seed;
}

/* A network and the literal rules with the same weights, thresholds and start. A third of the
   neurons get the threshold that ties with their field at the start. */
Twins CaseTwins(const Case& c) {
    Twins t(c.X, c.Y);
    std::mt19937_64 gen(c.Seed);
    if (c.Weights == Kind::Random) {
        t.RandomWeights(gen, 30);
        t.RandomStates(gen, true);
    } else {
        t.Distorted(gen, t.Learn(gen, c.Patterns)[0], 0.2);
    }
    t.TieThresholds();
    t.net.SetThreadLimit(c.Threads);
    return t;
}

class Exact : public ::testing::TestWithParam<Case> {};

/* Learning gave the literal quotients s/N, every bit of them. */
void ExpectLiteralWeights(const Twins& twins) {
    for (int i = 0; i < twins.literal.N; ++i)
        for (int j = 0; j < twins.literal.N; ++j)
            ASSERT_EQ(std::bit_cast<std::uint64_t>(twins.net.GetWeight(i, j)),
                      std::bit_cast<std::uint64_t>(twins.literal.GetWeight(i, j)))
                << i << ", " << j;
}

TEST_P(Exact, PropagateAppliesEveryLiteralSum) {
    const Case& c = GetParam();
    Twins twins = CaseTwins(c);
    if (c.Weights == Kind::Learned)
        ExpectLiteralWeights(twins);
    const int n = twins.literal.N;
    std::uint64_t netHash = 0;
    std::int64_t netCount = 0;
    twins.net.SetFieldObserver([&](int i, double h) {
        netHash = Mix(netHash, i, h);
        ++netCount;
    });
    twins.net.SetStepFactor(c.Factor);
    RandSeed(c.Seed);
    twins.net.Propagate();
    const int netNext = RandomRange(0, 1 << 30);

    std::uint64_t hash = 0;
    std::int64_t count = 0, changes = 0, ties = 0;
    RandSeed(c.Seed);
    for (std::int64_t step = 0; step < static_cast<std::int64_t>(c.Factor) * n; ++step) {
        const int i = RandomRange(0, n);
        const double h = twins.literal.Field(i);
        hash = Mix(hash, i, h);
        ++count;
        const int before = twins.literal.Neuron(i);
        changes += twins.literal.Apply(i, h) != before;
        ties += h - twins.literal.Thresholds[i] == 0;
    }
    EXPECT_EQ(netCount, count);
    EXPECT_EQ(netHash, hash);
    EXPECT_EQ(netNext, RandomRange(0, 1 << 30)) << "the run drew a different number of neurons";
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(twins.net.GetNeuron(i % twins.literal.X, i / twins.literal.X),
                  twins.literal.Neuron(i))
            << "neuron " << i;
    // The run must have had something to get wrong. Random weights move every field at the first
    // change, so only learned ones are sure to meet the tied thresholds.
    if (n > 1) {
        EXPECT_GT(changes, 0);
    }
    if (c.Weights == Kind::Learned) {
        EXPECT_GT(ties, 0);
    }
}

constexpr Kind R = Kind::Random;
constexpr Kind L = Kind::Learned;

INSTANTIATE_TEST_SUITE_P(
    Sizes, Exact,
    ::testing::Values(
        Case{1, 1, R, 0, 10, 0, 1}, Case{7, 5, R, 0, 10, 0, 2}, Case{7, 5, L, 2, 10, 0, 3},
        Case{1, 37, L, 1, 10, 0, 4}, Case{13, 11, R, 0, 10, 0, 5}, Case{13, 11, L, 3, 10, 0, 6},
        Case{257, 1, R, 0, 6, 0, 7}, Case{30, 30, L, 5, 10, 0, 8}, Case{33, 31, R, 0, 4, 0, 9},
        Case{33, 31, L, 4, 6, 0, 10}, Case{20, 20, L, 130, 6, 0, 11}, Case{46, 47, L, 5, 3, 0, 12},
        Case{51, 50, L, 5, 3, 0, 13}, Case{51, 50, L, 2, 3, 3, 14}, Case{53, 49, R, 0, 2, 0, 15},
        Case{53, 49, R, 0, 2, 2, 16}, Case{61, 43, L, 7, 2, 0, 21}));

/* Large enough to keep learned weights as one-byte codes. */
constexpr int CodedX = 35, CodedY = 33;

TEST(Weights, AnUnlearnedValueKeepsEveryOtherWeight) {
    constexpr int n = CodedX * CodedY;
    Net net(CodedX, CodedY);
    std::mt19937 gen(3);
    net.InitPatterns(3);
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < n; ++i)
            net.SetNeuron(i % CodedX, i / CodedX, gen() % 2 ? 1 : -1);
        net.StorePattern(k);
    }
    net.LearnWeights();
    std::vector<double> before;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            before.push_back(net.GetWeight(i, j));

    net.SetWeight(2, 3, 1.0 / n); // a learned value
    net.SetWeight(4, 17, 0.1);    // none
    before[2 * n + 3] = before[3 * n + 2] = 1.0 / n;
    before[4 * n + 17] = before[17 * n + 4] = 0.1;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            ASSERT_EQ(std::bit_cast<std::uint64_t>(net.GetWeight(i, j)),
                      std::bit_cast<std::uint64_t>(before[i * n + j]))
                << i << ", " << j;
}

TEST(Weights, NegativeZeroIsNotTheLearnedZero) {
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{CodedX, CodedY}}) {
        Net net(x, y);
        net.InitPatterns(2); // all -1: every weight 2/N
        net.LearnWeights();
        net.SetWeight(0, 3, 0.0);
        net.SetWeight(1, 2, -0.0);
        EXPECT_FALSE(std::signbit(net.GetWeight(3, 0)));
        EXPECT_TRUE(std::signbit(net.GetWeight(2, 1)));
        EXPECT_EQ(net.GetWeight(0, 1), 2.0 / (x * y));
    }
}

/* One byte a weight fits, eight do not: the conversion fails before it changes anything. The
   network is never written, so its pages cost nothing. */
TEST(Weights, ConversionBeyondMemoryChangesNothing) {
    const std::uint64_t available = AvailableMemory();
    if (available > (std::uint64_t{1} << 42))
        GTEST_SKIP() << "the system tells no figure of its memory";
    const int n = static_cast<int>(std::sqrt(static_cast<double>(available) / 4));
    Net net(n, 1);
    net.SetWeight(0, 1, 0.0);
    EXPECT_THROW(net.SetWeight(0, 1, 0.3), std::bad_alloc);
    EXPECT_EQ(net.GetWeight(1, 0), 0.0);
    EXPECT_EQ(net.GetWeight(n - 1, n - 2), 0.0);
}

TEST(Run, ObserverSeesEveryUpdateAndNothingElse) {
    for (auto [x, factor, updates] : {std::tuple{1, 10, 10}, {1, 0, 0}, {1, -4, 0}, {3, 2, 6}}) {
        Net net(x, 1);
        int seen = 0;
        net.SetFieldObserver([&](int i, double h) {
            EXPECT_LT(i, x);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(h), 0u) << "h of zero weights is +0";
            ++seen;
        });
        net.SetStepFactor(factor);
        net.Propagate();
        EXPECT_EQ(seen, updates) << x << " neurons, step factor " << factor;
        net.UpdateNeuron(0);
        EXPECT_EQ(seen, updates + 1);
        EXPECT_EQ(net.GetNeuron(0, 0), -1);
    }
}

} // namespace
} // namespace ormasto
