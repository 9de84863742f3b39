// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/experiments/CapacityDialog.h"

#include "lab/Capacity.h"
#include "platform/NumberText.h"
#include "tests/ui/ModalDriver.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace ormasto {
namespace {

// Drives the capacity dialog through its named child widgets and compares its rows, curves, marks
// and saved tables with what the lab gives for the same setup. The fixture fills in a small
// experiment with a fixed seed, and the derived suites change a few fields per case. Start() runs
// the experiment, while ShowTable() puts made-up rows on the chart without a run. Tests of refused
// input run once first, so that there is a table to keep, and set up their ModalDriver before the
// second Start(), which waits for the message box.
QList<QLineSeries*> Lines(const CapacityDialog& dialog) {
    QList<QLineSeries*> lines;
    for (QAbstractSeries* series : dialog.findChild<QChartView*>("Chart")->chart()->series())
        lines.append(static_cast<QLineSeries*>(series));
    return lines;
}

// The legend's entries that are shown, in order, once the legend has laid out some.
QStringList LegendNames(const CapacityDialog& dialog) {
    const QList<QLegendMarker*> markers =
        dialog.findChild<QChartView*>("Chart")->chart()->legend()->markers();
    const auto shown = [&] {
        return std::ranges::any_of(markers, [](QLegendMarker* m) { return m->isVisible(); });
    };
    // The legend lays out its entries only once events are handled, so they are waited for. If
    // none appears, the expectation fails and the list returned is empty.
    EXPECT_TRUE(QTest::qWaitFor(shown));
    QStringList names;
    for (const QLegendMarker* marker : markers)
        if (marker->isVisible())
            names.append(marker->label());
    return names;
}

// Indexed by the value of RuleKind, so the order must be that of the enum: Hebb, pseudo-inverse,
// Storkey, polynomial, exponential.
const char* const RuleBoxNames[] = {"HebbBox", "PseudoInverseBox", "StorkeyBox", "PolynomialBox",
                                    "ExponentialBox"};

// Gives null if the dialog has no box of that name, which the callers do not test for.
QCheckBox* RuleBox(const QWidget& dialog, RuleKind kind) {
    return dialog.findChild<QCheckBox*>(RuleBoxNames[static_cast<int>(kind)]);
}

void CheckRules(const QWidget& dialog, const std::vector<RuleKind>& kinds) {
    // All boxes are cleared first, because Hebb is checked from the start and would otherwise slip
    // into every choice.
    for (const char* name : RuleBoxNames)
        dialog.findChild<QCheckBox*>(name)->setChecked(false);
    for (const RuleKind kind : kinds)
        RuleBox(dialog, kind)->setChecked(true);
}

// A 4 x 4 grid with P = 2, 4 and 6 and four trials each: small enough to run in every test, and
// with three rows per rule.
class Capacity : public testing::Test {
protected:
    void SetUp() override {
        Dialog.findChild<QSpinBox*>("FromBox")->setValue(2);
        Dialog.findChild<QSpinBox*>("ToBox")->setValue(6);
        Dialog.findChild<QSpinBox*>("StepBox")->setValue(2);
        Dialog.findChild<QSpinBox*>("TrialsBox")->setValue(4);
        // The fixed seed makes the trials repeatable, so that the lab can be run a second time for
        // the expected rows.
        Dialog.findChild<QLineEdit*>("SeedEdit")->setText("5");
    }
    CapacityDialog Dialog{nullptr, 4, 4};
};

TEST_F(Capacity, RunsTheLabsExperimentPlotsItAndSavesItsTable) {
    // SetUp() leaves the noise alone, so this default is what the expected setup below has to
    // repeat.
    EXPECT_EQ(Dialog.findChild<QLineEdit*>("NoiseEdit")->text(), "10");
    EXPECT_FALSE(Dialog.findChild<QPushButton*>("SaveButton")->isEnabled());
    Dialog.Start();

    // Names no rule, which stands for Hebb alone. This is the form the dialog uses as long as no
    // other rule is checked.
    const std::vector<CapacityRow> expected = RunCapacity({.Columns = 4,
                                                           .Rows = 4,
                                                           .PatternsFrom = 2,
                                                           .PatternsTo = 6,
                                                           .PatternsStep = 2,
                                                           .NoisePercent = 10,
                                                           .Trials = 4,
                                                           .StepFactor = 10,
                                                           .Seed = 5})
                                                  .Rows;
    // One row for each P; the indices below depend on it.
    ASSERT_EQ(Dialog.Rows().size(), 3u);
    EXPECT_EQ(CapacityCsv(Dialog.Rows()), CapacityCsv(expected));
    EXPECT_TRUE(Dialog.findChild<QPushButton*>("SaveButton")->isEnabled());

    QChart* chart = Dialog.findChild<QChartView*>("Chart")->chart();
    const QList<QAbstractSeries*> series = chart->series();
    ASSERT_EQ(series.size(), 3);
    // Gives the points of one curve. The series are the mean overlap, the share recalled without
    // error and the limit line, in this order.
    const auto points = [&](int s) { return static_cast<QLineSeries*>(series[s])->points(); };
    ASSERT_EQ(points(0).size(), 3);
    ASSERT_EQ(points(1).size(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(points(0)[r], QPointF(expected[r].Load, expected[r].MeanOverlap));
        EXPECT_EQ(points(1)[r], QPointF(expected[r].Load, expected[r].PerfectShare));
    }
    // The limit line stands upright at 0.138.
    ASSERT_EQ(points(2).size(), 2);
    // Two points with the same load make the line vertical; the last check sees to it that it has
    // a height.
    EXPECT_EQ(points(2)[0].x(), CapacityDialog::TextbookLimit);
    EXPECT_EQ(points(2)[1].x(), CapacityDialog::TextbookLimit);
    EXPECT_LT(points(2)[0].y(), points(2)[1].y());

    QTemporaryDir folder;
    const QString file = folder.filePath("kapazitaet.csv");
    ASSERT_TRUE(Dialog.SaveTable(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file must hold the table exactly as the lab writes it, byte for byte.
    EXPECT_EQ(saved.readAll().toStdString(), CapacityCsv(expected));
}

// With several rules the table has one block of rows per rule, and the same block structure must
// show in the curves and in the file.
TEST_F(Capacity, ComparedRulesRunTheSameTrialsInBlocksAndSaveTheirRuleColumn) {
    CheckRules(Dialog, {RuleKind::Hebb, RuleKind::PseudoInverse, RuleKind::Storkey,
                        RuleKind::DensePolynomial, RuleKind::DenseExponential});
    // Differs from the value of 16 that the field starts with, so the result shows that the field
    // is read. The degree stays at its initial 3.
    Dialog.findChild<QLineEdit*>("SharpnessEdit")->setText("8");
    Dialog.Start();

    const CapacitySetup setup{.Columns = 4,
                              .Rows = 4,
                              .PatternsFrom = 2,
                              .PatternsTo = 6,
                              .PatternsStep = 2,
                              .NoisePercent = 10,
                              .Trials = 4,
                              .StepFactor = 10,
                              .Seed = 5,
                              .Rules = {{RuleKind::Hebb},
                                        {RuleKind::PseudoInverse},
                                        {RuleKind::Storkey},
                                        {RuleKind::DensePolynomial, 3},
                                        {RuleKind::DenseExponential, 3, 8}}};
    const std::vector<CapacityRow> expected = RunCapacity(setup).Rows;
    // Five rules with three values of P each.
    ASSERT_EQ(Dialog.Rows().size(), 15u);
    // The setup goes along because a row holds only the index of its rule, and the setup says
    // which rule that is.
    EXPECT_EQ(CapacityCsv(Dialog.Rows(), setup), CapacityCsv(expected, setup));
    EXPECT_EQ(Dialog.findChild<QLabel*>("Status")->text(),
              "3 Werte von P für 5 Regeln mit je 4 Versuchen an 16 Neuronen, Startwert 5.");

    // Each rule's block is its pair of curves, the limit line after the first pair.
    const QList<QLineSeries*> lines = Lines(Dialog);
    // Five pairs of curves and the limit line.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[9]->name(), "Dichtes Gedächtnis (exponentiell), β = 8");
    for (int rule = 0; rule < 5; ++rule) {
        // The limit line holds index 2, so the first rule has 0 and 1 and every later one is
        // shifted by one: rule 1 has 3 and 4, rule 4 has 9 and 10.
        QLineSeries* overlap = lines[rule == 0 ? 0 : 1 + 2 * rule];
        QLineSeries* perfect = lines[rule == 0 ? 1 : 2 + 2 * rule];
        ASSERT_EQ(overlap->points().size(), 3);
        for (int r = 0; r < 3; ++r) {
            // The rows of a rule stand together, three to a block: row 1 of rule 2 is expected[7].
            const CapacityRow& row = expected[3 * rule + r];
            EXPECT_EQ(row.Rule, rule);
            EXPECT_EQ(overlap->points()[r], QPointF(row.Load, row.MeanOverlap));
            EXPECT_EQ(perfect->points()[r], QPointF(row.Load, row.PerfectShare));
        }
    }

    QTemporaryDir folder;
    const QString file = folder.filePath("kapazitaet.csv");
    ASSERT_TRUE(Dialog.SaveTable(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string text = saved.readAll().toStdString();
    EXPECT_EQ(text, CapacityCsv(expected, setup));
    // The last column appears because the setup names its rules.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "P,P/N,mean_overlap,perfect_share,mean_updates,rule");
}

TEST_F(Capacity, RowsOfARuleTheSetupLacksAreNotSaved) {
    // The setup has one rule, with index 0, while the row asks for index 1. The load is 2 of 16
    // neurons.
    Dialog.ShowTable({.Columns = 4, .Rows = 4, .Rules = {{RuleKind::Storkey}}},
                     {{.Patterns = 2, .Load = 0.125, .Rule = 1}});
    QTemporaryDir folder;
    const QString file = folder.filePath("kapazitaet.csv");
    ModalDriver driver(ExpectMessage("Die Tabelle konnte nicht gespeichert werden:\n" + file));
    // The failure must be told to the user and to the caller, and no partly written file may stay
    // behind.
    EXPECT_FALSE(Dialog.SaveTable(file));
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(Capacity, ASaveThatFailsSaysSoAndWritesNothing) {
    Dialog.Start();
    QTemporaryDir folder;
    // The folder "missing" is never made, so the file cannot be opened for writing.
    const QString file = folder.filePath("missing/kapazitaet.csv");
    ModalDriver driver(ExpectMessage("Die Tabelle konnte nicht gespeichert werden:\n" + file));
    EXPECT_FALSE(Dialog.SaveTable(file));
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(QFile::exists(file));
}

// Field values that must be refused. An empty message means that any text will do, as long as
// there is one.
struct BadSetup {
    const char* name;
    const char* noise;
    const char* seed;
    int from, to;
    QString message;
    friend void PrintTo(const BadSetup& b, std::ostream* os) { *os << b.name; }
};

class CapacityInput : public Capacity, public testing::WithParamInterface<BadSetup> {};

// The table of the first run must survive the refused second one.
TEST_P(CapacityInput, GetsAMessageAndKeepsTheTable) {
    Dialog.Start();
    const std::string table = CapacityCsv(Dialog.Rows());
    const BadSetup& bad = GetParam();
    Dialog.findChild<QLineEdit*>("NoiseEdit")->setText(bad.noise);
    Dialog.findChild<QLineEdit*>("SeedEdit")->setText(bad.seed);
    Dialog.findChild<QSpinBox*>("FromBox")->setValue(bad.from);
    Dialog.findChild<QSpinBox*>("ToBox")->setValue(bad.to);
    QString shown;
    // The text is only recorded here and compared later, since some cases do not fix its wording.
    // Pressing the button closes the box and lets Start() return.
    ModalDriver driver([&shown](QWidget* box) {
        shown = MessageText(box);
        QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
    });
    Dialog.Start();
    EXPECT_TRUE(driver.Done());
    if (bad.message.isEmpty())
        EXPECT_FALSE(shown.isEmpty());
    else
        EXPECT_EQ(shown, bad.message);
    EXPECT_EQ(CapacityCsv(Dialog.Rows()), table);
}

// The first three cases cannot be read as numbers of the right kind. The last two can, but a noise
// of 150 percent and a range from 6 down to 2 make no experiment.
INSTANTIATE_TEST_SUITE_P(Fields, CapacityInput,
                         testing::Values(BadSetup{"NoiseText", "zehn", "5", 2, 6, InvalidValues},
                                         BadSetup{"SeedText", "10", "fünf", 2, 6, InvalidValues},
                                         BadSetup{"NegativeSeed", "10", "-5", 2, 6, InvalidValues},
                                         // The lab's own message names the value.
                                         BadSetup{"NoiseAboveAll", "150", "5", 2, 6, QString()},
                                         BadSetup{"RangeBackwards", "10", "5", 6, 2, QString()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Capacity, HebbAloneIsCheckedAndGivesTheSetupOfOld) {
    EXPECT_TRUE(RuleBox(Dialog, RuleKind::Hebb)->isChecked());
    for (const RuleKind kind : {RuleKind::PseudoInverse, RuleKind::Storkey,
                                RuleKind::DensePolynomial, RuleKind::DenseExponential})
        EXPECT_FALSE(RuleBox(Dialog, kind)->isChecked());
    EXPECT_EQ(Dialog.findChild<QLineEdit*>("DegreeEdit")->text(), "3");
    // The sharpness starts at the number of neurons, 4 x 4 = 16.
    EXPECT_EQ(Dialog.findChild<QLineEdit*>("SharpnessEdit")->text(), "16");
    // The two parameters belong to the dense rules and cannot be typed while none of those is
    // checked.
    EXPECT_FALSE(Dialog.findChild<QLineEdit*>("DegreeEdit")->isEnabled());
    EXPECT_FALSE(Dialog.findChild<QLineEdit*>("SharpnessEdit")->isEnabled());
    EXPECT_FALSE(Dialog.findChild<QCheckBox*>("LogAxisBox")->isChecked());
    // Hebb alone is given as an empty list and not as a list with one rule, which keeps its setup
    // equal to one that names no rules.
    EXPECT_TRUE(Dialog.Setup().Rules.empty());
}

TEST_F(Capacity, TheSharpnessFollowsTheGridUntilOneIsTyped) {
    auto* sharpness = Dialog.findChild<QLineEdit*>("SharpnessEdit");
    Dialog.findChild<QSpinBox*>("ColumnsBox")->setValue(10);
    // 10 columns and the 4 rows from before make 40 neurons.
    EXPECT_EQ(sharpness->text(), "40");
    // Checking the rule enables the field, which a hidden keyboard entry below depends on.
    RuleBox(Dialog, RuleKind::DenseExponential)->setChecked(true);
    EXPECT_TRUE(sharpness->isEnabled());
    sharpness->selectAll();
    // Typed key by key because setText() does not count as an edit by the user for QLineEdit, and
    // the difference is what this test is about.
    QTest::keyClicks(sharpness, "7");
    Dialog.findChild<QSpinBox*>("RowsBox")->setValue(10);
    // The grid now has 100 neurons, but a value typed by the user is no longer overwritten.
    EXPECT_EQ(sharpness->text(), "7");
}

// The regional separator while it lives, as the program's application object takes it.
struct RegionalSeparator {
    // Applies to the whole process, so it is set only while a test needs it.
    RegionalSeparator() { SetDecimalSeparator(QLocale::system().decimalPoint().front().unicode()); }
    // Goes back to the point in any case, as the other tests write and expect it.
    ~RegionalSeparator() { SetDecimalSeparator(U'.'); }
};

// The boxes to check and the texts of the two parameters, with the list of rules they should give.
struct RuleChoice {
    const char* name;
    // The order here is that of the checking and need not be that of the result.
    std::vector<RuleKind> checked;
    const char* degree;
    const char* sharpness;
    std::vector<LearningRule> rules;
    friend void PrintTo(const RuleChoice& c, std::ostream* os) { *os << c.name; }
};

class CapacityRules : public Capacity, public testing::WithParamInterface<RuleChoice> {};

TEST_P(CapacityRules, ReachTheSetupInTheirOrderWithTheirParameters) {
    // Must be alive when Setup() reads the sharpness, which is written with a comma in the German
    // cases.
    const RegionalSeparator regional;
    CheckRules(Dialog, GetParam().checked);
    Dialog.findChild<QLineEdit*>("DegreeEdit")->setText(GetParam().degree);
    Dialog.findChild<QLineEdit*>("SharpnessEdit")->setText(GetParam().sharpness);
    // The rules come in the order of the boxes, whatever the order of checking. Storkey alone
    // passes with the degree "1" and the sharpness "0", though a dense rule would refuse both.
    EXPECT_EQ(Dialog.Setup().Rules, GetParam().rules);
}

// A parameter of a rule not checked is not read.
INSTANTIATE_TEST_SUITE_P(
    Fields, CapacityRules,
    testing::Values(
        RuleChoice{"HebbAlone", {RuleKind::Hebb}, "x", "x", {}},
        RuleChoice{"StorkeyAlone", {RuleKind::Storkey}, "1", "0", {{RuleKind::Storkey}}},
        RuleChoice{
            "FourInTheirOrder",
            {RuleKind::DensePolynomial, RuleKind::Storkey, RuleKind::Hebb, RuleKind::PseudoInverse},
            "5",
            "-1",
            {{RuleKind::Hebb},
             {RuleKind::PseudoInverse},
             {RuleKind::Storkey},
             {RuleKind::DensePolynomial, 5}}},
        RuleChoice{"DegreeBounds",
                   {RuleKind::DensePolynomial},
                   " 10",
                   "",
                   {{RuleKind::DensePolynomial, 10}}},
        RuleChoice{
            "LowestDegree", {RuleKind::DensePolynomial}, "2", "", {{RuleKind::DensePolynomial, 2}}},
        RuleChoice{"Sharpness",
                   {RuleKind::Hebb, RuleKind::DenseExponential},
                   "",
                   "2.5",
                   {{RuleKind::Hebb}, {RuleKind::DenseExponential, 3, 2.5}}},
        RuleChoice{"TinySharpness",
                   {RuleKind::DenseExponential},
                   "3",
                   "1E-300",
                   {{RuleKind::DenseExponential, 3, 1e-300}}}),
    [](const auto& info) { return std::string(info.param.name); });

// CTest runs these under LC_ALL=de_DE.UTF-8, where β is written with a comma.
INSTANTIATE_TEST_SUITE_P(German, CapacityRules,
                         testing::Values(RuleChoice{"CommaSharpness",
                                                    {RuleKind::DenseExponential},
                                                    "3",
                                                    "0,5",
                                                    {{RuleKind::DenseExponential, 3, 0.5}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The boxes and parameter texts that must be refused, with the exact message.
struct BadRule {
    const char* name;
    std::vector<RuleKind> checked;
    const char* degree;
    const char* sharpness;
    QString message;
    friend void PrintTo(const BadRule& b, std::ostream* os) { *os << b.name; }
};

class CapacityBadRules : public Capacity, public testing::WithParamInterface<BadRule> {};

TEST_P(CapacityBadRules, GetAMessageAndKeepTheTable) {
    Dialog.Start();
    const std::string table = CapacityCsv(Dialog.Rows());
    // Changed only after the first run, which used Hebb alone and gave the table to be kept.
    CheckRules(Dialog, GetParam().checked);
    Dialog.findChild<QLineEdit*>("DegreeEdit")->setText(GetParam().degree);
    Dialog.findChild<QLineEdit*>("SharpnessEdit")->setText(GetParam().sharpness);
    // Waits for the box that the second Start() opens, so it has to exist before that call.
    ModalDriver driver(ExpectMessage(GetParam().message));
    Dialog.Start();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(CapacityCsv(Dialog.Rows()), table);
}

// Defined ahead of the cases that use it, because objects in one file are initialised from top to
// bottom.
const QString NoRule = "Es ist keine Lernregel gewählt.";

// The degree must be a whole number from 2 to 10: those two pass in the suite above, while 1 and
// 11 fail here. The sharpness must be above 0, and 1E999 is more than a double can hold. One bad
// parameter spoils the whole choice, even with Hebb checked beside it.
INSTANTIATE_TEST_SUITE_P(
    Fields, CapacityBadRules,
    testing::Values(
        BadRule{"DegreeOne", {RuleKind::DensePolynomial}, "1", "16", InvalidValues},
        BadRule{"DegreeEleven", {RuleKind::DensePolynomial}, "11", "16", InvalidValues},
        BadRule{"DegreeText", {RuleKind::DensePolynomial}, "drei", "16", InvalidValues},
        BadRule{"DegreeReal", {RuleKind::DensePolynomial}, "3.5", "16", InvalidValues},
        BadRule{
            "DegreeEmpty", {RuleKind::Hebb, RuleKind::DensePolynomial}, "", "16", InvalidValues},
        BadRule{"SharpnessZero", {RuleKind::DenseExponential}, "3", "0", InvalidValues},
        BadRule{"SharpnessNegative", {RuleKind::DenseExponential}, "3", "-2", InvalidValues},
        BadRule{"SharpnessText", {RuleKind::DenseExponential}, "3", "groß", InvalidValues},
        BadRule{"SharpnessHuge", {RuleKind::DenseExponential}, "3", "1E999", InvalidValues},
        BadRule{"SharpnessEmpty", {RuleKind::DenseExponential}, "3", "", InvalidValues},
        BadRule{"NoRule", {}, "3", "16", NoRule}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows in blocks per rule, as the lab gives them, each rule's loads up to `widest`.
std::vector<CapacityRow> Blocks(int rules, int neurons, const std::vector<int>& patterns) {
    std::vector<CapacityRow> rows;
    // Each rule gets its own heights, 0.1 lower than the rule before, so a curve drawn from the
    // wrong block is noticed. The cast keeps the load from being cut to a whole number: 8 patterns
    // on 400 neurons give 0.02.
    for (int rule = 0; rule < rules; ++rule)
        for (const int p : patterns)
            rows.push_back({.Patterns = p,
                            .Load = static_cast<double>(p) / neurons,
                            .MeanOverlap = 1 - 0.1 * rule,
                            .PerfectShare = 0.5 - 0.1 * rule,
                            .Rule = rule});
    return rows;
}

// A comparison on 400 neurons. Its order is not that of RuleKind, which shows that the index in a
// row counts within this list and is not the enum's value.
const CapacitySetup Compared{.Columns = 20,
                             .Rows = 20,
                             .Rules = {{RuleKind::Hebb},
                                       {RuleKind::Storkey},
                                       {RuleKind::PseudoInverse},
                                       {RuleKind::DensePolynomial, 3}}};

TEST_F(Capacity, TheChartHasOnePairPerRuleNamedAndColouredByIt) {
    Dialog.show(); // a hidden chart's legend shows no entry
    Dialog.ShowTable(Compared, Blocks(4, 400, {8, 40, 200}));
    const QList<QLineSeries*> lines = Lines(Dialog);
    // Four pairs and the limit line at index 2.
    ASSERT_EQ(lines.size(), 9);
    // The first pair and the limit line keep their places; the other pairs follow them.
    const QList<QLineSeries*> pairs = {lines[0], lines[1], lines[3], lines[4],
                                       lines[5], lines[6], lines[7], lines[8]};
    const QStringList names = {"Hebb",
                               "Hebb: Anteil fehlerfrei erinnert",
                               "Storkey",
                               "Storkey: Anteil fehlerfrei erinnert",
                               "Pseudoinverse",
                               "Pseudoinverse: Anteil fehlerfrei erinnert",
                               "Dichtes Gedächtnis (Polynom), n = 3",
                               "Dichtes Gedächtnis (Polynom), n = 3: Anteil fehlerfrei erinnert"};
    // Collects one colour per rule. The set must end with four entries, so no two rules share one.
    QSet<QRgb> colours;
    for (int r = 0; r < 4; ++r) {
        QLineSeries* overlap = pairs[2 * r];
        QLineSeries* perfect = pairs[2 * r + 1];
        EXPECT_EQ(overlap->name(), names[2 * r]);
        EXPECT_EQ(perfect->name(), names[2 * r + 1]);
        // The two curves of a rule belong together by their colour and are told apart by the style
        // of the line.
        EXPECT_EQ(overlap->pen().color(), perfect->pen().color());
        EXPECT_NE(overlap->pen().style(), perfect->pen().style());
        colours.insert(overlap->pen().color().rgb());
        ASSERT_EQ(overlap->points().size(), 3);
        ASSERT_EQ(perfect->points().size(), 3);
        // The last load is 200/400 = 0.5 and the first 8/400 = 0.02; the heights are those that
        // Blocks() gave to rule r.
        EXPECT_EQ(overlap->points()[2], QPointF(0.5, 1 - 0.1 * r));
        EXPECT_EQ(perfect->points()[0], QPointF(0.02, 0.5 - 0.1 * r));
    }
    EXPECT_EQ(colours.size(), 4);
    EXPECT_TRUE(lines[2]->isVisible());
    // The legend names each rule once, by its overlap curve, and the limit line. The curves of
    // perfect recall have names but no entry.
    EXPECT_EQ(LegendNames(Dialog), QStringList({"Hebb", "Grenze 0.138", "Storkey", "Pseudoinverse",
                                                "Dichtes Gedächtnis (Polynom), n = 3"}));

    // A narrower comparison gives its pairs back; without Hebb there is no limit line.
    Dialog.ShowTable({.Columns = 20, .Rows = 20, .Rules = {{RuleKind::PseudoInverse}}},
                     Blocks(1, 400, {8, 40}));
    // One pair and the limit line remain. The curves are fetched anew because the pointers from
    // before may belong to pairs that have been removed.
    ASSERT_EQ(Lines(Dialog).size(), 3);
    EXPECT_EQ(Lines(Dialog)[0]->name(), "Pseudoinverse");
    EXPECT_EQ(Lines(Dialog)[0]->points().size(), 2);
    // The limit line keeps its place in the list and is only hidden, so the indices of the other
    // curves do not move.
    EXPECT_FALSE(Lines(Dialog)[2]->isVisible());
    EXPECT_EQ(LegendNames(Dialog), QStringList({"Pseudoinverse"}));
}

QList<double> MarkedLoads(const CapacityDialog& dialog) {
    QList<double> loads;
    for (const ChartMark& mark : dialog.Marks())
        loads.append(mark.At);
    return loads;
}

// The numbers of patterns give the loads on 400 neurons and so the reach of the axis; `labels`
// lists the marks expected on it, in order.
struct MarkCase {
    const char* name;
    std::vector<int> patterns;
    bool log;
    QStringList labels;
    friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }
};

class CapacityMarks : public Capacity, public testing::WithParamInterface<MarkCase> {};

// On 400 neurons: Hebb every pattern stable at 0.0835 (and the limit line at 0.138), Storkey
// 0.289, the pseudo-inverse 1, degree 3 at 11.1. The linear axis reaches 1.05 times the
// widest load, the logarithmic one from the power of ten below the loads to 1, 2 or 5 times a
// power of ten past 1.05 times the widest.
TEST_P(CapacityMarks, StandOnlyWhereTheirLoadIsOnTheAxis) {
    // Set before the table is shown, so the marks are chosen for the right axis from the start.
    Dialog.findChild<QCheckBox*>("LogAxisBox")->setChecked(GetParam().log);
    Dialog.ShowTable(Compared, Blocks(4, 400, GetParam().patterns));
    QStringList labels;
    for (const ChartMark& mark : Dialog.Marks())
        labels.append(mark.Label);
    EXPECT_EQ(labels, GetParam().labels);
    // The chart has only the axis in use as its horizontal one, so the first is the right one.
    const QAbstractAxis* axis =
        Dialog.findChild<QChartView*>("Chart")->chart()->axes(Qt::Horizontal).constFirst();
    // The common base class has no readable limits, so the axis is cast to the type that the case
    // has chosen.
    const auto [low, high] = GetParam().log
                                 ? std::pair(static_cast<const QLogValueAxis*>(axis)->min(),
                                             static_cast<const QLogValueAxis*>(axis)->max())
                                 : std::pair(static_cast<const QValueAxis*>(axis)->min(),
                                             static_cast<const QValueAxis*>(axis)->max());
    // The labels alone would not show a mark placed beyond the edge, so each load is also held
    // against the real limits of the axis.
    for (const double load : MarkedLoads(Dialog)) {
        EXPECT_GE(load, low);
        EXPECT_LE(load, high);
    }
}

// The texts of the marks as the chart writes them; each names the load up to which its rule is
// expected to hold.
const QString HebbStable = "Hebb: P = N/(2 ln N)";
const QString StorkeyMark = "Storkey: P = N/√(2 ln N)";
const QString PseudoMark = "Pseudoinverse: P = N";
const QString DenseMark = "Polynom: P = N²/(6 ln N)";

// 100 patterns give a load of 0.25 and an axis to 0.2625, short of Storkey's 0.289. 381 patterns
// reach 1.000125 and so just take in the mark at 1; 380 would end at 0.9975. On the logarithmic
// axis 180 patterns give 0.4725, rounded up to 0.5, and 4000 give 10.5, rounded up to 20. With 80
// as the fewest patterns the axis begins at 0.1, above Hebb's 0.0835.
INSTANTIATE_TEST_SUITE_P(
    Chart, CapacityMarks,
    testing::Values(
        MarkCase{"BelowStorkey", {4, 40, 100}, false, {HebbStable}},
        MarkCase{"PastStorkey", {4, 40, 200}, false, {HebbStable, StorkeyMark}},
        MarkCase{"PseudoInverseAtTheEdge", {4, 381}, false, {HebbStable, StorkeyMark, PseudoMark}},
        MarkCase{"LogToOne", {4, 40, 200}, true, {HebbStable, StorkeyMark, PseudoMark}},
        MarkCase{"LogToAHalf", {4, 180}, true, {HebbStable, StorkeyMark}},
        MarkCase{"LogToFive", {4, 900}, true, {HebbStable, StorkeyMark, PseudoMark}},
        MarkCase{"LogToTwenty", {4, 4000}, true, {HebbStable, StorkeyMark, PseudoMark, DenseMark}},
        MarkCase{"LogAboveHebb", {80, 900}, true, {StorkeyMark, PseudoMark}},
        MarkCase{"LogAboveHebbToTwenty", {80, 4400}, true, {StorkeyMark, PseudoMark, DenseMark}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Capacity, TheLogarithmicAxisTakesTheCurvesAndGivesThemBack) {
    Dialog.ShowTable(Compared, Blocks(4, 400, {4, 40, 200}));
    QChart* chart = Dialog.findChild<QChartView*>("Chart")->chart();
    // Both axes are found by name as children of the chart, whichever of them is in use.
    auto* linear = chart->findChild<QValueAxis*>("LoadAxis");
    auto* log = chart->findChild<QLogValueAxis*>("LogLoadAxis");
    ASSERT_NE(linear, nullptr);
    ASSERT_NE(log, nullptr);
    // Checks that every series hangs on the given axis and on one other, the vertical one, and
    // that the chart shows no second horizontal axis. A curve left on the old axis would be drawn
    // to the wrong scale.
    const auto everyLineOn = [&](QAbstractAxis* axis) {
        for (QAbstractSeries* series : chart->series())
            if (!series->attachedAxes().contains(axis) || series->attachedAxes().size() != 2)
                return false;
        return chart->axes(Qt::Horizontal) == QList<QAbstractAxis*>{axis};
    };
    EXPECT_TRUE(everyLineOn(linear));

    // The switch alone must move the curves, without a new table.
    QTest::mouseClick(Dialog.findChild<QCheckBox*>("LogAxisBox"), Qt::LeftButton);
    EXPECT_TRUE(everyLineOn(log));
    // The smallest load is 4/400 = 0.01, itself a power of ten. The axis may begin a trace below
    // it, by at most 0.2 percent, but not above it.
    EXPECT_NEAR(log->min(), 0.01, 0.01 * 0.002);
    EXPECT_LE(log->min(), 0.01);
    // 1.05 times the widest load of 0.5 is 0.525, and the next of the steps 1, 2 and 5 is 1.
    EXPECT_DOUBLE_EQ(log->max(), 1);
    EXPECT_EQ(log->base(), 10);
    // A row that ran after the switch lands on the logarithmic axis too.
    Dialog.ShowTable(Compared, Blocks(4, 400, {4, 40, 200, 4400}));
    EXPECT_TRUE(everyLineOn(log));
    // 4400/400 = 11, times 1.05 is 11.55, and the next step is 20.
    EXPECT_DOUBLE_EQ(log->max(), 20);

    QTest::mouseClick(Dialog.findChild<QCheckBox*>("LogAxisBox"), Qt::LeftButton);
    EXPECT_TRUE(everyLineOn(linear));
    // Back on the linear axis, the range must follow the table shown in the meantime and not the
    // one from before the switch.
    EXPECT_DOUBLE_EQ(linear->max(), 11 * 1.05);
}

// What is typed and chosen for the dynamics of the trials, with the values that Setup() should
// make of it.
struct Dynamics {
    const char* name;
    const char* temperature;
    int update; // the choice's index: 0 asynchronous, 1 synchronous
    double t;
    UpdateMode mode;
    friend void PrintTo(const Dynamics& d, std::ostream* os) { *os << d.name; }
};

class CapacityDynamics : public Capacity, public testing::WithParamInterface<Dynamics> {};

// The trials run at the temperature and in the mode chosen, as the lab runs them.
TEST_P(CapacityDynamics, ReachTheLabsTrials) {
    // The German cases write the temperature with a comma and need it for Setup() and for Start().
    const RegionalSeparator regional;
    Dialog.findChild<QLineEdit*>("TemperatureEdit")->setText(GetParam().temperature);
    Dialog.findChild<QComboBox*>("UpdateBox")->setCurrentIndex(GetParam().update);
    // Checked ahead of the run, so that a field read wrongly can be told from a run that ignores
    // it.
    EXPECT_EQ(Dialog.Setup().Temperature, GetParam().t);
    EXPECT_EQ(Dialog.Setup().Update, GetParam().mode);
    Dialog.Start();
    // Repeats the values of SetUp() and the dialog's defaults, and adds only the two fields under
    // test.
    const CapacitySetup setup{.Columns = 4,
                              .Rows = 4,
                              .PatternsFrom = 2,
                              .PatternsTo = 6,
                              .PatternsStep = 2,
                              .NoisePercent = 10,
                              .Trials = 4,
                              .StepFactor = 10,
                              .Seed = 5,
                              .Temperature = GetParam().t,
                              .Update = GetParam().mode};
    EXPECT_EQ(CapacityCsv(Dialog.Rows()), CapacityCsv(RunCapacity(setup).Rows));
}

// Synchronous updates are tried at temperature 0 only, since any higher one is refused with them.
// Blanks around the number are ignored.
INSTANTIATE_TEST_SUITE_P(Fields, CapacityDynamics,
                         testing::Values(Dynamics{"Hot", "0.5", 0, 0.5, UpdateMode::Async},
                                         Dynamics{"Synchronous", "0", 1, 0, UpdateMode::Sync},
                                         Dynamics{"BlankAroundZero", " 0 ", 1, 0,
                                                  UpdateMode::Sync}),
                         [](const auto& info) { return std::string(info.param.name); });

// CTest runs these under LC_ALL=de_DE.UTF-8, where T is written with a comma.
INSTANTIATE_TEST_SUITE_P(German, CapacityDynamics,
                         testing::Values(Dynamics{"CommaTemperature", "0,25", 0, 0.25,
                                                  UpdateMode::Async}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Capacity, StartsAtTemperatureZeroAsynchronousAndSoGivesTheTableOfOld) {
    EXPECT_EQ(Dialog.findChild<QLineEdit*>("TemperatureEdit")->text(), "0");
    const auto* update = Dialog.findChild<QComboBox*>("UpdateBox");
    // Stops the test if the number of choices is wrong, because the other tests pick the mode by
    // its index.
    ASSERT_EQ(update->count(), 2);
    EXPECT_EQ(update->itemText(0), "asynchron");
    EXPECT_EQ(update->itemText(1), "synchron");
    EXPECT_EQ(update->currentIndex(), 0);
    const CapacitySetup setup = Dialog.Setup();
    EXPECT_EQ(setup.Temperature, 0);
    EXPECT_EQ(setup.Update, UpdateMode::Async);
}

// The next widget that Tab reaches from `from`.
QWidget* NextByTab(QWidget* from) {
    QWidget* next = from->nextInFocusChain();
    // The focus chain is a ring that also holds widgets Tab passes over, such as labels. The walk
    // skips those and ends at `from` if it finds nothing else.
    while (next != from && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

// The README's screenshots type the fields in this order.
TEST_F(Capacity, TabGoesFromTheSeedToTheTemperatureAndTheUpdateModeAndOnToTheRules) {
    QWidget* seed = Dialog.findChild<QLineEdit*>("SeedEdit");
    QWidget* temperature = NextByTab(seed);
    EXPECT_EQ(temperature, Dialog.findChild<QLineEdit*>("TemperatureEdit"));
    QWidget* update = NextByTab(temperature);
    EXPECT_EQ(update, Dialog.findChild<QComboBox*>("UpdateBox"));
    // The first of the rule boxes must follow directly, with no other stop between.
    EXPECT_EQ(NextByTab(update), RuleBox(Dialog, RuleKind::Hebb));
}

// A temperature and an update mode that must be refused, alone or together, with the exact
// message.
struct BadDynamics {
    const char* name;
    const char* temperature;
    int update;
    QString message;
    friend void PrintTo(const BadDynamics& b, std::ostream* os) { *os << b.name; }
};

class CapacityBadDynamics : public Capacity, public testing::WithParamInterface<BadDynamics> {};

// Differs from the other tests of refused input only in the fields it changes; the table must be
// kept here too.
TEST_P(CapacityBadDynamics, GetAMessageAndKeepTheTable) {
    Dialog.Start();
    const std::string table = CapacityCsv(Dialog.Rows());
    Dialog.findChild<QLineEdit*>("TemperatureEdit")->setText(GetParam().temperature);
    Dialog.findChild<QComboBox*>("UpdateBox")->setCurrentIndex(GetParam().update);
    ModalDriver driver(ExpectMessage(GetParam().message));
    Dialog.Start();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(CapacityCsv(Dialog.Rows()), table);
}

// Shown for a pair of values of which each would be valid alone.
const QString OnlyCold = "Synchrone Schritte gibt es nur bei der Temperatur 0.";
const QString NotATemperature = "Die Temperatur muss eine Zahl von mindestens 0 sein.";

// 1E-300 is tiny but not 0, so it is refused with synchronous steps like 0.5. A negative number
// can be read and gets the message about temperatures, while text, an empty field and 1E999, which
// no double can hold, count as invalid values.
INSTANTIATE_TEST_SUITE_P(Fields, CapacityBadDynamics,
                         testing::Values(BadDynamics{"SynchronousWhenHot", "0.5", 1, OnlyCold},
                                         BadDynamics{"SynchronousBarelyHot", "1E-300", 1, OnlyCold},
                                         BadDynamics{"Negative", "-0.1", 0, NotATemperature},
                                         BadDynamics{"Text", "heiß", 0, InvalidValues},
                                         BadDynamics{"Empty", "", 0, InvalidValues},
                                         BadDynamics{"Huge", "1E999", 0, InvalidValues}),
                         [](const auto& info) { return std::string(info.param.name); });

// Before the load axis took its tick interval with its range, a table of a far larger load than
// the one before made an item for each of millions of ticks and froze the window.
TEST_F(Capacity, AFarWiderLoadAxisKeepsAFewTicks) {
    Dialog.show();
    const QList<QAbstractAxis*> axes =
        Dialog.findChild<QChartView*>("Chart")->chart()->axes(Qt::Horizontal);
    // The axis is picked by its name, and the check that follows must come before the iterator is
    // used.
    const auto load = std::ranges::find_if(
        axes, [](const QAbstractAxis* axis) { return axis->objectName() == "LoadAxis"; });
    ASSERT_NE(load, axes.end());
    const auto* axis = static_cast<const QValueAxis*>(*load);
    CapacitySetup setup;
    // With a single neuron the load equals the number of patterns, so huge loads need no huge
    // grid.
    setup.Columns = 1;
    setup.Rows = 1;
    // Goes from a narrow range to one a million times wider and back, so the tick interval must
    // follow in both directions.
    for (const int patterns : {1, 1000000, 1}) {
        setup.PatternsFrom = setup.PatternsTo = patterns;
        Dialog.ShowTable(setup, {CapacityRow{.Patterns = patterns, .Load = double(patterns)}});
        // Draws the dialog into a picture, which makes the chart lay out its ticks at once and not
        // at some later paint event.
        Dialog.grab();
        // The range divided by the interval is the number of steps between ticks. A range of 1.05
        // million, for example, needs an interval of at least 87500 to stay within 12.
        EXPECT_LE((axis->max() - axis->min()) / axis->tickInterval(), 12) << patterns;
    }
}

} // namespace
} // namespace ormasto
