// SPDX-License-Identifier: GPL-3.0-or-later
#include "Samples.h"
#include "model/Netz.h"
#include "model/RuleTable.h"
#include "platform/Random.h"
#include "storage/NetFileIO.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace ormasto {
namespace {

// Saves networks, opens them again and requires the copy to equal the original, doubles down to
// their bits. Builder functions make the networks and serve as test parameters. A test writes one,
// reads it back, compares what both show, writes the copy once more to get the same content, and
// last runs both from one random seed, since running changes the state. One suite takes edge
// values through files; the other takes the learning rules through text in memory as well. Bits
// are compared because == would take -0.0 for 0.0 and a NaN for different from itself.
std::uint64_t Bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

/* Sets the state from a row-by-row picture of '#' and '.'. */
void Paint(Net& net, const std::string& rows) {
    // A picture shorter than the network makes at() throw; characters beyond the last neuron would
    // go unnoticed.
    for (int i = 0; i < net.NeuronCount(); ++i)
        net.SetNeuron(net.IndexToX(i), net.IndexToY(i), rows.at(i) == '#' ? 1 : -1);
}

// The standard fixes the sequence of std::mt19937, so a seed gives the same picture on every run.
// The generator is local: painting draws nothing from the one that RandSeed sets.
void PaintRandom(Net& net, unsigned seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < net.NeuronCount(); ++i)
        net.SetNeuron(net.IndexToX(i), net.IndexToY(i), random() % 2 ? 1 : -1);
}

Net Fresh() {
    return Net(4, 3);
}

/* Letters learned by `learn`, then other patterns and another state, so that the patterns learned
   from differ from the patterns held. */
Net LettersLearnedThenChanged(const std::function<void(Net&)>& learn) {
    Net net(5, 4);
    net.InitPatterns(3);
    Paint(net, "#...#"
               "#...#"
               "#####"
               "#...#");
    net.StorePattern(0);
    Paint(net, "#####"
               "..#.."
               "..#.."
               "..#..");
    net.StorePattern(1);
    Paint(net, "#...."
               "#...."
               "#...."
               "#####");
    net.StorePattern(2);
    // Learning has to come before the second InitPatterns: three patterns are learned from and two
    // are held afterwards, so a file that mixed up the two sets would show in the counts alone.
    learn(net);
    net.InitPatterns(2);
    Paint(net, ".###."
               "#...#"
               "#...#"
               ".###.");
    // Only pattern 1 is stored; pattern 0 stays as InitPatterns made it, every neuron -1.
    net.StorePattern(1);
    Paint(net, "##..#"
               "#...#"
               "#.###"
               "#...#");
    net.SetStepFactor(3);
    return net;
}

Net LearnedThenChanged() {
    return LettersLearnedThenChanged([](Net& net) { net.LearnWeights(); });
}

Net EdgeThresholds() {
    Net net(3, 3);
    // One value for each of the nine neurons: a zero with a sign, two subnormals, a value near the
    // largest double, both infinities, a quiet NaN, a negative NaN with its quiet bit clear and
    // low bits set, and 0.1, which binary cannot hold exactly. Text that drops a sign, a NaN's
    // bits or a last digit fails the comparison.
    const double values[] = {-0.0,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min() / 7,
                             1e308,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::bit_cast<double>(std::uint64_t{0xFFF4000000000123}),
                             0.1};
    for (int i = 0; i < 9; ++i)
        net.SetThreshold(i, values[i]);
    Paint(net, "#.#.#.#.#");
    return net;
}

Net WeightsOneByOne() {
    Net net(3, 2);
    net.InitPatterns(1);
    Paint(net, "##.#..");
    net.StorePattern(0);
    net.LearnWeights();
    // Changed after learning, these weights no longer follow from the learned pattern, so the file
    // has to carry them as numbers. 1.0 / 3 needs all its digits to come back bit for bit.
    net.SetWeight(0, 1, 1.0 / 3);
    // The larger index comes first here, unlike in the other calls, and the value is a zero whose
    // sign must survive.
    net.SetWeight(5, 2, -0.0);
    // Below the smallest normal double, about 2.2e-308, so it is held as a subnormal with fewer
    // significant bits.
    net.SetWeight(3, 4, -1e-320);
    net.SetWeight(1, 4, 1e308);
    net.SetAllThresholds(0.25);
    Paint(net, "#.#..#");
    return net;
}

/* Learned from no patterns, and the patterns initialised to none. */
Net NoPatterns() {
    Net net(4, 2);
    net.InitPatterns(0);
    net.LearnWeights();
    // A negative factor must come back as it is. By the rule in LiteralNet::Propagate it means no
    // random steps, so the run at the end leaves the state alone.
    net.SetStepFactor(-2);
    Paint(net, "#..##..#");
    return net;
}

// The smallest grid: one neuron and no pair, so the only weight is that of the neuron to itself.
// ToggleNeuron counts column and row from 1, hence (1, 1) for neuron 0.
Net OneByOne() {
    Net net(1, 1);
    net.ToggleNeuron(1, 1);
    net.InitPatterns(1);
    net.StorePattern(0);
    net.LearnWeights();
    net.SetAllThresholds(-0.5);
    return net;
}

/* 100 x 100 with five random patterns learned and a random state. */
Net Large() {
    Net net(100, 100);
    net.InitPatterns(5);
    for (int k = 0; k < 5; ++k) {
        // Seeds 100 to 104 give five different patterns; the state below has seed 7 and so is none
        // of them by construction.
        PaintRandom(net, 100 + k);
        net.StorePattern(k);
    }
    net.LearnWeights();
    PaintRandom(net, 7);
    net.SetAllThresholds(0.001);
    return net;
}

// The case holds a function rather than a network, so the network is built inside the test that
// uses it and not while the cases are registered.
struct RoundTripCase {
    const char* name;
    std::function<Net()> build;
    int fieldSize;
};

// GoogleTest finds this overload by the argument's namespace and prints the name in place of the
// struct's raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

/* Everything the network shows, bit for bit; every weight where `allWeights`, otherwise the
   first and last rows. */
void ExpectSame(const Net& a, const Net& b, bool allWeights) {
    // Sizes and counts are asserted, since the loops below index both networks by those of `a`. A
    // failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(a.HighX(), b.HighX());
    ASSERT_EQ(a.HighY(), b.HighY());
    const int n = a.NeuronCount();
    EXPECT_EQ(a.StateText(), b.StateText());
    ASSERT_EQ(a.PatternHigh(), b.PatternHigh());
    for (int k = 0; k <= a.PatternHigh(); ++k)
        EXPECT_EQ(a.PatternText(k), b.PatternText(k)) << "pattern " << k;
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(Bits(a.Threshold(i)), Bits(b.Threshold(i))) << "threshold " << i;
    EXPECT_EQ(a.GetStepFactor(), b.GetStepFactor());
    EXPECT_EQ(a.HoldsHebbWeights(), b.HoldsHebbWeights());
    ASSERT_EQ(a.LearnedPatternCount(), b.LearnedPatternCount());
    for (int k = 0; k < a.LearnedPatternCount(); ++k)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(a.LearnedPatternValue(k, i), b.LearnedPatternValue(k, i));
    // With both ends given, std::equal also returns false for different lengths.
    EXPECT_TRUE(std::equal(a.Overlaps().begin(), a.Overlaps().end(), b.Overlaps().begin(),
                           b.Overlaps().end()));
    // For 10000 neurons this takes rows 0, 1, 9998 and 9999: 40000 comparisons instead of 100
    // million.
    std::vector<int> rows;
    for (int i = 0; i < n; ++i)
        if (allWeights || i < 2 || i >= n - 2)
            rows.push_back(i);
    for (int i : rows)
        for (int j = 0; j < n; ++j)
            ASSERT_EQ(Bits(a.GetWeight(i, j)), Bits(b.GetWeight(i, j))) << i << ", " << j;
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
    // Made anew for each test and removed with it, so the fixed file names below cannot collide
    // between cases.
    QTemporaryDir folder;
};

TEST_P(RoundTrip, OpensExactlyWhatWasSaved) {
    Net saved = GetParam().build();
    const QString path = folder.filePath("netz.ormasto");
    SaveNet(path, saved, GetParam().fieldSize);
    OpenedNet opened = OpenNet(path, WindowLimits);
    ASSERT_NE(opened.Network, nullptr);
    EXPECT_EQ(opened.FieldSize, GetParam().fieldSize);
    // `opened` still owns the network and must outlive this reference.
    Net& back = *opened.Network;
    ExpectSame(saved, back, saved.NeuronCount() <= 100);

    // The reopened network writes the same file.
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QString again = folder.filePath("wieder.ormasto");
    SaveNet(again, back, opened.FieldSize);
    QFile second(again);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), second.readAll());

    // And it runs as the saved one does.
    RandSeed(99);
    saved.Propagate();
    // Both networks draw from the same generator. Without seeding it again the second would go on
    // where the first stopped and choose other neurons.
    RandSeed(99);
    back.Propagate();
    EXPECT_EQ(saved.StateText(), back.StateText());
}

// The field sizes include 0, a negative one and 32767: WindowLimits lets any int through, and the
// file has to keep it.
INSTANTIATE_TEST_SUITE_P(
    Networks, RoundTrip,
    ::testing::Values(RoundTripCase{"Fresh", Fresh, 50},
                      RoundTripCase{"LearnedThenChanged", LearnedThenChanged, 20},
                      RoundTripCase{"EdgeThresholds", EdgeThresholds, 1},
                      RoundTripCase{"WeightsOneByOne", WeightsOneByOne, 0},
                      RoundTripCase{"NoPatterns", NoPatterns, -7},
                      RoundTripCase{"OneByOne", OneByOne, 32767}, RoundTripCase{"Large", Large, 3}),
    [](const auto& info) { return std::string(info.param.name); });

/* The letters learned by `rule`, with thresholds of their own that break the ties. */
Net LettersLearnedBy(const LearningRule& rule) {
    // The ASSERT returns from the lambda only, so a refused rule is reported and the building goes
    // on.
    Net net = LettersLearnedThenChanged([&](Net& net) { ASSERT_TRUE(net.LearnWeights(rule)); });
    // The thresholds repeat as -1/64, 0, 1/64: neuron 0 gets -0.015625, neuron 1 gets 0, neuron 2
    // gets 0.015625. Dividing by a power of two keeps them exact.
    for (int i = 0; i < net.NeuronCount(); ++i)
        net.SetThreshold(i, (i % 3 - 1) / 64.0);
    return net;
}

/* `count` random patterns of a `side` x `side` grid learned by `rule`, and a random state. */
Net RandomLearnedBy(const LearningRule& rule, int side, int count) {
    Net net(side, side);
    net.InitPatterns(count);
    for (int k = 0; k < count; ++k) {
        PaintRandom(net, 300 + k);
        net.StorePattern(k);
    }
    // EXPECT and not ASSERT, which would need a function returning void.
    EXPECT_TRUE(net.LearnWeights(rule));
    PaintRandom(net, 8);
    return net;
}

/* Learned from no patterns at all. */
Net NoneLearnedBy(const LearningRule& rule) {
    Net net(3, 3);
    net.InitPatterns(0);
    EXPECT_TRUE(net.LearnWeights(rule));
    Paint(net, "#.##..#.#");
    return net;
}

constexpr LearningRule Hebb{};
constexpr LearningRule Storkey{.Kind = RuleKind::Storkey};
constexpr LearningRule PseudoInverse{.Kind = RuleKind::PseudoInverse};
constexpr LearningRule Polynomial(int n) {
    return {.Kind = RuleKind::DensePolynomial, .Degree = n};
}
constexpr LearningRule Exponential(double beta) {
    return {.Kind = RuleKind::DenseExponential, .Sharpness = beta};
}

struct RuleCase {
    const char* name;
    std::function<Net()> build;
    int version; // of the file written
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

enum class Route { Text, File };

void PrintTo(Route route, std::ostream* os) {
    *os << (route == Route::Text ? "through the text" : "through a file");
}

// The parameter is a tuple of two different types, so std::get can pick each by type.
class RuleRoundTrip : public ::testing::TestWithParam<std::tuple<RuleCase, Route>> {
protected:
    /* `net` written and read back by the route, and the text written. */
    std::unique_ptr<Net> Reopened(const Net& net, std::string& text) {
        if (std::get<Route>(GetParam()) == Route::Text) {
            // The field size 20 is the same in both routes and in the test's second writing;
            // otherwise the texts could not be equal.
            text = NetFileText(NetFileOf(net, 20));
            return MakeNetOf(ReadNetFileText(text, "netz.ormasto", WindowLimits));
        }
        const QString path = folder.filePath("netz.ormasto");
        SaveNet(path, net, 20);
        // Opened without QIODevice::Text, so line ends are read as they stand in the file. If
        // opening fails, the text stays empty and the test's check of the first line fails too.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        text = file.readAll().toStdString();
        return OpenNet(path, WindowLimits).Network;
    }

    QTemporaryDir folder;
};

TEST_P(RuleRoundTrip, LearnsTheSameNetworkAgain) {
    const RuleCase& c = std::get<RuleCase>(GetParam());
    Net saved = c.build();
    std::string text;
    const std::unique_ptr<Net> reopened = Reopened(saved, text);
    ASSERT_NE(reopened, nullptr);
    Net& back = *reopened;
    // The line end belongs to the check: without it version 1 would also match 10.
    EXPECT_TRUE(text.starts_with("Ormasto-Netz " + std::to_string(c.version) + "\n"))
        << text.substr(0, 20);

    EXPECT_EQ(back.LearnedRule(), saved.LearnedRule());
    // Explicit weights are explicit ones, whichever rule made them.
    if (saved.LearnedRule()) {
        EXPECT_EQ(back.GetCoupling().Description(), saved.GetCoupling().Description());
    }
    ASSERT_EQ(back.LearnedPatternCount(), saved.LearnedPatternCount());
    const int n = saved.NeuronCount();
    for (int k = 0; k < saved.LearnedPatternCount(); ++k)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(back.LearnedPatternValue(k, i), saved.LearnedPatternValue(k, i));
    EXPECT_EQ(back.StateText(), saved.StateText());
    ASSERT_EQ(back.PatternHigh(), saved.PatternHigh());
    for (int k = 0; k <= saved.PatternHigh(); ++k)
        EXPECT_EQ(back.PatternText(k), saved.PatternText(k)) << "pattern " << k;
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(Bits(back.Threshold(i)), Bits(saved.Threshold(i))) << "threshold " << i;
    EXPECT_EQ(back.GetStepFactor(), saved.GetStepFactor());
    // Both must have pairwise weights or both lack them; single weights are compared only where
    // they exist.
    ASSERT_EQ(back.GetCoupling().Pairwise() != nullptr, saved.GetCoupling().Pairwise() != nullptr);
    if (saved.GetCoupling().Pairwise()) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                ASSERT_EQ(Bits(back.GetWeight(i, j)), Bits(saved.GetWeight(i, j)))
                    << i << ", " << j;
    }

    // It decides as the saved one does, and writes the same file.
    EXPECT_EQ(back.UnstableCount(), saved.UnstableCount());
    EXPECT_EQ(Bits(back.Energy()), Bits(saved.Energy()));
    // Written before the run below, which may change the state and with it the text.
    EXPECT_EQ(NetFileText(NetFileOf(back, 20)), text);
    RandSeed(99);
    saved.Propagate();
    RandSeed(99);
    back.Propagate();
    EXPECT_EQ(back.StateText(), saved.StateText());
    EXPECT_EQ(back.UnstableCount(), saved.UnstableCount());
    EXPECT_EQ(Bits(back.Energy()), Bits(saved.Energy()));
}

/* The hand-picked cases, and one row for every rule of the table by its code, so that a new
   rule is saved and opened again as soon as it has its entry. */
std::vector<RuleCase> RuleCases() {
    std::vector<RuleCase> cases = {
        RuleCase{"Hebb", [] { return LettersLearnedBy(Hebb); }, 1},
        RuleCase{"Storkey", [] { return LettersLearnedBy(Storkey); }, 1},
        RuleCase{"PseudoInverse", [] { return LettersLearnedBy(PseudoInverse); }, 2},
        RuleCase{"PolynomialOfDegree2", [] { return LettersLearnedBy(Polynomial(2)); }, 2},
        RuleCase{"PolynomialOfDegree3", [] { return LettersLearnedBy(Polynomial(3)); }, 2},
        RuleCase{"PolynomialOfDegree10", [] { return LettersLearnedBy(Polynomial(10)); }, 2},
        RuleCase{"ExponentialOfSharpness7.5", [] { return LettersLearnedBy(Exponential(7.5)); }, 2},
        RuleCase{"ExponentialOfSharpnessN", [] { return LettersLearnedBy(Exponential(0)); }, 2},
        RuleCase{"PseudoInverseOfManyPatterns",
                 [] { return RandomLearnedBy(PseudoInverse, 12, 60); }, 2},
        RuleCase{"StorkeyOfManyPatterns", [] { return RandomLearnedBy(Storkey, 12, 20); }, 1},
        RuleCase{"PolynomialOfManyPatterns", [] { return RandomLearnedBy(Polynomial(4), 20, 200); },
                 2},
        RuleCase{"ExponentialOfManyPatterns",
                 [] { return RandomLearnedBy(Exponential(0), 20, 200); }, 2},
        RuleCase{"PseudoInverseOfNone", [] { return NoneLearnedBy(PseudoInverse); }, 2},
        RuleCase{"PolynomialOfNone", [] { return NoneLearnedBy(Polynomial(5)); }, 2},
        RuleCase{"ExponentialOfNone", [] { return NoneLearnedBy(Exponential(0.25)); }, 2}};
    // The lambda keeps a reference to the entry and the case a pointer to its code, both used long
    // after this loop, so the table must outlive the tests. An entry without a file word is
    // expected to write version 1.
    for (const RuleEntry& entry : RuleTable())
        cases.push_back({entry.Code,
                         [&entry] { return RandomLearnedBy(LearningRule{entry.Kind}, 6, 5); },
                         entry.FileWord != nullptr ? entry.FileVersion : 1});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(RuleCases()),
                                            ::testing::Values(Route::Text, Route::File)),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores here, so 7.5
                             // becomes 7_5. Names must also be unique: a rule's code may not equal
                             // a hand-picked name.
                             std::string name = std::get<RuleCase>(info.param).name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name + (std::get<Route>(info.param) == Route::Text
                                                ? "ThroughText"
                                                : "ThroughFile");
                         });

/* Learning by the Hebb rule as a rule is the learn command's learning, file and all. */
TEST(RuleRoundTripPanels, HebbAsARuleWritesTheFileOfTheLearnCommand) {
    const Net byRule = LettersLearnedBy(Hebb);
    Net byCommand = LettersLearnedThenChanged([](Net& net) { net.LearnWeights(); });
    // The same thresholds as LettersLearnedBy sets; the texts could not match without them.
    for (int i = 0; i < byCommand.NeuronCount(); ++i)
        byCommand.SetThreshold(i, (i % 3 - 1) / 64.0);
    EXPECT_EQ(NetFileText(NetFileOf(byRule, 20)), NetFileText(NetFileOf(byCommand, 20)));
}

TEST(RoundTripPanels, OneThresholdForAllIsReported) {
    QTemporaryDir folder;
    const QString path = folder.filePath("netz.ormasto");
    Net net(2, 2);
    net.SetAllThresholds(-0.0);
    SaveNet(path, net, 10);
    ASSERT_TRUE(OpenNetFile(path, WindowLimits).CommonThreshold());
    EXPECT_EQ(Bits(*OpenNetFile(path, WindowLimits).CommonThreshold()), Bits(-0.0));
    // 0.0 equals -0.0 by ==, yet this one neuron ends the common threshold: the sign of zero
    // counts.
    net.SetThreshold(3, 0.0);
    SaveNet(path, net, 10);
    EXPECT_FALSE(OpenNetFile(path, WindowLimits).CommonThreshold());
}

} // namespace
} // namespace ormasto
