// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Charts.h"

#include <QAbstractSeries>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QLogValueAxis>
#include <QPainter>
#include <QValueAxis>

#include <cmath>

namespace ormasto {

// Builds the common parts of the charts and draws labelled vertical marks over a finished one. The
// free functions create and configure chart, axes and view and hand back plain pointers whose
// owners are Qt parents. ChartMarks is a child item of the chart: it keeps its own copy of the
// plot area, renewed by plotAreaChanged, and at each paint maps its marks to pixels through the
// reference series.
double RoundStep(double least) {
    // Floor rather than truncation keeps the exponent right below 1: log10(0.03) is about -1.5 and
    // becomes -2, so the power is 0.01.
    const double power = std::pow(10, std::floor(std::log10(least)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * power >= least)
            return factor * power;
    // Reached when least exceeds five times the power: 70 has the power 10, and 10, 20 and 50 all
    // fall short, so the step is 100.
    return 10 * power;
}

QChart* MakeChart(const QString& name, const QString& title) {
    auto* chart = new QChart();
    chart->setObjectName(name);
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setLocalizeNumbers(true);
    return chart;
}

QValueAxis* AddAxis(QChart& chart, Qt::Alignment side, const QString& name, const QString& title) {
    auto* axis = new QValueAxis(&chart);
    axis->setObjectName(name);
    axis->setTitleText(title);
    chart.addAxis(axis, side);
    return axis;
}

// Unlike AddAxis this only makes the axis a child of the chart; the caller still has to add it to
// a side.
QLogValueAxis* MakeLogAxis(QChart& chart, const QString& name, const QString& title,
                           const QString& labelFormat) {
    auto* axis = new QLogValueAxis(&chart);
    axis->setObjectName(name);
    axis->setTitleText(title);
    axis->setBase(10);
    // Eight minor ticks between two powers of ten stand at 2 to 9 times the lower one.
    axis->setMinorTickCount(8);
    axis->setLabelFormat(labelFormat);
    return axis;
}

// With dynamic ticks the range divided by the interval gives the number of ticks, so a wide range
// must never meet a fine interval, even between two calls. Going from 0..1 by 0.2 to 0..10000 by
// 2000, setting the range first would ask for 50000 ticks; hence a growing interval goes in before
// the range, a shrinking one after it.
void SetRangeAndTicks(QValueAxis& axis, double low, double high, double interval) {
    if (interval > axis.tickInterval())
        axis.setTickInterval(interval);
    axis.setRange(low, high);
    axis.setTickInterval(interval);
}

void TickFromZero(QValueAxis& axis, const QString& labelFormat) {
    // The interval and the anchor take effect only with dynamic ticks; fixed ticks go by a tick
    // count.
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(0);
    axis.setLabelFormat(labelFormat);
}

QChartView* MakeChartView(QChart* chart, QWidget* owner, int minimumWidth, int minimumHeight) {
    // The view takes over the chart, and owner the view.
    auto* view = new QChartView(chart, owner);
    view->setObjectName(QStringLiteral("Chart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(minimumWidth, minimumHeight);
    return view;
}

QPen MarkPen(const QColor& colour) {
    // Dash lengths count in pen widths: at width 1, two pixels drawn and four left out.
    QPen pen(colour, 1);
    pen.setDashPattern({2, 4});
    return pen;
}

ChartMarks::ChartMarks(QChart* chart, QAbstractSeries* reference)
    : QGraphicsObject(chart), Chart(chart), Reference(reference), Area(chart->plotArea()) {
    setZValue(100); // over the series and the grid
    connect(chart, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
        // Must come before Area changes, as the scene still needs the old bounding rectangle to
        // clear it.
        prepareGeometryChange();
        Area = area;
    });
}

void ChartMarks::SetMarks(QList<ChartMark> marks) {
    Shown = std::move(marks);
    update();
}

void ChartMarks::SetReference(QAbstractSeries* reference) {
    Reference = reference;
    update();
}

QRectF ChartMarks::boundingRect() const {
    // The labels stand right of their lines, at most a line's height beyond the plot area.
    return Area.adjusted(0, 0, QFontMetricsF(Chart->font()).height() + 4, 0);
}

void ChartMarks::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF area = Chart->plotArea();
    const QFontMetricsF metrics(Chart->font());
    painter->setFont(Chart->font());
    painter->setClipRect(boundingRect());
    for (const ChartMark& mark : Shown) {
        const double x = Chart->mapToPosition(QPointF(mark.At, 0), Reference).x();
        // Written as a negation so that a NaN position is skipped too. The half pixel keeps marks
        // on the very edge despite rounding.
        if (!(x >= area.left() - 0.5 && x <= area.right() + 0.5))
            continue;
        painter->setPen(MarkPen(mark.Colour));
        painter->drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter->save();
        // After the turn the text runs upwards, its top 2 pixels right of the line and its
        // baseline one ascent further.
        painter->translate(x + 2 + metrics.ascent(), area.bottom() - 4);
        painter->rotate(-90);
        // A pale ground keeps the label legible where it crosses a curve.
        painter->fillRect(QRectF(-2, -metrics.ascent(), metrics.horizontalAdvance(mark.Label) + 4,
                                 metrics.height()),
                          QColor(255, 255, 255, 200));
        painter->setPen(mark.Colour);
        painter->drawText(QPointF(0, 0), mark.Label);
        painter->restore();
    }
}

} // namespace ormasto
