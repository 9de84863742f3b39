// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/experiments/PhaseDialog.h"

#include "model/RuleTable.h"
#include "platform/NumberText.h"
#include "ui/widgets/BackgroundWork.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/Fields.h"
#include "ui/widgets/Numbers.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>

namespace ormasto {

namespace {

/* The range with about six ticks. */
void FitAxis(QValueAxis& axis, double low, double high) {
    // An axis from 0 to 1.2 asks RoundStep for a step near 0.2.
    SetRangeAndTicks(axis, low, high, RoundStep((high - low) / 6));
}

double ReadReal(const QLineEdit* edit) {
    return StrToFloat(edit->text().toStdString());
}

// The viridis scale at eight steps: dark to light for any reader, and apart in grey too.
constexpr std::array<QRgb, 9> ScaleStops = {0x440154, 0x46327e, 0x3b528b, 0x2c728e, 0x21918c,
                                            0x28ae80, 0x5ec962, 0xaddc30, 0xfde725};

// Apart from every colour of the scale, and seen in the legend on white.
const QColor TheoryColour(255, 90, 50);
const QColor MarkBorderColour(255, 255, 255);

} // namespace

// Nine stops bound eight equal stretches, between which each channel is mixed linearly: an overlap
// of 0.3 lies at 2.4, so 40 % of the way from stop 2 to stop 3. Negative overlaps take the darkest
// colour. So does NaN, which must be replaced first, as it would pass through the clamp and its
// cast to an integer is undefined.
QColor PhaseColour(double overlap) {
    const double at = std::clamp(std::isnan(overlap) ? 0.0 : overlap, 0.0, 1.0) *
                      static_cast<double>(ScaleStops.size() - 1);
    // An overlap of 1 lies at 8, which has no stop after it; holding `low` at 7 makes t = 1 and so
    // gives the last stop exactly.
    const auto low = std::min(static_cast<std::size_t>(at), ScaleStops.size() - 2);
    const double t = at - static_cast<double>(low);
    // This QColor constructor ignores the alpha byte, so stops written without one come out
    // opaque.
    const QColor a(ScaleStops[low]);
    const QColor b(ScaleStops[low + 1]);
    const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// A child item of the chart, so it is drawn and destroyed with it. `reference` must be attached to
// the axes that the spans are measured on, as paint maps through it.
HeatMapLayer::HeatMapLayer(QChart* chart, QAbstractSeries* reference)
    : QGraphicsObject(chart), Chart(chart), Reference(reference), Area(chart->plotArea()) {
    setZValue(0.5); // over the plot area's ground, under the grid, the series and the axes
    connect(chart, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
        // Has to come before Area changes: the scene must learn of the new bounds while
        // boundingRect still gives the old ones.
        prepareGeometryChange();
        Area = area;
    });
}

// The spans are in axis units, load across and temperature upwards, with the higher temperature as
// the top. Only a repaint is scheduled, so many calls in a row cost little drawing.
void HeatMapLayer::SetImage(QImage image, QRectF spans) {
    Picture = std::move(image);
    Spans = spans;
    update();
}

QRectF HeatMapLayer::boundingRect() const {
    return Area;
}

void HeatMapLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (Picture.isNull())
        return;
    // The corners are mapped anew at each paint, so the picture follows a resized window or a
    // changed axis range without a new image.
    const QPointF topLeft = Chart->mapToPosition(Spans.topLeft(), Reference);
    const QPointF bottomRight = Chart->mapToPosition(Spans.bottomRight(), Reference);
    // Keeps cells off the axis labels should the picture reach past the plot area.
    painter->setClipRect(Chart->plotArea());
    // One pixel of the image is one cell; smoothing would blend neighbours into colours that
    // belong to no point.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(QRectF(topLeft, bottomRight).normalized(), Picture);
}

ColourScale::ColourScale(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("ColourScale"));
    setMinimumHeight(160);
}

QSize ColourScale::sizeHint() const {
    const QFontMetrics metrics(font());
    // The ticks run from 0 to 1 in quarters, and 0.75 stands for the longest of their labels.
    return {metrics.horizontalAdvance(QStringLiteral("m/N")) + 40 +
                metrics.horizontalAdvance(Real(0.75)),
            240};
}

void ColourScale::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // Two text lines are kept free above for the heading and one below, so the label at 0 is not
    // cut off.
    const int top = metrics.height() * 2;
    const int bottom = height() - metrics.height();
    const int width = 18;
    const QRect bar(4, top, width, std::max(bottom - top, 1));
    // Each pixel row takes its colour from PhaseColour, so the scale and the map agree by
    // construction. In a bar 201 pixels high, the row 50 above the bottom shows 50 / 200 = 0.25.
    // The max avoids a division by zero when the bar is one pixel high.
    for (int y = bar.top(); y <= bar.bottom(); ++y)
        painter.fillRect(
            QRect(bar.left(), y, width, 1),
            PhaseColour(static_cast<double>(bar.bottom() - y) / std::max(bar.height() - 1, 1)));
    painter.setPen(palette().color(QPalette::WindowText));
    // With a one-pixel pen drawRect reaches one pixel further right and down than its rectangle.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    painter.drawText(QPoint(2, metrics.ascent()), QStringLiteral("m/N"));
    for (int tick = 0; tick <= 4; ++tick) {
        const double value = tick / 4.0;
        // The colouring's mapping turned around: in a bar 201 pixels high, 0.75 lies 150 pixels
        // above the bottom.
        const int y =
            bar.bottom() - static_cast<int>(std::lround(value * std::max(bar.height() - 1, 1)));
        painter.drawLine(bar.right() + 1, y, bar.right() + 4, y);
        // drawText takes the baseline, so half the ascent centres the label on its tick.
        painter.drawText(QPoint(bar.right() + 7, y + metrics.ascent() / 2), Real(value));
    }
}

// The order of steps matters. MakeForm makes the fields that all later steps read; the axes exist
// before the series are attached to them, and the series before the layer that maps through one of
// them. Frame comes last, as it sets the axes, the series and the layer together.
PhaseDialog::PhaseDialog(QWidget* owner, int columns, int rows)
    : ExperimentDialog(owner, QStringLiteral("PhaseDialog"), QStringLiteral("Phasendiagramm"),
                       PhaseDescription(), columns, rows, QStringLiteral("phasendiagramm.csv")) {
    QFormLayout* form = MakeForm([this](const Parameter& parameter, QFormLayout&) -> QLayout* {
        return parameter.Key == "rule" ? MakeRuleRow() : nullptr;
    });
    for (QLineEdit* edit : Edits("temperature"))
        edit->setMaximumWidth(80);

    QChart* chart =
        MakeChart(QStringLiteral("PhaseChart"),
                  QStringLiteral("Mittlere Überlappung m/N mit Muster 0 nach α = P/N und T"));
    LoadAxis =
        AddAxis(*chart, Qt::AlignBottom, QStringLiteral("LoadAxis"), QStringLiteral("α = P/N"));
    TickFromZero(*LoadAxis, QStringLiteral("%.3g"));
    TemperatureAxis =
        AddAxis(*chart, Qt::AlignLeft, QStringLiteral("TemperatureAxis"), QStringLiteral("T"));
    TickFromZero(*TemperatureAxis, QStringLiteral("%.2g"));
    // The cells are the picture; a grid over them would only break it up.
    for (QValueAxis* axis : {LoadAxis, TemperatureAxis})
        axis->setGridLineVisible(false);
    CriticalLine = new QLineSeries(chart);
    CriticalLine->setName(QStringLiteral("T_c = 1 bei α → 0: darüber hat m = tanh(m/T) nur m = 0"));
    QPen theory(TheoryColour, 3);
    theory.setDashPattern({3, 2});
    CriticalLine->setPen(theory);
    chart->addSeries(CriticalLine);
    CriticalLoadMark = new QScatterSeries(chart);
    CriticalLoadMark->setName(QStringLiteral("α_c = ") + Real(CriticalLoad) +
                              QStringLiteral(" bei T = 0 (Hebb)"));
    CriticalLoadMark->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    CriticalLoadMark->setMarkerSize(14);
    CriticalLoadMark->setColor(TheoryColour);
    CriticalLoadMark->setBorderColor(MarkBorderColour);
    chart->addSeries(CriticalLoadMark);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(CriticalLine),
                                    static_cast<QAbstractSeries*>(CriticalLoadMark)}) {
        series->attachAxis(LoadAxis);
        series->attachAxis(TemperatureAxis);
    }
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    // Where no cell is, a ground unlike every colour of the scale.
    chart->setPlotAreaBackgroundBrush(QColor(224, 224, 224));
    chart->setPlotAreaBackgroundVisible(true);
    // mapToPosition goes by the axes of the series it is given; CriticalLine has just been
    // attached to both.
    Layer = new HeatMapLayer(chart, CriticalLine);
    Chart = MakeChartView(chart, this, 640, 420);
    auto* picture = new QHBoxLayout();
    picture->addWidget(Chart, 1);
    picture->addWidget(new ColourScale(this));

    LayOut(form, {}, picture);

    connect(StartButton, &QPushButton::clicked, this, &PhaseDialog::Start);
    connect(Box("columns"), &QSpinBox::valueChanged, this, &PhaseDialog::FollowGridInRuleFields);
    connect(Box("rows"), &QSpinBox::valueChanged, this, &PhaseDialog::FollowGridInRuleFields);
    connect(RuleBox, &QComboBox::currentIndexChanged, this, &PhaseDialog::FollowRule);
    // The rule box was filled before its signal was connected, so the first rule's state has to be
    // set by hand.
    FollowRule();

    // Just the grid and the range of patterns are taken from the form, enough for the empty
    // picture to suit the grid offered; the other members keep the defaults of PhaseSetup.
    TableSetup.Capacity.Columns = Box("columns")->value();
    TableSetup.Capacity.Rows = Box("rows")->value();
    ReadRange("patterns", TableSetup.Capacity.PatternsFrom, TableSetup.Capacity.PatternsTo,
              TableSetup.Capacity.PatternsStep);
    Frame(TableSetup);
}

// Items are added in the order of RuleTable, so the box's index is also the table's index, which
// Setup and FollowRule rely on. The fields of all rules with a parameter stand in the row
// together, and FollowRule enables the chosen one.
QLayout* PhaseDialog::MakeRuleRow() {
    RuleBox = new QComboBox(this);
    RuleBox->setObjectName(QStringLiteral("RuleBox"));
    auto* rule = new QHBoxLayout();
    rule->addWidget(RuleBox);
    for (const RuleEntry& entry : RuleTable()) {
        RuleBox->addItem(QString::fromUtf8(entry.Caption));
        if (entry.Parameter == nullptr)
            continue;
        QLabel* label = nullptr;
        QLineEdit* edit = MakeRuleField(entry, label);
        ParameterEdits.push_back(edit);
        rule->addWidget(label);
        rule->addWidget(edit);
    }
    rule->addStretch();
    return rule;
}

PhaseDialog::~PhaseDialog() = default;

// Reads the whole form into a fresh setup and changes nothing in the dialog, so an exception
// leaves the table as it was. Without a typed seed each call may give another one; Start therefore
// calls it once and uses that result throughout.
PhaseSetup PhaseDialog::Setup() const {
    PhaseSetup phase;
    CapacitySetup& setup = phase.Capacity;
    setup.Columns = Box("columns")->value();
    setup.Rows = Box("rows")->value();
    ReadRange("patterns", setup.PatternsFrom, setup.PatternsTo, setup.PatternsStep);
    const auto [low, high, by] = Edits("temperature");
    phase.TemperatureFrom = ReadReal(low);
    phase.TemperatureTo = ReadReal(high);
    phase.TemperatureStep = ReadReal(by);
    setup.NoisePercent = ReadReal(Edit("noise"));
    setup.Trials = Box("trials")->value();
    setup.StepFactor = Box("step-factor")->value();
    setup.Seed = Seed();
    setup.Threads = 0;
    const RuleEntry& entry = RuleTable()[RuleBox->currentIndex()];
    LearningRule rule{entry.Kind};
    if (const RuleParameter* parameter = entry.Parameter) {
        const std::optional<double> value =
            parameter->ReadField(RuleField(*parameter)->text().toStdString());
        // ReadField returns nothing for a value it refuses; throwing ends the read step before
        // Start touches the picture.
        if (!value)
            throw ConvertError("parameter out of range");
        parameter->Set(rule, *value);
    }
    // A rule equal to the default one is not listed. Otherwise Rules holds this single entry,
    // whose index 0 is the one Paint draws.
    if (!(rule == LearningRule{}))
        setup.Rules = {rule};
    return phase;
}

// The read step clears the map, rows then fill it while the work runs, and the full result
// replaces them at the end. The lambdas refer to locals of this method, which relies on Run
// returning only after the work has ended.
void PhaseDialog::Start() {
    PhaseSetup setup;
    // Copies, since ShowTable in the read step overwrites both members; they are put back if the
    // work fails.
    const std::vector<PhaseRow> before = Table;
    const PhaseSetup beforeSetup = TableSetup;
    PhaseResult result;
    std::uint64_t run = 0;
    const bool ran = Run(
        [&] {
            // Both calls can throw, so they come before ShowTable: a refused setup leaves the old
            // table on view.
            setup = Setup();
            CheckSetup(setup);
            // The map of the new grid, filled in as the rows arrive.
            ShowTable(setup, {});
            SaveButton->setEnabled(false);
            // Each run gets a number no earlier run had. Running holds the one whose rows are
            // still wanted, and RowArrived compares against it.
            run = Running = ++Runs;
        },
        QStringLiteral("Phasendiagramm ..."),
        [&] {
            // Counts trials, not points: 10 pattern counts, 5 temperatures and 20 trials make
            // 1000.
            return std::ssize(PatternCounts(setup.Capacity)) * std::ssize(Temperatures(setup)) *
                   setup.Capacity.Trials;
        },
        [this, run = &run, &setup, &result](WorkControl& control) {
            PhaseControl watch;
            // RunPhase gets the address of the flag, not its value, so a cancel during the run
            // reaches it.
            watch.Cancel = &control.Cancel;
            watch.Progress = [&control](std::int64_t done, std::int64_t) { control.Done = done; };
            // The rows go to the window by its event loop, each a copy of its own.
            watch.RowDone = [this, number = *run](const PhaseRow& row) {
                // The row and the run's number are captured by value, because the call may run
                // after RunPhase has dropped the row and even after Start has returned. With
                // `this` as context, Qt discards the call if the dialog is gone by then.
                QMetaObject::invokeMethod(
                    this, [this, number, row] { RowArrived(number, row); }, Qt::QueuedConnection);
            };
            result = RunPhase(setup, watch);
        },
        [&] {
            // Cleared first, so rows still waiting in the event loop are not added to the restored
            // table.
            Running = 0;
            ShowTable(beforeSetup, before);
        });
    if (!ran)
        return;
    const std::int64_t counts = std::ssize(PatternCounts(setup.Capacity));
    const std::int64_t temperatures = std::ssize(Temperatures(setup));
    // Ends the run before the result is shown: result.Rows already holds the rows still queued,
    // and RowArrived would otherwise add them a second time.
    Running = 0;
    ShowTable(setup, std::move(result.Rows));
    const QString seed = QString::number(setup.Capacity.Seed);
    const long long neurons = static_cast<long long>(setup.Capacity.Columns) * setup.Capacity.Rows;
    // After a cancel the table holds just the finished points, so its size is set against the
    // number planned, such as 37 of 50.
    if (result.Cancelled)
        Status->setText(QStringLiteral("Abgebrochen: %1 von %2 Punkten, Startwert %3.")
                            .arg(Table.size())
                            .arg(counts * temperatures)
                            .arg(seed));
    else
        Status->setText(QStringLiteral("%1 Punkte (%2 Werte von P, %3 Temperaturen) mit je %4 "
                                       "Versuchen an %5 Neuronen, Startwert %6.")
                            .arg(Table.size())
                            .arg(counts)
                            .arg(temperatures)
                            .arg(setup.Capacity.Trials)
                            .arg(neurons)
                            .arg(seed));
}

// Runs in the window's own thread through the queued call, so Table and Cells need no lock.
void PhaseDialog::RowArrived(std::uint64_t run, const PhaseRow& row) {
    // A row that arrives after its run ended is in the table already.
    if (run != Running)
        return;
    Table.push_back(row);
    Paint(row);
}

// Sets the rows together with the setup they came from, so the saved table matches its setup.
// Frame must come before the painting, as it makes the empty image that Paint fills.
void PhaseDialog::ShowTable(const PhaseSetup& setup, std::vector<PhaseRow> rows) {
    Table = std::move(rows);
    TableSetup = setup;
    SaveButton->setEnabled(!Table.empty());
    Frame(setup);
    for (const PhaseRow& row : Table)
        Paint(row);
}

// Derives from the setup the values along both axes, an image with one pixel per point, the extent
// of that image in axis units, and axis ranges that hold it. It draws no rows; Paint adds those.
void PhaseDialog::Frame(const PhaseSetup& setup) {
    try {
        CheckSetup(setup);
        PatternValues = PatternCounts(setup.Capacity);
        TemperatureValues = Temperatures(setup);
    } catch (const std::invalid_argument&) {
        // A setup that CheckSetup refuses is no error here: without values the picture shows the
        // axes and the theory's marks alone. The constructor's first setup arrives unchecked.
        PatternValues.clear();
        TemperatureValues.clear();
    }
    const double neurons =
        static_cast<double>(static_cast<long long>(setup.Capacity.Columns) * setup.Capacity.Rows);
    // On a 10 by 10 grid a step of 2 patterns is 0.02 in load.
    const double loadStep = setup.Capacity.PatternsStep / neurons;
    const double temperatureStep = setup.TemperatureStep;
    QRectF& spans = CellSpans;
    if (!PatternValues.empty() && !TemperatureValues.empty()) {
        Cells = QImage(static_cast<int>(PatternValues.size()),
                       static_cast<int>(TemperatureValues.size()), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels. Transparent ones let the grey ground show where a
        // point has no result yet.
        Cells.fill(Qt::transparent);
        // The outer edges lie half a step beyond the outer values, so that evenly spaced cells are
        // centred on theirs: 2 to 10 patterns in steps of 2 on 100 neurons span loads from 0.01 to
        // 0.11.
        spans = QRectF(QPointF(PatternValues.front() / neurons - loadStep / 2,
                               TemperatureValues.back() + temperatureStep / 2),
                       QPointF(PatternValues.back() / neurons + loadStep / 2,
                               TemperatureValues.front() - temperatureStep / 2));
    } else {
        Cells = QImage();
        // No image is drawn in this case; the spans only give the axes a sensible range.
        spans = QRectF(QPointF(0, 1.5), QPointF(CriticalLoad, 0));
    }
    // Room for α_c and T_c however small the grid; the axes start at 0 or the cells' edge.
    const double left = std::min(0.0, spans.left());
    // The factor 1.1 leaves a margin, so the mark and the line do not sit on the plot's edge.
    const double right = std::max(spans.right(), CriticalLoad * 1.1);
    // A lowest temperature of 0 with a step of 0.2 puts the cells' edge at -0.1; an axis starting
    // at 0 would cut that row in half.
    const double bottom = std::min(0.0, spans.bottom());
    const double top = std::max(spans.top(), CriticalTemperature * 1.1);
    FitAxis(*LoadAxis, left, right);
    FitAxis(*TemperatureAxis, bottom, top);
    // The mean-field law holds at small loads: the line ends at a quarter of α_c.
    CriticalLine->replace(
        {QPointF(left, CriticalTemperature), QPointF(CriticalLoad / 4, CriticalTemperature)});
    CriticalLoadMark->replace({QPointF(CriticalLoad, 0)});
    Layer->SetImage(Cells, spans);
}

void PhaseDialog::Paint(const PhaseRow& row) {
    const auto column = std::ranges::find(PatternValues, row.Patterns);
    // Compared for exact equality, so a row is drawn only if its temperature is the very double
    // that Temperatures gave for this setup; a row without a match is passed over.
    const auto line = std::ranges::find(TemperatureValues, row.Temperature);
    // The dialog's setups hold one rule at most, index 0.
    if (Cells.isNull() || column == PatternValues.end() || line == TemperatureValues.end() ||
        row.Rule != 0)
        return;
    const auto x = static_cast<int>(column - PatternValues.begin());
    // Row 0 of an image is its top, while temperature rises upwards: of five temperatures the
    // lowest gets y = 4 and the highest y = 0.
    const auto y = static_cast<int>(TemperatureValues.end() - line) - 1;
    // Cells and the layer's picture share their pixels until one is written to; this write
    // detaches Cells, so the layer has to be given the image again.
    Cells.setPixelColor(x, y, PhaseColour(row.MeanOverlap));
    Layer->SetImage(Cells, CellSpans);
}

// Enables the field of the chosen rule and disables the others, or all of them if the rule has no
// parameter. A disabled field keeps its text, so a typed value is back when its rule is chosen
// again.
void PhaseDialog::FollowRule() {
    const RuleParameter* used = RuleTable()[RuleBox->currentIndex()].Parameter;
    for (QLineEdit* edit : ParameterEdits)
        edit->setEnabled(used != nullptr && edit == RuleField(*used));
}

// Uses the setup stored with the rows, not the form, which the user may have changed since the
// run.
std::string PhaseDialog::TableCsv() const {
    return PhaseCsv(Table, TableSetup);
}

} // namespace ormasto
