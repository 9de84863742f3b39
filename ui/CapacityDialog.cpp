// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CapacityDialog.h"

#include "platform/NumberText.h"
#include "platform/Random.h"
#include "storage/AtomicFile.h"
#include "storage/NetFile.h"
#include "ui/BackgroundWork.h"
#include "ui/Charts.h"
#include "ui/Numbers.h"
#include "ui/ShowMessage.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace ormasto {

namespace {

// Builds a spin box whose starting value is pulled into its range, so a grid of 12000 columns is
// offered as 10000. The range has to be set before the value, because a new QSpinBox only reaches
// 99 and would cut a larger start down to that.
QSpinBox* MakeBox(QWidget* owner, const QString& name, int low, int high, int value) {
    auto* box = new QSpinBox(owner);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(std::clamp(value, low, high));
    return box;
}

QLineEdit* MakeEdit(QWidget* owner, const QString& name, const QString& text) {
    auto* edit = new QLineEdit(text, owner);
    edit->setObjectName(name);
    return edit;
}

// Auto-default is switched off because a dialog's buttons have it by default, and Enter would then
// press whichever button has the focus. With it off, Enter goes to the one button the constructor
// makes the default.
QPushButton* MakeButton(QWidget* owner, const QString& name, const QString& text) {
    auto* button = new QPushButton(text, owner);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// Puts the series into the chart at once, since a series can only be attached to an axis once it
// belongs to a chart; the constructor attaches the axes later.
QLineSeries* Line(QChart* chart, const QString& name) {
    auto* series = new QLineSeries(chart);
    series->setName(name);
    chart->addSeries(series);
    return series;
}

} // namespace

// Offers a setup fitted to the given grid, then builds the fields, the buttons and an empty chart.
// From there the path runs from Start through Setup and the background run into Table, which Plot
// draws and SaveTable writes.
CapacityDialog::CapacityDialog(QWidget* owner, int columns, int rows) : QDialog(owner) {
    setObjectName(QStringLiteral("CapacityDialog"));
    setWindowTitle(QStringLiteral("Kapazitätsexperiment"));
    Work = new BackgroundWork(this);

    // A load of a quarter lies well beyond the limit; about fifty pattern counts up to it.
    const long long neurons = static_cast<long long>(std::max(columns, 1)) * std::max(rows, 1);
    // A grid of 100 x 100 gives 10000 neurons, so P runs to 2500 in steps of 50; 5 x 5 gives 25
    // neurons, P up to 6 and a step of 1. The product is taken in 64 bits and the clamp keeps it
    // within int.
    const int to = static_cast<int>(std::clamp<long long>(std::llround(neurons * 0.25), 1, 100000));
    // The integer division gives 0 for fewer than 50 patterns, hence the lower bound of 1.
    const int step = std::max(1, to / 50);

    ColumnsBox = MakeBox(this, QStringLiteral("ColumnsBox"), 1, 10000, columns);
    RowsBox = MakeBox(this, QStringLiteral("RowsBox"), 1, 10000, rows);
    FromBox = MakeBox(this, QStringLiteral("FromBox"), 1, 1000000, 1);
    ToBox = MakeBox(this, QStringLiteral("ToBox"), 1, 1000000, to);
    StepBox = MakeBox(this, QStringLiteral("StepBox"), 1, 1000000, step);
    NoiseEdit = MakeEdit(this, QStringLiteral("NoiseEdit"), Real(10));
    TrialsBox = MakeBox(this, QStringLiteral("TrialsBox"), 1, 100000, 20);
    StepFactorBox = MakeBox(this, QStringLiteral("StepFactorBox"), 0, 100000, 10);
    SeedEdit = MakeEdit(this, QStringLiteral("SeedEdit"), QString());
    SeedEdit->setPlaceholderText(QStringLiteral("leer: aus der Uhr"));

    auto* form = new QFormLayout();
    auto* size = new QHBoxLayout();
    size->addWidget(ColumnsBox);
    size->addWidget(new QLabel(QStringLiteral("x"), this));
    size->addWidget(RowsBox);
    size->addStretch();
    form->addRow(QStringLiteral("Neuronenmatrix (Spalten x Zeilen):"), size);
    auto* range = new QHBoxLayout();
    range->addWidget(FromBox);
    range->addWidget(new QLabel(QStringLiteral("bis"), this));
    range->addWidget(ToBox);
    range->addWidget(new QLabel(QStringLiteral("Schrittweite"), this));
    range->addWidget(StepBox);
    range->addStretch();
    form->addRow(QStringLiteral("Anzahl der Muster P von:"), range);
    form->addRow(QStringLiteral("Gestörte Neuronen in Prozent:"), NoiseEdit);
    form->addRow(QStringLiteral("Versuche je P:"), TrialsBox);
    form->addRow(QStringLiteral("Schrittfaktor (Schritte je Neuron):"), StepFactorBox);
    form->addRow(QStringLiteral("Startwert des Zufallsgenerators:"), SeedEdit);

    StartButton = MakeButton(this, QStringLiteral("StartButton"), QStringLiteral("Starten"));
    StartButton->setDefault(true);
    SaveButton =
        MakeButton(this, QStringLiteral("SaveButton"), QStringLiteral("Tabelle speichern ..."));
    // There is nothing to save until a run has left rows; Start sets this again after each run.
    SaveButton->setEnabled(false);
    CloseButton = MakeButton(this, QStringLiteral("CloseButton"), QStringLiteral("Schließen"));
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(StartButton);
    buttons->addWidget(SaveButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);

    Status = new QLabel(QStringLiteral("Noch kein Experiment."), this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setWordWrap(true);

    QChart* chart = MakeChart(QStringLiteral("CapacityChart"),
                              QStringLiteral("Wiedererkennung von Muster 0 nach P/N"));
    LoadAxis = AddAxis(*chart, Qt::AlignBottom, QStringLiteral("LoadAxis"), QStringLiteral("P/N"));
    TickFromZero(*LoadAxis, QStringLiteral("%.3g"));
    ValueAxis =
        AddAxis(*chart, Qt::AlignLeft, QStringLiteral("ValueAxis"), QStringLiteral("m/N, Anteil"));
    TickFromZero(*ValueAxis, QStringLiteral("%.1f"));
    ValueAxis->setTickInterval(0.2);
    OverlapSeries = Line(chart, QStringLiteral("mittlere Überlappung m/N"));
    PerfectSeries = Line(chart, QStringLiteral("Anteil fehlerfrei erinnert"));
    LimitSeries = Line(chart, QStringLiteral("Grenze ") + Real(TextbookLimit));
    // A run with a single pattern count has one point per curve, and a line through one point
    // shows nothing without its marker.
    OverlapSeries->setPointsVisible(true);
    PerfectSeries->setPointsVisible(true);
    // The pen is a copy, so the changes take effect only when it is set back.
    QPen dashed = LimitSeries->pen();
    dashed.setStyle(Qt::DashLine);
    dashed.setColor(Qt::darkRed);
    LimitSeries->setPen(dashed);
    for (QLineSeries* line : {OverlapSeries, PerfectSeries, LimitSeries}) {
        line->attachAxis(LoadAxis);
        line->attachAxis(ValueAxis);
    }
    Chart = MakeChartView(chart, this, 640, 380);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(Status);
    // The stretch gives the chart the extra height when the dialog grows.
    layout->addWidget(Chart, 1);

    connect(StartButton, &QPushButton::clicked, this, &CapacityDialog::Start);
    connect(SaveButton, &QPushButton::clicked, this, &CapacityDialog::SaveTableClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    // With an empty table this draws just the axes and the limit line.
    Plot();
}

CapacityDialog::~CapacityDialog() = default;

// With an empty seed field each call may give another seed, so a caller that needs the seed of its
// run must keep the setup it got.
CapacitySetup CapacityDialog::Setup() const {
    CapacitySetup setup;
    setup.Columns = ColumnsBox->value();
    setup.Rows = RowsBox->value();
    setup.PatternsFrom = FromBox->value();
    setup.PatternsTo = ToBox->value();
    setup.PatternsStep = StepBox->value();
    setup.NoisePercent = StrToFloat(NoiseEdit->text().toStdString());
    setup.Trials = TrialsBox->value();
    setup.StepFactor = StepFactorBox->value();
    const QString seed = SeedEdit->text().trimmed();
    if (seed.isEmpty()) {
        setup.Seed = SeededRandom::FromClock().Seed();
    } else {
        bool read = false;
        // Base 10 is fixed so that a leading 0 or 0x is not taken as a prefix for another base. A
        // failed conversion also returns 0, which is a valid seed, so only the flag tells the two
        // apart.
        setup.Seed = seed.toULongLong(&read, 10);
        if (!read)
            throw ConvertError("no seed");
    }
    setup.Threads = 0;
    return setup;
}

// Reads the fields once and works on that copy, so the run and the status line name the same seed.
// Every early return comes before Table is touched.
void CapacityDialog::Start() {
    CapacitySetup setup;
    try {
        setup = Setup();
        CheckSetup(setup);
    } catch (const ConvertError&) {
        ShowMessage(QStringLiteral("Es wurden keine gültigen Werte eingetragen!"));
        return;
    } catch (const std::invalid_argument& error) {
        ShowMessage(QString::fromStdString(error.what()));
        return;
    }
    // Progress is counted in trials. The fields allow a million counts of 100000 trials each, far
    // more than 32 bits hold.
    const std::int64_t total =
        static_cast<std::int64_t>(PatternCounts(setup).size()) * setup.Trials;
    // The job writes into this local by reference, so it must have ended before Run returns and
    // the rows are read.
    CapacityResult result;
    try {
        Work->Run(QStringLiteral("Kapazitätsexperiment ..."), total,
                  [&setup, &result](WorkControl& control) {
                      CapacityControl watch;
                      watch.Cancel = &control.Cancel;
                      watch.Progress = [&control](std::int64_t done, std::int64_t) {
                          // The callback's second argument is ignored, as Run was already given
                          // the total.
                          control.Done = done;
                      };
                      result = RunCapacity(setup, watch);
                  });
    } catch (const std::bad_alloc&) {
        ShowMessage(QStringLiteral("Der Speicher reicht für Netze dieser Größe nicht."));
        return;
    }
    // A cancelled run replaces the old table too, even if it finished no row; saving is then
    // disabled below.
    Table = std::move(result.Rows);
    const QString seed = QString::number(setup.Seed);
    Status->setText(
        result.Cancelled
            ? QStringLiteral("Abgebrochen: %1 von %2 Werten von P, Startwert %3.")
                  .arg(Table.size())
                  .arg(PatternCounts(setup).size())
                  .arg(seed)
            : QStringLiteral("%1 Werte von P mit je %2 Versuchen an %3 Neuronen, Startwert %4.")
                  .arg(Table.size())
                  .arg(setup.Trials)
                  .arg(static_cast<long long>(setup.Columns) * setup.Rows)
                  .arg(seed));
    SaveButton->setEnabled(!Table.empty());
    Plot();
}

// Redraws everything from Table, so it has to be called after each change of the rows.
void CapacityDialog::Plot() {
    QList<QPointF> overlap;
    QList<QPointF> perfect;
    // Starting from the limit keeps its line in view when all loads lie below it.
    double widest = TextbookLimit;
    // Starting from 0 means that only a negative mean overlap extends the axis downwards.
    double lowest = 0;
    for (const CapacityRow& row : Table) {
        overlap.append(QPointF(row.Load, row.MeanOverlap));
        perfect.append(QPointF(row.Load, row.PerfectShare));
        widest = std::max(widest, row.Load);
        lowest = std::min(lowest, row.MeanOverlap);
    }
    // Ticks at round values from 0, the points at 0 and 1 clear of the frame.
    LoadAxis->setRange(0, widest * 1.05);
    LoadAxis->setTickInterval(RoundStep(widest / 5));
    // The lower end is rounded down to a multiple of 0.2 and then given a small margin: a lowest
    // overlap of -0.25 gives -0.4 and so -0.43, while 0 gives -0.03.
    ValueAxis->setRange(std::floor(lowest * 5) / 5 - 0.03, 1.03);
    OverlapSeries->replace(overlap);
    PerfectSeries->replace(perfect);
    // The limit is a vertical line over the full height of the value axis, so that axis must have
    // its new range before this reads it.
    LimitSeries->replace(
        {QPointF(TextbookLimit, ValueAxis->min()), QPointF(TextbookLimit, ValueAxis->max())});
}

void CapacityDialog::SaveTableClick() {
    const QString fileName = QFileDialog::getSaveFileName(
        this, QStringLiteral("Tabelle speichern"), QStringLiteral("kapazitaet.csv"),
        QStringLiteral("CSV-Dateien (*.csv)"), nullptr, QFileDialog::DontUseNativeDialog);
    // The name is empty when the user cancels the file dialog. The result of SaveTable can be
    // dropped here because it reports a failure itself.
    if (!fileName.isEmpty())
        SaveTable(fileName);
}

bool CapacityDialog::SaveTable(const QString& fileName) {
    try {
        WriteFileAtomically(fileName, CapacityCsv(Table));
        return true;
    } catch (const StorageError&) {
        ShowMessage(QStringLiteral("Die Tabelle konnte nicht gespeichert werden:\n") + fileName);
        return false;
    }
}

} // namespace ormasto
