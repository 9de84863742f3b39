// SPDX-License-Identifier: GPL-3.0-or-later
// Runs of the network against the literal rules, update by update: the same neurons drawn, the
// same decisions in the same order, the same states. Learned weights decide from the overlaps
// wherever the rounding of the rules' sum cannot matter, so the cases aim at the places where it
// can: ties, thresholds on and beside the fields, zeros of both signs, subnormals, infinities and
// NaN. Sizes on both sides of the point where runs use threads, none a multiple of the sums'
// chunk or batch sizes.
#include "Twins.h"
#include "model/Netz.h"
#include "platform/Memory.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <ostream>
#include <random>
#include <vector>

namespace ormasto {
namespace {

/* Folds an update's neuron and a value (its new state, or every bit of its h) into a hash. */
std::uint64_t Mix(std::uint64_t hash, int i, std::uint64_t value) {
    hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    hash ^= static_cast<std::uint64_t>(i) * 0xbf58476d1ce4e5b9ULL;
    return hash * 0x94d049bb133111ebULL;
}

constexpr int Explicit = -1; // as a pattern count: random weights through SetWeight

enum class Theta {
    Zero,        // +0 everywhere
    SignedZeros, // +0 and -0 by turns
    OnField,     // fl(I / N), I the whole-number field at the start
    NearField,   // one to three ulps above or below that
    Subnormal,   // of both signs
    Infinite,    // +inf, -inf and 0
    NaN,         // NaN and 0
    Ties,        // every third neuron the literal h at the start
};

enum class Change {
    None,
    NeverStored,     // the patterns learned are the initial all -1
    PatternsChanged, // the patterns held change after learning, the weights must not
    SetWeight,       // one weight set after learning: explicit weights
    OddStates,       // some neurons 2, which only SetNeuron stores
    OddPatterns,     // a pattern learned with some neurons 2 and -3
};

struct Case {
    int X, Y;
    int Patterns; // or Explicit
    Theta Thresholds;
    Change After;
    int Factor;  // step factor
    int Threads; // thread limit, 0 for every core
    unsigned Seed;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    out << c.X << "x" << c.Y;
    if (c.Patterns == Explicit)
        out << " explicit";
    else
        out << " P=" << c.Patterns;
    return out << " thresholds " << static_cast<int>(c.Thresholds) << " change "
               << static_cast<int>(c.After) << " threads " << c.Threads << " seed " << c.Seed;
}

/* The whole number N * h that the terms of neuron i's field sum to exactly. */
std::int64_t WholeField(const LiteralNet& literal, int i) {
    std::int64_t field = 0;
    for (int j = 0; j < literal.N; ++j)
        field += std::llround(literal.GetWeight(i, j) * literal.N) * literal.Neuron(j);
    return field;
}

double Ulps(double t, int ulps) {
    const double toward = ulps > 0 ? INFINITY : -INFINITY;
    for (int n = 0; n < std::abs(ulps); ++n)
        t = std::nextafter(t, toward);
    return t;
}

double ThresholdOf(const Case& c, const LiteralNet& literal, int i) {
    const double n = literal.N;
    switch (c.Thresholds) {
    case Theta::Zero:
        return 0.0;
    case Theta::SignedZeros:
        return i % 2 ? -0.0 : 0.0;
    case Theta::OnField:
        return static_cast<double>(WholeField(literal, i)) / n;
    case Theta::NearField: {
        const int ulps[] = {1, -1, 2, -2, 3, -3};
        return Ulps(static_cast<double>(WholeField(literal, i)) / n, ulps[i % 6]);
    }
    case Theta::Subnormal: {
        const double tiny = std::numeric_limits<double>::denorm_min();
        const double values[] = {tiny, -tiny, std::ldexp(1.0, -1030), -std::ldexp(3.0, -1060)};
        return values[i % 4];
    }
    case Theta::Infinite:
        return i % 3 == 0 ? INFINITY : i % 3 == 1 ? -INFINITY : 0.0;
    case Theta::NaN:
        return i % 2 ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    case Theta::Ties:
        return i % 3 == 0 ? literal.Field(i) : 0.0;
    }
    return 0.0;
}

/* A network and the literal rules with the same weights, thresholds and start. */
Twins CaseTwins(const Case& c) {
    Twins t(c.X, c.Y);
    std::mt19937_64 gen(c.Seed);
    const int n = t.literal.N;
    if (c.Patterns == Explicit) {
        t.RandomWeights(gen, 30);
        t.RandomStates(gen, c.After == Change::OddStates);
    } else if (c.After == Change::NeverStored || c.Patterns == 0) {
        t.net.InitPatterns(c.Patterns);
        t.literal.InitPatterns(c.Patterns);
        t.net.LearnWeights();
        t.literal.LearnWeights();
        t.RandomStates(gen);
    } else {
        t.Distorted(gen, t.Learn(gen, c.Patterns)[0], 0.2);
    }
    if (c.After == Change::OddPatterns) {
        for (int i = 1; i < n; i += 5)
            t.SetNeuron(i, i % 2 ? 2 : -3);
        t.net.StorePattern(0);
        t.literal.StorePattern(0);
        t.net.LearnWeights();
        t.literal.LearnWeights();
        t.RandomStates(gen);
    }
    if (c.Patterns != Explicit && c.After == Change::OddStates)
        for (int i = 3; i < n; i += 7)
            t.SetNeuron(i, 2);
    if (c.After == Change::PatternsChanged) {
        t.net.InitPatterns(c.Patterns + 1);
        t.net.ToggleNeuron(1, 1);
        t.net.StorePattern(0);
        t.net.ToggleNeuron(1, 1);
    }
    if (c.After == Change::SetWeight && n > 1) {
        t.net.SetWeight(n - 1, 0, 0.375);
        t.literal.SetWeight(n - 1, 0, 0.375);
    }
    for (int i = 0; i < n; ++i) {
        const double theta = ThresholdOf(c, t.literal, i);
        t.net.SetThreshold(i, theta);
        t.literal.SetThreshold(i, theta);
    }
    t.net.SetThreadLimit(c.Threads);
    return t;
}

/* The network's weights are the literal ones, every bit of them. */
void ExpectLiteralWeights(const Twins& twins) {
    for (int i = 0; i < twins.literal.N; ++i)
        for (int j = 0; j < twins.literal.N; ++j)
            ASSERT_EQ(std::bit_cast<std::uint64_t>(twins.net.GetWeight(i, j)),
                      std::bit_cast<std::uint64_t>(twins.literal.GetWeight(i, j)))
                << i << ", " << j;
}

/* The overlaps the network shows are those of the literal state with the patterns learned. */
void ExpectLiteralOverlaps(const Twins& twins) {
    const LiteralNet& literal = twins.literal;
    if (!twins.net.HoldsHebbWeights())
        return;
    ASSERT_EQ(twins.net.Overlaps().size(), literal.Patterns.size());
    for (std::size_t k = 0; k < literal.Patterns.size(); ++k) {
        std::int64_t m = 0;
        for (int j = 0; j < literal.N; ++j)
            m += literal.Patterns[k][j % literal.X][j / literal.X] * literal.Neuron(j);
        EXPECT_EQ(twins.net.Overlaps()[k], m) << "pattern " << k;
    }
}

void ExpectLiteralState(const Twins& twins) {
    for (int i = 0; i < twins.literal.N; ++i)
        ASSERT_EQ(twins.net.GetNeuron(i % twins.literal.X, i / twins.literal.X),
                  twins.literal.Neuron(i))
            << "neuron " << i;
}

class Exact : public ::testing::TestWithParam<Case> {};

TEST_P(Exact, PropagateMakesEveryLiteralDecision) {
    const Case& c = GetParam();
    Twins twins = CaseTwins(c);
    ExpectLiteralWeights(twins);
    const int n = twins.literal.N;
    std::uint64_t netHash = 0, netFields = 0;
    std::int64_t netCount = 0;
    twins.net.SetDecisionObserver([&](int i, int s) {
        netHash = Mix(netHash, i, static_cast<std::uint64_t>(s));
        ++netCount;
    });
    twins.net.SetFieldObserver(
        [&](int i, double h) { netFields = Mix(netFields, i, std::bit_cast<std::uint64_t>(h)); });
    twins.net.SetStepFactor(c.Factor);
    const DecisionCounts before = twins.net.Decisions();
    RandSeed(c.Seed);
    twins.net.Propagate();
    const int netNext = RandomRange(0, 1 << 30);

    std::uint64_t hash = 0, fields = 0;
    std::int64_t count = 0, changes = 0;
    RandSeed(c.Seed);
    for (std::int64_t step = 0; step < static_cast<std::int64_t>(c.Factor) * n; ++step) {
        const int i = RandomRange(0, n);
        const double h = twins.literal.Field(i);
        const int was = twins.literal.Neuron(i);
        const int s = twins.literal.Apply(i, h);
        hash = Mix(hash, i, static_cast<std::uint64_t>(s));
        fields = Mix(fields, i, std::bit_cast<std::uint64_t>(h));
        ++count;
        changes += s != was;
    }
    EXPECT_EQ(netCount, count);
    EXPECT_EQ(netHash, hash) << "the decisions differ";
    EXPECT_EQ(netNext, RandomRange(0, 1 << 30)) << "the run drew a different number of neurons";
    ExpectLiteralState(twins);
    ExpectLiteralOverlaps(twins);

    const DecisionCounts after = twins.net.Decisions();
    const std::int64_t literalSums = after.ByLiteralSum - before.ByLiteralSum;
    EXPECT_EQ(literalSums + after.ByOverlaps - before.ByOverlaps, count);
    if (!twins.net.HoldsHebbWeights()) { // every update sums its row, every h the literal one
        EXPECT_EQ(netFields, fields);
    }
    // The run must have had something to get wrong: neurons that change and, on the field,
    // updates that only the literal sum decides.
    if (n >= 30 && c.Thresholds != Theta::Infinite && c.Patterns != 0 &&
        c.After != Change::NeverStored) {
        EXPECT_GT(changes, 0);
    }
    if (c.Thresholds == Theta::OnField && c.Patterns > 0) {
        EXPECT_GT(literalSums, 0);
    }
}

constexpr int E = Explicit;
using T = Theta;
using C = Change;

INSTANTIATE_TEST_SUITE_P(
    Sizes, Exact,
    ::testing::Values(
        // explicit weights of widely varied magnitude, on both sides of the threads
        Case{1, 1, E, T::Ties, C::None, 10, 0, 1}, Case{7, 5, E, T::Ties, C::OddStates, 10, 0, 2},
        Case{13, 11, E, T::Ties, C::OddStates, 10, 0, 5},
        Case{257, 1, E, T::Ties, C::OddStates, 6, 0, 7},
        Case{33, 31, E, T::Ties, C::OddStates, 4, 0, 9},
        Case{53, 49, E, T::Ties, C::OddStates, 2, 0, 15},
        Case{53, 49, E, T::Ties, C::None, 2, 2, 16},
        // learned: sizes and pattern counts, from none to above 127 and above N
        Case{1, 1, 0, T::Zero, C::None, 10, 0, 30},
        Case{1, 1, 3, T::SignedZeros, C::None, 10, 0, 31},
        Case{3, 1, 1, T::Zero, C::None, 10, 0, 32}, Case{7, 5, 0, T::Subnormal, C::None, 10, 0, 33},
        Case{7, 5, 2, T::Ties, C::None, 10, 0, 3}, Case{1, 37, 1, T::Ties, C::None, 10, 0, 4},
        Case{13, 11, 3, T::Ties, C::None, 10, 0, 6}, Case{30, 30, 5, T::Ties, C::None, 10, 0, 8},
        Case{33, 31, 4, T::Ties, C::None, 6, 0, 10}, Case{20, 20, 130, T::Ties, C::None, 6, 0, 11},
        Case{3, 3, 12, T::Zero, C::None, 10, 0, 34}, Case{4, 2, 9, T::OnField, C::None, 10, 0, 35},
        Case{46, 47, 5, T::Ties, C::None, 3, 0, 12}, Case{51, 50, 5, T::Ties, C::None, 3, 0, 13},
        Case{51, 50, 2, T::Ties, C::None, 3, 3, 14}, Case{61, 43, 7, T::Ties, C::None, 2, 0, 21},
        // even P: ties of I = 0 at threshold 0 are common
        Case{10, 10, 2, T::Zero, C::None, 10, 0, 36}, Case{10, 9, 4, T::Zero, C::None, 10, 0, 37},
        Case{25, 20, 6, T::SignedZeros, C::None, 10, 0, 38},
        Case{61, 43, 8, T::Zero, C::None, 2, 0, 39},
        // thresholds on, beside and far from the fields
        Case{12, 10, 3, T::OnField, C::None, 10, 0, 40},
        Case{12, 10, 4, T::OnField, C::None, 10, 0, 41},
        Case{40, 31, 5, T::OnField, C::None, 4, 0, 42},
        Case{12, 10, 3, T::NearField, C::None, 10, 0, 43},
        Case{40, 31, 6, T::NearField, C::None, 4, 0, 44},
        Case{12, 10, 4, T::Subnormal, C::None, 10, 0, 45},
        Case{12, 10, 3, T::Infinite, C::None, 10, 0, 46},
        Case{12, 10, 4, T::NaN, C::None, 10, 0, 47},
        // what happens after learning
        Case{12, 10, 4, T::Zero, C::NeverStored, 10, 0, 48},
        Case{12, 10, 3, T::OnField, C::NeverStored, 10, 0, 49},
        Case{12, 10, 3, T::Ties, C::PatternsChanged, 10, 0, 50},
        Case{12, 10, 4, T::Zero, C::SetWeight, 10, 0, 51},
        Case{53, 49, 5, T::Ties, C::SetWeight, 2, 0, 52},
        Case{12, 10, 4, T::Zero, C::OddStates, 10, 0, 53},
        Case{12, 10, 3, T::OnField, C::OddStates, 10, 0, 54},
        Case{61, 43, 5, T::NearField, C::OddStates, 2, 0, 55},
        Case{12, 10, 3, T::Ties, C::OddPatterns, 10, 0, 56},
        Case{35, 33, 4, T::Zero, C::OddPatterns, 3, 0, 57}));

/* A run cancelled after k updates leaves the literal state after k updates of the same draws,
   and RandomStep goes on from there. */
struct CancelCase {
    int X, Y;
    int Patterns; // or Explicit
    int Threads;
};

std::ostream& operator<<(std::ostream& out, const CancelCase& c) {
    return out << c.X << "x" << c.Y << " patterns " << c.Patterns << " threads " << c.Threads;
}

class Cancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(Cancel, LeavesTheLiteralStateAfterTheUpdatesMade) {
    const CancelCase& c = GetParam();
    const Twins setUp = CaseTwins(Case{c.X, c.Y, c.Patterns, T::Ties, C::None, 1, c.Threads, 60});
    const int n = setUp.literal.N;
    const std::int64_t steps = n;
    for (const std::int64_t k :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{7}, steps / 2, steps - 1, steps}) {
        Twins twins = setUp;
        twins.net.SetStepFactor(1);
        std::atomic<bool> cancel{k == 0};
        std::int64_t decided = 0;
        twins.net.SetDecisionObserver([&](int, int) {
            if (++decided == k)
                cancel = true;
        });
        std::mt19937 netDraws(61);
        RunControl control;
        control.Cancel = &cancel;
        control.Draw = [&](int m) {
            return std::uniform_int_distribution<int>(0, m - 1)(netDraws);
        };
        const RunReport report = twins.net.Propagate(control);
        EXPECT_EQ(report.Updates, k);
        EXPECT_EQ(report.Cancelled, k < steps);
        std::mt19937 draws(61);
        for (std::int64_t update = 0; update < k; ++update)
            twins.literal.UpdateNeuron(std::uniform_int_distribution<int>(0, n - 1)(draws));
        ExpectLiteralState(twins);
        ExpectLiteralOverlaps(twins);

        RandSeed(62);
        for (int step = 0; step < 50; ++step)
            twins.net.RandomStep();
        RandSeed(62);
        for (int step = 0; step < 50; ++step)
            twins.literal.RandomStep();
        ExpectLiteralState(twins);
    }
}

INSTANTIATE_TEST_SUITE_P(Weights, Cancel,
                         ::testing::Values(CancelCase{9, 7, 3, 0}, CancelCase{60, 50, 5, 0},
                                           CancelCase{9, 7, Explicit, 0},
                                           CancelCase{53, 49, Explicit, 0},
                                           CancelCase{53, 49, Explicit, 2}));

/* Ten neurons learned from four patterns, the state such that the whole-number field of
   neuron 3 is 0: at threshold 0 its exact field ties and would keep it at +1. The rules' sum
   of tenths, rounded once per addition, comes to -2^-54 and turns it to -1. */
TEST(Bound, InsideItOnlyTheLiteralSumDecides) {
    const std::vector<std::vector<int>> patterns{{-1, 1, 1, 1, -1, 1, 1, -1, -1, -1},
                                                 {-1, 1, -1, 1, 1, -1, 1, 1, -1, -1},
                                                 {1, 1, -1, -1, -1, -1, 1, 1, 1, -1},
                                                 {1, -1, 1, 1, 1, -1, 1, -1, -1, -1}};
    const std::vector<int> state{1, -1, -1, 1, -1, 1, 1, -1, -1, 1};
    Twins twins(10, 1);
    twins.net.InitPatterns(4);
    twins.literal.InitPatterns(4);
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 10; ++i)
            twins.SetNeuron(i, patterns[k][i]);
        twins.net.StorePattern(k);
        twins.literal.StorePattern(k);
    }
    twins.net.LearnWeights();
    twins.literal.LearnWeights();
    for (int i = 0; i < 10; ++i)
        twins.SetNeuron(i, state[i]);

    ASSERT_EQ(WholeField(twins.literal, 3), 0) << "I / N alone would keep neuron 3 at +1";
    ASSERT_LT(twins.literal.Field(3), 0);
    const DecisionCounts before = twins.net.Decisions();
    EXPECT_EQ(twins.net.UpdateNeuron(3), -1);
    EXPECT_EQ(twins.literal.UpdateNeuron(3), -1);
    EXPECT_EQ(twins.net.Decisions().ByLiteralSum, before.ByLiteralSum + 1);
}

/* Large enough that weights made explicit from learned ones start as one-byte codes. */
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

/* Every update is told to the decision observer; the field observer hears every h summed, which
   explicit weights sum for every update. */
TEST(Run, ObserversSeeEveryUpdateAndNothingElse) {
    for (auto [x, factor, updates] : {std::tuple{1, 10, 10}, {1, 0, 0}, {1, -4, 0}, {3, 2, 6}}) {
        Net net(x, 1);
        if (x > 1)
            net.SetWeight(0, 1, 0.0);
        int decided = 0, summed = 0;
        net.SetDecisionObserver([&](int i, int s) {
            EXPECT_LT(i, x);
            EXPECT_EQ(s, -1);
            ++decided;
        });
        net.SetFieldObserver([&](int i, double h) {
            EXPECT_LT(i, x);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(h), 0u) << "h of zero weights is +0";
            ++summed;
        });
        net.SetStepFactor(factor);
        net.Propagate();
        EXPECT_EQ(decided, updates) << x << " neurons, step factor " << factor;
        if (x > 1) {
            EXPECT_EQ(summed, updates);
        }
        net.UpdateNeuron(0);
        EXPECT_EQ(decided, updates + 1);
        EXPECT_EQ(net.GetNeuron(0, 0), -1);
    }
}

} // namespace
} // namespace ormasto
