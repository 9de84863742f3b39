// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "ui/widgets/Charts.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QTableWidget>

#include <cmath>

namespace ormasto {
namespace {

using LargeDisplay = CommandTest;

// Goes through the switch on and off with one window opened before it, one opened while it is on,
// and a modal dialog. Sizes are compared with the normal one, so the test does not depend on the
// platform's font.
TEST_F(LargeDisplay, EnlargesTheAddedWindowsAndLeavesTheMainWindowAsItIs) {
    QAction* large = Action("GrosseDarstellung1");
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(large->isCheckable());
    EXPECT_FALSE(large->isChecked());
    const QFont mainFont = window->font();
    Trigger("Analyseanzeigen1");
    auto* analysis = window->findChild<QWidget*>("AnalysisWindow");
    ASSERT_NE(analysis, nullptr);
    // The application's font for this class of widget, a measure that does not come from the
    // window under test.
    const double normal = QApplication::font(analysis).pointSizeF();
    // pointSizeF() is −1 for a font set in pixels, and a factor of 1.5 would then mean nothing.
    ASSERT_GT(normal, 0);
    // A child of the window, to see that the enlargement reaches the widgets inside it.
    auto* table = analysis->findChild<QWidget*>("Patterns");
    ASSERT_NE(table, nullptr);
    EXPECT_DOUBLE_EQ(analysis->font().pointSizeF(), normal);

    Trigger("GrosseDarstellung1");
    EXPECT_TRUE(large->isChecked());
    EXPECT_DOUBLE_EQ(analysis->font().pointSizeF(), 1.5 * normal);
    EXPECT_DOUBLE_EQ(table->font().pointSizeF(), 1.5 * normal);
    EXPECT_EQ(window->font(), mainFont);
    // A window opened afterwards is large from the start, a modal dialog too.
    Trigger("Phasendiagramm1");
    auto* phase = window->findChild<QWidget*>("PhaseDialog");
    ASSERT_NE(phase, nullptr);
    EXPECT_DOUBLE_EQ(phase->font().pointSizeF(), 1.5 * normal);
    Create(10, 10, 10);
    Run("InitialisereFundamentalmuster1", {Type("1")});
    // Stays 0 if the dialog never opens, which makes the comparison below fail.
    double ruleText = 0;
    // The font is read while the dialog is open, and Escape leaves without learning.
    Run("LerneGewichtenachRegel1", {[&ruleText](QWidget* dialog) {
            ruleText = dialog->font().pointSizeF();
            PressKey(dialog, Qt::Key_Escape);
        }});
    EXPECT_DOUBLE_EQ(ruleText, 1.5 * normal);

    // The phase window was opened large and must still come down to the normal size, not to a
    // fraction of the size it opened with.
    Trigger("GrosseDarstellung1");
    EXPECT_FALSE(large->isChecked());
    EXPECT_DOUBLE_EQ(analysis->font().pointSizeF(), normal);
    EXPECT_DOUBLE_EQ(phase->font().pointSizeF(), normal);
    EXPECT_EQ(window->font(), mainFont);
}

// Null if the window holds no chart view, so callers assert the result before they use it.
QChart* RunChart(const QWidget& analysis) {
    auto* view = analysis.findChild<QChartView*>(QStringLiteral("Chart"));
    return view ? view->chart() : nullptr;
}

// Keeps the order of the chart's series: the energy first, then the patterns by number, as the
// test below expects.
QStringList CurveNames(const QChart& chart) {
    QStringList names;
    for (const QAbstractSeries* series : chart.series())
        names << series->name();
    return names;
}

// The letters of "Buchstaben als Muster ..." name their curves for as long as the pattern is
// still the letter's; in the large display the rows, their texts, the chart's texts and its
// curves grow, also for a run charted afterwards.
TEST_F(LargeDisplay, NamesTheLettersAndDrawsTheAnalysisLarge) {
    // Two letters are stored as patterns 0 and 1 and learned, then a run to stability gives the
    // chart its curves.
    Create(10, 10, 10);
    Run("BuchstabenalsMuster1", {Type("HT")});
    Trigger("LerneGewichteausFundamentalmustern1");
    Trigger("Analyseanzeigen1");
    Trigger("Propagierebisstabil1");
    auto* analysis = window->findChild<QWidget*>("AnalysisWindow");
    ASSERT_NE(analysis, nullptr);
    QChart* chart = RunChart(*analysis);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(CurveNames(*chart), QStringList({"Energie", "Muster 0 (H)", "Muster 1 (T)"}));
    auto* legend = analysis->findChild<WrappingLegend*>("Legend");
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->Names(), CurveNames(*chart));
    // Hard spaces keep a name on one line when the legend wraps.
    EXPECT_TRUE(legend->text().contains("Muster&nbsp;0&nbsp;(H)")) << legend->text().toStdString();

    auto* table = analysis->findChild<QTableWidget*>("Patterns");
    ASSERT_NE(table, nullptr);
    // The normal sizes are taken before the switch, as the measure for both the large display and
    // the way back.
    const int row = table->rowHeight(0);
    const double text = table->item(0, 1)->font().pointSizeF();
    const double title = chart->titleFont().pointSizeF();
    // Series 0 is the energy, so index 1 is the curve of pattern 0.
    const double width = qobject_cast<QLineSeries*>(chart->series()[1])->pen().widthF();
    Trigger("GrosseDarstellung1");
    // Row heights are whole pixels, so the product is rounded: 25 would give 37.5 and thus 38.
    EXPECT_EQ(table->rowHeight(0), std::lround(1.5 * row));
    EXPECT_DOUBLE_EQ(table->item(0, 1)->font().pointSizeF(), 1.5 * text);
    EXPECT_DOUBLE_EQ(chart->titleFont().pointSizeF(), 1.5 * title);
    // Curves grow threefold, not by the 1.5 used for texts and rows.
    EXPECT_DOUBLE_EQ(qobject_cast<QLineSeries*>(chart->series()[1])->pen().widthF(), 3 * width);

    // Pattern 1 no longer the T: only the H keeps its letter.
    Trigger("AlleNeuroneninaktiv1");
    // Stores the all-inactive state over the T.
    Run("SetzealsFundamentalmuster1", {Type("1")});
    Trigger("Propagierebisstabil1");
    // Lets pending events be handled before the chart is read.
    QApplication::processEvents();
    EXPECT_EQ(CurveNames(*chart), QStringList({"Energie", "Muster 0 (H)", "Muster 1"}));
    // These curves belong to a run made while the display was already large; the energy's curve is
    // checked too.
    for (QAbstractSeries* series : chart->series())
        EXPECT_DOUBLE_EQ(qobject_cast<QLineSeries*>(series)->pen().widthF(), 3 * width);

    // Going back must give exactly the sizes measured at the start, also for the curve drawn while
    // large.
    Trigger("GrosseDarstellung1");
    EXPECT_EQ(table->rowHeight(0), row);
    EXPECT_DOUBLE_EQ(table->item(0, 1)->font().pointSizeF(), text);
    EXPECT_DOUBLE_EQ(qobject_cast<QLineSeries*>(chart->series()[1])->pen().widthF(), width);
}

// Checks both values across a restart: first on, then off again, which also leaves the setting
// switched off at the end.
TEST_F(LargeDisplay, IsRememberedForTheNextStart) {
    Trigger("GrosseDarstellung1");
    // The old window is destroyed before the new one is built; the assignment alone would
    // construct the new one while the old still exists, which is not how a restart goes.
    window.reset();
    window = std::make_unique<TZOLTEGUI>();
    EXPECT_TRUE(Action("GrosseDarstellung1")->isChecked());
    Trigger("GrosseDarstellung1");
    window.reset();
    window = std::make_unique<TZOLTEGUI>();
    EXPECT_FALSE(Action("GrosseDarstellung1")->isChecked());
}

} // namespace
} // namespace ormasto
