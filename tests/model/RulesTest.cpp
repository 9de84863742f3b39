// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Netz.h"
#include "model/PseudoInverseCoupling.h"
#include "model/Rule.h"
#include "model/StorkeyLearning.h"
#include "tests/model/Twins.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace ormasto {
namespace {

using Patterns = std::vector<std::vector<int>>;
using Real = long double;
using RealMatrix = Eigen::Matrix<Real, Eigen::Dynamic, Eigen::Dynamic>;

constexpr LearningRule PseudoInverse{RuleKind::PseudoInverse};
constexpr LearningRule Storkey{RuleKind::Storkey};

// The state is given by neuron index, while SetNeuron takes a column and a row, so each index is
// converted. The vector must have at least NeuronCount() entries, as the access is unchecked.
void SetState(Net& net, const std::vector<int>& state) {
    for (int i = 0; i < net.NeuronCount(); ++i)
        net.SetNeuron(net.IndexToX(i), net.IndexToY(i), state[i]);
}

// The inverse of SetState: entry i is neuron i again, so the result compares directly with the
// vectors the tests keep.
std::vector<int> StateOf(const Net& net) {
    std::vector<int> state(net.NeuronCount());
    for (int i = 0; i < net.NeuronCount(); ++i)
        state[i] = net.GetNeuron(net.IndexToX(i), net.IndexToY(i));
    return state;
}

/* The weights of the formulas, formed in full in long double. For the pseudo-inverse the
   diagonal is kept (w(i, i) before it is set to 0), which the fixed-point claim asks about. */
struct Reference {
    // StorkeyReference leaves the diagonal at 0 and PseudoInverseReference does not, so a
    // comparison with a network's weights has to leave out i == j.
    RealMatrix W;
};

/* w(i, j) = (1/N) sum over k, l of xi_k(i) C+(k, l) xi_l(j), C = Xi Xi^T / N, eigenvalues below
   64 P eps of the largest taken as 0. */
Reference PseudoInverseReference(const Patterns& patterns, int n) {
    const int p = static_cast<int>(patterns.size());
    RealMatrix c(p, p);
    for (int k = 0; k < p; ++k)
        for (int l = 0; l < p; ++l) {
            // Products of values of 1 and -1 add up exactly, so the division by n is the one step
            // that rounds. A pattern with itself gives c(k, k) = 1.
            Real sum = 0;
            for (int i = 0; i < n; ++i)
                sum += patterns[k][i] * patterns[l][i];
            c(k, l) = sum / n;
        }
    // C is symmetric by construction, so it splits into eigenvalues and orthonormal eigenvectors,
    // and the pseudo-inverse is the same sum with each eigenvalue above the cut replaced by its
    // reciprocal.
    const Eigen::SelfAdjointEigenSolver<RealMatrix> solver(c);
    // A repeated or dependent pattern makes an eigenvalue that is 0 in exact arithmetic but comes
    // out as rounding noise, and its reciprocal would swamp the sum. The cut drops it: for P = 8
    // it is 64 * 8 * 2.2e-16, about 1.1e-13 of the largest eigenvalue.
    const Real cut = 64 * p * std::numeric_limits<double>::epsilon() *
                     solver.eigenvalues().cwiseAbs().maxCoeff();
    RealMatrix inverse = RealMatrix::Zero(p, p);
    for (int e = 0; e < p; ++e)
        if (solver.eigenvalues()[e] > cut)
            inverse += solver.eigenvectors().col(e) * solver.eigenvectors().col(e).transpose() /
                       solver.eigenvalues()[e];
    RealMatrix xi(p, n);
    for (int k = 0; k < p; ++k)
        for (int i = 0; i < n; ++i)
            xi(k, i) = patterns[k][i];
    // With patterns as rows this is the orthogonal projection onto their span. Hence W xi = xi for
    // each pattern, and the trace of W is the number of independent patterns.
    return {xi.transpose() * inverse * xi / n};
}

/* Storkey's rule element by element, as first written: h_ij = h_i - w(i, j) xi_j. */
Reference StorkeyReference(const Patterns& patterns, int n) {
    RealMatrix w = RealMatrix::Zero(n, n);
    // Each pattern meets the weights its predecessors left. For the first one w and h are 0, so
    // the step gives w(i, j) = xi_i xi_j / n, which is 1/3 in size for three neurons.
    for (const auto& xi : patterns) {
        std::vector<Real> h(n, 0);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k)
                if (k != i)
                    h[i] += w(i, k) * xi[k];
        // The step writes to a copy because hji reads w(j, i). Written in place, pairs handled
        // later would mix weights from before and after this pattern.
        RealMatrix next = w;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (i != j) {
                    // h[i] already contains the term of neuron j, so taking off w(i, j) xi[j]
                    // leaves the field from the neurons other than i and j.
                    const Real hij = h[i] - w(i, j) * xi[j];
                    const Real hji = h[j] - w(j, i) * xi[i];
                    next(i, j) += (xi[i] * xi[j] - xi[i] * hji - hij * xi[j]) / n;
                }
        w = next;
    }
    return {w};
}

// Any kind other than PseudoInverse gets Storkey's reference, so a case for a further rule needs a
// branch of its own here first.
Reference ReferenceOf(RuleKind kind, const Patterns& patterns, int n) {
    return kind == RuleKind::PseudoInverse ? PseudoInverseReference(patterns, n)
                                           : StorkeyReference(patterns, n);
}

/* d = sum over j != i of w(i, j) s_j - theta_i. */
Real ReferenceDecision(const Reference& reference, const std::vector<int>& s,
                       const std::vector<double>& thresholds, int i) {
    // Leaving out j == i matters for the pseudo-inverse, whose reference keeps w(i, i). Included,
    // it would pull each neuron towards its present value.
    Real sum = 0;
    for (int j = 0; j < static_cast<int>(s.size()); ++j)
        if (j != i)
            sum += reference.W(i, j) * s[j];
    return sum - thresholds[i];
}

// One network to learn and run, X * Y neurons with P patterns. The name becomes part of the test's
// name, so it must be unique in its suite and made of letters, digits and underscores.
struct RuleCase {
    std::string Name;
    RuleKind Kind;
    int X;
    int Y;
    int P;
    double Threshold; // neuron i gets -t, 0 or t by i mod 3
    bool Repeated;    // the last pattern a copy of the first
    unsigned Seed;
    int Distinct = 0; // where > 0, pattern k is pattern k mod Distinct, negated every other round
};

// GoogleTest finds this overload through the argument's namespace and prints the name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.Name;
}

/* The margin beyond which the reference's decision must be the network's: it covers the two
   pseudo-inverses' (or learned weights') difference in rounding, far above it at these sizes. */
constexpr double Margin = 1e-9;

class RuleDecisions : public testing::TestWithParam<RuleCase> {};

// Three checks build on one another: the learned weights match the reference, single updates
// decide as the reference's d does, and a Run over the same draws ends in the same state as those
// single updates.
TEST_P(RuleDecisions, FollowTheReferenceUpdateForUpdate) {
    const RuleCase& c = GetParam();
    // One generator supplies the patterns, the start state and the drawn neurons in that order, so
    // a draw added in between changes everything after it for each seed.
    std::mt19937 gen(c.Seed);
    Net net(c.X, c.Y);
    const int n = net.NeuronCount();
    Patterns patterns = RandomPatterns(c.P, n, gen);
    if (c.Repeated)
        patterns.back() = patterns.front();
    // The first Distinct patterns stay as drawn and the others are built from them. With Distinct
    // = 4, pattern 5 is pattern 1 negated (5 / 4 = 1, odd) and pattern 9 is pattern 1 again (9 / 4
    // = 2, even), so the 40 patterns have rank 4 at most.
    for (int k = c.Distinct; c.Distinct > 0 && k < c.P; ++k)
        for (int i = 0; i < n; ++i)
            patterns[k][i] = (k / c.Distinct % 2 ? -1 : 1) * patterns[k % c.Distinct][i];
    net.ReplacePatterns(patterns);
    std::vector<int> s = RandomPatterns(1, n, gen).front();
    SetState(net, s);
    std::vector<double> thresholds(n);
    for (int i = 0; i < n; ++i) {
        // With Threshold = 0.05 neurons 0, 1 and 2 get -0.05, 0 and 0.05, and the pattern repeats
        // from neuron 3. The thresholds are set before learning, so the decisions below also rely
        // on learning to leave them as they are.
        thresholds[i] = c.Threshold * (i % 3 - 1);
        net.SetThreshold(i, thresholds[i]);
    }
    ASSERT_TRUE(net.LearnWeights(LearningRule{c.Kind}));
    const Reference reference = ReferenceOf(c.Kind, patterns, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // The network reports 0 on the diagonal, whereas the pseudo-inverse reference holds
            // w(i, i) there.
            if (i == j)
                continue;
            ASSERT_NEAR(net.GetWeight(i, j), static_cast<double>(reference.W(i, j)), 1e-12)
                << i << ", " << j;
        }

    // The copy is taken after learning and before the first update, so that the run at the end
    // starts from the same weights, thresholds and state as the single updates.
    Net byRun = net;
    // The cast gives null for Storkey's explicit weights. The assertion after it makes sure that a
    // pseudo-inverse case really is held in factored form, or its TieBound would silently be left
    // out of the bound below.
    const auto* factored = dynamic_cast<const PseudoInverseCoupling*>(&net.GetCoupling());
    ASSERT_EQ(factored != nullptr, c.Kind == RuleKind::PseudoInverse);
    const int steps = 20 * n;
    std::vector<int> drawn;
    int compared = 0;
    for (int update = 0; update < steps; ++update) {
        const int i = static_cast<int>(gen() % n);
        drawn.push_back(i);
        // The reference decides on s, which follows the network: s[i] takes the value the network
        // returned even where nothing is asserted. A near tie can therefore not drive the two
        // states apart and spoil later comparisons.
        const Real d = ReferenceDecision(reference, s, thresholds, i);
        const double bound = Margin + (factored ? factored->TieBound(i, s[i]) : 0.0);
        const int before = s[i];
        s[i] = net.UpdateNeuron(i);
        // Beyond the bound the sign of d must decide. At d exactly 0 the neuron must keep its
        // value. In between, rounding may settle the matter either way, so nothing is asserted.
        if (std::fabs(static_cast<double>(d)) > bound) {
            ++compared;
            ASSERT_EQ(s[i], d > 0 ? 1 : -1) << "update " << update << ", neuron " << i;
        } else if (d == 0) {
            ASSERT_EQ(s[i], before);
        }
    }
    // Without this a case whose d mostly fell within the bound would pass having compared next to
    // nothing. For the 1x1 case that means more than 10 of its 20 updates.
    EXPECT_GT(compared, steps / 2);

    std::size_t next = 0;
    RunControl control;
    // Hands the recorded neurons back in order and ignores the argument. The access is unchecked,
    // so the run may draw at most as often as the loop above did.
    control.Draw = [&](int) { return drawn[next++]; };
    byRun.Run(steps, control);
    EXPECT_EQ(StateOf(byRun), s);
}

// The cases range from fewer patterns than neurons to many more, with repeated patterns that make
// C singular. TwentyDistinct keeps the rank at 20 or less, below its 25 neurons, although it
// learns 60 patterns.
INSTANTIATE_TEST_SUITE_P(
    Rules, RuleDecisions,
    testing::Values(
        RuleCase{"PseudoInverse_4x4_P3", RuleKind::PseudoInverse, 4, 4, 3, 0, false, 1},
        RuleCase{"PseudoInverse_7x5_P9_Thresholds", RuleKind::PseudoInverse, 7, 5, 9, 0.05, false,
                 2},
        RuleCase{"PseudoInverse_6x6_P8_Repeated", RuleKind::PseudoInverse, 6, 6, 8, 0, true, 3},
        RuleCase{"PseudoInverse_1x1_P2", RuleKind::PseudoInverse, 1, 1, 2, 0.5, false, 4},
        RuleCase{"PseudoInverse_3x4_P20_MoreThanN", RuleKind::PseudoInverse, 3, 4, 20, 0.25, false,
                 5},
        RuleCase{"PseudoInverse_10x10_P30", RuleKind::PseudoInverse, 10, 10, 30, 0.02, false, 6},
        RuleCase{"PseudoInverse_2x3_P40_Repeated", RuleKind::PseudoInverse, 2, 3, 40, 0.1, true,
                 12},
        RuleCase{"PseudoInverse_2x3_P40_FourDistinct", RuleKind::PseudoInverse, 2, 3, 40, 0, false,
                 13, 4},
        RuleCase{"PseudoInverse_5x5_P60_TwentyDistinct", RuleKind::PseudoInverse, 5, 5, 60, 0.05,
                 false, 14, 20},
        RuleCase{"Storkey_4x4_P3", RuleKind::Storkey, 4, 4, 3, 0, false, 7},
        RuleCase{"Storkey_7x5_P9_Thresholds", RuleKind::Storkey, 7, 5, 9, 0.05, false, 8},
        RuleCase{"Storkey_6x6_P8_Repeated", RuleKind::Storkey, 6, 6, 8, 0, true, 9},
        RuleCase{"Storkey_3x4_P20_MoreThanN", RuleKind::Storkey, 3, 4, 20, 0.25, false, 10},
        RuleCase{"Storkey_10x10_P30", RuleKind::Storkey, 10, 10, 30, 0.02, false, 11}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.Name; });

/* A network of x by y that learned the patterns by the rule, in a random state. */
Net Learned(int x, int y, const Patterns& patterns, RuleKind kind, unsigned seed) {
    Net net(x, y);
    net.ReplacePatterns(patterns);
    std::mt19937 gen(seed);
    SetState(net, RandomPatterns(1, net.NeuronCount(), gen).front());
    // An EXPECT, since GoogleTest's ASSERT macros return without a value and so do not compile in
    // a function that returns a Net.
    EXPECT_TRUE(net.LearnWeights(LearningRule{kind}));
    return net;
}

/* Correlated patterns, as letters are: each a common base with a few neurons of its own
   flipped, which the Hebb rule cannot hold as fixed points. */
Patterns Correlated(int p, int n, std::mt19937& gen) {
    const std::vector<int> base = RandomPatterns(1, n, gen).front();
    Patterns patterns(p, base);
    // The neurons are drawn with replacement, so one drawn twice is flipped back. For n = 64 a
    // pattern thus differs from the base in 8 neurons at most, and for n below 8 it is the base
    // itself.
    for (auto& pattern : patterns)
        for (int f = 0; f < n / 8; ++f)
            pattern[gen() % n] *= -1;
    return patterns;
}

// Checks the claim on unrelated patterns and on similar ones, after making sure that the drawn
// patterns meet its two conditions, independence and a diagonal below 1.
TEST(PseudoInverseRule, EveryIndependentPatternIsAFixedPoint) {
    std::mt19937 gen(21);
    for (const bool correlated : {false, true}) {
        const Patterns patterns =
            correlated ? Correlated(12, 64, gen) : RandomPatterns(20, 64, gen);
        const Reference reference = PseudoInverseReference(patterns, 64);
        // The projection's rank is the dimension of the patterns' span, so it equals the number of
        // patterns exactly when they are independent.
        const Eigen::FullPivLU<RealMatrix> rank(reference.W);
        ASSERT_EQ(rank.rank(), static_cast<int>(patterns.size())) << "independent patterns";
        // W xi = xi, so once the diagonal is set to 0 the field of neuron i at a pattern is (1 -
        // w(i, i)) xi_i. It has the pattern's sign only while w(i, i) is below 1. For 20
        // independent patterns on 64 neurons the diagonal averages 20/64, about 0.31.
        for (int i = 0; i < 64; ++i)
            ASSERT_LT(reference.W(i, i), 1) << "w(" << i << ", " << i << ")";
        Net net = Learned(8, 8, patterns, RuleKind::PseudoInverse, 22);
        for (int k = 0; k < static_cast<int>(patterns.size()); ++k) {
            net.RecallPattern(k);
            EXPECT_TRUE(net.Stable()) << "pattern " << k << (correlated ? ", correlated" : "");
        }
    }
}

// A grid of Side by Side neurons that learns Side * Side patterns.
struct SquareCase {
    std::string Name;
    int Side;
    bool Hadamard; // else random, drawn until independent
};

void PrintTo(const SquareCase& c, std::ostream* os) {
    *os << c.Name;
}

/* As many independent patterns as neurons: the projection is the identity, every weight off the
   diagonal is 0 and so is every exact d at theta = 0. */
Patterns IndependentSquare(const SquareCase& c, std::mt19937& gen) {
    const int n = c.Side * c.Side;
    // The sign is the parity of the bits k and i share: k = 3, i = 1 share one bit and give -1, k
    // = 3, i = 3 share two and give 1. The rows are orthogonal, hence independent, when n is a
    // power of two, as 16 and 64 are here. A side of 3 would not do.
    if (c.Hadamard) {
        Patterns patterns(n, std::vector<int>(n));
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < n; ++i)
                patterns[k][i] = std::popcount(static_cast<unsigned>(k & i)) % 2 ? -1 : 1;
        return patterns;
    }
    // Draws whole sets until one has full rank. This matters most on the 2x2 grid, where four
    // random patterns often repeat or negate one another. How far the generator advances therefore
    // depends on the draws.
    for (;;) {
        Patterns patterns = RandomPatterns(n, n, gen);
        Eigen::MatrixXd xi(n, n);
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < n; ++i)
                xi(k, i) = patterns[k][i];
        if (Eigen::FullPivLU<Eigen::MatrixXd>(xi).rank() == n)
            return patterns;
    }
}

class AsManyPatternsAsNeurons : public testing::TestWithParam<SquareCase> {};

// With all exact fields at 0, a computed d is nothing but rounding noise. Deciding by its sign
// would flip neurons at random, so this holds only if such a d counts as a tie that keeps the
// neuron.
TEST_P(AsManyPatternsAsNeurons, EveryStateIsAFixedPointAndARunFlipsNothing) {
    const SquareCase& c = GetParam();
    std::mt19937 gen(40 + c.Side);
    const int n = c.Side * c.Side;
    Net net = Learned(c.Side, c.Side, IndependentSquare(c, gen), RuleKind::PseudoInverse, 41);
    for (int trial = 0; trial < 20; ++trial) {
        const std::vector<int> s = RandomPatterns(1, n, gen).front();
        SetState(net, s);
        ASSERT_EQ(net.UnstableCount(), 0) << "state " << trial;
        // The energy is compared for exact equality after the run: with no flip there is nothing
        // that could have changed it.
        const double energy = net.Energy();
        RunControl control;
        control.Draw = [&](int) { return static_cast<int>(gen() % n); };
        const RunReport report = net.Run(20 * n, control);
        EXPECT_EQ(report.Flips, 0) << "state " << trial;
        EXPECT_EQ(StateOf(net), s);
        EXPECT_EQ(net.Energy(), energy);
    }
    // A sample of the patterns: n = 400 steps by 50 and looks at 8 of them. For n = 4 the quotient
    // n / 8 is 0, and without the max the loop would not advance.
    for (int k = 0; k < n; k += std::max(1, n / 8)) {
        net.RecallPattern(k);
        EXPECT_TRUE(net.Stable()) << "pattern " << k;
    }
}

/* A threshold makes d = -theta_i, far above the bound: those neurons still flip, the rest keep. */
TEST_P(AsManyPatternsAsNeurons, AThresholdStillDecides) {
    const SquareCase& c = GetParam();
    std::mt19937 gen(42 + c.Side);
    const int n = c.Side * c.Side;
    Net net = Learned(c.Side, c.Side, IndependentSquare(c, gen), RuleKind::PseudoInverse, 43);
    const std::vector<int> s = RandomPatterns(1, n, gen).front();
    SetState(net, s);
    int flipping = 0;
    for (int i = 0; i < n; i += 3) {
        // The weights contribute nothing, so d is -0.01 s[i], against the neuron's present value,
        // and it has to flip. On the 2x2 grid these are neurons 0 and 3, which makes flipping 2.
        net.SetThreshold(i, s[i] * 0.01);
        ++flipping;
    }
    EXPECT_EQ(net.UnstableCount(), flipping);
    for (int i = 0; i < n; ++i) {
        const auto* factored = dynamic_cast<const PseudoInverseCoupling*>(&net.GetCoupling());
        // The expected flips presuppose that 0.01 lies above the bound within which d counts as a
        // tie, so that is asserted for each neuron first.
        ASSERT_LT(factored->TieBound(i, s[i]), 0.01) << "neuron " << i;
        // Neurons flipped earlier in this loop do not disturb later ones, because the weights
        // between them are 0. The original s[i] therefore stays the right value to compare with.
        EXPECT_EQ(net.UpdateNeuron(i), i % 3 == 0 ? -s[i] : s[i]) << "neuron " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PseudoInverseRule, AsManyPatternsAsNeurons,
    testing::Values(SquareCase{"Random_2x2", 2, false}, SquareCase{"Random_4x4", 4, false},
                    SquareCase{"Random_8x8", 8, false}, SquareCase{"Random_20x20", 20, false},
                    SquareCase{"Hadamard_4x4", 4, true}, SquareCase{"Hadamard_8x8", 8, true}),
    [](const testing::TestParamInfo<SquareCase>& info) { return info.param.Name; });

// A copy or a negation adds nothing to the patterns' span, and the projection depends on the span
// alone, so the weights must agree up to rounding.
TEST(PseudoInverseRule, RepeatedAndDependentPatternsLearnTheSameWeights) {
    std::mt19937 gen(23);
    const Patterns once = RandomPatterns(5, 30, gen);
    Patterns repeated = once;
    repeated.push_back(once[2]);
    // Inserted at the front, so that the other patterns move up by one and the order of learning
    // is varied as well.
    repeated.insert(repeated.begin(), once[4]);
    Patterns negated = once;
    negated.push_back(once[1]);
    for (int& v : negated.back())
        v = -v;
    // The networks share the seed 24 and with it the start state. The comparison of PairEnergy
    // needs this, as the energy depends on the state and not just on the weights.
    const Net reference = Learned(6, 5, once, RuleKind::PseudoInverse, 24);
    for (const Patterns& patterns : {repeated, negated}) {
        const Net net = Learned(6, 5, patterns, RuleKind::PseudoInverse, 24);
        // Duplicates are counted as learned: 7 patterns for the repeated set and 6 for the negated
        // one, although both have the span of 5.
        EXPECT_EQ(net.LearnedPatternCount(), static_cast<int>(patterns.size()));
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 30; ++j)
                EXPECT_NEAR(net.GetWeight(i, j), reference.GetWeight(i, j), 1e-13);
        EXPECT_NEAR(net.PairEnergy(), reference.PairEnergy(), 1e-12);
    }
}

/* Two patterns on three neurons by hand: after (1, 1, -1) every |w| is 1/3, the field of
   (1, -1, 1) is h = (-2/3, 0, 0), and (1 + 2/3) W + (1/3)(xi xi^T - xi h^T - h xi^T) gives
   w(0, 1) = w(0, 2) = 0 and w(1, 2) = -8/9. Without the 2/N term they would be -2/9, 2/9 and
   -2/3. */
TEST(StorkeyRule, KeepsTheTwoOverNTerm) {
    const Net net = Learned(3, 1, {{1, 1, -1}, {1, -1, 1}}, RuleKind::Storkey, 25);
    EXPECT_NEAR(net.GetWeight(0, 1), 0.0, 1e-15);
    EXPECT_NEAR(net.GetWeight(0, 2), 0.0, 1e-15);
    EXPECT_NEAR(net.GetWeight(1, 2), -8.0 / 9, 1e-15);
    EXPECT_DOUBLE_EQ(net.GetWeight(2, 1), net.GetWeight(1, 2));
}

/* More neurons than a tile of columns, and a pattern count that is no multiple of four. */
TEST(StorkeyRule, WeightsAreSymmetricAndTheSameOnAnyNumberOfThreads) {
    constexpr int n = 300;
    std::mt19937 gen(26);
    const Patterns patterns = RandomPatterns(7, n, gen);
    const auto one = LearnStorkey(patterns, n, 1, nullptr);
    const auto four = LearnStorkey(patterns, n, 4, nullptr);
    const Reference reference = StorkeyReference(patterns, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i == j)
                continue;
            // Compared for exact equality on purpose. Floating-point sums depend on the order of
            // their terms, so each weight must go through the same operations however the work is
            // divided among threads.
            ASSERT_EQ(one->Weight(i, j), four->Weight(i, j)) << i << ", " << j;
            ASSERT_EQ(one->Weight(i, j), one->Weight(j, i)) << i << ", " << j;
            ASSERT_NEAR(one->Weight(i, j), static_cast<double>(reference.W(i, j)), 1e-13);
        }
}

TEST(StorkeyRule, IsDescribedAsStorkeyUntilAWeightIsSetByHand) {
    Net net = Learned(3, 1, {{1, 1, -1}}, RuleKind::Storkey, 27);
    EXPECT_EQ(net.GetCoupling().Description(), "Storkey");
    EXPECT_FALSE(net.LearnedRule().has_value()) << "explicit weights, as the file holds them";
    EXPECT_EQ(net.LearnedPatternCount(), 0);
    // Taken before the weight is set, to show that a copy keeps its own coupling when the original
    // is changed.
    const Net copy = net;
    EXPECT_EQ(copy.GetCoupling().Description(), "Storkey");
    net.SetWeight(0, 1, 0.5);
    EXPECT_EQ(net.GetCoupling().Description(), "Explizite Gewichte");
    EXPECT_EQ(net.GetWeight(0, 1), 0.5);
    EXPECT_EQ(copy.GetCoupling().Description(), "Storkey");
}

struct KindCase {
    std::string Name;
    RuleKind Kind;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.Name;
}

class EitherRule : public testing::TestWithParam<KindCase> {};

TEST_P(EitherRule, ACancelledLearningChangesNothing) {
    std::mt19937 gen(34);
    const Patterns patterns = RandomPatterns(4, 36, gen);
    Net net(6, 6);
    net.ReplacePatterns(patterns);
    // Learning without an argument uses the Hebb rule. It gives the network something to lose, so
    // that the checks after the cancelled learning can tell whether it was kept.
    net.LearnWeights();
    const std::atomic<bool> cancel = true;
    EXPECT_FALSE(net.LearnWeights(LearningRule{GetParam().Kind}, &cancel));
    EXPECT_EQ(net.LearnedRule(), LearningRule{});
    EXPECT_EQ(net.GetCoupling().Description(), "Hebb");
    // The learning's own looks at the flag, past the one before it starts.
    const std::vector<int> state(36, 1);
    // The coupling is asked directly, with 4 patterns for 36 neurons and then with 40. Having
    // fewer patterns than neurons and having more are learned in different spaces, and both ways
    // must heed the flag.
    if (GetParam().Kind == RuleKind::PseudoInverse) {
        EXPECT_EQ(PseudoInverseCoupling::Learn(patterns, state, 2, &cancel), nullptr);
        EXPECT_EQ(PseudoInverseCoupling::Learn(RandomPatterns(40, 36, gen), state, 2, &cancel),
                  nullptr);
    } else
        EXPECT_EQ(LearnStorkey(patterns, 36, 2, &cancel), nullptr);
}

TEST_P(EitherRule, PatternValuesOtherThanPlusAndMinusOneAreRefused) {
    // The 0 is in the second pattern, so a check of the first pattern alone would not find it.
    const Patterns patterns = {{1, -1, 1, 1}, {1, 0, -1, 1}};
    EXPECT_THROW(LearnCoupling(LearningRule{GetParam().Kind}, patterns, {1, 1, 1, 1}, 1, nullptr),
                 std::invalid_argument);
}

TEST_P(EitherRule, SettingAWeightKeepsEveryOtherWeight) {
    std::mt19937 gen(35);
    Net net = Learned(4, 3, RandomPatterns(5, 12, gen), GetParam().Kind, 36);
    const Net before = net;
    net.SetWeight(2, 7, 0.75);
    EXPECT_EQ(net.GetCoupling().Description(), "Explizite Gewichte");
    EXPECT_FALSE(net.LearnedRule().has_value());
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            // Weights are symmetric: setting w(2, 7) sets w(7, 2) too. The other entries must be
            // exactly what GetWeight gave before, even where the pseudo-inverse has to be turned
            // into explicit weights for this.
            const bool set = (i == 2 && j == 7) || (i == 7 && j == 2);
            EXPECT_EQ(net.GetWeight(i, j), set ? 0.75 : before.GetWeight(i, j)) << i << ", " << j;
        }
}

INSTANTIATE_TEST_SUITE_P(Rules, EitherRule,
                         testing::Values(KindCase{"PseudoInverse", RuleKind::PseudoInverse},
                                         KindCase{"Storkey", RuleKind::Storkey}),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             return info.param.Name;
                         });

TEST(PseudoInverseRule, IsNamedAndRelearnedAsItself) {
    std::mt19937 gen(37);
    const Net net = Learned(4, 4, RandomPatterns(3, 16, gen), RuleKind::PseudoInverse, 38);
    EXPECT_EQ(net.GetCoupling().Description(), "Pseudoinverse");
    // Unlike Storkey's explicit weights, the pseudo-inverse keeps its rule and its patterns, so
    // the network still has one overlap for each of the 3 patterns.
    EXPECT_EQ(net.LearnedRule(), PseudoInverse);
    EXPECT_EQ(net.LearnedPatternCount(), 3);
    EXPECT_EQ(net.Overlaps().size(), 3u);
    EXPECT_FALSE(net.HoldsHebbWeights()) << "not the Hebb weights";
}

/* Far more patterns than neurons learn in the space of the neurons: nothing of P x P is held. */
TEST(PseudoInverseRule, ManyPatternsOnOneNeuronLearn) {
    std::mt19937 gen(39);
    // A P x P matrix of doubles would take 20000 * 20000 * 8 bytes, or 3.2 GB. The limit checked
    // below is 100 bytes a pattern, 2 MB in all.
    constexpr int p = 20000;
    Net net = Learned(1, 1, RandomPatterns(p, 1, gen), RuleKind::PseudoInverse, 40);
    EXPECT_EQ(net.LearnedPatternCount(), p);
    EXPECT_LT(net.GetCoupling().Bytes(), 100u * p);
    // The projection onto the one neuron's space is 1, so with w(0, 0) = 0 the field is 0.
    EXPECT_TRUE(net.Stable());
    EXPECT_NEAR(net.PairEnergy(), 0.0, 1e-9);
    const int s = StateOf(net)[0];
    // The field is 0, so this threshold makes d = -0.5 s and the neuron must flip.
    net.SetThreshold(0, 0.5 * s);
    EXPECT_EQ(net.UpdateNeuron(0), -s);
}

TEST(StorkeyRule, AGridWhoseWeightsDoNotFitChangesNothing) {
    // A million neurons have 10^12 weights, 8 TB as doubles, so the allocation is expected to
    // fail. The Hebb weights learned first are what must survive it.
    Net net(1000, 1000);
    net.ReplacePatterns({std::vector<int>(net.NeuronCount(), 1)});
    net.LearnWeights();
    EXPECT_THROW(net.LearnWeights(Storkey), std::bad_alloc);
    EXPECT_EQ(net.GetCoupling().Description(), "Hebb");
    EXPECT_EQ(net.LearnedRule(), LearningRule{});
    EXPECT_EQ(net.LearnedPatternCount(), 1);
}

TEST(PseudoInverseRule, AWeightSetWhereTheRowsDoNotFitChangesNothing) {
    Net net(1000, 1000);
    std::vector<int> pattern(net.NeuronCount(), 1);
    // The two patterns span neuron 3 by itself and the other neurons as a block, so w(3, 4) is 0
    // up to rounding, and a 0.5 that got through would show.
    pattern[3] = -1;
    net.ReplacePatterns({pattern, std::vector<int>(net.NeuronCount(), -1)});
    // Learning succeeds at this size because the coupling holds no full rows. Setting a single
    // weight needs them, and that is where the memory runs out.
    ASSERT_TRUE(net.LearnWeights(PseudoInverse));
    const double before = net.GetWeight(3, 4);
    EXPECT_THROW(net.SetWeight(3, 4, 0.5), std::bad_alloc);
    EXPECT_EQ(net.GetCoupling().Description(), "Pseudoinverse");
    EXPECT_EQ(net.GetWeight(3, 4), before);
}

} // namespace
} // namespace ormasto
