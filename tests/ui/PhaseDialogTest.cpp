// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/experiments/PhaseDialog.h"

#include "lab/Phase.h"
#include "platform/NumberText.h"
#include "tests/ui/ModalDriver.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ormasto {
namespace {

// The regional separator while it lives, as the program's application object takes it.
struct RegionalSeparator {
    // Changes a setting of the whole process. A test makes a named object of this type first, so
    // that it holds until the test's end.
    RegionalSeparator() { SetDecimalSeparator(QLocale::system().decimalPoint().front().unicode()); }
    // Back to the point, which the texts of the other tests, such as "0.4", are written with.
    ~RegionalSeparator() { SetDecimalSeparator(U'.'); }
};

// Looks the field up by its object name. An unknown name gives null, so renaming a field in the
// dialog means renaming it here.
QLineEdit* Edit(const QWidget& dialog, const char* name) {
    return dialog.findChild<QLineEdit*>(name);
}

QSpinBox* Box(const QWidget& dialog, const char* name) {
    return dialog.findChild<QSpinBox*>(name);
}

// The setup of the fixture's fields: 3 pattern counts by 3 temperatures.
PhaseSetup Small() {
    // Temperatures 0, 0.2 and 0.4 with 1, 2 and 3 patterns make 9 cells, few enough to run the lab
    // anew in the tests that compare with it.
    PhaseSetup setup;
    setup.Capacity = {.Columns = 4,
                      .Rows = 4,
                      .PatternsFrom = 1,
                      .PatternsTo = 3,
                      .PatternsStep = 1,
                      .NoisePercent = 10,
                      .Trials = 3,
                      .StepFactor = 10,
                      .Seed = 5};
    setup.TemperatureFrom = 0;
    setup.TemperatureTo = 0.4;
    setup.TemperatureStep = 0.2;
    return setup;
}

class Phase : public testing::Test {
protected:
    // Sets only what differs from the dialog's defaults. Noise 10, step factor 10 and the lowest
    // temperature 0 are left as the dialog offers them, and the 4 x 4 grid comes from the
    // constructor; if one of these changes, Small must change too, or the tables no longer agree.
    void SetUp() override {
        Box(Dialog, "FromBox")->setValue(1);
        Box(Dialog, "ToBox")->setValue(3);
        Box(Dialog, "StepBox")->setValue(1);
        Edit(Dialog, "TemperatureToEdit")->setText("0.4");
        Edit(Dialog, "TemperatureStepEdit")->setText("0.2");
        Box(Dialog, "TrialsBox")->setValue(3);
        Edit(Dialog, "SeedEdit")->setText("5");
    }

    /* The colour of the cell of pattern-count index i and temperature index j. */
    QColor Cell(int i, int j) const {
        // Image rows count from the top, temperatures from the bottom: in a map 3 high, j = 0 is
        // image row 2 and j = 2 is image row 0.
        const QImage& map = Dialog.HeatMap();
        return map.pixelColor(i, map.height() - 1 - j);
    }

    PhaseDialog Dialog{nullptr, 4, 4};
};

TEST_F(Phase, RunsTheLabsDiagramPaintsEveryCellAndSavesItsTable) {
    // Nothing to save before the first run.
    EXPECT_FALSE(Dialog.findChild<QPushButton*>("SaveButton")->isEnabled());
    Dialog.Start();
    const PhaseSetup setup = Small();
    // The same setup and seed run directly in the lab give the reference, so the dialog has to
    // pass on each field unchanged to reach the same rows.
    const std::vector<PhaseRow> expected = RunPhase(setup).Rows;
    ASSERT_EQ(expected.size(), 9u);
    // Read as soon as Start returns, so the whole run must be in the table by then. Comparing the
    // CSV text covers all saved columns at once.
    EXPECT_EQ(PhaseCsv(Dialog.Rows(), setup), PhaseCsv(expected, setup));
    // Rows still on their way from the run add nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(Dialog.Rows().size(), 9u);
    EXPECT_TRUE(Dialog.findChild<QPushButton*>("SaveButton")->isEnabled());
    EXPECT_EQ(Dialog.findChild<QLabel*>("Status")->text(),
              "9 Punkte (3 Werte von P, 3 Temperaturen) mit je 3 Versuchen an 16 Neuronen, "
              "Startwert 5.");

    // The size comes first, since Cell counts rows from the map's height.
    ASSERT_EQ(Dialog.HeatMap().size(), QSize(3, 3));
    for (const PhaseRow& row : expected) {
        // Rounded rather than cut, because a quotient of such fractions can fall just below the
        // whole number it stands for.
        const int j = static_cast<int>(std::lround(row.Temperature / 0.2));
        // Pattern counts start at 1 in steps of 1, so P = 1 is column 0.
        EXPECT_EQ(Cell(row.Patterns - 1, j), PhaseColour(row.MeanOverlap))
            << "P = " << row.Patterns << ", T = " << row.Temperature;
    }

    QTemporaryDir folder;
    const QString file = folder.filePath("phasendiagramm.csv");
    ASSERT_TRUE(Dialog.SaveTable(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string text = saved.readAll().toStdString();
    EXPECT_EQ(text, PhaseCsv(expected, setup));
    // Without a rule of its own in the setup the table has four columns; a chosen rule adds a
    // fifth.
    EXPECT_EQ(text.substr(0, text.find('\n')), "P,P/N,T,mean_overlap");
}

TEST_F(Phase, CellsFillInRowByRowAndTheRestStaysClear) {
    const std::vector<PhaseRow> rows = RunPhase(Small()).Rows;
    // Hands over the first 4 of 9 rows, as a run under way would have them.
    Dialog.ShowTable(Small(), {rows.begin(), rows.begin() + 4});
    ASSERT_EQ(Dialog.HeatMap().size(), QSize(3, 3));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Rows come with the pattern count running fastest: row 3 is i = 0, j = 1, that is P =
            // 1 at T = 0.2. Four rows therefore fill the bottom line of the map and the first cell
            // above it.
            const int at = 3 * j + i;
            if (at < 4)
                EXPECT_EQ(Cell(i, j), PhaseColour(rows[at].MeanOverlap)) << i << ", " << j;
            else
                EXPECT_EQ(Cell(i, j).alpha(), 0) << i << ", " << j;
        }
}

TEST_F(Phase, RowsThatAreNoCellOfTheirSetupAreNotDrawnAndNotSaved) {
    PhaseSetup storkey = Small();
    storkey.Capacity.Rules = {{RuleKind::Storkey}};
    // Each row misses the grid in one way: 7 patterns lie beyond 1 to 3, T = 0.3 falls between 0.2
    // and 0.4, and rule 1 is past the setup's single rule, which has index 0. The loads fit their
    // counts, 7 / 16 and 2 / 16, so they are not what rules a row out.
    Dialog.ShowTable(storkey, {{.Patterns = 7, .Load = 0.4375, .Temperature = 0.2},
                               {.Patterns = 2, .Load = 0.125, .Temperature = 0.3},
                               {.Patterns = 2, .Load = 0.125, .Temperature = 0.2, .Rule = 1}});
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Cell(i, j).alpha(), 0) << i << ", " << j;
    QTemporaryDir folder;
    const QString file = folder.filePath("phasendiagramm.csv");
    // Set up before SaveTable, because the message box holds that call until someone closes it.
    ModalDriver driver(ExpectMessage("Die Tabelle konnte nicht gespeichert werden:\n" + file));
    EXPECT_FALSE(Dialog.SaveTable(file));
    EXPECT_TRUE(driver.Done());
    // A refused table must not leave an empty or half-written file behind.
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(Phase, AnEmptySeedIsDrawnFromTheClockAndToldAfterTheRun) {
    Edit(Dialog, "SeedEdit")->clear();
    Dialog.Start();
    // Anchored at the end of the status, where the seed stands last before the full stop.
    const QRegularExpressionMatch told = QRegularExpression(R"(, Startwert (\d+)\.$)")
                                             .match(Dialog.findChild<QLabel*>("Status")->text());
    ASSERT_TRUE(told.hasMatch());
    PhaseSetup setup = Small();
    // Running the lab again with the seed read from the status must give the same table; this
    // shows that the seed told is the one the run used.
    setup.Capacity.Seed = told.captured(1).toULongLong();
    EXPECT_EQ(PhaseCsv(Dialog.Rows(), setup), PhaseCsv(RunPhase(setup).Rows, setup));
}

TEST_F(Phase, ARuleOtherThanHebbIsTheSetupsOneRuleAndItsColumn) {
    // The rule's number serves as the index in the box, so the entries of the box must keep the
    // order of RuleKind.
    Dialog.findChild<QComboBox*>("RuleBox")->setCurrentIndex(static_cast<int>(RuleKind::Storkey));
    Dialog.Start();
    PhaseSetup setup = Small();
    setup.Capacity.Rules = {{RuleKind::Storkey}};
    const std::string csv = PhaseCsv(RunPhase(setup).Rows, setup);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "P,P/N,T,mean_overlap,rule");
    EXPECT_EQ(PhaseCsv(Dialog.Rows(), setup), csv);
}

TEST_F(Phase, TheTheoryIsMarkedAndNamedInTheLegend) {
    Dialog.show(); // a hidden chart's legend shows no entry
    Dialog.ShowTable(Small(), RunPhase(Small()).Rows);
    QChart* chart = Dialog.findChild<QChartView*>("Chart")->chart();
    const QList<QAbstractSeries*> series = chart->series();
    // The casts below are unchecked: they rely on the line being the first series and the point
    // the second, so a new series must not come before them.
    ASSERT_EQ(series.size(), 2);
    const QList<QPointF> line = static_cast<QLineSeries*>(series[0])->points();
    ASSERT_EQ(line.size(), 2);
    EXPECT_LE(line[0].x(), 0);
    // The line for T_c belongs to small loads, so it has to end before the load where the other
    // mark stands.
    EXPECT_LT(line[1].x(), PhaseDialog::CriticalLoad);
    for (const QPointF& point : line)
        EXPECT_EQ(point.y(), PhaseDialog::CriticalTemperature);
    EXPECT_EQ(static_cast<QScatterSeries*>(series[1])->points(),
              QList<QPointF>{QPointF(PhaseDialog::CriticalLoad, 0)});
    QStringList names;
    for (const QLegendMarker* marker : chart->legend()->markers())
        names.append(marker->label());
    EXPECT_EQ(names, QStringList({"T_c = 1 bei α → 0: darüber hat m = tanh(m/T) nur m = 0",
                                  "α_c = 0.138 bei T = 0 (Hebb)"}));
    // Both marks lie inside the axes, however small the grid's loads.
    const auto* load = static_cast<const QValueAxis*>(chart->axes(Qt::Horizontal).constFirst());
    const auto* temperature =
        static_cast<const QValueAxis*>(chart->axes(Qt::Vertical).constFirst());
    EXPECT_GT(load->max(), PhaseDialog::CriticalLoad);
    // The grid ends at T = 0.4 and the line lies at 1, so an axis fitted to the grid alone would
    // leave the line out.
    EXPECT_GT(temperature->max(), PhaseDialog::CriticalTemperature);
    EXPECT_LE(temperature->min(), 0);
}

// Pins down what a new dialog offers before anyone types. The fixture builds on several of these
// values, so a changed default can also break the tests that compare with Small.
TEST(PhaseDefaults, OfferTheGridAndTheDiagramOfTheTextbooks) {
    const PhaseDialog dialog(nullptr, 20, 20);
    EXPECT_EQ(Box(dialog, "ColumnsBox")->value(), 20);
    EXPECT_EQ(Box(dialog, "RowsBox")->value(), 20);
    EXPECT_EQ(Box(dialog, "FromBox")->value(), 1);
    EXPECT_EQ(Box(dialog, "ToBox")->value(), 80);
    EXPECT_EQ(Box(dialog, "StepBox")->value(), 4);
    EXPECT_EQ(Edit(dialog, "TemperatureFromEdit")->text(), "0");
    EXPECT_EQ(Edit(dialog, "TemperatureToEdit")->text(), "1.5");
    EXPECT_EQ(Edit(dialog, "TemperatureStepEdit")->text(), "0.1");
    EXPECT_EQ(Edit(dialog, "NoiseEdit")->text(), "10");
    EXPECT_EQ(Box(dialog, "TrialsBox")->value(), 20);
    EXPECT_EQ(Box(dialog, "StepFactorBox")->value(), 10);
    EXPECT_TRUE(Edit(dialog, "SeedEdit")->text().isEmpty());
    EXPECT_EQ(dialog.findChild<QComboBox*>("RuleBox")->currentText(), "Hebb");
    EXPECT_FALSE(Edit(dialog, "DegreeEdit")->isEnabled());
    EXPECT_FALSE(Edit(dialog, "SharpnessEdit")->isEnabled());
    // One per neuron: 20 * 20 = 400.
    EXPECT_EQ(Edit(dialog, "SharpnessEdit")->text(), "400");
    const PhaseSetup setup = dialog.Setup();
    // Hebb is expressed by an empty list of rules, not by an entry of its own.
    EXPECT_TRUE(setup.Capacity.Rules.empty());
    // From 0 to 1.5 in steps of 0.1, both ends included, makes 16. A step lost to rounding at the
    // upper end would give 15.
    EXPECT_EQ(Temperatures(setup).size(), 16u);
    // Before any run the map has the cells of the fields and none is painted.
    EXPECT_EQ(dialog.HeatMap().size(), QSize(20, 16));
    EXPECT_EQ(dialog.HeatMap().pixelColor(0, 0).alpha(), 0);
}

TEST_F(Phase, TheSharpnessFollowsTheGridUntilOneIsTyped) {
    auto* sharpness = Edit(Dialog, "SharpnessEdit");
    // The default is the number of neurons: 4 * 4 = 16 here, then 10 * 4 = 40 once the columns
    // change.
    EXPECT_EQ(sharpness->text(), "16");
    Box(Dialog, "ColumnsBox")->setValue(10);
    EXPECT_EQ(sharpness->text(), "40");
    // The field is enabled for this rule only, and a disabled field takes no keys.
    Dialog.findChild<QComboBox*>("RuleBox")->setCurrentIndex(
        static_cast<int>(RuleKind::DenseExponential));
    sharpness->selectAll();
    // Typed as keys, because QLineEdit reports these as an edit by the user and does not do so for
    // setText. The selection makes 7 replace the 40 instead of being added to it.
    QTest::keyClicks(sharpness, "7");
    Box(Dialog, "RowsBox")->setValue(10);
    // Following the grid would have given 10 * 10 = 100.
    EXPECT_EQ(sharpness->text(), "7");
}

// One set of texts for the fields and what Setup must make of them: rules is the expected list,
// empty for Hebb, and t holds the expected lowest temperature, highest temperature and step, in
// this order.
struct Choice {
    const char* name;
    RuleKind kind;
    const char* degree;
    const char* sharpness;
    const char* from;
    const char* to;
    const char* step;
    std::vector<LearningRule> rules;
    double t[3];
    // GoogleTest finds this by its name and prints the case's name in messages in place of the
    // object's bytes.
    friend void PrintTo(const Choice& c, std::ostream* os) { *os << c.name; }
};

class PhaseFields : public Phase, public testing::WithParamInterface<Choice> {};

// Enters a case's texts and reads them back through Setup alone, without a run. Texts also go into
// disabled fields, since setText works there too; in this way the cases show that "x", an empty
// text or a 0 for a parameter the rule does not use causes no error.
TEST_P(PhaseFields, ReachTheSetup) {
    // Made before Setup reads the texts, so that "0,5" is a number under a German locale.
    const RegionalSeparator regional;
    const Choice& choice = GetParam();
    Dialog.findChild<QComboBox*>("RuleBox")->setCurrentIndex(static_cast<int>(choice.kind));
    EXPECT_EQ(Edit(Dialog, "DegreeEdit")->isEnabled(), choice.kind == RuleKind::DensePolynomial);
    EXPECT_EQ(Edit(Dialog, "SharpnessEdit")->isEnabled(),
              choice.kind == RuleKind::DenseExponential);
    Edit(Dialog, "DegreeEdit")->setText(choice.degree);
    Edit(Dialog, "SharpnessEdit")->setText(choice.sharpness);
    Edit(Dialog, "TemperatureFromEdit")->setText(choice.from);
    Edit(Dialog, "TemperatureToEdit")->setText(choice.to);
    Edit(Dialog, "TemperatureStepEdit")->setText(choice.step);
    const PhaseSetup setup = Dialog.Setup();
    // A field that is not read leaves its default: the exponential case has "1" as its degree and
    // still expects 3.
    EXPECT_EQ(setup.Capacity.Rules, choice.rules);
    // Compared exactly, so a text must give the very double that the compiler makes of the same
    // literal.
    EXPECT_EQ(setup.TemperatureFrom, choice.t[0]);
    EXPECT_EQ(setup.TemperatureTo, choice.t[1]);
    EXPECT_EQ(setup.TemperatureStep, choice.t[2]);
    // The fixture's seed and the default noise must come through whatever rule and temperatures
    // are set.
    EXPECT_EQ(setup.Capacity.Seed, 5u);
    EXPECT_EQ(setup.Capacity.NoisePercent, 10);
}

// A parameter of a rule not chosen is not read.
INSTANTIATE_TEST_SUITE_P(
    Fields, PhaseFields,
    testing::Values(Choice{"Hebb", RuleKind::Hebb, "x", "x", "0", "1.5", "0.1", {}, {0, 1.5, 0.1}},
                    Choice{"PseudoInverse",
                           RuleKind::PseudoInverse,
                           "",
                           "",
                           " 0.5",
                           "0.5 ",
                           "1",
                           {{RuleKind::PseudoInverse}},
                           {0.5, 0.5, 1}},
                    Choice{"Polynomial",
                           RuleKind::DensePolynomial,
                           "4",
                           "0",
                           "1E-3",
                           "2",
                           "0.25",
                           {{RuleKind::DensePolynomial, 4}},
                           {0.001, 2, 0.25}},
                    Choice{"Exponential",
                           RuleKind::DenseExponential,
                           "1",
                           "2.5",
                           "0",
                           "1",
                           "0.5",
                           {{RuleKind::DenseExponential, 3, 2.5}},
                           {0, 1, 0.5}}),
    [](const auto& info) { return std::string(info.param.name); });

// CTest runs these under LC_ALL=de_DE.UTF-8, where the fields are written with a comma.
INSTANTIATE_TEST_SUITE_P(German, PhaseFields,
                         testing::Values(Choice{"CommaTemperatures",
                                                RuleKind::DenseExponential,
                                                "",
                                                "0,5",
                                                "0,2",
                                                "1,5",
                                                "0,05",
                                                {{RuleKind::DenseExponential, 3, 0.5}},
                                                {0.2, 1.5, 0.05}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The texts a new dialog must show for its highest temperature and its step.
struct Regional {
    const char* name;
    const char* to;
    const char* step;
    friend void PrintTo(const Regional& r, std::ostream* os) { *os << r.name; }
};

class PhaseRegional : public testing::TestWithParam<Regional> {};

TEST_P(PhaseRegional, OffersTheTemperaturesInTheRegionalForm) {
    // Stands before the dialog, whose fields get their texts when it is built; set afterwards, it
    // would come too late for them.
    const RegionalSeparator regional;
    const PhaseDialog dialog(nullptr, 20, 20);
    EXPECT_EQ(Edit(dialog, "TemperatureToEdit")->text(), GetParam().to);
    EXPECT_EQ(Edit(dialog, "TemperatureStepEdit")->text(), GetParam().step);
}

// CTest runs these under LC_ALL=de_DE.UTF-8.
INSTANTIATE_TEST_SUITE_P(German, PhaseRegional, testing::Values(Regional{"Comma", "1,5", "0,1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// One field with a text the dialog must refuse. For FromBox the text is not used, as the test sets
// a number there.
struct BadField {
    const char* name;
    const char* field;
    const char* text;
    QString message; // empty: the lab's own, which names the value
    friend void PrintTo(const BadField& b, std::ostream* os) { *os << b.name; }
};

class PhaseBadFields : public Phase, public testing::WithParamInterface<BadField> {};

// A good run comes first so that there is something to lose. Then one field is spoilt and Start
// called again, which must show a message and leave the rows, the map and the status of the first
// run as they were.
TEST_P(PhaseBadFields, GetAMessageAndKeepTheTableAndTheMap) {
    Dialog.Start();
    const std::string table = PhaseCsv(Dialog.Rows(), Small());
    const QImage map = Dialog.HeatMap();
    const QString status = Dialog.findChild<QLabel*>("Status")->text();
    const BadField& bad = GetParam();
    if (std::string(bad.field) == "FromBox") {
        // Above the highest count of 3 from the fixture, so the range of patterns runs backwards.
        Box(Dialog, "FromBox")->setValue(5);
    } else if (std::string(bad.field) == "DegreeEdit") {
        // The degree is read for this rule only; under Hebb the bad text would go unnoticed and no
        // message would come.
        Dialog.findChild<QComboBox*>("RuleBox")->setCurrentIndex(
            static_cast<int>(RuleKind::DensePolynomial));
        Edit(Dialog, "DegreeEdit")->setText(bad.text);
    } else if (std::string(bad.field) == "SharpnessEdit") {
        Dialog.findChild<QComboBox*>("RuleBox")->setCurrentIndex(
            static_cast<int>(RuleKind::DenseExponential));
        Edit(Dialog, "SharpnessEdit")->setText(bad.text);
    } else {
        Edit(Dialog, bad.field)->setText(bad.text);
    }
    QString shown;
    // Waits for the message box, notes its text and presses its button so that Start can return.
    // The text is kept for after the run, when it is compared.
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
    // Written with the setup of the first run, since the fields now hold the bad value.
    EXPECT_EQ(PhaseCsv(Dialog.Rows(), Small()), table);
    EXPECT_EQ(Dialog.HeatMap(), map);
    EXPECT_EQ(Dialog.findChild<QLabel*>("Status")->text(), status);
}

// Some texts are no numbers at all, others are numbers out of range: 1E999 exceeds a double, and a
// lowest temperature of 1 lies above the highest, 0.4. A step of 1E-7 up to 0.4 asks for about 4
// million temperatures at 3 pattern counts each, about 12 million cells.
INSTANTIATE_TEST_SUITE_P(
    Fields, PhaseBadFields,
    testing::Values(BadField{"NoiseText", "NoiseEdit", "zehn", InvalidValues},
                    BadField{"NoiseAboveAll", "NoiseEdit", "150", QString()},
                    BadField{"SeedText", "SeedEdit", "fünf", InvalidValues},
                    BadField{"NegativeSeed", "SeedEdit", "-5", InvalidValues},
                    BadField{"TemperatureText", "TemperatureFromEdit", "kalt", InvalidValues},
                    BadField{"TemperatureEmpty", "TemperatureToEdit", "", InvalidValues},
                    BadField{"TemperatureHuge", "TemperatureToEdit", "1E999", InvalidValues},
                    BadField{"TemperatureNegative", "TemperatureFromEdit", "-0.1",
                             "Die Temperatur muss eine Zahl von mindestens 0 sein."},
                    BadField{"TemperaturesBackwards", "TemperatureFromEdit", "1",
                             "Die höchste Temperatur darf nicht kleiner als die niedrigste sein."},
                    BadField{"TemperatureStepZero", "TemperatureStepEdit", "0",
                             "Die Schrittweite der Temperatur muss größer als 0 sein."},
                    BadField{"TemperatureStepNegative", "TemperatureStepEdit", "-0.1",
                             "Die Schrittweite der Temperatur muss größer als 0 sein."},
                    BadField{"TooManyCells", "TemperatureStepEdit", "1E-7",
                             "Das Phasendiagramm hat zu viele Punkte."},
                    BadField{"PatternsBackwards", "FromBox", "", QString()},
                    BadField{"DegreeOne", "DegreeEdit", "1", InvalidValues},
                    BadField{"DegreeText", "DegreeEdit", "drei", InvalidValues},
                    BadField{"SharpnessZero", "SharpnessEdit", "0", InvalidValues},
                    BadField{"SharpnessText", "SharpnessEdit", "groß", InvalidValues}),
    [](const auto& info) { return std::string(info.param.name); });

// An overlap and the colour it must get.
struct Shade {
    const char* name;
    double overlap;
    QColor colour;
    friend void PrintTo(const Shade& s, std::ostream* os) { *os << s.name; }
};

class PhaseColours : public testing::TestWithParam<Shade> {};

TEST_P(PhaseColours, FollowTheScale) {
    EXPECT_EQ(PhaseColour(GetParam().overlap), GetParam().colour);
}

// Values outside 0 to 1 take the colour of the nearer end: -0.8 that of 0 and 1.5 that of 1. NaN,
// which compares with nothing, is given the dark end too.
INSTANTIATE_TEST_SUITE_P(Scale, PhaseColours,
                         testing::Values(Shade{"Zero", 0, QColor(0x44, 0x01, 0x54)},
                                         Shade{"Half", 0.5, QColor(0x21, 0x91, 0x8c)},
                                         Shade{"One", 1, QColor(0xfd, 0xe7, 0x25)},
                                         Shade{"Reversed", -0.8, QColor(0x44, 0x01, 0x54)},
                                         Shade{"BeyondOne", 1.5, QColor(0xfd, 0xe7, 0x25)},
                                         Shade{"NotANumber", std::nan(""),
                                               QColor(0x44, 0x01, 0x54)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Weighs the channels by how bright they look, green most. The weights add up to 1, so the result
// stays within 0 to 255: about 21 for the colour of overlap 0 and about 222 for that of 1.
double Luminance(const QColor& colour) {
    return 0.2126 * colour.red() + 0.7152 * colour.green() + 0.0722 * colour.blue();
}

// The scale reads from dark to light, so that a grey print keeps its order.
TEST(PhaseScale, GrowsLighterWithTheOverlap) {
    // Strictly lighter at each of the 100 steps, so two overlaps 0.01 apart must not round to the
    // same colour.
    for (int i = 0; i < 100; ++i)
        EXPECT_LT(Luminance(PhaseColour(i / 100.0)), Luminance(PhaseColour((i + 1) / 100.0))) << i;
}

// Before the axes fitted their ticks to the range, a wide grid after a narrow one made an item
// for each of millions of ticks and froze the window.
TEST(PhaseAxes, KeepAFewTicksFromNarrowToWideGridsAndBack) {
    PhaseDialog dialog(nullptr, 20, 20);
    dialog.show();
    QChart* chart = dialog.findChild<QChartView*>("Chart")->chart();
    // The number of intervals on an axis, its range divided by the distance between ticks. Read
    // anew at each call, as ShowTable may change both.
    const auto ticks = [&](Qt::Orientation orientation) {
        const auto* axis = static_cast<const QValueAxis*>(chart->axes(orientation).constFirst());
        return (axis->max() - axis->min()) / axis->tickInterval();
    };
    PhaseSetup wide;
    wide.Capacity.PatternsTo = 1000000;
    wide.TemperatureTo = 0;
    PhaseSetup hot;
    hot.Capacity.PatternsTo = 1000;
    hot.TemperatureTo = 999;
    hot.TemperatureStep = 1;
    // Small stands after each large grid, so the axes are stretched and shrunk in turn and an
    // interval left over from the grid before would show.
    for (const PhaseSetup& setup : {wide, Small(), hot, Small()}) {
        // Only the setup varies. The rows come from the small run, since running the lab on a
        // million pattern counts would take far too long.
        dialog.ShowTable(setup, RunPhase(Small()).Rows);
        // Draws the dialog at once, so that the axes are laid out for this grid before the next
        // one arrives.
        dialog.grab();
        EXPECT_LE(ticks(Qt::Horizontal), 12);
        EXPECT_LE(ticks(Qt::Vertical), 12);
    }
    // The last grid was the small one, and nothing of the larger maps may remain.
    EXPECT_EQ(dialog.HeatMap().size(), QSize(3, 3));
}

} // namespace
} // namespace ormasto
