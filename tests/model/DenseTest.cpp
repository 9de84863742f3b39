// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DenseCoupling.h"
#include "model/Netz.h"
#include "model/SetSums.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace ormasto {
namespace {

using Patterns = std::vector<std::vector<int>>;

Patterns RandomPatterns(std::mt19937_64& gen, int p, int n) {
    Patterns patterns(p, std::vector<int>(n));
    for (auto& pattern : patterns)
        for (int& v : pattern)
            v = gen() % 2 ? 1 : -1;
    return patterns;
}

/* The overlap of pattern k with the state without neuron i, summed plainly. */
std::int64_t Without(const std::vector<int>& pattern, const std::vector<int>& state, int i) {
    std::int64_t a = 0;
    for (std::size_t j = 0; j < state.size(); ++j)
        if (static_cast<int>(j) != i)
            a += pattern[j] * state[j];
    return a;
}

/* K = sum over the patterns of (a + t)^n - (a - t)^n for neuron i, in big integers. */
void PolynomialSum(mpz_t k, const Patterns& patterns, const std::vector<int>& state, int i, int n) {
    mpz_t high, low;
    mpz_inits(high, low, nullptr);
    mpz_set_ui(k, 0);
    for (const auto& pattern : patterns) {
        const std::int64_t a = Without(pattern, state, i);
        const int t = pattern[i];
        mpz_set_si(high, a + t);
        mpz_pow_ui(high, high, n);
        mpz_set_si(low, a - t);
        mpz_pow_ui(low, low, n);
        mpz_add(k, k, high);
        mpz_sub(k, k, low);
    }
    mpz_clears(high, low, nullptr);
}

/* The decision of K against 2n N^(n-1) theta, theta = f 2^e taken exactly. */
int PolynomialVerdict(const mpz_t sum, int neurons, int n, double theta, int si) {
    mpz_t k, right;
    mpz_init_set(k, sum);
    mpz_init(right);
    int e = 0;
    const double f = std::frexp(theta, &e);
    mpz_ui_pow_ui(right, neurons, n - 1);
    mpz_mul_si(right, right, 2L * n * static_cast<long>(std::ldexp(f, DBL_MANT_DIG)));
    e -= DBL_MANT_DIG;
    if (e >= 0)
        mpz_mul_2exp(right, right, e);
    else
        mpz_mul_2exp(k, k, -e);
    const int c = mpz_cmp(k, right);
    mpz_clears(k, right, nullptr);
    return c > 0 ? 1 : c < 0 ? -1 : si;
}

/* The polynomial memory's decision from the formula, in big integers. */
int PolynomialReference(const Patterns& patterns, const std::vector<int>& state, int i, int n,
                        double theta) {
    mpz_t k;
    mpz_init(k);
    PolynomialSum(k, patterns, state, i, n);
    const int verdict = PolynomialVerdict(k, static_cast<int>(state.size()), n, theta, state[i]);
    mpz_clear(k);
    return verdict;
}

/* The exponential memory's decision from the formula in long double, the terms scaled by the
   largest exponent and compared with theta in logs. */
int ExponentialReference(const Patterns& patterns, const std::vector<int>& state, int i,
                         long double beta, double theta) {
    const long double n = static_cast<long double>(state.size());
    std::vector<long double> exponents;
    long double top = -INFINITY;
    for (const auto& pattern : patterns) {
        exponents.push_back(beta * (Without(pattern, state, i) - n) / n);
        top = std::max(top, exponents.back());
    }
    long double sum = 0;
    for (std::size_t k = 0; k < patterns.size(); ++k)
        sum += patterns[k][i] * std::exp(exponents[k] - top);
    const long double factor = std::log(n / beta) + std::log(std::sinh(beta / n));
    if (sum == 0)
        return theta > 0 ? -1 : theta < 0 ? 1 : state[i];
    if (theta == 0 || (theta > 0) != (sum > 0))
        return sum > 0 ? 1 : -1;
    const bool larger = factor + top + std::log(std::fabs(sum)) > std::log(std::fabs(theta));
    return larger == (sum > 0) ? 1 : -1;
}

struct Case {
    int X, Y, P;
    LearningRule Rule;
    double Theta; // every threshold
    bool Odd;     // some neurons 2, which only SetNeuron stores
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.X << "x" << c.Y << " P=" << c.P << " kind=" << static_cast<int>(c.Rule.Kind)
               << " n=" << c.Rule.Degree << " beta=" << c.Rule.Sharpness << " theta=" << c.Theta
               << (c.Odd ? " odd" : "");
}

class DenseRun : public testing::TestWithParam<Case> {};

/* A seeded run's every decision, from a random state, equals the formula's. */
TEST_P(DenseRun, DecidesAsTheFormula) {
    const Case& c = GetParam();
    std::mt19937_64 gen(c.X * 1000 + c.P * 10 + c.Rule.Degree);
    Net net(c.X, c.Y);
    const int n = net.NeuronCount();
    const Patterns patterns = RandomPatterns(gen, c.P, n);
    net.ReplacePatterns(patterns);
    std::vector<int> state(n);
    for (int i = 0; i < n; ++i) {
        state[i] = c.Odd && i % 5 == 2 ? 2 : gen() % 2 ? 1 : -1;
        net.SetNeuron(i % c.X, i / c.X, state[i]);
    }
    ASSERT_TRUE(net.LearnWeights(c.Rule));
    net.SetAllThresholds(c.Theta);
    std::mt19937_64 draws(7);
    RunControl control;
    control.Draw = [&](int count) { return static_cast<int>(draws() % count); };
    std::vector<std::pair<int, int>> decided;
    net.SetDecisionObserver([&](int i, int s) { decided.emplace_back(i, s); });
    const int steps = std::min(6 * n, 3000);
    net.Run(steps, control);
    ASSERT_EQ(decided.size(), static_cast<std::size_t>(steps));
    const long double beta = c.Rule.Sharpness > 0 ? c.Rule.Sharpness : n;
    int flips = 0;
    for (const auto& [i, s] : decided) {
        const int expected = c.Rule.Kind == RuleKind::DensePolynomial
                                 ? PolynomialReference(patterns, state, i, c.Rule.Degree, c.Theta)
                                 : ExponentialReference(patterns, state, i, beta, c.Theta);
        ASSERT_EQ(s, expected) << "update of neuron " << i << " after " << flips << " flips";
        flips += s != state[i];
        state[i] = s;
    }
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(net.GetNeuron(i % c.X, i / c.X), state[i]);
}

LearningRule Polynomial(int n) {
    return {RuleKind::DensePolynomial, n, 0};
}

LearningRule Exponential(double beta) {
    return {RuleKind::DenseExponential, 3, beta};
}

INSTANTIATE_TEST_SUITE_P(
    Polynomial, DenseRun,
    testing::Values(
        Case{4, 4, 3, Polynomial(2), 0, false}, Case{5, 3, 7, Polynomial(3), 0, false},
        Case{5, 3, 7, Polynomial(3), 0.375, false}, Case{6, 5, 40, Polynomial(4), -1.5, false},
        Case{7, 7, 12, Polynomial(5), 0.01, false}, Case{3, 3, 9, Polynomial(6), 0, false},
        Case{10, 10, 20, Polynomial(10), 0.5, false}, // beyond 64 bits
        Case{8, 8, 300, Polynomial(9), 0, false},
        Case{128, 128, 3, Polynomial(10), 0, false}, // beyond 128 bits
        Case{1, 1, 2, Polynomial(3), 0, false}, Case{6, 1, 0, Polynomial(3), 0, false},
        Case{5, 4, 6, Polynomial(3), 0, true}, Case{5, 4, 6, Polynomial(8), 0.25, true}));

INSTANTIATE_TEST_SUITE_P(
    Exponential, DenseRun,
    testing::Values(
        Case{4, 4, 3, Exponential(0), 0, false}, Case{5, 3, 7, Exponential(1.5), 0, false},
        Case{6, 5, 40, Exponential(0), 0.02, false}, Case{6, 5, 40, Exponential(0), -3, false},
        Case{7, 7, 12, Exponential(500), 0, false},
        Case{7, 7, 12, Exponential(49 * 100), 0.001, false}, // beyond the table
        Case{3, 3, 9, Exponential(1e-6), 0, false}, Case{1, 1, 2, Exponential(0), 0, false},
        Case{6, 1, 0, Exponential(0), 0.5, false}, Case{5, 4, 6, Exponential(0), 0, true},
        Case{5, 4, 6, Exponential(30), 1e-40, true}));

/* The table of runs reaches every width of the polynomial sums: the bound 2P (N + 2)^n below
   2^62, below 2^126, and beyond. */
TEST(DenseMemory, SumsWidenWithTheBound) {
    using Width = DensePolynomialCoupling::Width;
    for (const auto& [x, y, p, degree, width] :
         {std::tuple{5, 3, 7, 3, Width::Int64}, std::tuple{8, 8, 300, 9, Width::Int128},
          std::tuple{10, 10, 20, 10, Width::Int128}, std::tuple{128, 128, 3, 10, Width::Wide}}) {
        std::mt19937_64 gen(41);
        const std::vector<int> state(static_cast<std::size_t>(x) * y, 1);
        const auto dense =
            DensePolynomialCoupling::Learn(degree, RandomPatterns(gen, p, x * y), state);
        EXPECT_EQ(dense->SumWidth(), width) << x << "x" << y << " P=" << p << " n=" << degree;
    }
}

/* Degree 2 is the Hebb rule where every Hebb weight and partial sum is exact (N a power of two):
   the same draws make the same states, update for update. */
TEST(DenseMemory, DegreeTwoIsHebb) {
    for (const auto& [x, y] : {std::pair{8, 8}, std::pair{16, 4}, std::pair{32, 32}}) {
        std::mt19937_64 gen(x * y);
        Net hebb(x, y);
        const int n = hebb.NeuronCount();
        hebb.ReplacePatterns(RandomPatterns(gen, n / 8, n));
        for (int i = 0; i < n; ++i)
            hebb.SetNeuron(i % x, i / x, gen() % 2 ? 1 : -1);
        for (int i = 0; i < n; ++i)
            hebb.SetThreshold(i, static_cast<double>(static_cast<int>(gen() % 9) - 4) / 16);
        Net dense = hebb;
        hebb.LearnWeights();
        ASSERT_TRUE(dense.LearnWeights(Polynomial(2)));
        std::vector<int> seen[2];
        for (int k = 0; k < 2; ++k) {
            Net& net = k == 0 ? hebb : dense;
            std::mt19937_64 draws(3);
            RunControl control;
            control.Draw = [&](int count) { return static_cast<int>(draws() % count); };
            net.SetDecisionObserver([&](int, int s) { seen[k].push_back(s); });
            net.Run(8 * n, control);
        }
        EXPECT_EQ(seen[0], seen[1]) << x << "x" << y;
        EXPECT_TRUE(hebb.StateText() == dense.StateText());
    }
}

std::vector<int> StateOf(const Net& net) {
    std::vector<int> state(net.NeuronCount());
    for (int i = 0; i < net.NeuronCount(); ++i)
        state[i] = net.GetNeuron(net.IndexToX(i), net.IndexToY(i));
    return state;
}

int DecideNow(const Net& net, int i) {
    const std::vector<int> state = StateOf(net);
    const std::vector<double> values(state.begin(), state.end());
    std::vector<double> thresholds(net.NeuronCount());
    for (int j = 0; j < net.NeuronCount(); ++j)
        thresholds[j] = net.Threshold(j);
    return net.GetCoupling().Decide(i, {state, values, thresholds}).State;
}

/* Thresholds that equal K / (2n N^(n-1)) exactly tie every neuron: the state is kept, and the
   next double on either side decides. N and n powers of two make every such quotient a double. */
TEST(DenseMemory, PolynomialTiesAreExact) {
    for (const int degree : {2, 4, 8}) {
        std::mt19937_64 gen(degree);
        Net net(4, 4);
        const int n = net.NeuronCount();
        const Patterns patterns = RandomPatterns(gen, 5, n);
        net.ReplacePatterns(patterns);
        for (int i = 0; i < n; ++i)
            net.SetNeuron(i % 4, i / 4, gen() % 2 ? 1 : -1);
        ASSERT_TRUE(net.LearnWeights(Polynomial(degree)));
        const std::vector<int> state = StateOf(net);
        const long double scale = 2.0L * degree * std::pow(16.0L, degree - 1);
        for (int i = 0; i < n; ++i) {
            long double k = 0;
            for (const auto& pattern : patterns) {
                const long double a = Without(pattern, state, i);
                k += std::pow(a + pattern[i], degree) - std::pow(a - pattern[i], degree);
            }
            const double tie = static_cast<double>(k / scale);
            ASSERT_EQ(static_cast<long double>(tie) * scale, k);
            net.SetThreshold(i, tie);
            EXPECT_EQ(DecideNow(net, i), state[i]) << "n = " << degree << ", neuron " << i;
            net.SetThreshold(i, std::nextafter(tie, INFINITY));
            EXPECT_EQ(DecideNow(net, i), -1);
            net.SetThreshold(i, std::nextafter(tie, -INFINITY));
            EXPECT_EQ(DecideNow(net, i), 1);
            net.SetThreshold(i, tie);
        }
        EXPECT_EQ(net.UnstableCount(), 0);
    }
}

/* Two patterns that differ only at neuron 0 cancel there exactly: beyond 128 bits (N = 2^14,
   n = 10) the long double sum cannot tell 0 from its error, and the big integers decide. */
TEST(DenseMemory, BeyondOneHundredTwentyEightBitsTheBigIntegersDecide) {
    Net net(128, 128);
    const int n = net.NeuronCount();
    std::mt19937_64 gen(5);
    Patterns patterns = RandomPatterns(gen, 1, n);
    patterns.push_back(patterns[0]);
    patterns[1][0] = -patterns[0][0];
    net.ReplacePatterns(patterns);
    net.RecallPattern(0);
    net.SetNeuron(5, 0, -net.GetNeuron(5, 0));
    ASSERT_TRUE(net.LearnWeights(Polynomial(10)));
    const auto& dense = dynamic_cast<const DensePolynomialCoupling&>(net.GetCoupling());
    EXPECT_EQ(dense.SumWidth(), DensePolynomialCoupling::Width::Wide);
    for (const int s : {1, -1}) {
        net.SetNeuron(0, 0, s);
        EXPECT_EQ(DecideNow(net, 0), s);
        net.SetThreshold(0, 1e-300);
        EXPECT_EQ(DecideNow(net, 0), -1);
        net.SetThreshold(0, -1e-300);
        EXPECT_EQ(DecideNow(net, 0), 1);
        net.SetThreshold(0, 0);
    }
    const std::vector<int> state = StateOf(net);
    for (const int i : {1, 2, 5, 77, n - 1})
        EXPECT_EQ(DecideNow(net, i), PolynomialReference(patterns, state, i, 10, 0)) << i;
}

/* Thresholds within a few units of the last place of K / (2n N^(n-1)), beyond 128 bits: where
   the long double sum cannot decide, the big integers decide as the formula does. Many patterns
   widen the long double's bound, so that many of these reach the big integers. */
TEST(DenseMemory, NearTiesBeyondOneHundredTwentyEightBits) {
    Net net(128, 128);
    const int n = net.NeuronCount();
    std::mt19937_64 gen(31);
    const Patterns patterns = RandomPatterns(gen, 60, n);
    net.ReplacePatterns(patterns);
    net.RecallPattern(1);
    for (int i = 0; i < n; i += 3)
        net.SetNeuron(i % 128, i / 128, gen() % 2 ? 1 : -1);
    ASSERT_TRUE(net.LearnWeights(Polynomial(10)));
    const std::vector<int> state = StateOf(net);
    const double scale = 20 * std::pow(static_cast<double>(n), 9);
    mpz_t k;
    mpz_init(k);
    int exact = 0;
    for (int i = 0; i < 60; ++i) {
        PolynomialSum(k, patterns, state, i, 10);
        double theta = std::nextafter(mpz_get_d(k) / scale, -INFINITY);
        for (int step = 0; step < 4; ++step, theta = std::nextafter(theta, INFINITY)) {
            net.SetThreshold(i, theta);
            const int expected = PolynomialVerdict(k, n, 10, theta, state[i]);
            ASSERT_EQ(DecideNow(net, i), expected) << "neuron " << i << ", theta " << theta;
            // Within 2^-56 of K the long double alone would not be trusted.
            mpz_t gap;
            mpz_init(gap);
            mpz_set_d(gap, theta * scale);
            mpz_sub(gap, gap, k);
            exact += std::fabs(mpz_get_d(gap)) < std::ldexp(std::fabs(mpz_get_d(k)), -56);
            mpz_clear(gap);
        }
        net.SetThreshold(i, 0);
    }
    mpz_clear(k);
    EXPECT_GT(exact, 0);
}

/* The same cancellation in the exponential memory keeps the state at theta = 0, and the
   threshold's sign decides otherwise. */
TEST(DenseMemory, ExponentialCancellationKeeps) {
    for (const double beta : {0.0, 2.0, 1e4}) {
        Net net(5, 5);
        std::mt19937_64 gen(11);
        Patterns patterns = RandomPatterns(gen, 1, 25);
        patterns.push_back(patterns[0]);
        patterns[1][0] = -patterns[0][0];
        net.ReplacePatterns(patterns);
        ASSERT_TRUE(net.LearnWeights(Exponential(beta)));
        for (const int s : {1, -1}) {
            net.SetNeuron(0, 0, s);
            EXPECT_EQ(DecideNow(net, 0), s) << beta;
            net.SetThreshold(0, 1e-200);
            EXPECT_EQ(DecideNow(net, 0), -1) << beta;
            net.SetThreshold(0, -1e-200);
            EXPECT_EQ(DecideNow(net, 0), 1) << beta;
            net.SetThreshold(0, 0);
        }
    }
}

/* At N = 4096 and beta = N, exp(beta (a - N) / N) of every pattern far from the state is 0 in
   double; the decisions still equal the formula's in logs, and the stored pattern is recalled. */
TEST(DenseMemory, ExponentialDecidesWherePlainExponentialsUnderflow) {
    for (const double beta : {0.0, 4096.0 * 100}) {
        Net net(64, 64);
        const int n = net.NeuronCount();
        std::mt19937_64 gen(13);
        const Patterns patterns = RandomPatterns(gen, 20, n);
        net.ReplacePatterns(patterns);
        net.RecallPattern(3);
        for (int i = 0; i < n; ++i)
            if (gen() % 10 < 3)
                net.SetNeuron(i % 64, i / 64, -net.GetNeuron(i % 64, i / 64));
        net.SetThreshold(17, 0.5);
        net.SetThreshold(18, -1e-300);
        ASSERT_TRUE(net.LearnWeights(Exponential(beta)));
        const std::vector<int> state = StateOf(net);
        ASSERT_EQ(std::exp(static_cast<double>(Without(patterns[0], state, 0) - n)), 0.0);
        const long double effective = beta > 0 ? beta : n;
        for (int i = 0; i < n; i += 7)
            ASSERT_EQ(DecideNow(net, i),
                      ExponentialReference(patterns, state, i, effective, net.Threshold(i)))
                << i;
        net.SetAllThresholds(0);
        net.Run(20 * n, {});
        EXPECT_TRUE(net.StateText() == net.PatternText(3)) << beta;
    }
}

TEST(DenseMemory, RuleKeepsSharpnessAsGiven) {
    Net net(4, 5);
    net.InitPatterns(2);
    ASSERT_TRUE(net.LearnWeights(Exponential(0)));
    EXPECT_EQ(net.LearnedRule()->Sharpness, 0);
    EXPECT_EQ(net.GetCoupling().Description(), "Dichtes Gedächtnis (exponentiell), β = 20");
    ASSERT_TRUE(net.LearnWeights(Polynomial(3)));
    EXPECT_EQ(net.GetCoupling().Description(), "Dichtes Gedächtnis (Polynom), n = 3");
}

/* A dense memory has no pairwise weights: setting one is refused and changes nothing. */
TEST(DenseMemory, SetWeightIsRefused) {
    for (const LearningRule& rule : {Polynomial(3), Exponential(0)}) {
        std::mt19937_64 gen(23);
        Net net(4, 4);
        net.ReplacePatterns(RandomPatterns(gen, 3, 16));
        ASSERT_TRUE(net.LearnWeights(rule));
        const double energy = net.Energy();
        EXPECT_THROW(net.SetWeight(0, 1, 0.5), std::logic_error);
        EXPECT_THROW(net.GetWeight(0, 1), std::logic_error);
        EXPECT_THROW(net.WeightText(), std::logic_error);
        EXPECT_EQ(net.LearnedRule(), rule);
        EXPECT_EQ(net.Energy(), energy);
        EXPECT_EQ(net.GetWeight(2, 2), 0);
    }
}

TEST(DenseMemory, PatternValuesOtherThanPlusMinusOneAreRefused) {
    const std::vector<int> state(4, 1);
    for (const LearningRule& rule : {Polynomial(3), Exponential(0)})
        EXPECT_THROW(LearnCoupling(rule, {{1, -1, 0, 1}}, state, 1, nullptr),
                     std::invalid_argument);
    EXPECT_THROW(LearnCoupling(Polynomial(11), {{1, -1, 1, 1}}, state, 1, nullptr),
                 std::invalid_argument);
    EXPECT_THROW(LearnCoupling(Exponential(-1), {{1, -1, 1, 1}}, state, 1, nullptr),
                 std::invalid_argument);
}

/* -sum F(m): for the polynomial memory the exact whole-number sum over n N^(n-1); for the
   exponential one the right number even where every plain term underflows. */
TEST(DenseMemory, EnergyIsTheKindsOwnTerm) {
    Net net(3, 2);
    net.ReplacePatterns({{1, 1, 1, 1, 1, 1}, {1, -1, 1, -1, 1, -1}});
    net.RecallPattern(0); // m = 6, 0
    ASSERT_TRUE(net.LearnWeights(Polynomial(3)));
    EXPECT_EQ(net.PairEnergy(), -216.0 / (3 * 36));
    ASSERT_TRUE(net.LearnWeights(Exponential(2)));
    EXPECT_DOUBLE_EQ(net.PairEnergy(), -3.0 * (1 + std::exp(-2.0)));

    // One pattern at m - N = -720, where exp is a subnormal double, the others at about -1000.
    Net large(32, 32);
    std::mt19937_64 gen(29);
    const Patterns patterns = RandomPatterns(gen, 3, 1024);
    large.ReplacePatterns(patterns);
    large.RecallPattern(0);
    for (int i = 0; i < 360; ++i)
        large.SetNeuron(i % 32, i / 32, -patterns[0][i]);
    ASSERT_TRUE(large.LearnWeights(Exponential(0)));
    const std::span<const std::int64_t> m = large.Overlaps();
    ASSERT_EQ(m[0], 1024 - 720);
    long double expected = 0;
    for (const std::int64_t x : m)
        expected += std::exp(static_cast<long double>(x - 1024));
    ASSERT_EQ(std::exp(static_cast<double>(m[1] - 1024)), 0.0);
    EXPECT_NEAR(large.PairEnergy() / -static_cast<double>(expected), 1.0, 1e-9);
}

/* Every vector width this processor runs sums the same values under the same bits as the plain
   loop: whole numbers exactly, doubles that are whole numbers exactly, for word counts that
   leave parts of the vectors empty. */
TEST(SetSums, EveryWidthSumsAsThePlainLoop) {
    std::mt19937_64 gen(37);
    for (const int words : {0, 1, 2, 3, 17}) {
        std::vector<std::uint64_t> bits(words);
        std::vector<std::int64_t> whole(64 * static_cast<std::size_t>(words));
        std::vector<double> real(whole.size());
        for (int round = 0; round < 20; ++round) {
            for (auto& b : bits)
                b = round == 0 ? ~std::uint64_t{0} : round == 1 ? std::uint64_t{1} << 63 : gen();
            for (std::size_t k = 0; k < whole.size(); ++k) {
                whole[k] = static_cast<std::int64_t>(gen() >> 14) - (std::int64_t{1} << 49);
                real[k] = static_cast<double>(static_cast<std::int64_t>(gen() % 2000001) - 1000000);
            }
            const std::int64_t plainWhole =
                SumOfSet(SetLanes::Plain, bits.data(), words, whole.data());
            const double plainReal = SumOfSet(SetLanes::Plain, bits.data(), words, real.data());
            for (const SetLanes lanes : {SetLanes::Avx2, SetLanes::Avx512}) {
                if (lanes > WidestSetLanes())
                    continue;
                EXPECT_EQ(SumOfSet(lanes, bits.data(), words, whole.data()), plainWhole) << words;
                EXPECT_EQ(SumOfSet(lanes, bits.data(), words, real.data()), plainReal) << words;
            }
            EXPECT_EQ(SumOfSet(bits.data(), words, whole.data()), plainWhole);
        }
    }
}

} // namespace
} // namespace ormasto
