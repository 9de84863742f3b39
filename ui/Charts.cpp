// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Charts.h"

#include <QChart>
#include <QChartView>
#include <QValueAxis>

#include <cmath>

namespace ormasto {

double RoundStep(double least) {
    const double power = std::pow(10, std::floor(std::log10(least)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * power >= least)
            return factor * power;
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

void TickFromZero(QValueAxis& axis, const QString& labelFormat) {
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(0);
    axis.setLabelFormat(labelFormat);
}

QChartView* MakeChartView(QChart* chart, QWidget* owner, int minimumWidth, int minimumHeight) {
    auto* view = new QChartView(chart, owner);
    view->setObjectName(QStringLiteral("Chart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(minimumWidth, minimumHeight);
    return view;
}

} // namespace ormasto
