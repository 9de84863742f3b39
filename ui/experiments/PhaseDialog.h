// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Phase.h"
#include "lab/Textbook.h"
#include "ui/experiments/ExperimentDialog.h"

#include <QColor>
#include <QGraphicsObject>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QAbstractSeries;
class QChart;
class QChartView;
class QComboBox;
class QLayout;
class QLineEdit;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace ormasto {

struct RuleParameter;

/* The colour of a mean overlap on the heat map's scale, dark blue at 0 through green to yellow
   at 1; below 0 as 0, above 1 as 1. */
QColor PhaseColour(double overlap);

/* The heat map's picture laid into a chart's plot area over the rectangle of axis values it is
   given, placed by the axes of `reference` at every paint, pixels unsmoothed. */
class HeatMapLayer : public QGraphicsObject {
public:
    HeatMapLayer(QChart* chart, QAbstractSeries* reference);

    /* image: one pixel per cell; spans: the axis values that its left, top, right and bottom
       edges stand for. */
    void SetImage(QImage image, QRectF spans);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QChart* Chart;
    QAbstractSeries* Reference;
    QImage Picture;
    QRectF Spans;
    QRectF Area;
};

/* The scale of PhaseColour beside the chart, from 0 at the bottom to 1 at the top, titled. */
class ColourScale : public QWidget {
public:
    explicit ColourScale(QWidget* owner);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/* The phase diagram in a dialog that leaves the main window free: the grid size (the current
   one by default), the range of the pattern count P, the range of the temperature T (from, to,
   step, in the regional number form), the share of flipped neurons, the trials per cell, the
   step factor, the seed and one learning rule (Hebb by default). "Starten" runs RunPhase in the
   background on every core, with progress and "Abbrechen", and shows the mean final overlap
   with pattern 0 as a heat map over α = P/N and T, each row of T filled in as soon as it is
   done, with a colour scale from 0 to 1, the mean-field critical temperature T_c = 1 of
   m = tanh(m/T) at small α and Hebb's α_c = 0.138 at T = 0. "Tabelle speichern ..." writes the
   table as PhaseCsv writes it. Every trial builds its own network: the dialog never sees the
   user's. Its generators are the lab's, seeded from the seed typed or, when the field is
   empty, from the clock, and the seed is told after the run. */
class PhaseDialog : public ExperimentDialog {
    Q_OBJECT

public:
    /* columns, rows: the grid size offered first. */
    PhaseDialog(QWidget* owner, int columns, int rows);
    ~PhaseDialog() override;

    /* The setup as the fields give it; throws ConvertError for a share, a temperature or a seed
       that cannot be read (the share and the temperatures by StrToFloat, the seed a whole
       number from 0 to 2^64 - 1), with the seed drawn from the clock when its field is empty,
       and for the dense memories a degree n that is no whole number from 2 to 10 or a
       sharpness β that is no real above 0. Hebb gives no rules, as the command line without
       --rule; any other rule is the one rule of the setup. */
    PhaseSetup Setup() const;

    /* Runs the experiment of the fields, as "Starten" does. A setup that cannot run gets a
       message box saying why, and the table shown stays. */
    void Start();

    /* Shows rows as a run of setup gave them, or the first of them: the heat map,
       "Tabelle speichern ...". Rows that are no cell of the setup's grid are not drawn. */
    void ShowTable(const PhaseSetup& setup, std::vector<PhaseRow> rows);

    /* The rows of the last run, the ones done before "Abbrechen" included. */
    const std::vector<PhaseRow>& Rows() const { return Table; }
    /* The heat map, one pixel per cell: the pattern counts from left to right, the
       temperatures from the bottom up (the highest in the top row); a cell not yet done is
       transparent. */
    const QImage& HeatMap() const { return Cells; }

    /* The mean-field critical temperature at α → 0, and the load where Hebb's retrieval ends
       at T = 0, as the chart marks them. */
    static constexpr double CriticalTemperature = 1;
    static constexpr double CriticalLoad = HebbRetrievalLoad;

private:
    std::string TableCsv() const override;
    /* The row of the one learning rule and its parameters. */
    QLayout* MakeRuleRow();
    void FollowRule();
    /* The empty map of the setup's cells and the axes around them. */
    void Frame(const PhaseSetup& setup);
    void Paint(const PhaseRow& row);
    void RowArrived(std::uint64_t run, const PhaseRow& row);

    QComboBox* RuleBox = nullptr;           // in the order of the rule table
    std::vector<QLineEdit*> ParameterEdits; // of the rules that take one, in the table's order
    QChartView* Chart = nullptr;
    QValueAxis* LoadAxis = nullptr;
    QValueAxis* TemperatureAxis = nullptr;
    QLineSeries* CriticalLine = nullptr;
    QScatterSeries* CriticalLoadMark = nullptr;
    HeatMapLayer* Layer = nullptr;

    std::vector<PhaseRow> Table;
    PhaseSetup TableSetup;          // of the run that gave the table; before any, the grid offered
    std::vector<int> PatternValues; // the pattern counts of TableSetup
    std::vector<double> TemperatureValues; // the temperatures of TableSetup
    QImage Cells;
    QRectF CellSpans;          // the axis values of the map's edges, as HeatMapLayer takes them
    std::uint64_t Running = 0; // the number of the run whose rows arrive; 0: none
    std::uint64_t Runs = 0;
};

} // namespace ormasto
