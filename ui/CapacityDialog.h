// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Capacity.h"

#include <QDialog>
#include <QString>

#include <vector>

class QChartView;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QSpinBox;
class QValueAxis;

namespace ormasto {

class BackgroundWork;

/* The capacity experiment in a dialog: the grid size (the current one by default), the range
   of the pattern count P, the share of flipped neurons, the trials per P, the step factor and
   the seed. "Starten" runs the trials in the background on every core, with progress and
   "Abbrechen", and plots the mean final overlap and the share of perfect recalls against P/N,
   the textbook limit 0.138 marked; "Tabelle speichern ..." writes the table as CSV. Every trial
   builds its own network: the dialog never sees the user's. Its generators are the lab's,
   seeded from the seed typed or, when the field is empty, from the clock. */
class CapacityDialog : public QDialog {
    Q_OBJECT

public:
    /* columns, rows: the grid size offered first. */
    CapacityDialog(QWidget* owner, int columns, int rows);
    ~CapacityDialog() override;

    /* The setup as the fields give it; throws ConvertError for a share or a seed that cannot
       be read (the share by StrToFloat, the seed a whole number from 0 to 2^64 - 1), with the
       seed drawn from the clock when its field is empty. */
    CapacitySetup Setup() const;

    /* Runs the experiment of the fields, as "Starten" does. A setup that cannot run gets a
       message box saying why, and the table shown stays. */
    void Start();
    /* Writes the table to fileName atomically; false, with a message box, when that fails (the
       file is then as it was). */
    bool SaveTable(const QString& fileName);

    /* The rows of the last run, the ones done before "Abbrechen" included. */
    const std::vector<CapacityRow>& Rows() const { return Table; }
    /* The chart's limit line lies at this load. */
    static constexpr double TextbookLimit = 0.138;

private:
    void SaveTableClick();
    void Plot();

    QSpinBox* ColumnsBox = nullptr;
    QSpinBox* RowsBox = nullptr;
    QSpinBox* FromBox = nullptr;
    QSpinBox* ToBox = nullptr;
    QSpinBox* StepBox = nullptr;
    QLineEdit* NoiseEdit = nullptr;
    QSpinBox* TrialsBox = nullptr;
    QSpinBox* StepFactorBox = nullptr;
    QLineEdit* SeedEdit = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QLabel* Status = nullptr;
    QChartView* Chart = nullptr;
    QValueAxis* LoadAxis = nullptr;
    QValueAxis* ValueAxis = nullptr;
    QLineSeries* OverlapSeries = nullptr;
    QLineSeries* PerfectSeries = nullptr;
    QLineSeries* LimitSeries = nullptr;
    BackgroundWork* Work = nullptr;

    std::vector<CapacityRow> Table;
};

} // namespace ormasto
