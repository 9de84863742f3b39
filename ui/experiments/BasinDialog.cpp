// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/experiments/BasinDialog.h"

#include "model/Netz.h"
#include "platform/NumberText.h"
#include "platform/Random.h"
#include "storage/NetFile.h"
#include "ui/widgets/BackgroundWork.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/Fields.h"
#include "ui/widgets/Numbers.h"
#include "ui/widgets/ShowMessage.h"
#include "ui/widgets/WindowPlace.h"

#include <QChart>
#include <QChartView>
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

QLineSeries* Line(QChart* chart, const QString& name, const QColor& colour, bool dashed) {
    auto* series = new QLineSeries(chart);
    series->setName(name);
    chart->addSeries(series);
    QPen pen(colour, 2);
    pen.setCapStyle(Qt::FlatCap);
    if (dashed)
        pen.setDashPattern({2.5, 1.5});
    series->setPen(pen);
    series->setPointsVisible(true);
    return series;
}

const QColor ReturnColour(31, 119, 180);
const QColor OverlapColour(255, 127, 14);
const QColor RadiusColour(44, 160, 44);

constexpr int Undetermined = -2;

} // namespace

BasinDialog::BasinDialog(QWidget* owner, const Net& offered, std::function<const Net*()> network,
                         std::function<void(const std::exception_ptr&)> report)
    : QDialog(owner), Network(std::move(network)), Report(std::move(report)) {
    setObjectName(QStringLiteral("BasinDialog"));
    setWindowTitle(QStringLiteral("Einzugsbereich"));
    Work = new BackgroundWork(this);

    // Up to half the neurons, where Hebb's basin ends at the smallest loads, in about twenty
    // distances: a run of fifty trials each is over in moments on a grid of some hundred cells.
    const int neurons = offered.NeuronCount();
    const int to = std::max(1, neurons / 2);
    const int step = std::max(1, to / 20);
    TableNeurons = std::max(1, neurons);

    PatternBox = MakeBox(this, QStringLiteral("PatternBox"), 0, 1000000, 0);
    FromBox = MakeBox(this, QStringLiteral("FromBox"), 0, 1000000000, 0);
    ToBox = MakeBox(this, QStringLiteral("ToBox"), 0, 1000000000, to);
    StepBox = MakeBox(this, QStringLiteral("StepBox"), 1, 1000000000, step);
    TrialsBox = MakeBox(this, QStringLiteral("TrialsBox"), 1, 100000, 50);
    StepFactorBox =
        MakeBox(this, QStringLiteral("StepFactorBox"), 0, 100000, offered.GetStepFactor());
    SeedEdit = new QLineEdit(this);
    SeedEdit->setObjectName(QStringLiteral("SeedEdit"));
    SeedEdit->setPlaceholderText(QStringLiteral("leer: aus der Uhr"));

    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("Nummer des Musters k:"), PatternBox);
    form->addRow(QStringLiteral("Umgeschaltete Neuronen r von:"),
                 RangeRow(this, FromBox, ToBox, StepBox));
    form->addRow(QStringLiteral("Versuche je r:"), TrialsBox);
    form->addRow(QStringLiteral("Schrittfaktor (Schritte je Neuron):"), StepFactorBox);
    form->addRow(QStringLiteral("Startwert des Zufallsgenerators:"), SeedEdit);

    const ExperimentButtons made = MakeExperimentButtons(this);
    StartButton = made.Start;
    SaveButton = made.Save;
    QHBoxLayout* buttons = made.Row;

    Status = MakeExperimentStatus(this);
    RadiusLabel = new QLabel(this);
    RadiusLabel->setObjectName(QStringLiteral("RadiusLabel"));

    QChart* chart =
        MakeChart(QStringLiteral("BasinChart"),
                  QStringLiteral("Rückkehr zu Muster k nach r umgeschalteten Neuronen"));
    ShareAxis =
        AddAxis(*chart, Qt::AlignBottom, QStringLiteral("ShareAxis"), QStringLiteral("r/N"));
    TickFromZero(*ShareAxis, QStringLiteral("%.3g"));
    ValueAxis =
        AddAxis(*chart, Qt::AlignLeft, QStringLiteral("ValueAxis"), QStringLiteral("Anteil, m/N"));
    TickFromZero(*ValueAxis, QStringLiteral("%.1f"));
    ValueAxis->setTickInterval(0.2);
    ReturnSeries = Line(chart, QStringLiteral("Anteil zurückgekehrt"), ReturnColour, false);
    OverlapSeries = Line(chart, QStringLiteral("mittlere Überlappung m/N"), OverlapColour, true);
    for (QLineSeries* line : {ReturnSeries, OverlapSeries}) {
        line->attachAxis(ShareAxis);
        line->attachAxis(ValueAxis);
    }
    MarkLayer = new ChartMarks(chart, ReturnSeries);
    Chart = MakeChartView(chart, this, 640, 380);

    QVBoxLayout* layout = ScrollingLayout(*this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(Status);
    layout->addWidget(RadiusLabel);
    layout->addWidget(Chart, 1);

    connect(StartButton, &QPushButton::clicked, this, &BasinDialog::Start);
    connect(SaveButton, &QPushButton::clicked, this, &BasinDialog::SaveTableClick);
    Plot();
}

BasinDialog::~BasinDialog() = default;

BasinSetup BasinDialog::Setup() const {
    BasinSetup setup;
    setup.Pattern = PatternBox->value();
    setup.DistanceFrom = FromBox->value();
    setup.DistanceTo = ToBox->value();
    setup.DistanceStep = StepBox->value();
    setup.Trials = TrialsBox->value();
    setup.StepFactor = StepFactorBox->value();
    setup.Seed = ReadSeed(*SeedEdit);
    setup.Threads = 0;
    return setup;
}

void BasinDialog::Start() {
    const Net* net = Network();
    if (!net || net->PatternHigh() < 0) {
        Report(std::make_exception_ptr(std::out_of_range("no network or no patterns")));
        return;
    }
    BasinSetup setup;
    if (!ReadOrSay([&] {
            setup = Setup();
            CheckBasin(setup, net->NeuronCount(), net->PatternHigh() + 1);
        }))
        return;
    const std::int64_t distances =
        (static_cast<std::int64_t>(setup.DistanceTo) - setup.DistanceFrom) / setup.DistanceStep + 1;
    const std::int64_t total = distances * setup.Trials;
    bool cancelled = false;
    try {
        // The work owns its copy: the main window may change or replace the network meanwhile.
        const Net copy(*net);
        const int neurons = copy.NeuronCount();
        BasinResult result;
        Work->Run(QStringLiteral("Einzugsbereich ..."), total, [&](WorkControl& control) {
            result = RunBasin(
                copy, setup,
                {.Cancel = &control.Cancel,
                 .Progress = [&control](std::int64_t done, std::int64_t) { control.Done = done; }});
        });
        cancelled = result.Cancelled;
        ShowTable(std::move(result.Rows), neurons, !cancelled);
    } catch (const std::bad_alloc&) {
        ShowMessage(QStringLiteral("Der Speicher reicht für Netze dieser Größe nicht."));
        return;
    } catch (const std::invalid_argument& error) {
        ShowMessage(QString::fromStdString(error.what()));
        return;
    }
    const QString seed = QString::number(setup.Seed);
    if (cancelled)
        Status->setText(QStringLiteral("Abgebrochen: %1 von %2 Abständen, Startwert %3.")
                            .arg(Table.size())
                            .arg(distances)
                            .arg(seed));
    else
        Status->setText(QStringLiteral("%1 Abstände mit je %2 Versuchen von Muster %3 aus an %4 "
                                       "Neuronen, Startwert %5.")
                            .arg(Table.size())
                            .arg(setup.Trials)
                            .arg(setup.Pattern)
                            .arg(TableNeurons)
                            .arg(seed));
}

QString BasinDialog::RadiusText(int radius, int neurons) {
    if (radius < 0)
        return QStringLiteral("Einzugsradius: keiner");
    return QStringLiteral("Einzugsradius: %1 (R/N = %2)")
        .arg(radius)
        .arg(Real(static_cast<double>(radius) / std::max(1, neurons)));
}

void BasinDialog::ShowTable(std::vector<BasinRow> rows, int neurons, bool complete) {
    Table = std::move(rows);
    TableNeurons = std::max(1, neurons);
    ShownRadius = BasinRadius(Table);
    // Cancelled while every row done held: the radius lies at or beyond the last of them.
    const bool fellShort =
        std::ranges::any_of(Table, [](const BasinRow& row) { return row.ReturnShare < 0.9; });
    if (!complete && !fellShort)
        ShownRadius = Undetermined;
    SaveButton->setEnabled(!Table.empty());
    Plot();
}

void BasinDialog::Plot() {
    QList<QPointF> returns;
    QList<QPointF> overlaps;
    double widest = 0;
    double lowest = 0;
    for (const BasinRow& row : Table) {
        returns.append(QPointF(row.Share, row.ReturnShare));
        overlaps.append(QPointF(row.Share, row.MeanOverlap));
        widest = std::max(widest, row.Share);
        lowest = std::min(lowest, row.MeanOverlap);
    }
    if (widest <= 0)
        widest = 0.5;
    SetRangeAndTicks(*ShareAxis, 0, widest * 1.05, RoundStep(widest / 5));
    ValueAxis->setRange(std::floor(lowest * 5) / 5 - 0.03, 1.03);
    ReturnSeries->replace(returns);
    OverlapSeries->replace(overlaps);

    QList<ChartMark> marks;
    if (Table.empty()) {
        RadiusLabel->clear();
    } else if (ShownRadius == Undetermined) {
        RadiusLabel->setText(QStringLiteral("Einzugsradius: unbekannt (abgebrochen)"));
    } else {
        RadiusLabel->setText(RadiusText(ShownRadius, TableNeurons));
        if (ShownRadius >= 0)
            marks.append({static_cast<double>(ShownRadius) / TableNeurons,
                          QStringLiteral("Einzugsradius %1").arg(ShownRadius), RadiusColour});
    }
    MarkLayer->SetMarks(std::move(marks));
}

void BasinDialog::SaveTableClick() {
    const QString fileName = AskTableFile(this, QStringLiteral("einzugsbereich.csv"));
    if (!fileName.isEmpty())
        SaveTable(fileName);
}

bool BasinDialog::SaveTable(const QString& fileName) {
    return SaveTableFile(fileName, [this] { return BasinCsv(Table); });
}

} // namespace ormasto
