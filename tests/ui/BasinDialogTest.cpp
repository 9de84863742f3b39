// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/experiments/BasinDialog.h"

#include "lab/Basin.h"
#include "lab/RandomPatterns.h"
#include "model/Netz.h"
#include "platform/NumberText.h"
#include "platform/Random.h"
#include "storage/NetFile.h"
#include "tests/ui/ModalDriver.h"

#include <QChart>
#include <QChartView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ormasto {
namespace {

// A network of `columns` x 6 holding random patterns, learnt, its state near the last of them.
std::unique_ptr<Net> LearntNet(int patterns, int columns = 6) {
    auto net = std::make_unique<Net>(columns, 6);
    // The fixed seed gives the same patterns on each call with the same sizes, which lets a test
    // build its expectations from a second call.
    SeededRandom random(3);
    net->ReplacePatterns(RandomPatterns(patterns, columns * 6, random));
    net->LearnWeights();
    net->SetStepFactor(7);
    // Without patterns there is no last one to recall, and the index would be -1.
    if (patterns > 0)
        net->RecallPattern(patterns - 1);
    // One neuron is flipped, so the state is near the pattern but not equal to it. The position
    // needs at least three columns.
    net->ToggleNeuron(2, 3);
    return net;
}

// The text of the saved file stands for the whole network, so one string comparison tells whether
// anything that is saved has changed.
std::string FileOf(const Net& net) {
    return NetFileText(NetFileOf(net, 20));
}

// Holds a dialog on a 6 x 6 network with three patterns and fills its fields with a small
// experiment. Tests set Shown to swap the network under the open dialog and read Reports to see
// whether an error was handed on.
class Basin : public testing::Test {
protected:
    void SetUp() override {
        Dialog.findChild<QSpinBox*>("PatternBox")->setValue(1);
        Dialog.findChild<QSpinBox*>("FromBox")->setValue(0);
        // From 0 to 15 in steps of 3 gives the distances 0, 3, 6, 9, 12 and 15, hence the six rows
        // the tests count on.
        Dialog.findChild<QSpinBox*>("ToBox")->setValue(15);
        Dialog.findChild<QSpinBox*>("StepBox")->setValue(3);
        Dialog.findChild<QSpinBox*>("TrialsBox")->setValue(8);
        Dialog.findChild<QLineEdit*>("SeedEdit")->setText("5");
    }

    // The setup that the fields of SetUp() should lead to. The two must be changed together, and
    // the step factor with LearntNet, which gives the network its 7.
    BasinSetup Expected() const {
        BasinSetup setup;
        setup.Pattern = 1;
        setup.DistanceFrom = 0;
        setup.DistanceTo = 15;
        setup.DistanceStep = 3;
        setup.Trials = 8;
        setup.StepFactor = 7;
        setup.Seed = 5;
        return setup;
    }

    // The order of the members matters: Dialog is built from Network and its callbacks use Shown
    // and Reports, so it comes last and is destroyed first.
    std::unique_ptr<Net> Network = LearntNet(3);
    // What the dialog gets when it asks for the current network; null stands for a window without
    // one.
    const Net* Shown = Network.get();
    // Counts the calls of the dialog's error callback. Messages about wrong fields do not go
    // through it.
    int Reports = 0;
    BasinDialog Dialog{nullptr, *Network, [this] { return Shown; },
                       [this](const std::exception_ptr&) { ++Reports; }};
};

TEST_F(Basin, OffersHalfTheNeuronsAndTheNetworksStepFactor) {
    // The callbacks may be empty or give null here, because no experiment is started and only the
    // initial values are read.
    EXPECT_EQ(BasinDialog(nullptr, *Network, [] { return nullptr; }, {})
                  .findChild<QSpinBox*>("StepFactorBox")
                  ->value(),
              7);
    const Net big(20, 20);
    const BasinDialog wide(nullptr, big, [] { return nullptr; }, {});
    EXPECT_EQ(wide.findChild<QSpinBox*>("FromBox")->value(), 0);
    // Half of 20 x 20 = 400 neurons. In this size the step is 10, where the 35 neurons of the
    // command's test give a step of 1.
    EXPECT_EQ(wide.findChild<QSpinBox*>("ToBox")->value(), 200);
    EXPECT_EQ(wide.findChild<QSpinBox*>("StepBox")->value(), 10);
    EXPECT_EQ(wide.findChild<QSpinBox*>("StepFactorBox")->value(), big.GetStepFactor());
    // An empty seed means that one is drawn at the start.
    EXPECT_TRUE(wide.findChild<QLineEdit*>("SeedEdit")->text().isEmpty());
    EXPECT_FALSE(wide.findChild<QPushButton*>("SaveButton")->isEnabled());
}

// The dialog is compared with the lab's own result for the same setup, from the rows through the
// label, the status and the curves to the saved file. That works because the seed fixes the
// trials.
TEST_F(Basin, RunsTheLabsExperimentOnTheNetworkAndLeavesItAsItWas) {
    const std::string before = FileOf(*Network);
    Dialog.Start();
    EXPECT_EQ(FileOf(*Network), before);
    EXPECT_EQ(Reports, 0);

    const BasinResult expected = RunBasin(*Network, Expected());
    ASSERT_EQ(expected.Rows.size(), 6u);
    // The rows are compared through their CSV text, which gives one comparison for the whole table
    // and a readable difference on failure.
    EXPECT_EQ(BasinCsv(Dialog.Rows()), BasinCsv(expected.Rows));
    EXPECT_EQ(Dialog.Radius(), expected.Radius);
    EXPECT_EQ(Dialog.findChild<QLabel*>("RadiusLabel")->text(),
              BasinDialog::RadiusText(expected.Radius, 36));
    EXPECT_EQ(Dialog.findChild<QLabel*>("Status")->text(),
              "6 Abstände mit je 8 Versuchen von Muster 1 aus an 36 Neuronen, Startwert 5.");

    // The order of the series is relied on: first the share of returns, then the mean overlap.
    // Both are line series, which the casts below take for granted.
    const QList<QAbstractSeries*> series =
        Dialog.findChild<QChartView*>("Chart")->chart()->series();
    ASSERT_EQ(series.size(), 2);
    const QList<QPointF> returns = static_cast<QLineSeries*>(series[0])->points();
    const QList<QPointF> overlaps = static_cast<QLineSeries*>(series[1])->points();
    ASSERT_EQ(returns.size(), 6);
    ASSERT_EQ(overlaps.size(), 6);
    for (int r = 0; r < 6; ++r) {
        // Each point has the distance as a share of the neurons, r/N, on the horizontal axis and
        // not the distance itself.
        EXPECT_EQ(returns[r], QPointF(expected.Rows[r].Share, expected.Rows[r].ReturnShare));
        EXPECT_EQ(overlaps[r], QPointF(expected.Rows[r].Share, expected.Rows[r].MeanOverlap));
    }

    QTemporaryDir folder;
    const QString file = folder.filePath("einzugsbereich.csv");
    ASSERT_TRUE(Dialog.findChild<QPushButton*>("SaveButton")->isEnabled());
    ASSERT_TRUE(Dialog.SaveTable(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string text = saved.readAll().toStdString();
    EXPECT_EQ(text, BasinCsv(expected.Rows));
    EXPECT_EQ(text.substr(0, text.find('\n')), "r,r/N,return_share,mean_overlap");
}

TEST_F(Basin, TakesTheNetworkAsItIsAtTheStart) {
    // Replaced after the dialog opened, by a larger network.
    const std::unique_ptr<Net> other = LearntNet(2, 8);
    // The dialog was built on the 6 x 6 network and must now ask again. The new one has 8 x 6 = 48
    // neurons and two patterns, so pattern 1 still exists.
    Shown = other.get();
    Dialog.findChild<QSpinBox*>("ToBox")->setValue(9);
    Dialog.Start();
    BasinSetup setup = Expected();
    // With a step of 3 this leaves the distances 0, 3, 6 and 9.
    setup.DistanceTo = 9;
    EXPECT_EQ(BasinCsv(Dialog.Rows()), BasinCsv(RunBasin(*other, setup).Rows));
}

TEST_F(Basin, AnEmptySeedIsDrawnAndToldAfterwards) {
    Dialog.findChild<QLineEdit*>("SeedEdit")->clear();
    // Setup() must accept the empty field as well and still read the other ones.
    const BasinSetup drawn = Dialog.Setup();
    // The largest 64-bit value, 2^64 - 1, must pass without loss, and blanks around it are
    // ignored.
    Dialog.findChild<QLineEdit*>("SeedEdit")->setText(" 18446744073709551615 ");
    EXPECT_EQ(Dialog.Setup().Seed, 18446744073709551615u);

    Dialog.findChild<QLineEdit*>("SeedEdit")->clear();
    Dialog.Start();
    const QString status = Dialog.findChild<QLabel*>("Status")->text();
    // Takes what follows "Startwert " and cuts off the full stop: "... Startwert 5." gives "5".
    const QString told = status.section(QStringLiteral("Startwert "), 1).chopped(1);
    bool read = false;
    BasinSetup setup = Expected();
    setup.Seed = told.toULongLong(&read);
    ASSERT_TRUE(read) << status.toStdString();
    // Running the lab again with the seed from the status line gives the same table, so a drawn
    // seed can be used to repeat an experiment.
    EXPECT_EQ(BasinCsv(Dialog.Rows()), BasinCsv(RunBasin(*Network, setup).Rows));
    EXPECT_EQ(drawn.Pattern, 1);
    EXPECT_EQ(drawn.DistanceTo, 15);
}

// What is lacking at the start: with `network` false the dialog gets null, otherwise a network
// with `patterns` patterns.
struct Missing {
    const char* name;
    bool network;
    int patterns;
    friend void PrintTo(const Missing& m, std::ostream* os) { *os << m.name; }
};

class BasinWithout : public Basin, public testing::WithParamInterface<Missing> {};

TEST_P(BasinWithout, GoesToTheErrorReportAndKeepsTheTable) {
    // The first run fills the table, so that there is something the failing run could destroy.
    Dialog.Start();
    const std::string table = BasinCsv(Dialog.Rows());
    const std::unique_ptr<Net> bare = LearntNet(GetParam().patterns);
    Shown = GetParam().network ? bare.get() : nullptr;
    // The driver gets no steps, since this failure goes to the callback and not to a message box
    // of the dialog.
    ModalDriver driver(std::vector<ModalDriver::Step>{}, 5000);
    Dialog.Start();
    EXPECT_EQ(Reports, 1);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(BasinCsv(Dialog.Rows()), table);
}

INSTANTIATE_TEST_SUITE_P(Start, BasinWithout,
                         testing::Values(Missing{"Network", false, 3},
                                         Missing{"Patterns", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Field values that must be refused, with the exact text of the message. The fields not named here
// keep the values of SetUp().
struct BadSetup {
    const char* name;
    const char* seed;
    int pattern, from, to;
    QString message;
    friend void PrintTo(const BadSetup& b, std::ostream* os) { *os << b.name; }
};

class BasinInput : public Basin, public testing::WithParamInterface<BadSetup> {};

// Refused input must leave everything from the last good run in place: the rows, the radius and
// the network.
TEST_P(BasinInput, GetsAMessageAndKeepsTheTableAndTheNetwork) {
    Dialog.Start();
    const std::string table = BasinCsv(Dialog.Rows());
    const QString radius = Dialog.findChild<QLabel*>("RadiusLabel")->text();
    const std::string network = FileOf(*Network);
    const BadSetup& bad = GetParam();
    Dialog.findChild<QLineEdit*>("SeedEdit")->setText(bad.seed);
    Dialog.findChild<QSpinBox*>("PatternBox")->setValue(bad.pattern);
    // A spin box clamps setValue() to its range, so the case with 37 works only because the box
    // itself lets 37 through to the dialog's check.
    Dialog.findChild<QSpinBox*>("FromBox")->setValue(bad.from);
    Dialog.findChild<QSpinBox*>("ToBox")->setValue(bad.to);
    // The driver has to be in place before Start(), which does not return until the message box
    // has been closed.
    ModalDriver driver(ExpectMessage(bad.message));
    Dialog.Start();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(BasinCsv(Dialog.Rows()), table);
    EXPECT_EQ(Dialog.findChild<QLabel*>("RadiusLabel")->text(), radius);
    EXPECT_EQ(FileOf(*Network), network);
    EXPECT_EQ(Reports, 0);
}

// The values lie just past their limits where there is one: 18446744073709551616 is 2^64, pattern
// 3 follows the stored 0 to 2, and 37 is one more than the 36 neurons.
INSTANTIATE_TEST_SUITE_P(
    Fields, BasinInput,
    testing::Values(BadSetup{"SeedText", "fünf", 1, 0, 15, InvalidValues},
                    BadSetup{"NegativeSeed", "-5", 1, 0, 15, InvalidValues},
                    BadSetup{"SeedBeyond64Bits", "18446744073709551616", 1, 0, 15, InvalidValues},
                    BadSetup{"PatternBeyondTheStored", "5", 3, 0, 15,
                             "Die Musternummer liegt außerhalb der gespeicherten Muster."},
                    BadSetup{
                        "DistanceBeyondN", "5", 1, 0, 37,
                        "Der größte Abstand darf nicht größer als die Zahl der Neuronen sein."},
                    BadSetup{"RangeBackwards", "5", 1, 9, 3,
                             "Der größte Abstand darf nicht kleiner als der kleinste sein."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Basin, TheRadiusIsMarkedAtItsShareAndNoneIsNotMarked) {
    // The values of a row are distance, share of N, share of returns and mean overlap. At 9 the
    // share of returns is 0.95 and holds, at 18 it is 0.4 and falls short, so the radius is 9.
    Dialog.ShowTable({{0, 0, 1, 1}, {9, 0.25, 0.95, 0.9}, {18, 0.5, 0.4, 0.2}}, 36);
    EXPECT_EQ(Dialog.Radius(), 9);
    EXPECT_EQ(Dialog.findChild<QLabel*>("RadiusLabel")->text(), "Einzugsradius: 9 (R/N = 0.25)");
    ASSERT_EQ(Dialog.Marks().size(), 1);
    EXPECT_EQ(Dialog.Marks()[0].At, 0.25);
    EXPECT_EQ(Dialog.Marks()[0].Label, "Einzugsradius 9");

    // Even the first row falls short, so the radius is -1. The mark of the table before must go as
    // well.
    Dialog.ShowTable({{3, 3.0 / 36, 0.5, 0.6}}, 36);
    EXPECT_EQ(Dialog.Radius(), -1);
    EXPECT_EQ(Dialog.findChild<QLabel*>("RadiusLabel")->text(), "Einzugsradius: keiner");
    EXPECT_TRUE(Dialog.Marks().isEmpty());
}

// Rows of an experiment that was cancelled, with the radius text they allow.
struct Partial {
    const char* name;
    std::vector<BasinRow> rows;
    QString label;
    friend void PrintTo(const Partial& p, std::ostream* os) { *os << p.name; }
};

class BasinCancelled : public Basin, public testing::WithParamInterface<Partial> {};

// Cancelled rows tell the radius where one of them fell short, else only a lower bound.
TEST_P(BasinCancelled, TellsTheRadiusOnlyWhereTheRowsDo) {
    // False tells the dialog that the rows are not the whole experiment.
    Dialog.ShowTable(GetParam().rows, 36, false);
    EXPECT_EQ(Dialog.findChild<QLabel*>("RadiusLabel")->text(), GetParam().label);
    EXPECT_TRUE(Dialog.findChild<QPushButton*>("SaveButton")->isEnabled());
}

// A share of returns of 0.9 still holds and 0.89 does not. If all rows held, the radius might lie
// further out and is unknown; if a row fell short, the last one before it settles the radius.
INSTANTIATE_TEST_SUITE_P(
    Rows, BasinCancelled,
    testing::Values(Partial{"AllHeld",
                            {{0, 0, 1, 1}, {9, 0.25, 0.9, 0.9}},
                            "Einzugsradius: unbekannt (abgebrochen)"},
                    Partial{"LastFellShort",
                            {{0, 0, 1, 1}, {9, 0.25, 0.89, 0.9}},
                            "Einzugsradius: 0 (R/N = 0)"},
                    Partial{"FirstFellShort", {{0, 0, 0.5, 1}}, "Einzugsradius: keiner"}),
    [](const auto& info) { return std::string(info.param.name); });

// The regional separator while it lives, as the program's application object takes it.
struct RegionalSeparator {
    // Read from the system's locale, which follows the environment of the test process. The
    // separator is shared by the whole process.
    RegionalSeparator() { SetDecimalSeparator(QLocale::system().decimalPoint().front().unicode()); }
    // Sets the point and not whatever was there before, because the other tests expect numbers
    // with a point.
    ~RegionalSeparator() { SetDecimalSeparator(U'.'); }
};

// A radius of -1 stands for none.
struct RadiusCase {
    const char* name;
    int radius, neurons;
    QString text;
    friend void PrintTo(const RadiusCase& c, std::ostream* os) { *os << c.name; }
};

class BasinRadiusText : public testing::TestWithParam<RadiusCase> {};

TEST_P(BasinRadiusText, NamesTheRadiusAndItsShareInTheRegionalForm) {
    const RegionalSeparator regional;
    // RadiusText needs no dialog, so these tests do without the fixture.
    EXPECT_EQ(BasinDialog::RadiusText(GetParam().radius, GetParam().neurons), GetParam().text);
}

// The share is written without needless decimals: 190/400 gives 0.475, but 36/36 gives 1. These
// texts need a locale that uses a decimal point.
INSTANTIATE_TEST_SUITE_P(
    Texts, BasinRadiusText,
    testing::Values(RadiusCase{"None", -1, 400, "Einzugsradius: keiner"},
                    RadiusCase{"Zero", 0, 400, "Einzugsradius: 0 (R/N = 0)"},
                    RadiusCase{"Part", 190, 400, "Einzugsradius: 190 (R/N = 0.475)"},
                    RadiusCase{"Whole", 36, 36, "Einzugsradius: 36 (R/N = 1)"}),
    [](const auto& info) { return std::string(info.param.name); });

// CTest runs these under LC_ALL=de_DE.UTF-8.
INSTANTIATE_TEST_SUITE_P(German, BasinRadiusText,
                         testing::Values(RadiusCase{"Comma", 190, 400,
                                                    "Einzugsradius: 190 (R/N = 0,475)"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ormasto
