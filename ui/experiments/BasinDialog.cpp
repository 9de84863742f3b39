// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/experiments/BasinDialog.h"

#include "model/Netz.h"
#include "ui/widgets/BackgroundWork.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/Numbers.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace ormasto {

namespace {

// Measures how far a stored pattern can be disturbed and still be recalled, and shows the result
// as a table-backed chart with a radius. Start reads the setup, copies the network and runs the
// trials in the background; ShowTable then stores the rows and derives the radius, and Plot
// redraws both curves, the label and the mark from that stored state. The same rows feed the CSV
// export, so chart and file agree.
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

// Kept apart from a plain negative radius, which RadiusText reports as "keiner". Plot has to test
// for this value first.
constexpr int Undetermined = -2;

/* The distances of the setup's range. */
std::int64_t Distances(const BasinSetup& setup) {
    // Counts both ends: 0 to 10 in steps of 5 gives 3, and so does 0 to 12. Widening before the
    // subtraction keeps it from overflowing an int. The step must not be 0.
    return (static_cast<std::int64_t>(setup.DistanceTo) - setup.DistanceFrom) / setup.DistanceStep +
           1;
}

} // namespace

// The offered network only supplies starting values such as the matrix size and the step factor.
// Each run asks the network function again, so it works on whatever network is current then.
BasinDialog::BasinDialog(QWidget* owner, const Net& offered, std::function<const Net*()> network,
                         std::function<void(const std::exception_ptr&)> report)
    : ExperimentDialog(owner, QStringLiteral("BasinDialog"), QStringLiteral("Einzugsbereich"),
                       BasinDescription(), offered.HighX() + 1, offered.HighY() + 1,
                       QStringLiteral("einzugsbereich.csv")),
      Network(std::move(network)), Report(std::move(report)) {
    // At least 1, because Plot divides by it.
    TableNeurons = std::max(1, offered.NeuronCount());
    QFormLayout* form = MakeForm();
    Box("step-factor")->setValue(offered.GetStepFactor());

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
    // Must stay in line with the factor 5 in Plot, which rounds the lower end of this axis to
    // multiples of 0.2.
    ValueAxis->setTickInterval(0.2);
    ReturnSeries = Line(chart, QStringLiteral("Anteil zurückgekehrt"), ReturnColour, false);
    OverlapSeries = Line(chart, QStringLiteral("mittlere Überlappung m/N"), OverlapColour, true);
    // A series scales only to axes it is attached to, so both curves need both axes to share one
    // coordinate system.
    for (QLineSeries* line : {ReturnSeries, OverlapSeries}) {
        line->attachAxis(ShareAxis);
        line->attachAxis(ValueAxis);
    }
    MarkLayer = new ChartMarks(chart, ReturnSeries);
    Chart = MakeChartView(chart, this, 640, 380);

    LayOut(form, {RadiusLabel}, Chart);
    connect(StartButton, &QPushButton::clicked, this, &BasinDialog::Start);
    // Draws the empty chart, so the axes have sensible ranges before the first run.
    Plot();
}

BasinDialog::~BasinDialog() = default;

BasinSetup BasinDialog::Setup() const {
    BasinSetup setup;
    setup.Pattern = Box("pattern")->value();
    ReadRange("distances", setup.DistanceFrom, setup.DistanceTo, setup.DistanceStep);
    setup.Trials = Box("trials")->value();
    setup.StepFactor = Box("step-factor")->value();
    setup.Seed = Seed();
    setup.Threads = 0;
    return setup;
}

void BasinDialog::Start() {
    const Net* net = Network();
    // PatternHigh is the highest pattern index, below 0 when there are none. The null test has to
    // come first.
    if (!net || net->PatternHigh() < 0) {
        Report(std::make_exception_ptr(std::out_of_range("no network or no patterns")));
        return;
    }
    // These live outside the lambdas, which fill and read them by reference; the steps below
    // depend on that shared state.
    BasinSetup setup;
    // The work owns its copy: the main window may change or replace the network meanwhile.
    std::optional<Net> copy;
    BasinResult result;
    // The first step prepares setup and copy, which the later ones use. The total is counted in
    // trials, the same unit as the progress: 3 distances with 100 trials each make 300.
    const bool ran = Run(
        [&] {
            setup = Setup();
            // Checked before the copy is made and before Distances divides by the step. The second
            // count is the number of patterns, one more than the highest index.
            CheckBasin(setup, net->NeuronCount(), net->PatternHigh() + 1);
            copy.emplace(*net);
        },
        QStringLiteral("Einzugsbereich ..."),
        [&] { return static_cast<std::int64_t>(Distances(setup)) * setup.Trials; },
        [&](WorkControl& control) {
            result = RunBasin(
                *copy, setup,
                {.Cancel = &control.Cancel,
                 .Progress = [&control](std::int64_t done, std::int64_t) { control.Done = done; }});
        });
    if (!ran)
        return;
    const bool cancelled = result.Cancelled;
    // A cancelled run is shown too, with the rows it finished; the last argument tells ShowTable
    // that more could have followed.
    ShowTable(std::move(result.Rows), copy->NeuronCount(), !cancelled);
    const QString seed = QString::number(setup.Seed);
    if (cancelled)
        Status->setText(QStringLiteral("Abgebrochen: %1 von %2 Abständen, Startwert %3.")
                            .arg(Table.size())
                            .arg(Distances(setup))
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

// A radius of 12 in 100 neurons gives R/N = 0.12. Any negative radius reads as none, and the lower
// bound of 1 avoids a division by zero.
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
    // Rows with return shares 0.98 and 0.95 before a cancel leave the radius open. Had one of them
    // been 0.4, the radius found would stand, as the drop was already seen.
    if (!complete && !fellShort)
        ShownRadius = Undetermined;
    SaveButton->setEnabled(!Table.empty());
    Plot();
}

// Rebuilds everything from Table and ShownRadius, so it can be called at any time, also with no
// rows.
void BasinDialog::Plot() {
    QList<QPointF> returns;
    QList<QPointF> overlaps;
    double widest = 0;
    // Starts at 0, so the axis reaches down to 0 at least, and further only for negative overlaps.
    double lowest = 0;
    for (const BasinRow& row : Table) {
        returns.append(QPointF(row.Share, row.ReturnShare));
        overlaps.append(QPointF(row.Share, row.MeanOverlap));
        widest = std::max(widest, row.Share);
        lowest = std::min(lowest, row.MeanOverlap);
    }
    // Without rows, or with distance 0 alone, the axis would have no width.
    if (widest <= 0)
        widest = 0.5;
    SetRangeAndTicks(*ShareAxis, 0, widest * 1.05, RoundStep(widest / 5));
    // Rounds down to a multiple of 0.2 and adds a small margin: a lowest value of -0.25 gives -0.4
    // and then -0.43, while 0 gives -0.03.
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
        // A radius of 0 is a valid result and gets its mark at the left edge; a negative one has
        // no place on the axis.
        if (ShownRadius >= 0)
            marks.append({static_cast<double>(ShownRadius) / TableNeurons,
                          QStringLiteral("Einzugsradius %1").arg(ShownRadius), RadiusColour});
    }
    // Called in every case, so an empty list removes the mark of an earlier run.
    MarkLayer->SetMarks(std::move(marks));
}

// Exports the rows on show, which after a cancelled run are only the finished ones.
std::string BasinDialog::TableCsv() const {
    return BasinCsv(Table);
}

} // namespace ormasto
