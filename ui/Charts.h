// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <Qt>

class QChart;
class QChartView;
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

/* Ticks at the whole multiples of the axis' tick interval, counted from 0 (set the interval
   with the range), labelled by the printf format. */
void TickFromZero(QValueAxis& axis, const QString& labelFormat);

/* The view of the chart, antialiased, at least minimumWidth x minimumHeight. */
QChartView* MakeChartView(QChart* chart, QWidget* owner, int minimumWidth, int minimumHeight);

} // namespace ormasto
