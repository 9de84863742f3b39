// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Basin.h"
#include "ui/experiments/ExperimentDialog.h"
#include "ui/widgets/Charts.h"

#include <QString>

#include <exception>
#include <functional>
#include <string>
#include <vector>

class QChartView;
class QLabel;
class QLineSeries;
class QValueAxis;

namespace ormasto {

class Net;

/* The basin experiment on the current network in a dialog that stays open beside the main
   window: the pattern number k, the range of the distance r, the trials per r, the step factor
   (the network's at first) and the seed. "Starten" takes a copy of the network as it is then
   and runs on it in the background, distance by distance, with progress and "Abbrechen"; the
   network itself never changes. The chart plots the share of returns to pattern k and the mean
   overlap against r/N with the basin radius marked, and a label names the radius. "Tabelle
   speichern ..." writes the table as `ormasto-experiment basin` does. The generator is the
   lab's, seeded from the seed typed or, when the field is empty, from the clock. */
class BasinDialog : public ExperimentDialog {
    Q_OBJECT

public:
    /* network: the current network at each start, nullptr while there is none; `offered` the
       one whose size and step factor give the fields' first values. report: receives the error
       of a start without a network or without patterns, for the program's usual report. */
    BasinDialog(QWidget* owner, const Net& offered, std::function<const Net*()> network,
                std::function<void(const std::exception_ptr&)> report);
    ~BasinDialog() override;

    /* The setup as the fields give it; throws ConvertError for a seed that is no whole number
       from 0 to 2^64 - 1, drawing it from the clock when its field is empty. */
    BasinSetup Setup() const;

    /* Runs the experiment of the fields, as "Starten" does. A setup that cannot run on the
       network gets a message box saying why, and the table shown stays. */
    void Start();

    /* Shows rows, in ascending r, of a run on `neurons` neurons: chart, radius, saving. Rows of
       a cancelled run tell the radius only where one of them fell short. */
    void ShowTable(std::vector<BasinRow> rows, int neurons, bool complete = true);

    const std::vector<BasinRow>& Rows() const { return Table; }
    /* "Einzugsradius: R (R/N = x)" with R the radius and x its share in the program's number form,
       or "Einzugsradius: keiner" for a radius of -1. */
    static QString RadiusText(int radius, int neurons);
    /* The radius the label and the mark show: -1 for none, -2 while the rows do not tell. */
    int Radius() const { return ShownRadius; }
    /* The radius' mark on the chart, none where there is no radius to show. */
    const QList<ChartMark>& Marks() const { return MarkLayer->Marks(); }

private:
    std::string TableCsv() const override;
    void Plot();

    QLabel* RadiusLabel = nullptr;
    QChartView* Chart = nullptr;
    QValueAxis* ShareAxis = nullptr;
    QValueAxis* ValueAxis = nullptr;
    QLineSeries* ReturnSeries = nullptr;
    QLineSeries* OverlapSeries = nullptr;
    ChartMarks* MarkLayer = nullptr;

    std::function<const Net*()> Network;
    std::function<void(const std::exception_ptr&)> Report;
    std::vector<BasinRow> Table;
    int TableNeurons = 1; // of the network the table was made on
    int ShownRadius = -1;
};

} // namespace ormasto
