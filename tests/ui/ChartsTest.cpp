// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Charts.h"
#include "ui/analysis/AnalysisWindow.h"
#include "ui/experiments/CapacityDialog.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace ormasto {
namespace {

// Pins down how the charts choose their tick distances and how a scaled chart keeps its scale. One
// table feeds RoundStep directly; the next tests build the real analysis window and capacity
// dialog and read the axes they end up with, which Axis finds by object name. The last test puts a
// chart together by hand, with Curve adding its lines, and calls ScaleChart around further
// changes. It measures the font sizes before the first scaling, because the later expectations are
// multiples of them.
struct StepCase {
    double Least;
    double Step;
};

class RoundSteps : public testing::TestWithParam<StepCase> {};

// The comparison tolerates rounding in the last places, because steps such as 0.05 have no exact
// binary form. That does not soften the bounds: 1.0000001 must still move on from 1 to 2, and
// 1000.0 / 6, about 166.7, goes past 100 to 200.
TEST_P(RoundSteps, AreOneTwoOrFiveTimesAPowerOfTenAndNoSmallerThanAsked) {
    EXPECT_DOUBLE_EQ(RoundStep(GetParam().Least), GetParam().Step);
}

// Each decade's bounds from both sides, a power of ten met exactly, and small loads.
INSTANTIATE_TEST_SUITE_P(Charts, RoundSteps,
                         testing::Values(StepCase{1, 1}, StepCase{1.0000001, 2}, StepCase{2, 2},
                                         StepCase{2.5, 5}, StepCase{5, 5}, StepCase{5.01, 10},
                                         StepCase{9.99, 10}, StepCase{10, 10},
                                         StepCase{1000.0 / 6, 200}, StepCase{1000, 1000},
                                         StepCase{0.138 * 1.05 / 5, 0.05}, StepCase{0.2, 0.2},
                                         StepCase{0.0011, 0.002}, StepCase{4e9, 5e9}));

// The view called "Chart" must exist, since it is used at once. An axis that is not found comes
// back as null, so callers assert on the result.
QValueAxis* Axis(const QWidget& window, const char* name) {
    return window.findChild<QChartView*>(QStringLiteral("Chart"))
        ->chart()
        ->findChild<QValueAxis*>(QString::fromLatin1(name));
}

struct FlipCase {
    // 64 bits wide, as the largest case, 3000000000, does not fit a 32-bit int.
    std::int64_t Flips;
    double Step;
};

class RunChartTicks : public testing::TestWithParam<FlipCase> {};

// The flips axis of the analysis window counts in whole steps, at most six of them.
TEST_P(RunChartTicks, CutTheFlipsIntoAtMostSixWholeSteps) {
    AnalysisWindow window(nullptr);
    RunSummary run;
    run.Flips = GetParam().Flips;
    run.Points.Flips = {0, GetParam().Flips};
    run.Points.Energy = {0, -1};
    window.ShowRun(&run);
    QValueAxis* flips = Axis(window, "FlipAxis");
    ASSERT_NE(flips, nullptr);
    EXPECT_EQ(flips->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(flips->tickAnchor(), 0);
    // A run without flips still gets an axis from 0 to 1, so that its range is not empty.
    EXPECT_EQ(flips->max(), std::max<double>(1, static_cast<double>(GetParam().Flips)));
    // 13 flips over six steps need at least 2.17 each, which rounds up to 5. One flip would give
    // 0.17 and a step of 0.2, but flips are counted whole, so 1 is the smallest step.
    EXPECT_EQ(flips->tickInterval(), GetParam().Step);
}

INSTANTIATE_TEST_SUITE_P(Charts, RunChartTicks,
                         testing::Values(FlipCase{0, 1}, FlipCase{1, 1}, FlipCase{6, 1},
                                         FlipCase{7, 2}, FlipCase{12, 2}, FlipCase{13, 5},
                                         FlipCase{30, 5}, FlipCase{31, 10}, FlipCase{1000, 200},
                                         FlipCase{3000000000, 500000000}));

TEST(Charts, TheCapacityChartTicksFromZeroAtRoundLoadsAndFifthsOfOne) {
    const CapacityDialog dialog(nullptr, 20, 20);
    QValueAxis* load = Axis(dialog, "LoadAxis");
    QValueAxis* value = Axis(dialog, "ValueAxis");
    ASSERT_NE(load, nullptr);
    ASSERT_NE(value, nullptr);
    // Dynamic ticks lie at the anchor plus multiples of the interval, so an anchor of 0 puts them
    // on round values wherever the axis ends.
    for (const QValueAxis* axis : {load, value}) {
        EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
        EXPECT_EQ(axis->tickAnchor(), 0);
    }
    // Before any run the load axis reaches just past the limit line.
    EXPECT_DOUBLE_EQ(load->max(), CapacityDialog::TextbookLimit * 1.05);
    // The step table above has the same result for 0.138 * 1.05 / 5, about 0.029: 0.02 is too
    // small, so 0.05 follows.
    EXPECT_DOUBLE_EQ(load->tickInterval(), 0.05);
    EXPECT_EQ(value->tickInterval(), 0.2);
}

// The series has to be in the chart before an axis can be attached to it, and the axis must belong
// to that chart too. The chart owns the series, so the returned pointer is only borrowed.
QLineSeries* Curve(QChart& chart, QValueAxis& axis, double width) {
    auto* curve = new QLineSeries(&chart);
    curve->setPen(QPen(Qt::red, width));
    chart.addSeries(curve);
    curve->attachAxis(&axis);
    return curve;
}

// The owner goes on making its chart as it always does; the scale holds for what it adds or
// sets anew, and looking again at an unchanged chart changes nothing.
TEST(Charts, AScaledChartKeepsItsScaleWhileItsOwnerChangesIt) {
    QWidget owner;
    QChart* chart = MakeChart(QStringLiteral("Test"), QStringLiteral("Titel"));
    QValueAxis* axis = AddAxis(*chart, Qt::AlignLeft, QStringLiteral("Axis"), QStringLiteral("y"));
    QLineSeries* first = Curve(*chart, *axis, 2);
    MakeChartView(chart, &owner, 200, 100);
    const double title = chart->titleFont().pointSizeF();
    const double labels = axis->labelsFont().pointSizeF();
    const double legend = chart->legend()->font().pointSizeF();
    // A font sized in pixels reports a point size of -1, and multiples of that would prove
    // nothing.
    ASSERT_GT(title, 0);

    // The first factor goes to the fonts, the second to the pens: a width of 2 becomes 6.
    ScaleChart(*chart, 1.5, 3);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(chart->titleFont().pointSizeF(), 1.5 * title);
    EXPECT_DOUBLE_EQ(axis->labelsFont().pointSizeF(), 1.5 * labels);
    // Measured against the labels' size: the axis title is expected to be as large as the labels.
    EXPECT_DOUBLE_EQ(axis->titleFont().pointSizeF(), 1.5 * labels);
    EXPECT_DOUBLE_EQ(chart->legend()->font().pointSizeF(), 1.5 * legend);
    EXPECT_DOUBLE_EQ(first->pen().widthF(), 6);

    // The new pen comes with its plain width, so 2 must become 6 again while the colour stays
    // blue.
    first->setPen(QPen(Qt::blue, 2));
    QLineSeries* second = Curve(*chart, *axis, 1);
    QValueAxis* added =
        AddAxis(*chart, Qt::AlignRight, QStringLiteral("Added"), QStringLiteral("z"));
    // The second round meets a chart that is already scaled. Were the factor applied once more,
    // the first pen would be 18 wide instead of 6.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(first->pen().widthF(), 6);
    EXPECT_EQ(first->pen().color(), QColor(Qt::blue));
    EXPECT_DOUBLE_EQ(second->pen().widthF(), 3);
    EXPECT_DOUBLE_EQ(added->labelsFont().pointSizeF(), 1.5 * labels);
    EXPECT_DOUBLE_EQ(chart->titleFont().pointSizeF(), 1.5 * title);

    // Factors of 1 must bring back the plain sizes, including those of the curve and axis added
    // after the first scaling. No events are processed here, so the call has to take effect before
    // it returns.
    ScaleChart(*chart, 1, 1);
    EXPECT_DOUBLE_EQ(chart->titleFont().pointSizeF(), title);
    EXPECT_DOUBLE_EQ(added->labelsFont().pointSizeF(), labels);
    EXPECT_DOUBLE_EQ(first->pen().widthF(), 2);
    EXPECT_DOUBLE_EQ(second->pen().widthF(), 1);
}

} // namespace
} // namespace ormasto
