// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QLabel>
#include <QList>
#include <QPen>
#include <QString>
#include <Qt>

class QAbstractSeries;
class QChart;
class QChartView;
class QLogValueAxis;
class QValueAxis;
class QWidget;

namespace ormasto {

/* The building blocks of the program's charts, so that they all look alike. */

/* The step of 1, 2 or 5 times a power of ten nearest above least (least > 0): 0.03 gives 0.05,
   2 gives 2, 160 gives 200. */
double RoundStep(double least);

/* A chart titled, its legend below it and its numbers written as the locale writes them. */
QChart* MakeChart(const QString& name, const QString& title);

/* A titled value axis added to the chart on its side. */
QValueAxis* AddAxis(QChart& chart, Qt::Alignment side, const QString& name, const QString& title);

/* A titled logarithmic axis to base 10, made for the chart but not added to it, with eight
   minor ticks between the powers of ten. */
QLogValueAxis* MakeLogAxis(QChart& chart, const QString& name, const QString& title,
                           const QString& labelFormat);

/* The axis' range and tick interval set together. The axis makes an item per tick at every
   change, so the range never meets an interval far finer than its own, which would make
   millions of them and freeze the window. */
void SetRangeAndTicks(QValueAxis& axis, double low, double high, double interval);

/* Ticks at the whole multiples of the axis' tick interval, counted from 0 (set the interval
   with the range), labelled by the printf format. */
void TickFromZero(QValueAxis& axis, const QString& labelFormat);

/* The view of the chart, antialiased, at least minimumWidth x minimumHeight. It keeps the chart
   at the scale of ScaleChart while its owner adds series and axes or gives them new pens. */
QChartView* MakeChartView(QChart* chart, QWidget* owner, int minimumWidth, int minimumHeight);

/* The chart's texts (title, legend, axes, marks) at textScale times and its curves and marks
   lineScale times as thick as its owner made them; 1 and 1 draw them as made. */
void ScaleChart(QChart& chart, double textScale, double lineScale);

/* The legend of a chart's named series as a label below it, which wraps between its entries
   where the chart's own legend, in a single row, would cut their names short. The chart's own
   legend is hidden; Show writes the entries anew after the series changed. */
class WrappingLegend : public QLabel {
public:
    WrappingLegend(QChart& chart, QWidget* owner);

    void Show();
    /* The names in the order shown, as the label lists them. */
    QStringList Names() const;

private:
    QChart& Chart;
};

/* The thin, sparsely dashed pen of a mark, unlike the pen of any curve. */
QPen MarkPen(const QColor& colour);

/* An upright line across the plot area at a value of the horizontal axis, labelled. */
struct ChartMark {
    double At = 0;
    QString Label;
    QColor Colour;
};

/* Marks drawn over the chart it is made for, dotted in their colours, each label written
   upwards beside its line; placed by the axes of `reference` at every paint, so they follow
   the plot area and the range. A mark outside the plot area is not drawn. */
class ChartMarks : public QGraphicsObject {
public:
    ChartMarks(QChart* chart, QAbstractSeries* reference);

    void SetMarks(QList<ChartMark> marks);
    const QList<ChartMark>& Marks() const { return Shown; }
    void SetReference(QAbstractSeries* reference);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QChart* Chart;
    QAbstractSeries* Reference;
    QList<ChartMark> Shown;
    QRectF Area;
};

} // namespace ormasto
