// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "platform/Random.h"
#include "ui/analysis/AnalysisWindow.h"
#include "ui/experiments/CapacityDialog.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLineSeries>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>

#include <set>

namespace ormasto {
namespace {

/* The known network's two patterns share four of the six neurons: D = 2, C = 1/3. */
const QString Similar01 = QStringLiteral("Ähnlichkeit der Muster: Muster 0 und 1 stimmen zu 67 % "
                                         "überein; die Hebb-Regel kann sie verwechseln.");

// The tests start a command by name through Run or Trigger, give Run the answers to the dialogs it
// opens, and then look at the network, the grid or the lines of the analysis window. KnownNetwork
// supplies a state small enough to work out the expected energy, overlaps and flips by hand.
class Extras : public CommandTest {
protected:
    // Searched for on each call, because one test replaces the main window and a stored pointer
    // would dangle after that. The result is null if the main window has no such child.
    AnalysisWindow* Analysis() const { return window->findChild<AnalysisWindow*>(); }

    /* The lines of the analysis window's text. */
    QStringList Lines() const { return Analysis()->Text().split('\n', Qt::SkipEmptyParts); }

    /* A 3 x 2 network that learnt p0 = + + + / - - - and p1 = + - + / - + -, in the state p0
       with neuron 0 flipped. By the definitions: m0 = 4, m1 = 0; the pairs' sum of w s s is
       ((m0^2 - N) + (m1^2 - N)) / N = 4 / 6, so E = -1/3; the field of neuron 0 is
       ((m0 + 1) + (m1 + 1)) / 6 = 1 against its state -1, and every other neuron agrees with
       its field: one neuron would flip. */
    void KnownNetwork() {
        // Neuron i lies in column i % 3 and row i / 3, so the six values of a pattern run row by
        // row; neuron 4, for example, is the cell (1, 1).
        Create(3, 2);
        Run("InitialisereFundamentalmuster1", {Type("2")});
        const int p0[] = {1, 1, 1, -1, -1, -1};
        const int p1[] = {1, -1, 1, -1, 1, -1};
        for (int k = 0; k < 2; ++k) {
            for (int i = 0; i < 6; ++i)
                net()->SetNeuron(i % 3, i / 3, (k == 0 ? p0 : p1)[i]);
            net()->StorePattern(k);
        }
        // The weights come from the stored patterns. The grid still holds p1 after the loop, so
        // the start state has to be set once the patterns are stored.
        Run("LerneGewichteausFundamentalmustern1");
        for (int i = 0; i < 6; ++i)
            net()->SetNeuron(i % 3, i / 3, i == 0 ? -1 : p0[i]);
        // SetNeuron works on the network directly and bypasses the window, which is brought up to
        // date here.
        window->AktMuster();
    }
};

TEST_F(Extras, TheLastColumnOfTheAnalysisTableFillsItAfterEveryRefresh) {
    Trigger("Analyseanzeigen1");
    KnownNetwork();
    auto* table = Analysis()->findChild<QTableWidget*>("Patterns");
    ASSERT_NE(table, nullptr);
    QHeaderView* header = table->horizontalHeader();
    Analysis()->resize(1000, Analysis()->height()); // room to spare beyond the columns' texts
    // Pending events are handled first, so that a delayed layout is finished before anything is
    // measured. The last column fills the table when its left edge plus its width equals the width
    // of the viewport, neither short of it nor beyond it.
    const auto filled = [&] {
        QCoreApplication::processEvents();
        const int last = header->count() - 1;
        return header->sectionViewportPosition(last) + header->sectionSize(last) ==
               table->viewport()->width();
    };
    EXPECT_TRUE(filled());
    // Flips that change the texts' widths make the columns fit them again.
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {2, 1}, {0, 0}, {1, 1}}) {
        ClickCell(x, y);
        EXPECT_TRUE(filled()) << x << ", " << y;
    }
    // The same must hold when the number of patterns changes from two to three, not just after
    // flips.
    Run("InitialisereFundamentalmuster1", {Type("3")});
    EXPECT_TRUE(filled());
}

// Opens the window before there is a network and keeps it open, so each comparison below also
// shows that the text was refreshed by the step before it.
TEST_F(Extras, AnalysisShowsTheKnownNetworkAndFollowsEveryClick) {
    Trigger("Analyseanzeigen1");
    ASSERT_NE(Analysis(), nullptr);
    EXPECT_TRUE(Analysis()->isVisible());
    EXPECT_TRUE(Analysis()->isWindow());
    EXPECT_EQ(Analysis()->windowTitle(), "Analyse");
    EXPECT_EQ(Lines(), QStringList({"Kein Netz vorhanden.", "Letzter Lauf: noch keiner"}));

    Create(3, 2);
    EXPECT_EQ(Lines(), QStringList({"Regel: Hebb", "Energie: 0", "stabil: ja",
                                    "Keine Fundamentalmuster.", "Letzter Lauf: noch keiner"}));

    KnownNetwork();
    ClickCell(1, 1); // p0 at (1, 1) is -1: this click and the next undo each other
    ClickCell(1, 1);
    // The distances follow from the overlaps by (6 - m) / 2. m0 = 4 gives 1 to pattern 0 and the
    // remaining 5 to its inverse; m1 = 0 gives 3 and 3.
    EXPECT_EQ(Lines(),
              QStringList({"Regel: Hebb", "Energie: -0.333333333333333",
                           "stabil: nein, 1 Neuron würde umschalten",
                           "Muster 0: m/N 0.666666666666667, Abstand 1, Abstand zur Inversen 5, "
                           "am nächsten: ja",
                           "Muster 1: m/N 0, Abstand 3, Abstand zur Inversen 3",
                           "Zustand: nicht stabil, am nächsten an Muster 0", Similar01,
                           "Letzter Lauf: noch keiner"}));

    // The click that restores p0: m0 = 6 and m1 = 2, so E = -((36 - 6) + (4 - 6)) / 12.
    ClickCell(0, 0);
    // For pattern 1 the overlap 2 gives m/N = 2 / 6, a distance of (6 - 2) / 2 = 2, and 4 to the
    // inverse.
    EXPECT_EQ(
        Lines(),
        QStringList({"Regel: Hebb", "Energie: -2.33333333333333", "stabil: ja",
                     "Muster 0: m/N 1, Abstand 0, Abstand zur Inversen 6, am nächsten: ja",
                     "Muster 1: m/N 0.333333333333333, Abstand 2, Abstand zur Inversen 4",
                     "Zustand: gespeichertes Muster 0", Similar01, "Letzter Lauf: noch keiner"}));

    // Nearest the inverse of p1: every neuron of p1 flipped.
    const int p1[] = {1, -1, 1, -1, 1, -1};
    // Only neurons that still agree with p1 are clicked. The state is p0 at this point, so these
    // are the neurons 0, 2, 3 and 5.
    for (int i = 0; i < 6; ++i)
        if (net()->GetNeuron(i % 3, i / 3) != -p1[i])
            ClickCell(i % 3, i / 3);
    EXPECT_EQ(Lines()[4],
              "Muster 1: m/N -1, Abstand 6, Abstand zur Inversen 0, am nächsten: invers");
}

TEST_F(Extras, AnalysisFollowsTheCommands) {
    KnownNetwork();
    Trigger("Analyseanzeigen1");
    Run("ZeigeMustervonFundamentalmuster1", {Type("1")});
    EXPECT_EQ(Lines()[4], "Muster 1: m/N 1, Abstand 0, Abstand zur Inversen 6, am nächsten: ja");
    // The state is p1, where the neurons 1, 3 and 5 are -1. A threshold of -10 lies below any
    // field these small weights can produce, so those three would switch on and the three others
    // would stay on.
    Run("SetzeSchwellwertfralleNeuronen1", {Type("-10")});
    EXPECT_EQ(Lines()[2], "stabil: nein, 3 Neuronen würden umschalten");
    Run("InitialisereFundamentalmuster1", {Type("0")});
    EXPECT_EQ(Lines()[3], "Keine Fundamentalmuster.");
    // A failed command leaves the window as its network is.
    const QStringList before = Lines();
    // The number of patterns was just set to 0, so even pattern 0 cannot be stored and the command
    // has to fail.
    Run("SetzealsFundamentalmuster1", {Type("0"), ExpectMessage(ErrorReport)});
    EXPECT_EQ(Lines(), before);
}

TEST_F(Extras, AnalysisTellsTheLastRunOfPropagiere) {
    KnownNetwork();
    Trigger("Analyseanzeigen1");
    // Every update draws neuron 0, the one that is wrong: it flips once, then the state is p0.
    WindowAccess::SetRunDraw(*window, [](int) { return 0; });
    Run("Propagiere1");
    const QStringList lines = Lines();
    // Three general lines, one for each of the two patterns, one for the state, one for the
    // similar patterns and one for the last run.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "Regel: Hebb");
    EXPECT_EQ(lines[1], "Energie: -2.33333333333333");
    EXPECT_EQ(lines[2], "stabil: ja");
    EXPECT_TRUE(lines[3].startsWith("Muster 0: m/N 1,")) << lines[3].toStdString();
    EXPECT_EQ(lines[5], "Zustand: gespeichertes Muster 0");
    // The 60 steps are ten for each of the six neurons. Neuron 0 is drawn every time, but only its
    // first update changes it.
    EXPECT_EQ(lines[7], "Letzter Lauf (Propagiere): 60 Schritte, 1 Umschaltung");

    // The chart: at the one flip the energy falls from -1/3 to -7/3 and both overlaps rise.
    auto* chart = Analysis()->findChild<QChartView*>("Chart")->chart();
    const QList<QAbstractSeries*> series = chart->series();
    ASSERT_EQ(series.size(), 3);
    const QString names[] = {"Energie", "Muster 0", "Muster 1"};
    // One row for each series in the order of names, with the value before the flip and the value
    // after it. The overlaps are divided by the six neurons: 4 to 6 for pattern 0, and 0 to 2 for
    // pattern 1.
    const double values[][2] = {{-1.0 / 3, -7.0 / 3}, {4.0 / 6, 1}, {0, 2.0 / 6}};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(series[s]->name(), names[s]);
        const QList<QPointF> points = static_cast<QLineSeries*>(series[s])->points();
        // One point for the start and one for the single flip; the 59 updates that change nothing
        // add none.
        ASSERT_EQ(points.size(), 2) << s;
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(points[p].x(), p);
            EXPECT_NEAR(points[p].y(), values[s][p], 1e-12) << s << ", " << p;
        }
    }

    // A new network has no run yet.
    Create(2, 2);
    EXPECT_EQ(Lines().back(), "Letzter Lauf: noch keiner");
    // This is the chart fetched before the new network was made, so the window has to empty its
    // chart rather than replace it.
    EXPECT_TRUE(chart->series().isEmpty());
}

struct Share {
    const char* name;
    QString typed;
    int flips; // of the 100 neurons of a 10 x 10 grid
    friend void PrintTo(const Share& s, std::ostream* os) { *os << s.name; }
};

class Distortion : public Extras, public testing::WithParamInterface<Share> {};

// Counts the neurons that are on, which works because the network is new and all of them start at
// -1. A neuron flipped twice would be back at -1 and make the count too small, so the count also
// proves that the flipped neurons are distinct.
TEST_P(Distortion, FlipsExactlyTheAskedShareOfDistinctNeuronsAndRepaints) {
    Create(10, 10, 10);
    const std::string before = net()->StateText();
    QString prompt, defaultText;
    Run("Zustandstren1", {Type(GetParam().typed, &prompt, &defaultText)});
    EXPECT_EQ(prompt, "Wie viel Prozent der Neuronen sollen umgeschaltet werden? (0 bis 100)");
    EXPECT_EQ(defaultText, "10");
    int flipped = 0;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            flipped += net()->GetNeuron(x, y) == 1; // every neuron was -1
    EXPECT_EQ(flipped, GetParam().flips);
    ExpectGridShowsState();
}

// With 100 neurons the percentage is also the number of flips, except for 12.5, which has to be
// rounded and gives 13. That case has blanks around the number as well, which must not matter.
INSTANTIATE_TEST_SUITE_P(Shares, Distortion,
                         testing::Values(Share{"None", "0", 0}, Share{"All", "100", 100},
                                         Share{"Quarter", "25", 25},
                                         Share{"HalfRoundsAwayFromZero", " 12.5 ", 13},
                                         Share{"Exponent", "1e1", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

class BadShare : public Extras, public testing::WithParamInterface<const char*> {};

// The click puts one neuron in a state of its own, so that a command which reset the network
// before failing would be noticed in the snapshot.
TEST_P(BadShare, ShowsTheErrorReportAndChangesNothing) {
    Create(10, 10, 10);
    ClickCell(2, 3);
    const Snapshot before = Take();
    Run("Zustandstren1", {Type(GetParam()), ExpectMessage(ErrorReport)});
    EXPECT_EQ(Take(), before);
}

// Numbers outside 0 to 100, such as 1e3, which is 1000, and texts that are not accepted as a
// number, among them one with a decimal comma.
INSTANTIATE_TEST_SUITE_P(Shares, BadShare,
                         testing::Values("100.5", "-1", "1e3", "zehn", "", "12,5", "NAN"));

TEST_F(Extras, DistortionWithoutANetworkShowsTheErrorReport) {
    Run("Zustandstren1", {Type("10"), ExpectMessage(ErrorReport)});
    EXPECT_EQ(net(), nullptr);
}

TEST_F(Extras, PropagiereBisStabilEndsStableSaysSoAndLeavesThePanels) {
    Create(10, 10, 10);
    Run("InitialisereFundamentalmuster1", {Type("3")});
    // Three random letters learnt, and a start near none of them.
    SeededRandom letters(11);
    for (int k = 0; k < 3; ++k) {
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                net()->SetNeuron(x, y, letters.Below(2) == 0 ? 1 : -1);
        net()->StorePattern(k);
    }
    Run("LerneGewichteausFundamentalmustern1");
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            net()->SetNeuron(x, y, letters.Below(2) == 0 ? 1 : -1);
    window->AktMuster();
    // The test needs a start that is not stable yet; otherwise the command could do nothing and
    // still pass.
    ASSERT_FALSE(net()->Stable());
    Trigger("Analyseanzeigen1");
    // Taken after the analysis window is open and just before the run, so a later difference can
    // only come from the run itself.
    const QStringList panels = Take().panels;

    Run("Propagierebisstabil1");
    EXPECT_TRUE(net()->Stable());
    ExpectGridShowsState();
    EXPECT_EQ(Take().panels, panels);
    const QStringList lines = Lines();
    EXPECT_EQ(lines[2], "stabil: ja");
    EXPECT_TRUE(lines.back().startsWith("Letzter Lauf (Propagiere bis stabil): "))
        << lines.back().toStdString();
    // The number of steps depends on which neurons are drawn, so only the form of the text is
    // checked.
    EXPECT_TRUE(lines.back().contains(QRegularExpression(", stabil nach [0-9]+ Schritten$")))
        << lines.back().toStdString();

    // Once stable, a second run makes no update at all.
    Run("Propagierebisstabil1");
    EXPECT_TRUE(Lines().back().endsWith(": 0 Schritte, 0 Umschaltungen, stabil nach 0 Schritten"))
        << Lines().back().toStdString();
}

// At temperature 0 chance no longer decides the new value of a neuron, only which neuron is
// updated. With enough updates the final state can therefore be given exactly.
TEST_F(Extras, PropagiereBeiTemperaturNullIsTheDeterministicRule) {
    KnownNetwork();
    net()->SetStepFactor(100); // 600 updates: neuron 0 is drawn but for a chance of 1e-47
    Trigger("Analyseanzeigen1");
    QString prompt, defaultText;
    Run("PropagierebeiTemperatur1", {Type("0", &prompt, &defaultText)});
    EXPECT_EQ(prompt, "Bei welcher Temperatur T soll propagiert werden? (T ab 0)");
    EXPECT_EQ(defaultText, "0.5");
    // Neuron 0 follows its field to pattern 0, which is stable: the one flip of the whole run.
    EXPECT_EQ(net()->StateText(), " 1 1 1\r\n -1 -1 -1\r\n");
    ExpectGridShowsState();
    EXPECT_EQ(Lines().back(),
              "Letzter Lauf (Propagiere bei Temperatur 0): 600 Schritte, 1 Umschaltung");
}

TEST_F(Extras, PropagiereBeiTemperaturRunsAndShowsItsChart) {
    KnownNetwork();
    Trigger("Analyseanzeigen1");
    Run("PropagierebeiTemperatur1", {Type("2.5")});
    const QString last = Lines().back();
    // Only the 60 steps are certain. At a temperature above 0 the number of flips varies, so the
    // comparison ends before it.
    EXPECT_TRUE(last.startsWith("Letzter Lauf (Propagiere bei Temperatur 2.5): 60 Schritte, "))
        << last.toStdString();
    EXPECT_FALSE(Analysis()->findChild<QChartView*>()->chart()->series().isEmpty());
    ExpectGridShowsState();
}

class BadTemperature : public Extras, public testing::WithParamInterface<const char*> {};

TEST_P(BadTemperature, ShowsTheErrorReportAndChangesNothing) {
    KnownNetwork();
    const Snapshot before = Take();
    const std::string state = net()->StateText();
    Run("PropagierebeiTemperatur1", {Type(GetParam()), ExpectMessage(ErrorReport)});
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(net()->StateText(), state);
}

// -1e-300 shows that the lower bound is exactly 0, with no tolerance, and 1e400 is too large for a
// double. Infinity is refused just like a text that is no number.
INSTANTIATE_TEST_SUITE_P(Temperatures, BadTemperature,
                         testing::Values("-0.5", "-1e-300", "1e400", "warm", "", "0,5", "NAN",
                                         "INF"));

TEST_F(Extras, PropagiereBeiTemperaturWithoutANetworkShowsTheErrorReport) {
    Run("PropagierebeiTemperatur1", {Type("0.5"), ExpectMessage(ErrorReport)});
    EXPECT_EQ(net(), nullptr);
}

TEST_F(Extras, PropagiereSynchronReachesTheFixedPointAndSaysAfterHowManySweeps) {
    KnownNetwork();
    Trigger("Analyseanzeigen1");
    Run("Propagieresynchron1");
    ExpectGridShowsState();
    const QStringList lines = Lines();
    EXPECT_EQ(lines[2], "stabil: ja");
    EXPECT_TRUE(lines[3].startsWith("Muster 0: m/N 1,")) << lines[3].toStdString();
    // The first sweep flips neuron 0 and reaches pattern 0. The sweep that finds nothing left to
    // change is not counted, hence 1 and not 2.
    EXPECT_EQ(lines.back(),
              "Letzter Lauf (Propagiere synchron): 1 Umschaltung, Fixpunkt nach 1 Takt");
    // The chart as for the other runs: the energy at the start and after the one flip.
    auto* chart = Analysis()->findChild<QChartView*>("Chart")->chart();
    ASSERT_FALSE(chart->series().isEmpty());
    EXPECT_EQ(static_cast<QLineSeries*>(chart->series()[0])->points().size(), 2);

    Run("Propagieresynchron1");
    // The state is already a fixed point, so by the same count the second run has zero sweeps.
    EXPECT_EQ(Lines().back(),
              "Letzter Lauf (Propagiere synchron): 0 Umschaltungen, Fixpunkt nach 0 Takten");
}

TEST_F(Extras, PropagiereSynchronFindsTheTwoCycleOfANegativeWeight) {
    Create(2, 1);
    // Each of the two neurons gets its only input from the other, with the weight -1, so two equal
    // neurons both work against their fields.
    net()->SetWeight(0, 1, -1);
    net()->SetNeuron(0, 0, 1);
    net()->SetNeuron(1, 0, 1);
    window->AktMuster();
    Trigger("Analyseanzeigen1");
    Run("Propagieresynchron1");
    ExpectGridShowsState();
    EXPECT_EQ(net()->GetNeuron(0, 0), 1);
    EXPECT_EQ(net()->GetNeuron(1, 0), 1);
    // From (1, 1) both fields are -1 and both neurons flip; from (-1, -1) both fields are 1 and
    // both flip back. That makes four flips in two sweeps, after which the start state is reached
    // again, as the two checks above confirm.
    EXPECT_EQ(Lines().back(), "Letzter Lauf (Propagiere synchron): 4 Umschaltungen, Zyklus der "
                              "Länge 2 nach 2 Takten");
}

TEST_F(Extras, PropagiereSynchronWithoutANetworkShowsTheErrorReport) {
    Run("Propagieresynchron1", {ExpectMessage(ErrorReport)});
    EXPECT_EQ(net(), nullptr);
}

TEST_F(Extras, MischzustandSetsTheSignOfTheSumAndTheAnalysisTellsItsStability) {
    KnownNetwork();
    QString prompt;
    // p0 + p1 = (2, 0, 2, -2, 0, -2): the zero sums give -1.
    Run("SetzeMischzustand1", {Type(" 0  1 ", &prompt)});
    EXPECT_EQ(prompt, "Welche Fundamentalmuster sollen gemischt werden? (Nummern durch "
                      "Leerzeichen getrennt, z. B. 0 1 2)");
    const int mixture[] = {1, -1, 1, -1, -1, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(net()->GetNeuron(i % 3, i / 3), mixture[i]) << i;
    ExpectGridShowsState();
    // No step of this test opens the analysis window, so the command has to show it by itself.
    ASSERT_TRUE(Analysis()->isVisible());
    // m0 = m1 = 4: neurons 1 and 4 have the field (4 - 4 + 2) / 6 > 0 against their -1.
    EXPECT_EQ(Lines()[2], "stabil: nein, 2 Neuronen würden umschalten");

    // A mixture of one pattern is that pattern, so the state becomes p1, which is stable.
    Run("SetzeMischzustand1", {Type("1")});
    EXPECT_EQ(Lines()[2], "stabil: ja");
    EXPECT_EQ(Lines()[4], "Muster 1: m/N 1, Abstand 0, Abstand zur Inversen 6, am nächsten: ja");
}

class BadMixture : public Extras, public testing::WithParamInterface<const char*> {};

TEST_P(BadMixture, ShowsTheErrorReportAndChangesNothing) {
    KnownNetwork();
    const Snapshot before = Take();
    Run("SetzeMischzustand1", {Type(GetParam()), ExpectMessage(ErrorReport)});
    EXPECT_EQ(Take(), before);
}

// The patterns are numbered 0 and 1, so 2 is the first number out of range. "0 2" and "0 x" show
// that one valid number does not save the rest, and the last value is too large for a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Numbers, BadMixture,
                         testing::Values("", "   ", "2", "-1", "0 2", "0 x", "0,1", "zehn", "1.0",
                                         "99999999999"));

// Two separate ways to fail: first there is no network at all, then there is one that has no
// patterns yet.
TEST_F(Extras, MischzustandWithoutPatternsOrNetworkShowsTheErrorReport) {
    Run("SetzeMischzustand1", {Type("0"), ExpectMessage(ErrorReport)});
    EXPECT_EQ(net(), nullptr);
    Create(3, 2);
    const Snapshot before = Take();
    Run("SetzeMischzustand1", {Type("0"), ExpectMessage(ErrorReport)});
    EXPECT_EQ(Take(), before);
}

// Compares two uses of the same random sequence. Five numbers drawn after seeding with 7 are
// noted, then the seed is set again and the extra commands run. If one of them took a number from
// this generator, the five single steps at the end would reach other neurons than the noted ones.
TEST_F(Extras, LeaveTheApplicationsGeneratorAlone) {
    Create(10, 10, 10);
    Run("InitialisereFundamentalmuster1", {Type("1")});
    Run("SetzealsFundamentalmuster1", {Type("0")});
    Run("LerneGewichteausFundamentalmustern1");
    RandSeed(7);
    // Two draws may hit the same neuron, which can be switched on only once; a set drops the
    // repetition in the expected numbers too.
    std::set<int> visited;
    for (int i = 0; i < 5; ++i)
        visited.insert(RandomRange(0, 100));

    RandSeed(7);
    Trigger("Analyseanzeigen1");
    Run("Zustandstren1", {Type("30")});
    Run("Propagierebisstabil1");
    Run("PropagierebeiTemperatur1", {Type("0.5")});
    // Three patterns at most and two trials keep the experiment short; what matters here is only
    // that it runs.
    Run("Kapazittsexperiment1", {[](QWidget* dialog) {
            dialog->findChild<QSpinBox*>("ToBox")->setValue(3);
            dialog->findChild<QSpinBox*>("TrialsBox")->setValue(2);
            QTest::mouseClick(dialog->findChild<QPushButton*>("StartButton"), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
        }});

    // Without weights and with every threshold -1, each update turns its neuron on.
    net()->InitPatterns(0);
    net()->LearnWeights();
    net()->SetAllThresholds(-1);
    // All neurons are switched off first, so that afterwards exactly those touched by a step are
    // on.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            net()->SetNeuron(x, y, -1);
    for (int i = 0; i < 5; ++i)
        Trigger("N1Schritt1");
    std::set<int> on;
    // Number i stands for column i % 10 and row i / 10; the drawn numbers have to be read in the
    // same way for the sets to match.
    for (int i = 0; i < 100; ++i)
        if (net()->GetNeuron(i % 10, i / 10) == 1)
            on.insert(i);
    EXPECT_EQ(on, visited);
}

TEST_F(Extras, TheCapacityExperimentOffersTheGridSizeAndLeavesTheNetworkAlone) {
    Create(7, 5, 10);
    ClickCell(1, 1);
    // Taken after the click, so the snapshot holds a state that differs from that of a new
    // network.
    const Snapshot before = Take();
    Run("Kapazittsexperiment1", {[](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Kapazitätsexperiment");
            EXPECT_EQ(dialog->findChild<QSpinBox*>("ColumnsBox")->value(), 7);
            EXPECT_EQ(dialog->findChild<QSpinBox*>("RowsBox")->value(), 5);
            dialog->findChild<QSpinBox*>("ToBox")->setValue(4);
            dialog->findChild<QSpinBox*>("TrialsBox")->setValue(3);
            QTest::mouseClick(dialog->findChild<QPushButton*>("StartButton"), Qt::LeftButton);
            // The rows are read right after the click, so the run must be complete by then. There
            // is one row for each number of patterns up to 4; the three trials are gathered in it
            // and add no rows.
            EXPECT_EQ(static_cast<CapacityDialog*>(dialog)->Rows().size(), 4u);
            QTest::mouseClick(dialog->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
        }});
    EXPECT_EQ(Take(), before);
}

TEST_F(Extras, TheAnalysisWindowRemembersWhetherItWasOpenAndWhere) {
    Trigger("Analyseanzeigen1");
    Analysis()->move(150, 60);
    // The position is read back instead of expecting 150, 60, since the window system may place
    // the window a little differently.
    const QPoint place = Analysis()->pos();
    // The old window is destroyed before the new one is made, so whatever is remembered has been
    // stored by the time the next line runs.
    window.reset(); // the program ends with the window open

    window = std::make_unique<TZOLTEGUI>();
    window->show();
    // The analysis window may appear only after some events have been handled, hence the wait
    // instead of a plain check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Analysis()->isVisible(); }));
    EXPECT_EQ(Analysis()->pos(), place);
    // Only the window comes back; the new main window starts without a network.
    EXPECT_EQ(Lines().front(), "Kein Netz vorhanden.");

    Analysis()->close(); // closed by the user: the next start leaves it closed
    // Here the new window is constructed before the assignment destroys the old one, unlike above,
    // where reset comes first.
    window = std::make_unique<TZOLTEGUI>();
    window->show();
    // There is no event to wait for when nothing should happen, so the window gets 50 ms in which
    // it could wrongly appear.
    QTest::qWait(50);
    EXPECT_FALSE(Analysis()->isVisible());
}

} // namespace
} // namespace ormasto
