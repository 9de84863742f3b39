// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/experiments/CapacityDialog.h"

#include "lab/Textbook.h"
#include "model/RuleTable.h"
#include "platform/NumberText.h"
#include "ui/widgets/BackgroundWork.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/Fields.h"
#include "ui/widgets/Numbers.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPushButton>
#include <QSpinBox>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace ormasto {

namespace {

// The series has to be in the chart before attachAxis can work on it, so it is added here and left
// without axes; the constructor and FitCurves attach them afterwards. The chart owns the series
// from then on.
QLineSeries* Line(QChart* chart, const QString& name) {
    auto* series = new QLineSeries(chart);
    series->setName(name);
    chart->addSeries(series);
    return series;
}

const QString PlainTitle = QStringLiteral("Wiedererkennung von Muster 0 nach P/N");
// With stored patterns every one learnt is tried, not pattern 0 alone.
const QString StoredTitle =
    QStringLiteral("Wiedererkennung der gespeicherten Muster und von Zufallsmustern nach P/N");
// Appended to either title when rules are compared, since the legend then no longer explains the
// line styles. The markup relies on the chart title being drawn as rich text.
const QString ComparedTitle = QStringLiteral("<br><small>durchgezogen: mittlere Überlappung m/N, "
                                             "gestrichelt: Anteil fehlerfrei erinnert</small>");

// Curves, limit line and marks take their colour from here, so one rule looks the same in all
// three.
QColor RuleColour(const LearningRule& rule) {
    return QColor::fromRgb(EntryOf(rule).Colour);
}

// Short enough to stand beside a mark; the legend has the full names.
QString ShortRuleName(const LearningRule& rule) {
    return QString::fromUtf8(EntryOf(rule).ShortName);
}

// Dash lengths count in pen widths: at width 2 a dash is 5 long and a gap 3. Qt's default square
// cap would lengthen each dash by 1 at both ends and shrink the gap to 1; the flat cap keeps the
// lengths as given.
QPen CurvePen(const LearningRule& rule, bool dashed) {
    QPen pen(RuleColour(rule), 2);
    pen.setCapStyle(Qt::FlatCap);
    // Dashes short enough that the legend's short line shows them.
    if (dashed)
        pen.setDashPattern({2.5, 1.5});
    return pen;
}

} // namespace

// The order matters: the form makes the fields, the chart its axes and first curves, TableSetup
// gets a grid, and the closing Plot then draws an empty table from all of these. The slots are
// connected only once the widgets they use exist.
CapacityDialog::CapacityDialog(QWidget* owner, int columns, int rows, StoredPatterns stored)
    : ExperimentDialog(owner, QStringLiteral("CapacityDialog"),
                       QStringLiteral("Kapazitätsexperiment"), CapacityDescription(), columns, rows,
                       QStringLiteral("kapazitaet.csv")),
      Stored(std::move(stored)), StoredColumns(columns), StoredRows(rows) {
    // PatternsBox, TemperatureEdit, UpdateBox, RuleBoxes and LogAxisBox are created inside this
    // callback, so none of them can be used before MakeForm returns. For "patterns" it adds a row
    // of its own and still returns nullptr, unlike the two keys whose layout it supplies.
    QFormLayout* form = MakeForm([this](const Parameter& parameter, QFormLayout& rows) -> QLayout* {
        if (parameter.Key == "patterns")
            rows.addRow(QStringLiteral("Muster:"), MakePatternsBox());
        if (parameter.Key == "temperature")
            return MakeDynamicsRow();
        if (parameter.Key == "rule")
            return MakeRuleRows();
        return nullptr;
    });
    form->addRow(QStringLiteral("Achse P/N:"), LogAxisBox);

    QChart* chart = MakeChart(QStringLiteral("CapacityChart"), PlainTitle);
    // A rule's two curves share its colour: the legend shows their lines.
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    // The series start on this linear axis; UseLoadAxis exchanges it for LogLoadAxis when the box
    // is ticked. Plot sets the ranges of both each time, so either is ready to be shown.
    LoadAxis = AddAxis(*chart, Qt::AlignBottom, QStringLiteral("LoadAxis"), QStringLiteral("P/N"));
    TickFromZero(*LoadAxis, QStringLiteral("%.3g"));
    LogLoadAxis = MakeLogAxis(*chart, QStringLiteral("LogLoadAxis"), QStringLiteral("P/N"),
                              QStringLiteral("%.3g"));
    ValueAxis =
        AddAxis(*chart, Qt::AlignLeft, QStringLiteral("ValueAxis"), QStringLiteral("m/N, Anteil"));
    TickFromZero(*ValueAxis, QStringLiteral("%.1f"));
    // Plot rounds the lower end down to a multiple of the same 0.2; change the two together.
    ValueAxis->setTickInterval(0.2);
    // The first pair is made here because the mark layer below is built on its overlap curve. It
    // has to live as long as the chart: FitCurves removes pairs from the back, and Plot always
    // asks for at least one.
    Pairs.push_back({Line(chart, QString()), Line(chart, QString())});
    LimitSeries = Line(chart, QStringLiteral("Grenze ") + Real(TextbookLimit));
    // A default LearningRule is the Hebb rule, the one this limit belongs to.
    LimitSeries->setPen(MarkPen(RuleColour(LearningRule{})));
    for (QLineSeries* line : {Pairs[0].Overlap, Pairs[0].Perfect, LimitSeries}) {
        line->attachAxis(LoadAxis);
        line->attachAxis(ValueAxis);
    }
    MarkLayer = new ChartMarks(chart, Pairs[0].Overlap);
    Chart = MakeChartView(chart, this, 640, 380);
    // Plot needs a neuron count for rule names and textbook scales even before the first run, so
    // the grid offered stands in until ShowTable brings a real setup.
    TableSetup.Columns = Box("columns")->value();
    TableSetup.Rows = Box("rows")->value();
    LayOut(form, {}, Chart);

    connect(StartButton, &QPushButton::clicked, this, &CapacityDialog::Start);
    connect(LogAxisBox, &QCheckBox::toggled, this, &CapacityDialog::Plot);
    // UsePatterns sets these boxes too, so the rule fields follow the grid whether the user or the
    // choice of patterns changes it.
    connect(Box("columns"), &QSpinBox::valueChanged, this, &CapacityDialog::FollowGridInRuleFields);
    connect(Box("rows"), &QSpinBox::valueChanged, this, &CapacityDialog::FollowGridInRuleFields);
    connect(PatternsBox, &QComboBox::currentIndexChanged, this, &CapacityDialog::UsePatterns);
    Plot();
}

CapacityDialog::~CapacityDialog() = default;

// The second item exists only when there are stored patterns. Setup and UsePatterns rely on this:
// index 1 means that Stored is neither null nor empty, and UsePatterns dereferences it without a
// further check.
QComboBox* CapacityDialog::MakePatternsBox() {
    PatternsBox = new QComboBox(this);
    PatternsBox->setObjectName(QStringLiteral("PatternsBox"));
    PatternsBox->addItem(QStringLiteral("zufällig"));
    if (Stored && !Stored->empty())
        PatternsBox->addItem(QStringLiteral("die gespeicherten"));
    return PatternsBox;
}

// Boxes are appended in the order of RuleTable, and Setup pairs box k with entry k by index alone,
// so no entry may be skipped here. Grid row 0 is kept for the rules without a parameter; the
// others start at row 1.
QLayout* CapacityDialog::MakeRuleRows() {
    auto* rules = new QGridLayout();
    auto* plain = new QHBoxLayout();
    int row = 0;
    // Each rule's parameter field follows its box, enabled with it; rules without one share a row.
    QWidget* before = nullptr;
    for (const RuleEntry& entry : RuleTable()) {
        auto* box = new QCheckBox(QString::fromUtf8(entry.Caption), this);
        box->setObjectName(QString::fromLatin1(entry.BoxName));
        RuleBoxes.push_back(box);
        if (before != nullptr)
            setTabOrder(before, box);
        before = box;
        const RuleParameter* parameter = entry.Parameter;
        if (parameter == nullptr) {
            plain->addWidget(box);
            continue;
        }
        QLabel* label = nullptr;
        QLineEdit* edit = MakeRuleField(entry, label);
        // toggled fires only on a change and a new box is unchecked, so the field has to be
        // disabled by hand to match it.
        edit->setEnabled(false);
        connect(box, &QCheckBox::toggled, edit, &QWidget::setEnabled);
        setTabOrder(before, edit);
        before = edit;
        ++row;
        rules->addWidget(box, row, 0);
        rules->addWidget(label, row, 1);
        rules->addWidget(edit, row, 2);
    }
    // Ticked after the connections are made, so that a parameter field of this rule would be
    // enabled along with it.
    RuleBoxes[0]->setChecked(true);
    LogAxisBox = new QCheckBox(QStringLiteral("logarithmisch"), this);
    LogAxisBox->setObjectName(QStringLiteral("LogAxisBox"));
    // After the loop `before` is the last widget of the rules, which puts the axis box behind them
    // in the tab order although it sits in another form row.
    setTabOrder(before, LogAxisBox);
    plain->addStretch();
    // The plain rules' row spans all four columns; the fourth holds nothing else and takes the
    // spare width, which keeps boxes, labels and fields together on the left.
    rules->addLayout(plain, 0, 0, 1, 4);
    rules->setColumnStretch(3, 1);
    return rules;
}

// Reads the fields afresh at each call and may throw halfway, so Start calls it inside the first
// step it hands to Run. With an empty seed field two calls can give different seeds; whoever
// reports the seed must keep the setup that ran.
CapacitySetup CapacityDialog::Setup() const {
    CapacitySetup setup;
    setup.Columns = Box("columns")->value();
    setup.Rows = Box("rows")->value();
    ReadRange("patterns", setup.PatternsFrom, setup.PatternsTo, setup.PatternsStep);
    setup.NoisePercent = StrToFloat(Edit("noise")->text().toStdString());
    setup.Trials = Box("trials")->value();
    setup.StepFactor = Box("step-factor")->value();
    setup.Seed = Seed();
    setup.Threads = 0;
    ReadDynamics(setup);
    // An unchecked rule's field is never read, so unreadable text in it does not stop a run.
    for (std::size_t k = 0; k < RuleBoxes.size(); ++k) {
        if (!RuleBoxes[k]->isChecked())
            continue;
        LearningRule rule{RuleTable()[k].Kind};
        if (const RuleParameter* parameter = RuleTable()[k].Parameter) {
            const std::optional<double> value =
                parameter->ReadField(RuleField(*parameter)->text().toStdString());
            // An empty result is turned into the exception the other fields throw, so callers
            // handle one kind of error for unreadable input.
            if (!value)
                throw ConvertError("parameter out of range");
            parameter->Set(rule, *value);
        }
        setup.Rules.push_back(rule);
    }
    if (setup.Rules.empty())
        throw std::invalid_argument("Es ist keine Lernregel gewählt.");
    // The whole rule is compared, not just its kind. An empty list is the form for Hebb alone,
    // which Plot and StoredText read as one rule; Hebb together with another rule stays in the
    // list.
    if (setup.Rules == std::vector<LearningRule>{LearningRule{}})
        setup.Rules.clear();
    if (PatternsBox->currentIndex() == 1)
        setup.Stored = Stored;
    return setup;
}

// The locals are shared by reference between the steps given to Run, and the result is read once
// Run has returned. The first step fills setup and the three counts, the second multiplies them to
// the total for the progress, the third does the work and touches no widget.
void CapacityDialog::Start() {
    CapacitySetup setup;
    std::int64_t rules = 1, counts = 1, runs = 1;
    CapacityResult result;
    const bool ran = Run(
        [&] {
            setup = Setup();
            CheckSetup(setup);
            // No rules in the setup still means one run, with Hebb. For 10 values of P, 3 rules,
            // 20 trials and stored patterns the total below is 10 * 3 * 20 * 2 = 1200.
            rules = std::max<std::int64_t>(1, std::ssize(setup.Rules));
            counts = std::ssize(PatternCounts(setup));
            // The user's patterns are run beside random ones of the same setup.
            runs = UsesStored(setup) ? 2 : 1;
        },
        QStringLiteral("Kapazitätsexperiment ..."),
        [&] { return counts * rules * setup.Trials * runs; },
        [&setup, &result, &runs](WorkControl& control) {
            CapacityControl watch;
            watch.Cancel = &control.Cancel;
            std::int64_t before = 0;
            // RunCapacity counts from 0 in each call. `before` shifts the second run behind the
            // first: if the first ended at 600, its 5th trial shows as 605 and the progress does
            // not jump back.
            watch.Progress = [&control, &before](std::int64_t done, std::int64_t) {
                control.Done = before + done;
            };
            result = RunCapacity(setup, watch);
            if (runs == 1 || result.Cancelled)
                return;
            before = control.Done;
            // The copy keeps grid, values of P, rules, trials and seed, so the two runs differ in
            // their patterns alone. The original keeps Stored, because Plot and the CSV need the
            // setup that tells both kinds of rows apart.
            CapacitySetup random = setup;
            random.Stored = nullptr;
            CapacityResult more = RunCapacity(random, watch);
            // The random rows go behind the stored ones; later code separates them by their Stored
            // flag, not by position. If this second run is cancelled, the rows of the first are
            // kept whole.
            result.Rows.insert(result.Rows.end(), more.Rows.begin(), more.Rows.end());
            result.Cancelled = more.Cancelled;
        });
    if (!ran)
        return;
    // This moves the rows away, so the status texts below count Table, not result.Rows; StoredText
    // searches Table as well and must come after it.
    ShowTable(setup, std::move(result.Rows));
    const QString seed = QString::number(setup.Seed);
    const long long neurons = static_cast<long long>(setup.Columns) * setup.Rows;
    // With several rules every row is one value of P for one rule.
    if (result.Cancelled)
        Status->setText(QStringLiteral("Abgebrochen: %1 von %2 Werten von P, Startwert %3.")
                            .arg(Table.size())
                            .arg(counts * rules * runs)
                            .arg(seed));
    else if (runs == 2)
        Status->setText(StoredText(setup, seed));
    else if (rules == 1)
        Status->setText(
            QStringLiteral("%1 Werte von P mit je %2 Versuchen an %3 Neuronen, Startwert %4.")
                .arg(Table.size())
                .arg(setup.Trials)
                .arg(neurons)
                .arg(seed));
    else
        Status->setText(QStringLiteral("%1 Werte von P für %2 Regeln mit je %3 Versuchen an %4 "
                                       "Neuronen, Startwert %5.")
                            .arg(counts)
                            .arg(rules)
                            .arg(setup.Trials)
                            .arg(neurons)
                            .arg(seed));
}

// Rows and setup are replaced together before plotting, because a row's Rule is an index into the
// rules of its own setup. An empty table is accepted: it clears the curves and disables saving.
void CapacityDialog::ShowTable(const CapacitySetup& setup, std::vector<CapacityRow> rows) {
    Table = std::move(rows);
    TableSetup = setup;
    SaveButton->setEnabled(!Table.empty());
    Plot();
}

const QList<ChartMark>& CapacityDialog::Marks() const {
    return MarkLayer->Marks();
}

QHBoxLayout* CapacityDialog::MakeDynamicsRow() {
    TemperatureEdit = qobject_cast<QLineEdit*>(MakeSingleField("temperature"));
    TemperatureEdit->setMaximumWidth(100);
    UpdateBox = new QComboBox(this);
    UpdateBox->setObjectName(QStringLiteral("UpdateBox"));
    // ReadDynamics goes by position: index 1 is synchronous and anything else asynchronous, so the
    // order of these items must not change.
    UpdateBox->addItems({QStringLiteral("asynchron"), QStringLiteral("synchron")});
    auto* label = new QLabel(QStringLiteral("Aktualisierung:"), this);
    label->setBuddy(UpdateBox);
    auto* row = new QHBoxLayout();
    row->addWidget(TemperatureEdit);
    row->addWidget(label);
    row->addWidget(UpdateBox);
    row->addStretch();
    return row;
}

void CapacityDialog::ReadDynamics(CapacitySetup& setup) const {
    // The range of T and the mode's condition are CheckSetup's, which names them.
    setup.Temperature = StrToFloat(TemperatureEdit->text().toStdString());
    setup.Update = UpdateBox->currentIndex() == 1 ? UpdateMode::Sync : UpdateMode::Async;
}

// Shrinks or grows Pairs to count, which must be at least 1 to spare the curve the mark layer was
// built on. New pairs are still without names, pens and points; Plot supplies these.
void CapacityDialog::FitCurves(std::size_t count) {
    QChart* chart = Chart->chart();
    while (Pairs.size() > count) {
        for (QLineSeries* line : {Pairs.back().Overlap, Pairs.back().Perfect}) {
            // removeSeries hands ownership back to the caller, so the series must be deleted here.
            chart->removeSeries(line);
            delete line;
        }
        Pairs.pop_back();
    }
    while (Pairs.size() < count) {
        Pairs.push_back({Line(chart, QString()), Line(chart, QString())});
        for (QLineSeries* line : {Pairs.back().Overlap, Pairs.back().Perfect}) {
            // Joins whichever load axis is on the chart now. UseLoadAxis returns early when the
            // axis stays the same, so a series left unattached here would not get one there.
            line->attachAxis(chart->axes(Qt::Horizontal).constFirst());
            line->attachAxis(ValueAxis);
        }
    }
}

// Only one of the two load axes is on the chart at a time, and the chart itself tells which.
// Nothing happens when the wanted one is already there.
void CapacityDialog::UseLoadAxis() {
    QChart* chart = Chart->chart();
    QAbstractAxis* on = LogAxisBox->isChecked() ? static_cast<QAbstractAxis*>(LogLoadAxis)
                                                : static_cast<QAbstractAxis*>(LoadAxis);
    QAbstractAxis* off = on == LoadAxis ? static_cast<QAbstractAxis*>(LogLoadAxis)
                                        : static_cast<QAbstractAxis*>(LoadAxis);
    if (chart->axes(Qt::Horizontal).contains(on))
        return;
    chart->removeAxis(off);
    off->setParent(chart); // the chart lets go of an axis it no longer shows
    chart->addAxis(on, Qt::AlignBottom);
    // Removing the old axis detached the series from it, the limit line included, so each one is
    // attached to the new axis.
    for (QAbstractSeries* series : chart->series())
        series->attachAxis(on);
}

// Redraws the chart from Table and TableSetup, never from the form's fields, so editing the form
// after a run does not relabel its curves. LogAxisBox is the one exception. The ranges come before
// the limit line and the marks, which are cut to them.
void CapacityDialog::Plot() {
    const std::vector<LearningRule>& compared = TableSetup.Rules;
    const std::vector<LearningRule> rules =
        compared.empty() ? std::vector<LearningRule>{LearningRule{}} : compared;
    const std::int64_t neurons = static_cast<std::int64_t>(TableSetup.Columns) * TableSetup.Rows;
    // With the user's patterns every rule has a second pair, for the random ones, after all
    // the rules' first.
    const bool stored = UsesStored(TableSetup);
    // With 3 rules and stored patterns there are 6 pairs: 0 to 2 for the stored ones, 3 to 5 for
    // the random ones. Rule 1 on random patterns is pair 4, and 4 % 3 leads back to rule 1.
    const std::size_t pairs = rules.size() * (stored ? 2 : 1);
    FitCurves(pairs);
    const bool hebb =
        std::ranges::any_of(rules, [](const LearningRule& rule) { return rule == LearningRule{}; });
    std::vector<QList<QPointF>> overlap(pairs);
    std::vector<QList<QPointF>> perfect(pairs);
    // With Hebb among the rules the ranges start from the limit, so its line is in view even
    // without rows. Otherwise 0 and infinity are neutral starts that the first positive load
    // replaces.
    double widest = hebb ? TextbookLimit : 0;
    double least = hebb ? TextbookLimit : std::numeric_limits<double>::infinity();
    double lowest = 0;
    for (const CapacityRow& row : Table) {
        // Without compared rules the rows belong to the single pair of curves. A negative or too
        // large index is skipped, as it would reach past the lists.
        const std::size_t rule = compared.empty() ? 0 : static_cast<std::size_t>(row.Rule);
        if (row.Rule < 0 || rule >= rules.size())
            continue;
        const std::size_t pair = rule + (stored && !row.Stored ? rules.size() : 0);
        overlap[pair].append(QPointF(row.Load, row.MeanOverlap));
        perfect[pair].append(QPointF(row.Load, row.PerfectShare));
        widest = std::max(widest, row.Load);
        least = std::min(least, row.Load);
        // Starts at 0 and only falls, so the value axis includes 0 even when all overlaps are
        // positive.
        lowest = std::min(lowest, row.MeanOverlap);
    }
    // Without Hebb and without rows there is no load to go by: the limit then gives the width, and
    // `least` follows it. The logarithm below needs a finite number above 0.
    if (widest <= 0)
        widest = TextbookLimit;
    if (!(least > 0) || !std::isfinite(least))
        least = widest;
    // Ticks at round values from 0, the points at 0 and 1 clear of the frame; on the
    // logarithmic axis from the power of ten below the loads, just inside so that it is
    // labelled, to a round value past them.
    SetRangeAndTicks(*LoadAxis, 0, widest * 1.05, RoundStep(widest / 5));
    // A least load of 0.05 has the logarithm -1.3, rounded down to -2: the axis starts at 0.01 *
    // 0.999 = 0.00999, and the tick at 0.01 lies just inside.
    LogLoadAxis->setRange(std::pow(10, std::floor(std::log10(least))) * 0.999,
                          RoundStep(widest * 1.05));
    // A lowest overlap of -0.35 gives floor(-1.75) / 5 = -0.4, and with the margin the axis starts
    // at -0.43. Without negative overlaps it starts at -0.03.
    ValueAxis->setRange(std::floor(lowest * 5) / 5 - 0.03, 1.03);
    // Compared rules are told apart by colour, the pair by line style: the legend names each
    // rule once and the title the styles.
    QChart* chart = Chart->chart();
    const QString& title = stored ? StoredTitle : PlainTitle;
    chart->setTitle(compared.empty() ? title : title + ComparedTitle);
    for (std::size_t r = 0; r < pairs; ++r) {
        const LearningRule& rule = rules[r % rules.size()];
        const bool random = stored && r >= rules.size();
        const QString patterns = !stored  ? QString()
                                 : random ? QStringLiteral(" (Zufallsmuster)")
                                          : QStringLiteral(" (gespeicherte Muster)");
        const QString name = QString::fromStdString(RuleName(rule, neurons));
        Pairs[r].Overlap->setName(
            (compared.empty() ? QStringLiteral("mittlere Überlappung m/N") : name) + patterns);
        Pairs[r].Perfect->setName((compared.empty()
                                       ? QStringLiteral("Anteil fehlerfrei erinnert")
                                       : name + QStringLiteral(": Anteil fehlerfrei erinnert")) +
                                  patterns);
        // In a comparison the dashed curve's entry is hidden, which leaves one entry per pair; a
        // single rule keeps both, as they name the two quantities.
        for (QLegendMarker* marker : chart->legend()->markers(Pairs[r].Perfect))
            marker->setVisible(compared.empty());
        // Random patterns keep their rule's hue in a lighter tone, so that the pairs of one rule
        // can still be matched by eye.
        const QColor colour = random ? RuleColour(rule).lighter(160) : RuleColour(rule);
        QPen overlapPen = CurvePen(rule, false);
        QPen perfectPen = CurvePen(rule, true);
        overlapPen.setColor(colour);
        perfectPen.setColor(colour);
        Pairs[r].Overlap->setPen(overlapPen);
        Pairs[r].Perfect->setPen(perfectPen);
        for (QLineSeries* line : {Pairs[r].Overlap, Pairs[r].Perfect}) {
            line->setColor(colour);
            line->setPointsVisible(true);
        }
        // replace exchanges all points at once; a rule without rows gets an empty list and so
        // loses the points of the run before.
        Pairs[r].Overlap->replace(overlap[r]);
        Pairs[r].Perfect->replace(perfect[r]);
    }
    // A vertical line from the bottom to the top of the value axis, so it must be set anew after
    // each change of that range.
    LimitSeries->replace(
        {QPointF(TextbookLimit, ValueAxis->min()), QPointF(TextbookLimit, ValueAxis->max())});
    LimitSeries->setVisible(hebb);
    for (QLegendMarker* marker : chart->legend()->markers(LimitSeries))
        marker->setVisible(hebb);
    UseLoadAxis();

    // Marks are kept only within the range of the axis shown, which is why toggling the axis goes
    // through the whole of Plot: a scale too small for one axis may lie on the other.
    const bool log = LogAxisBox->isChecked();
    const double low = log ? LogLoadAxis->min() : LoadAxis->min();
    const double high = log ? LogLoadAxis->max() : LoadAxis->max();
    QList<ChartMark> marks;
    // Hebb's scale at the limit is left out because LimitSeries already draws it. The loads are
    // compared exactly, so the scale has to carry the very same constant; a rounded value would be
    // marked twice.
    for (const LearningRule& rule : rules)
        for (const TextbookScale& scale : TextbookScales(rule, neurons))
            if (!(rule == LearningRule{} && scale.Load == TextbookLimit) && scale.Load >= low &&
                scale.Load <= high)
                marks.append({scale.Load,
                              ShortRuleName(rule) + QStringLiteral(": ") +
                                  QString::fromStdString(scale.Formula),
                              RuleColour(rule)});
    MarkLayer->SetMarks(std::move(marks));
}

// Going back to random patterns only unlocks the grid and leaves grid and P as they are. The
// locked boxes still hold their values, and Setup reads them as usual.
void CapacityDialog::UsePatterns() {
    const bool stored = PatternsBox->currentIndex() == 1;
    if (stored) {
        Box("columns")->setValue(StoredColumns);
        Box("rows")->setValue(StoredRows);
        const auto [from, to, step] = Boxes("patterns");
        from->setValue(1);
        // With 12 stored patterns P runs 1, 2, ... 12. The range boxes stay enabled, so the user
        // may narrow it afterwards.
        to->setValue(static_cast<int>(std::ssize(*Stored)));
        step->setValue(1);
    }
    Box("columns")->setEnabled(!stored);
    Box("rows")->setEnabled(!stored);
}

// Expects a completed run already in Table and a setup with at least one value of P, since the
// last one is taken below.
QString CapacityDialog::StoredText(const CapacitySetup& setup, const QString& seed) const {
    QString text =
        QStringLiteral("%1 Werte von P mit je %2 Versuchen an %3 Neuronen, die gespeicherten "
                       "Muster und Zufallsmuster, Startwert %4.")
            .arg(PatternCounts(setup).size())
            .arg(setup.Trials)
            .arg(static_cast<long long>(setup.Columns) * setup.Rows)
            .arg(seed);
    // How many patterns the largest P holds, rule by rule: the user's beside random ones.
    const int most = PatternCounts(setup).back();
    // Turns the share back into a number of patterns, rounded to hundredths: 0.875 of 12 gives
    // 10.5. A missing row gives "?" instead of a number.
    const auto held = [&](int rule, bool stored) {
        for (const CapacityRow& row : Table)
            if (row.Rule == rule && row.Stored == stored && row.Patterns == most)
                return Real(std::round(row.PerfectShare * most * 100) / 100);
        return QStringLiteral("?");
    };
    // An empty rule list counts as one rule, whose rows are looked up under index 0 and whose name
    // is left out of the text.
    const int rules = std::max(1, static_cast<int>(std::ssize(setup.Rules)));
    text += QStringLiteral("\nBei P = %1 fehlerfrei erinnert im Mittel:").arg(most);
    for (int rule = 0; rule < rules; ++rule) {
        if (!setup.Rules.empty())
            text +=
                (rule == 0 ? QStringLiteral(" ") : QStringLiteral("; ")) +
                QString::fromStdString(RuleName(setup.Rules[rule], setup.Columns * setup.Rows)) +
                QStringLiteral(":");
        text += QStringLiteral(" %1 der gespeicherten Muster, %2 der Zufallsmuster")
                    .arg(held(rule, true), held(rule, false));
    }
    return text + QStringLiteral(".");
}

// Written with the setup of the run, not the present fields, so a table saved later still matches
// its own parameters.
std::string CapacityDialog::TableCsv() const {
    return CapacityCsv(Table, TableSetup);
}

} // namespace ormasto
