// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/experiments/CapacityDialog.h"

#include "lab/Textbook.h"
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
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace ormasto {

namespace {

QLineSeries* Line(QChart* chart, const QString& name) {
    auto* series = new QLineSeries(chart);
    series->setName(name);
    chart->addSeries(series);
    return series;
}

constexpr int RuleKinds = 5;

const QString PlainTitle = QStringLiteral("Wiedererkennung von Muster 0 nach P/N");
// With stored patterns every one learnt is tried, not pattern 0 alone.
const QString StoredTitle =
    QStringLiteral("Wiedererkennung der gespeicherten Muster und von Zufallsmustern nach P/N");
const QString ComparedTitle = QStringLiteral("<br><small>durchgezogen: mittlere Überlappung m/N, "
                                             "gestrichelt: Anteil fehlerfrei erinnert</small>");

QColor RuleColour(RuleKind kind) {
    static const QColor colours[RuleKinds] = {QColor(31, 119, 180), QColor(255, 127, 14),
                                              QColor(44, 160, 44), QColor(148, 103, 189),
                                              QColor(214, 39, 40)};
    return colours[static_cast<int>(kind)];
}

// Short enough to stand beside a mark; the legend has the full names.
QString ShortRuleName(RuleKind kind) {
    switch (kind) {
    case RuleKind::DensePolynomial:
        return QStringLiteral("Polynom");
    case RuleKind::DenseExponential:
        return QStringLiteral("exponentiell");
    default:
        return QString::fromStdString(RuleName(LearningRule{kind}, 0));
    }
}

QPen CurvePen(RuleKind kind, bool dashed) {
    QPen pen(RuleColour(kind), 2);
    pen.setCapStyle(Qt::FlatCap);
    // Dashes short enough that the legend's short line shows them.
    if (dashed)
        pen.setDashPattern({2.5, 1.5});
    return pen;
}

} // namespace

CapacityDialog::CapacityDialog(QWidget* owner, int columns, int rows, StoredPatterns stored)
    : QDialog(owner), Stored(std::move(stored)), StoredColumns(columns), StoredRows(rows) {
    setObjectName(QStringLiteral("CapacityDialog"));
    setWindowTitle(QStringLiteral("Kapazitätsexperiment"));
    Work = new BackgroundWork(this);

    // A load of a quarter lies well beyond the limit; about fifty pattern counts up to it.
    const long long neurons = static_cast<long long>(std::max(columns, 1)) * std::max(rows, 1);
    const int to = static_cast<int>(std::clamp<long long>(std::llround(neurons * 0.25), 1, 100000));
    const int step = std::max(1, to / 50);

    ColumnsBox = MakeBox(this, QStringLiteral("ColumnsBox"), 1, 10000, columns);
    RowsBox = MakeBox(this, QStringLiteral("RowsBox"), 1, 10000, rows);
    PatternsBox = new QComboBox(this);
    PatternsBox->setObjectName(QStringLiteral("PatternsBox"));
    PatternsBox->addItem(QStringLiteral("zufällig"));
    if (Stored && !Stored->empty())
        PatternsBox->addItem(QStringLiteral("die gespeicherten"));
    FromBox = MakeBox(this, QStringLiteral("FromBox"), 1, 1000000, 1);
    ToBox = MakeBox(this, QStringLiteral("ToBox"), 1, 1000000, to);
    StepBox = MakeBox(this, QStringLiteral("StepBox"), 1, 1000000, step);
    NoiseEdit = MakeEdit(this, QStringLiteral("NoiseEdit"), Real(10));
    TrialsBox = MakeBox(this, QStringLiteral("TrialsBox"), 1, 100000, 20);
    StepFactorBox = MakeBox(this, QStringLiteral("StepFactorBox"), 0, 100000, 10);
    SeedEdit = MakeEdit(this, QStringLiteral("SeedEdit"), QString());
    SeedEdit->setPlaceholderText(QStringLiteral("leer: aus der Uhr"));
    static const char* const ruleBoxes[RuleKinds][2] = {
        {"HebbBox", "Hebb"},
        {"PseudoInverseBox", "Pseudoinverse"},
        {"StorkeyBox", "Storkey"},
        {"PolynomialBox", "Dichtes Gedächtnis (Polynom)"},
        {"ExponentialBox", "Dichtes Gedächtnis (exponentiell)"}};
    for (const auto& [name, text] : ruleBoxes) {
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(QString::fromLatin1(name));
        RuleBoxes.push_back(box);
    }
    RuleBoxes[0]->setChecked(true);
    DegreeEdit = MakeEdit(this, QStringLiteral("DegreeEdit"), QStringLiteral("3"));
    SharpnessEdit = MakeEdit(this, QStringLiteral("SharpnessEdit"), Real(neurons));
    for (QLineEdit* edit : {DegreeEdit, SharpnessEdit}) {
        edit->setEnabled(false);
        edit->setMaximumWidth(100);
    }
    connect(RuleBoxes[static_cast<int>(RuleKind::DensePolynomial)], &QCheckBox::toggled, DegreeEdit,
            &QWidget::setEnabled);
    connect(RuleBoxes[static_cast<int>(RuleKind::DenseExponential)], &QCheckBox::toggled,
            SharpnessEdit, &QWidget::setEnabled);
    LogAxisBox = new QCheckBox(QStringLiteral("logarithmisch"), this);
    LogAxisBox->setObjectName(QStringLiteral("LogAxisBox"));
    setTabOrder(RuleBoxes[static_cast<int>(RuleKind::DensePolynomial)], DegreeEdit);
    setTabOrder(DegreeEdit, RuleBoxes[static_cast<int>(RuleKind::DenseExponential)]);
    setTabOrder(RuleBoxes[static_cast<int>(RuleKind::DenseExponential)], SharpnessEdit);
    setTabOrder(SharpnessEdit, LogAxisBox);

    auto* form = new QFormLayout();
    auto* size = new QHBoxLayout();
    size->addWidget(ColumnsBox);
    size->addWidget(new QLabel(QStringLiteral("x"), this));
    size->addWidget(RowsBox);
    size->addStretch();
    form->addRow(QStringLiteral("Neuronenmatrix (Spalten x Zeilen):"), size);
    form->addRow(QStringLiteral("Muster:"), PatternsBox);
    form->addRow(QStringLiteral("Anzahl der Muster P von:"),
                 RangeRow(this, FromBox, ToBox, StepBox));
    form->addRow(QStringLiteral("Gestörte Neuronen in Prozent:"), NoiseEdit);
    form->addRow(QStringLiteral("Versuche je P:"), TrialsBox);
    form->addRow(QStringLiteral("Schrittfaktor (Schritte je Neuron):"), StepFactorBox);
    form->addRow(QStringLiteral("Startwert des Zufallsgenerators:"), SeedEdit);
    form->addRow(QStringLiteral("Temperatur T:"), MakeDynamicsRow());
    auto* rules = new QGridLayout();
    auto* plain = new QHBoxLayout();
    for (int kind = 0; kind < 3; ++kind)
        plain->addWidget(RuleBoxes[kind]);
    plain->addStretch();
    rules->addLayout(plain, 0, 0, 1, 4);
    const auto parameter = [&](int row, const QString& text, QLineEdit* edit) {
        rules->addWidget(RuleBoxes[3 + row - 1], row, 0);
        auto* label = new QLabel(text, this);
        label->setBuddy(edit);
        rules->addWidget(label, row, 1);
        rules->addWidget(edit, row, 2);
    };
    parameter(1, QStringLiteral("Grad n:"), DegreeEdit);
    parameter(2, QStringLiteral("Schärfe β:"), SharpnessEdit);
    rules->setColumnStretch(3, 1);
    form->addRow(QStringLiteral("Lernregeln im Vergleich:"), rules);
    form->addRow(QStringLiteral("Achse P/N:"), LogAxisBox);

    const ExperimentButtons made = MakeExperimentButtons(this);
    StartButton = made.Start;
    SaveButton = made.Save;
    QHBoxLayout* buttons = made.Row;

    Status = MakeExperimentStatus(this);

    QChart* chart = MakeChart(QStringLiteral("CapacityChart"), PlainTitle);
    // A rule's two curves share its colour: the legend shows their lines.
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    LoadAxis = AddAxis(*chart, Qt::AlignBottom, QStringLiteral("LoadAxis"), QStringLiteral("P/N"));
    TickFromZero(*LoadAxis, QStringLiteral("%.3g"));
    LogLoadAxis = MakeLogAxis(*chart, QStringLiteral("LogLoadAxis"), QStringLiteral("P/N"),
                              QStringLiteral("%.3g"));
    ValueAxis =
        AddAxis(*chart, Qt::AlignLeft, QStringLiteral("ValueAxis"), QStringLiteral("m/N, Anteil"));
    TickFromZero(*ValueAxis, QStringLiteral("%.1f"));
    ValueAxis->setTickInterval(0.2);
    Pairs.push_back({Line(chart, QString()), Line(chart, QString())});
    LimitSeries = Line(chart, QStringLiteral("Grenze ") + Real(TextbookLimit));
    LimitSeries->setPen(MarkPen(RuleColour(RuleKind::Hebb)));
    for (QLineSeries* line : {Pairs[0].Overlap, Pairs[0].Perfect, LimitSeries}) {
        line->attachAxis(LoadAxis);
        line->attachAxis(ValueAxis);
    }
    MarkLayer = new ChartMarks(chart, Pairs[0].Overlap);
    Chart = MakeChartView(chart, this, 640, 380);
    TableSetup.Columns = ColumnsBox->value();
    TableSetup.Rows = RowsBox->value();

    QVBoxLayout* layout = ScrollingLayout(*this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(Status);
    layout->addWidget(Chart, 1);

    connect(StartButton, &QPushButton::clicked, this, &CapacityDialog::Start);
    connect(SaveButton, &QPushButton::clicked, this, &CapacityDialog::SaveTableClick);
    connect(LogAxisBox, &QCheckBox::toggled, this, &CapacityDialog::Plot);
    connect(ColumnsBox, &QSpinBox::valueChanged, this, &CapacityDialog::FollowGrid);
    connect(RowsBox, &QSpinBox::valueChanged, this, &CapacityDialog::FollowGrid);
    connect(PatternsBox, &QComboBox::currentIndexChanged, this, &CapacityDialog::UsePatterns);
    Plot();
}

CapacityDialog::~CapacityDialog() = default;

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
    setup.Seed = ReadSeed(*SeedEdit);
    setup.Threads = 0;
    ReadDynamics(setup);
    for (int kind = 0; kind < RuleKinds; ++kind) {
        if (!RuleBoxes[kind]->isChecked())
            continue;
        LearningRule rule{static_cast<RuleKind>(kind)};
        if (rule.Kind == RuleKind::DensePolynomial) {
            rule.Degree = StrToInt(DegreeEdit->text().toStdString());
            if (rule.Degree < LowestDegree || rule.Degree > HighestDegree)
                throw ConvertError("degree out of range");
        }
        if (rule.Kind == RuleKind::DenseExponential) {
            rule.Sharpness = StrToFloat(SharpnessEdit->text().toStdString());
            if (!std::isfinite(rule.Sharpness) || rule.Sharpness <= 0)
                throw ConvertError("sharpness out of range");
        }
        setup.Rules.push_back(rule);
    }
    if (setup.Rules.empty())
        throw std::invalid_argument("Es ist keine Lernregel gewählt.");
    if (setup.Rules == std::vector<LearningRule>{LearningRule{RuleKind::Hebb}})
        setup.Rules.clear();
    if (PatternsBox->currentIndex() == 1)
        setup.Stored = Stored;
    return setup;
}

void CapacityDialog::Start() {
    CapacitySetup setup;
    if (!ReadOrSay([&] {
            setup = Setup();
            CheckSetup(setup);
        }))
        return;
    const std::int64_t rules = std::max<std::int64_t>(1, std::ssize(setup.Rules));
    const std::int64_t counts = std::ssize(PatternCounts(setup));
    // The user's patterns are run beside random ones of the same setup.
    const std::int64_t runs = UsesStored(setup) ? 2 : 1;
    const std::int64_t total = counts * rules * setup.Trials * runs;
    CapacityResult result;
    try {
        Work->Run(QStringLiteral("Kapazitätsexperiment ..."), total,
                  [&setup, &result, runs](WorkControl& control) {
                      CapacityControl watch;
                      watch.Cancel = &control.Cancel;
                      std::int64_t before = 0;
                      watch.Progress = [&control, &before](std::int64_t done, std::int64_t) {
                          control.Done = before + done;
                      };
                      result = RunCapacity(setup, watch);
                      if (runs == 1 || result.Cancelled)
                          return;
                      before = control.Done;
                      CapacitySetup random = setup;
                      random.Stored = nullptr;
                      CapacityResult more = RunCapacity(random, watch);
                      result.Rows.insert(result.Rows.end(), more.Rows.begin(), more.Rows.end());
                      result.Cancelled = more.Cancelled;
                  });
    } catch (const std::bad_alloc&) {
        ShowMessage(QStringLiteral("Der Speicher reicht für Netze dieser Größe nicht."));
        return;
    } catch (const std::invalid_argument& error) {
        // A rule that cannot learn the trials' patterns says why.
        ShowMessage(QString::fromStdString(error.what()));
        return;
    }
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
    TemperatureEdit = MakeEdit(this, QStringLiteral("TemperatureEdit"), Real(0));
    TemperatureEdit->setMaximumWidth(100);
    UpdateBox = new QComboBox(this);
    UpdateBox->setObjectName(QStringLiteral("UpdateBox"));
    UpdateBox->addItems({QStringLiteral("asynchron"), QStringLiteral("synchron")});
    auto* label = new QLabel(QStringLiteral("Aktualisierung:"), this);
    label->setBuddy(UpdateBox);
    auto* row = new QHBoxLayout();
    row->addWidget(TemperatureEdit);
    row->addWidget(label);
    row->addWidget(UpdateBox);
    row->addStretch();
    // Typed after the seed, before the rules.
    setTabOrder(SeedEdit, TemperatureEdit);
    setTabOrder(TemperatureEdit, UpdateBox);
    return row;
}

void CapacityDialog::ReadDynamics(CapacitySetup& setup) const {
    // The range of T and the mode's condition are CheckSetup's, which names them.
    setup.Temperature = StrToFloat(TemperatureEdit->text().toStdString());
    setup.Update = UpdateBox->currentIndex() == 1 ? UpdateMode::Sync : UpdateMode::Async;
}

void CapacityDialog::FollowGrid() {
    // β stands for N until the user types one of their own.
    if (!SharpnessEdit->isModified())
        SharpnessEdit->setText(Real(
            static_cast<double>(static_cast<long long>(ColumnsBox->value()) * RowsBox->value())));
}

void CapacityDialog::FitCurves(std::size_t count) {
    QChart* chart = Chart->chart();
    while (Pairs.size() > count) {
        for (QLineSeries* line : {Pairs.back().Overlap, Pairs.back().Perfect}) {
            chart->removeSeries(line);
            delete line;
        }
        Pairs.pop_back();
    }
    while (Pairs.size() < count) {
        Pairs.push_back({Line(chart, QString()), Line(chart, QString())});
        for (QLineSeries* line : {Pairs.back().Overlap, Pairs.back().Perfect}) {
            line->attachAxis(chart->axes(Qt::Horizontal).constFirst());
            line->attachAxis(ValueAxis);
        }
    }
}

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
    for (QAbstractSeries* series : chart->series())
        series->attachAxis(on);
}

void CapacityDialog::Plot() {
    const std::vector<LearningRule>& compared = TableSetup.Rules;
    const std::vector<LearningRule> rules =
        compared.empty() ? std::vector<LearningRule>{LearningRule{}} : compared;
    const std::int64_t neurons = static_cast<std::int64_t>(TableSetup.Columns) * TableSetup.Rows;
    // With the user's patterns every rule has a second pair, for the random ones, after all
    // the rules' first.
    const bool stored = UsesStored(TableSetup);
    const std::size_t pairs = rules.size() * (stored ? 2 : 1);
    FitCurves(pairs);
    const bool hebb = std::ranges::any_of(
        rules, [](const LearningRule& rule) { return rule.Kind == RuleKind::Hebb; });
    std::vector<QList<QPointF>> overlap(pairs);
    std::vector<QList<QPointF>> perfect(pairs);
    double widest = hebb ? TextbookLimit : 0;
    double least = hebb ? TextbookLimit : std::numeric_limits<double>::infinity();
    double lowest = 0;
    for (const CapacityRow& row : Table) {
        const std::size_t rule = compared.empty() ? 0 : static_cast<std::size_t>(row.Rule);
        if (row.Rule < 0 || rule >= rules.size())
            continue;
        const std::size_t pair = rule + (stored && !row.Stored ? rules.size() : 0);
        overlap[pair].append(QPointF(row.Load, row.MeanOverlap));
        perfect[pair].append(QPointF(row.Load, row.PerfectShare));
        widest = std::max(widest, row.Load);
        least = std::min(least, row.Load);
        lowest = std::min(lowest, row.MeanOverlap);
    }
    if (widest <= 0)
        widest = TextbookLimit;
    if (!(least > 0) || !std::isfinite(least))
        least = widest;
    // Ticks at round values from 0, the points at 0 and 1 clear of the frame; on the
    // logarithmic axis from the power of ten below the loads, just inside so that it is
    // labelled, to a round value past them.
    SetRangeAndTicks(*LoadAxis, 0, widest * 1.05, RoundStep(widest / 5));
    LogLoadAxis->setRange(std::pow(10, std::floor(std::log10(least))) * 0.999,
                          RoundStep(widest * 1.05));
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
        for (QLegendMarker* marker : chart->legend()->markers(Pairs[r].Perfect))
            marker->setVisible(compared.empty());
        const QColor colour = random ? RuleColour(rule.Kind).lighter(160) : RuleColour(rule.Kind);
        QPen overlapPen = CurvePen(rule.Kind, false);
        QPen perfectPen = CurvePen(rule.Kind, true);
        overlapPen.setColor(colour);
        perfectPen.setColor(colour);
        Pairs[r].Overlap->setPen(overlapPen);
        Pairs[r].Perfect->setPen(perfectPen);
        for (QLineSeries* line : {Pairs[r].Overlap, Pairs[r].Perfect}) {
            line->setColor(colour);
            line->setPointsVisible(true);
        }
        Pairs[r].Overlap->replace(overlap[r]);
        Pairs[r].Perfect->replace(perfect[r]);
    }
    LimitSeries->replace(
        {QPointF(TextbookLimit, ValueAxis->min()), QPointF(TextbookLimit, ValueAxis->max())});
    LimitSeries->setVisible(hebb);
    for (QLegendMarker* marker : chart->legend()->markers(LimitSeries))
        marker->setVisible(hebb);
    UseLoadAxis();

    const bool log = LogAxisBox->isChecked();
    const double low = log ? LogLoadAxis->min() : LoadAxis->min();
    const double high = log ? LogLoadAxis->max() : LoadAxis->max();
    QList<ChartMark> marks;
    for (const LearningRule& rule : rules)
        for (const TextbookScale& scale : TextbookScales(rule, neurons))
            if (!(rule.Kind == RuleKind::Hebb && scale.Load == TextbookLimit) &&
                scale.Load >= low && scale.Load <= high)
                marks.append({scale.Load,
                              ShortRuleName(rule.Kind) + QStringLiteral(": ") +
                                  QString::fromStdString(scale.Formula),
                              RuleColour(rule.Kind)});
    MarkLayer->SetMarks(std::move(marks));
}

void CapacityDialog::UsePatterns() {
    const bool stored = PatternsBox->currentIndex() == 1;
    if (stored) {
        ColumnsBox->setValue(StoredColumns);
        RowsBox->setValue(StoredRows);
        FromBox->setValue(1);
        ToBox->setValue(static_cast<int>(std::ssize(*Stored)));
        StepBox->setValue(1);
    }
    ColumnsBox->setEnabled(!stored);
    RowsBox->setEnabled(!stored);
}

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
    const auto held = [&](int rule, bool stored) {
        for (const CapacityRow& row : Table)
            if (row.Rule == rule && row.Stored == stored && row.Patterns == most)
                return Real(std::round(row.PerfectShare * most * 100) / 100);
        return QStringLiteral("?");
    };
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

void CapacityDialog::SaveTableClick() {
    const QString fileName = AskTableFile(this, QStringLiteral("kapazitaet.csv"));
    if (!fileName.isEmpty())
        SaveTable(fileName);
}

bool CapacityDialog::SaveTable(const QString& fileName) {
    return SaveTableFile(fileName, [this] { return CapacityCsv(Table, TableSetup); });
}

} // namespace ormasto
