// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Capacity.h"
#include "lab/Textbook.h"
#include "model/Rule.h"
#include "ui/experiments/ExperimentDialog.h"
#include "ui/widgets/Charts.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QChartView;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QLineSeries;
class QLogValueAxis;
class QValueAxis;

namespace ormasto {

/* The capacity experiment in a dialog: the grid size (the current one by default), the range
   of the pattern count P, the share of flipped neurons, the trials per P, the step factor, the
   seed and the learning rules to compare (Hebb alone by default). "Starten" runs the trials in
   the background on every core, with progress and "Abbrechen", and plots for every rule the
   mean final overlap and the share of perfect recalls against P/N, on a linear or a
   logarithmic axis, with the rules' textbook capacities marked where they lie on it: Hebb's
   0.138 as the limit line, the others as labelled marks. "Tabelle speichern ..." writes the
   table as CSV. Every trial builds its own network: the dialog never sees the user's. Its
   generators are the lab's, seeded from the seed typed or, when the field is empty, from the
   clock. Given the patterns of the user's network, "Muster: die gespeicherten" runs the trials
   on them, on the network's grid, and beside them the same trials on random patterns, so that
   the chart shows how many of the user's own patterns are held against what random ones
   allow. */
class CapacityDialog : public ExperimentDialog {
    Q_OBJECT

public:
    /* columns, rows: the grid size offered first; stored: the patterns of the user's network on
       that grid (by pattern, then neuron index x + y * columns), none to offer random ones
       alone. */
    CapacityDialog(QWidget* owner, int columns, int rows, StoredPatterns stored = nullptr);
    ~CapacityDialog() override;

    /* The setup as the fields give it; throws ConvertError for a share or a seed that cannot
       be read (the share by StrToFloat, the seed a whole number from 0 to 2^64 - 1), with the
       seed drawn from the clock when its field is empty, and, for a checked rule, a degree n
       that is no whole number from 2 to 10 or a sharpness β that is no real above 0 (StrToFloat),
       or a temperature that StrToFloat cannot read; std::invalid_argument when no rule is
       checked. Hebb alone gives no rules, the setup of a Hebb network as it always was. With
       "die gespeicherten" chosen, the stored patterns. */
    CapacitySetup Setup() const;

    /* Runs the experiment of the fields, as "Starten" does. A setup that cannot run gets a
       message box saying why, and the table shown stays. */
    void Start();

    /* Shows rows as a run of setup gave them: the chart, "Tabelle speichern ...". */
    void ShowTable(const CapacitySetup& setup, std::vector<CapacityRow> rows);

    /* The rows of the last run, the ones done before "Abbrechen" included. */
    const std::vector<CapacityRow>& Rows() const { return Table; }
    /* The marks beside the limit line that the chart shows, in the rules' order. */
    const QList<ChartMark>& Marks() const;
    /* The chart's limit line lies at this load. */
    static constexpr double TextbookLimit = HebbRetrievalLoad;

private:
    struct Curves {
        QLineSeries* Overlap = nullptr;
        QLineSeries* Perfect = nullptr;
    };

    /* The table as CapacityCsv writes the rows of their setup, with the column "rule" where
       rules were compared. */
    std::string TableCsv() const override;
    QComboBox* MakePatternsBox();
    /* The rules' check boxes with their parameters, and the axis' check box after them. */
    QLayout* MakeRuleRows();
    void Plot();
    void FitCurves(std::size_t count);
    void UseLoadAxis();
    /* The grid fixed to the stored patterns' and P up to their number while they are chosen. */
    void UsePatterns();
    /* The status after a run of the stored patterns beside random ones: how many of each the
       largest P holds. */
    QString StoredText(const CapacitySetup& setup, const QString& seed) const;
    /* The row of the temperature and the update mode, and what the setup takes from it. */
    QHBoxLayout* MakeDynamicsRow();
    void ReadDynamics(CapacitySetup& setup) const;

    QComboBox* PatternsBox = nullptr;
    QLineEdit* TemperatureEdit = nullptr;
    QComboBox* UpdateBox = nullptr;    // in the order of UpdateMode
    std::vector<QCheckBox*> RuleBoxes; // in the order of the rule table
    QCheckBox* LogAxisBox = nullptr;
    QChartView* Chart = nullptr;
    QValueAxis* LoadAxis = nullptr;
    QLogValueAxis* LogLoadAxis = nullptr;
    QValueAxis* ValueAxis = nullptr;
    std::vector<Curves> Pairs; // one per rule of the table, the first made with the chart
    QLineSeries* LimitSeries = nullptr;
    ChartMarks* MarkLayer = nullptr;

    StoredPatterns Stored;
    int StoredColumns = 1; // the grid of the stored patterns
    int StoredRows = 1;
    std::vector<CapacityRow> Table;
    CapacitySetup TableSetup; // of the run that gave the table; before any, the grid offered
};

} // namespace ormasto
