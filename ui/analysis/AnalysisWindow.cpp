// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/AnalysisWindow.h"

#include "ui/widgets/WindowPlace.h"

#include "ui/widgets/Charts.h"
#include "ui/widgets/GridImage.h"
#include "ui/widgets/LargeDisplay.h"
#include "ui/widgets/Numbers.h"
#include "ui/widgets/SimilarityMap.h"
#include "ui/widgets/WindowPlace.h"
#include "ui/widgets/WindowRole.h"

#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPen>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ormasto {

namespace {

// Shows a network's analysis, its pattern table with thumbnails, the similarity map and the chart
// of the last run in a tool window. The Show methods push values into widgets that the constructor
// makes once. AnalysisFeed calls ShowPatterns before ShowAnalysis, so that a new table row finds
// its picture ready; both decide anew whether SimilarityBox is visible. ShowRun rebuilds the chart
// from nothing and then has MarkFlip redraw the marker at the remembered flip. Text reads the
// widgets back for the clipboard, and the event handlers keep geometry and open state in the
// settings.
const QString OpenKey = QStringLiteral("AnalysisWindow/Open");
const QString GeometryKey = QStringLiteral("AnalysisWindow/Geometry");

// QSettings cannot be copied; returning the temporary directly builds it in the caller's place.
// Each call opens the same store, so a value written through one object is found by the next.
QSettings Settings() {
    return QSettings(QStringLiteral("Ormasto"), QStringLiteral("Ormasto"));
}

QString Whole(std::int64_t value) {
    return QString::number(value);
}

/* "1 Schritt", "2 Schritte": German counts one in the singular. */
QString Counted(std::int64_t n, const QString& one, const QString& many) {
    return Whole(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

/* "Fixpunkt nach k Takten", "Zyklus der Länge 2 nach k Takten" or "nach k Takten weder Fixpunkt
   noch Zyklus", after the flips. */
QString SweepText(const RunSummary& run) {
    // After "nach" the plural takes its dative form: "nach 1 Takt", but "nach 3 Takten". Cancelled
    // is tested before End, so a cancelled run is not reported as a fixed point or a cycle.
    const QString sweeps = Counted(run.Sweeps, QStringLiteral("Takt"), QStringLiteral("Takten"));
    QString end;
    if (run.Cancelled)
        end = QStringLiteral("abgebrochen nach ") + sweeps;
    else if (run.End == SweepEnd::FixedPoint)
        end = QStringLiteral("Fixpunkt nach ") + sweeps;
    else if (run.End == SweepEnd::TwoCycle)
        end = QStringLiteral("Zyklus der Länge 2 nach ") + sweeps;
    else
        end = QStringLiteral("nach ") + sweeps + QStringLiteral(" weder Fixpunkt noch Zyklus");
    return QStringLiteral("Letzter Lauf (Propagiere synchron): %1, %2")
        .arg(Counted(run.Flips, QStringLiteral("Umschaltung"), QStringLiteral("Umschaltungen")),
             end);
}

// The order is that of the header labels and of the texts array in ShowAnalysis, which is indexed
// by these values. A new column has to be entered in all three places, and in the table's column
// count.
enum Column { PatternColumn, ShareColumn, DistanceColumn, InverseColumn, NearestColumn };

/* The marker of the nearest pattern: "ja" when the state is nearest the pattern itself, "invers"
   when nearest its inverse. */
QString NearestMark(const Analysis& analysis, int k) {
    if (k != analysis.Nearest)
        return QString();
    return analysis.NearestInverse ? QStringLiteral("invers") : QStringLiteral("ja");
}

} // namespace

AnalysisWindow::AnalysisWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("AnalysisWindow"));
    setWindowTitle(QStringLiteral("Analyse"));
    AnnounceAsWindow(*this);
    // The window takes the keys itself, so that Ctrl+C copies all of it.
    setFocusPolicy(Qt::StrongFocus);

    Rule = new QLabel(this);
    Rule->setObjectName(QStringLiteral("Rule"));
    Energy = new QLabel(this);
    Energy->setObjectName(QStringLiteral("Energy"));
    Stability = new QLabel(this);
    Stability->setObjectName(QStringLiteral("Stability"));

    Patterns = new QTableWidget(0, 5, this);
    Patterns->setObjectName(QStringLiteral("Patterns"));
    Patterns->setHorizontalHeaderLabels(
        {QStringLiteral("Muster"), QStringLiteral("m/N"), QStringLiteral("Abstand"),
         QStringLiteral("Abstand zur Inversen"), QStringLiteral("am nächsten")});
    Patterns->verticalHeader()->hide();
    Patterns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Patterns->setSelectionMode(QAbstractItemView::NoSelection);
    Patterns->setFocusPolicy(Qt::NoFocus);
    Patterns->horizontalHeader()->setStretchLastSection(true);
    Patterns->setIconSize(QSize(ThumbnailSide + 2, ThumbnailSide + 2));
    Patterns->verticalHeader()->setDefaultSectionSize(ThumbnailSide + 6);
    // Row k holds pattern k, as ShowAnalysis fills the rows in index order and the table is not
    // sorted, so the row can be emitted as the pattern's number.
    connect(Patterns, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { emit PatternChosen(row); });

    NoPatterns = new QLabel(QStringLiteral("Keine Fundamentalmuster."), this);
    NoPatterns->setObjectName(QStringLiteral("NoPatterns"));

    StateNaming = new QLabel(this);
    StateNaming->setObjectName(QStringLiteral("StateNaming"));
    StateNaming->setWordWrap(true);

    SimilarityBox = new QWidget(this);
    SimilarityBox->setObjectName(QStringLiteral("SimilarityBox"));
    auto* similarityTitle = new QLabel(QStringLiteral("Ähnlichkeit der Muster"), SimilarityBox);
    QFont bold = similarityTitle->font();
    bold.setBold(true);
    similarityTitle->setFont(bold);
    Similarity = new SimilarityMap(SimilarityBox);
    Similarity->setObjectName(QStringLiteral("Similarity"));
    Similarity->setAccessibleName(QStringLiteral("Ähnlichkeit der Muster"));
    SimilarityLine = new QLabel(SimilarityBox);
    SimilarityLine->setObjectName(QStringLiteral("SimilarityLine"));
    SimilarityLine->setWordWrap(true);
    auto* legend = new QLabel(QStringLiteral("Zeile und Spalte je ein Muster, von 0 an; blau: "
                                             "gleich, weiß: unabhängig, rot: gegensätzlich. "
                                             "Umrahmt: das ähnlichste Paar."),
                              SimilarityBox);
    legend->setObjectName(QStringLiteral("SimilarityLegend"));
    legend->setWordWrap(true);
    auto* explanation = new QVBoxLayout;
    explanation->addWidget(SimilarityLine);
    explanation->addWidget(legend);
    explanation->addStretch(1);
    auto* similarityRow = new QHBoxLayout;
    similarityRow->addWidget(Similarity, 0, Qt::AlignTop);
    similarityRow->addLayout(explanation, 1);
    auto* similarityLayout = new QVBoxLayout(SimilarityBox);
    similarityLayout->setContentsMargins(0, 0, 0, 0);
    similarityLayout->addWidget(similarityTitle);
    similarityLayout->addLayout(similarityRow);

    LastRun = new QLabel(this);
    LastRun->setObjectName(QStringLiteral("LastRun"));
    LastRun->setWordWrap(true);
    LastStep = new QLabel(this);
    LastStep->setObjectName(QStringLiteral("LastStep"));
    LastStep->hide();

    QChart* chart =
        MakeChart(QStringLiteral("RunChart"), QStringLiteral("Verlauf des letzten Laufs"));
    FlipAxis = AddAxis(*chart, Qt::AlignBottom, QStringLiteral("FlipAxis"),
                       QStringLiteral("Umschaltungen"));
    TickFromZero(*FlipAxis, QStringLiteral("%.0f"));
    EnergyAxis =
        AddAxis(*chart, Qt::AlignLeft, QStringLiteral("EnergyAxis"), QStringLiteral("Energie"));
    OverlapAxis = AddAxis(*chart, Qt::AlignRight, QStringLiteral("OverlapAxis"),
                          QStringLiteral("Überlappung m/N"));
    // Set once here: ClearChart and ShowRun change the flip and energy axes but leave this one
    // alone, so overlaps of different runs are drawn to the same scale.
    OverlapAxis->setRange(-1, 1);
    Chart = MakeChartView(chart, this, 420, 280);
    Chart->setFocusPolicy(Qt::NoFocus);
    // Up to eleven curves, named "Muster 0 (H)" and so on, would not fit one row in this window.
    Legend = new WrappingLegend(*chart, this);

    // The returned layout belongs to the content widget inside the scroll area. Adding the widgets
    // moves them from this window to that content, so they are no longer its direct children.
    QVBoxLayout* layout = ScrollingLayout(*this);
    layout->addWidget(Rule);
    layout->addWidget(Energy);
    layout->addWidget(Stability);
    layout->addWidget(Patterns, 1);
    layout->addWidget(NoPatterns);
    layout->addWidget(StateNaming);
    layout->addWidget(SimilarityBox);
    layout->addWidget(LastRun);
    layout->addWidget(LastStep);
    layout->addWidget(Chart, 2);
    layout->addWidget(Legend);
    // An explicit resize sets Qt::WA_Resized, which makes PlaceWindow skip its own sizing from the
    // size hint. This size therefore stands for the first opening unless Open restores or enlarges
    // it.
    resize(480, 600);

    // Both calls touch the labels, the table, the axes and the legend, so they have to come after
    // all of these have been created.
    ShowNoNetwork();
    ShowRun(nullptr);
}

AnalysisWindow::~AnalysisWindow() = default;

void AnalysisWindow::ShowNoNetwork() {
    HasNetwork = false;
    Rule->hide();
    Energy->setText(QStringLiteral("Kein Netz vorhanden."));
    Stability->hide();
    // Removing the rows deletes their items, but Pictured and Thumbnails stay. If the same
    // patterns come back, ShowPatterns returns early and ShowAnalysis gives the newly made items
    // their pictures from the kept thumbnails.
    Patterns->setRowCount(0);
    Patterns->hide();
    NoPatterns->hide();
    StateNaming->hide();
    SimilarityBox->hide();
}

void AnalysisWindow::ShowAnalysis(const Analysis& analysis, const QString& rule) {
    HasNetwork = true;
    Rule->setText(QStringLiteral("Regel: ") + rule);
    Rule->show();
    Energy->setText(QStringLiteral("Energie: ") + Real(analysis.Energy));
    Stability->setText(analysis.Stable()
                           ? QStringLiteral("stabil: ja")
                           : QStringLiteral("stabil: nein, ") +
                                 Counted(analysis.Unstable,
                                         QStringLiteral("Neuron würde umschalten"),
                                         QStringLiteral("Neuronen würden umschalten")));
    Stability->show();
    const int count = static_cast<int>(analysis.Patterns.size());
    // Set when rows come or go, and below when a text gets longer. The measure is the number of
    // characters: a distance going from 9 to 10 refits the columns, one going from 10 to 9 leaves
    // them as wide as they were.
    bool wider = count != Patterns->rowCount();
    Patterns->setRowCount(count);
    for (int k = 0; k < count; ++k) {
        const PatternMatch& match = analysis.Patterns[k];
        const QString texts[] = {Whole(k), Real(match.Share), Whole(match.Distance),
                                 Whole(match.InverseDistance), NearestMark(analysis, k)};
        QFont font = Patterns->font();
        font.setBold(k == analysis.Nearest);
        for (int column = PatternColumn; column <= NearestColumn; ++column) {
            QTableWidgetItem* item = Patterns->item(k, column);
            // Items are made only for cells that have none and are reused afterwards. Going from 3
            // rows to 5 creates those of rows 3 and 4. The table owns an item once setItem has
            // been called.
            if (!item) {
                item = new QTableWidgetItem();
                item->setTextAlignment(column == NearestColumn ? Qt::AlignLeft | Qt::AlignVCenter
                                                               : Qt::AlignRight | Qt::AlignVCenter);
                Patterns->setItem(k, column, item);
                if (column == PatternColumn)
                    ShowThumbnail(k);
            }
            wider = wider || texts[column].size() > item->text().size();
            item->setText(texts[column]);
            item->setFont(font);
        }
    }
    // The columns fit their texts when rows come or a text grows, not after every click:
    // fitting measures every cell.
    if (wider)
        FitColumns();
    Patterns->setVisible(count > 0);
    NoPatterns->setVisible(count == 0);
    // An empty name means that there is nothing to say about the state; the label is then hidden,
    // which also keeps its line out of Text.
    const QString name = QString::fromStdString(StateNameText(NameState(analysis)));
    StateNaming->setText(name.isEmpty() ? QString() : QStringLiteral("Zustand: ") + name);
    StateNaming->setVisible(!name.isEmpty());
    // A similarity needs two patterns, and the map must have been drawn for as many patterns as
    // the table now lists; otherwise it would describe another set.
    SimilarityBox->setVisible(count >= 2 && Similarity->Shown().Count == count);
}

void AnalysisWindow::ShowPatterns(const PatternBits& patterns, QStringList names) {
    // Taken over even if the patterns are unchanged, since ShowRun names its curves from them.
    // Curves already drawn keep their old names until the next ShowRun.
    Names = std::move(names);
    if (patterns == Pictured)
        return;
    Pictured = patterns;
    Thumbnails.clear();
    Thumbnails.reserve(patterns.Count());
    for (int k = 0; k < patterns.Count(); ++k)
        Thumbnails.push_back(QPixmap::fromImage(GridImage::Thumbnail(
            patterns.Columns, patterns.Rows, ThumbnailSide,
            [&patterns, k](int x, int y) { return patterns.Active(k, x, y); })));
    // Only rows already in the table are served here; rows that ShowAnalysis adds later fetch
    // their pictures when their items are made. A row beyond the new patterns loses its picture.
    for (int k = 0; k < Patterns->rowCount(); ++k)
        ShowThumbnail(k);
    Patterns->resizeColumnToContents(PatternColumn);
    const PatternSimilarity similarity = ComparePatterns(patterns);
    Similarity->Show(similarity);
    SimilarityLine->setText(QString::fromStdString(SimilarityText(similarity)));
    // The table may still have the rows of the previous network. With 3 rows and 4 new patterns
    // the box is hidden here, and ShowAnalysis shows it once the table has 4 rows as well.
    SimilarityBox->setVisible(HasNetwork && similarity.Count >= 2 &&
                              Patterns->rowCount() == similarity.Count);
}

QString AnalysisWindow::PatternName(int k) const {
    const QString name = QStringLiteral("Muster %1").arg(k);
    // A blank's pattern is named by its number alone: "( )" would read as a slip.
    if (k >= Names.size() || Names[k].trimmed().isEmpty())
        return name;
    return name + QStringLiteral(" (") + Names[k] + QLatin1Char(')');
}

void AnalysisWindow::ShowThumbnail(int k) {
    QTableWidgetItem* item = Patterns->item(k, PatternColumn);
    if (!item)
        return;
    // An invalid QVariant clears the decoration, so a row without a thumbnail does not keep the
    // picture of an earlier pattern.
    item->setData(Qt::DecorationRole,
                  k < static_cast<int>(Thumbnails.size()) ? QVariant(Thumbnails[k]) : QVariant());
}

QString AnalysisWindow::RunText(const RunSummary* run) {
    if (!run)
        return QStringLiteral("Letzter Lauf: noch keiner");
    if (run->Command == RunSummary::Kind::Synchronous)
        return SweepText(*run);
    const bool untilStable = run->Command == RunSummary::Kind::UntilStable;
    // The dative for use after "nach"; the count of steps in the main text takes the nominative
    // instead. Two steps read "2 Schritte" there and "nach 2 Schritten" here.
    const auto after = [](std::int64_t n) {
        return Counted(n, QStringLiteral("Schritt"), QStringLiteral("Schritten"));
    };
    const QString command =
        untilStable ? QStringLiteral("Propagiere bis stabil")
        : run->Command == RunSummary::Kind::AtTemperature
            ? QStringLiteral("Propagiere bei Temperatur ") + Real(run->Temperature)
            : QStringLiteral("Propagiere");
    QString text =
        QStringLiteral("Letzter Lauf (%1): %2, %3")
            .arg(command)
            .arg(Counted(run->Updates, QStringLiteral("Schritt"), QStringLiteral("Schritte")))
            .arg(Counted(run->Flips, QStringLiteral("Umschaltung"),
                         QStringLiteral("Umschaltungen")));
    // Comes before the stability texts, so a cancelled "Propagiere bis stabil" says neither
    // "stabil" nor "nicht stabil".
    if (run->Cancelled)
        return text + QStringLiteral(", abgebrochen nach ") + after(run->Updates);
    if (!untilStable)
        return text;
    // SettledAfter and Updates are separate counts. A run with 300 updates that settled after 120
    // reads "300 Schritte" and then "stabil nach 120 Schritten".
    if (run->Stable)
        return text + QStringLiteral(", stabil nach ") + after(run->SettledAfter);
    return text + QStringLiteral(", nicht stabil nach ") + after(run->Updates);
}

void AnalysisWindow::ClearChart() {
    QChart* chart = Chart->chart();
    // The chart deletes the series it removes, the marker among them. Marker has to be reset with
    // it, or MarkFlip would go on using a deleted object.
    chart->removeAllSeries();
    Marker = nullptr;
    Legend->Show();
    SetRangeAndTicks(*FlipAxis, 0, 1, 1);
    EnergyAxis->setRange(-1, 1);
}

void AnalysisWindow::ShowRun(const RunSummary* run) {
    // The text is set before the early return, so a run without trace points still gets its line,
    // above an empty chart.
    LastRun->setText(RunText(run));
    ClearChart();
    if (!run || run->Points.Flips.empty())
        return;
    const Trace& trace = run->Points;
    QChart* chart = Chart->chart();
    // Pairs values[p] with trace.Flips[p], so no curve may have more values than Flips has
    // entries.
    const auto points = [&trace](const std::vector<double>& values) {
        QList<QPointF> line;
        line.reserve(static_cast<qsizetype>(values.size()));
        for (std::size_t p = 0; p < values.size(); ++p)
            line.append(QPointF(static_cast<double>(trace.Flips[p]), values[p]));
        return line;
    };
    const auto add = [&](const QString& name, const std::vector<double>& values, QValueAxis* axis) {
        auto* series = new QLineSeries(chart);
        series->setName(name);
        series->replace(points(values));
        // The series has to belong to the chart before axes can be attached to it. The chart also
        // takes ownership, so nothing here deletes the series.
        chart->addSeries(series);
        series->attachAxis(FlipAxis);
        series->attachAxis(axis);
    };
    add(QStringLiteral("Energie"), trace.Energy, EnergyAxis);
    // The first patterns, and the one the run ended nearest to when it is not among them.
    const int count = static_cast<int>(trace.Overlaps.size());
    // The last overlap decides, by its absolute value, because a state close to the inverse has a
    // strongly negative one: -0.9 beats 0.6. Starting best at -1 lets an overlap of 0 count, and
    // the strict comparison keeps the lowest index on a tie.
    int nearest = -1;
    double best = -1;
    for (int k = 0; k < count; ++k)
        if (!trace.Overlaps[k].empty() && std::abs(trace.Overlaps[k].back()) > best) {
            best = std::abs(trace.Overlaps[k].back());
            nearest = k;
        }
    // At most ChartedPatterns curves are drawn. If the nearest pattern lies beyond them, the last
    // regular place is given up for it: with a limit of 10 and pattern 14 nearest, patterns 0 to 8
    // and 14 appear.
    for (int k = 0; k < count; ++k)
        if (k < ChartedPatterns - (nearest >= ChartedPatterns ? 1 : 0) || k == nearest)
            add(PatternName(k), trace.Overlaps[k], OverlapAxis);

    // A run without a single flip still gets an axis from 0 to 1 instead of one of zero length.
    const double flips = std::max<double>(1, static_cast<double>(trace.Flips.back()));
    // A whole step that cuts the axis into at most six parts.
    SetRangeAndTicks(*FlipAxis, 0, flips, RoundStep(std::max(1.0, flips / 6)));
    // Both iterators are dereferenced below, so a trace with flip entries must have energy entries
    // too.
    const auto [low, high] = std::minmax_element(trace.Energy.begin(), trace.Energy.end());
    // Energies beyond the doubles' range (infinite thresholds) leave the axis as it was.
    if (std::isfinite(*low) && std::isfinite(*high)) {
        // Five percent of the span, but at least 0.5, so that a constant energy does not give an
        // empty range. Energies from -100 to 0 get a margin of 5, hence -105 to 5 before the axis
        // is rounded to nice numbers.
        const double margin = std::max(0.5, (*high - *low) * 0.05);
        EnergyAxis->setRange(*low - margin, *high + margin);
        EnergyAxis->applyNiceNumbers();
    }
    Legend->Show();
    // ClearChart dropped the marker, while Marked kept its position. It is redrawn last because
    // its line runs from the minimum to the maximum of the energy axis, which is settled only now.
    MarkFlip(Marked);
}

void AnalysisWindow::MarkFlip(std::int64_t flips) {
    // Remembered even if nothing can be drawn yet; the next ShowRun with a trace then draws the
    // line at this position.
    Marked = flips;
    QChart* chart = Chart->chart();
    // The marker is a series of the chart itself and must not count as a curve: a chart that holds
    // nothing else is not traced.
    const bool traced = chart->series().size() > (Marker ? 1 : 0);
    if (flips < 0 || !traced) {
        // The line is emptied rather than removed, so the same series serves the next position.
        if (Marker)
            Marker->clear();
        return;
    }
    if (!Marker) {
        Marker = new QLineSeries(chart);
        // Unnamed, so that the legend leaves it out.
        Marker->setObjectName(QStringLiteral("ReplayMarker"));
        Marker->setPen(QPen(Qt::black, 1, Qt::DashLine));
        chart->addSeries(Marker);
        Marker->attachAxis(FlipAxis);
        Marker->attachAxis(EnergyAxis);
    }
    const auto x = static_cast<double>(flips);
    Marker->replace(QList<QPointF>{{x, EnergyAxis->min()}, {x, EnergyAxis->max()}});
}

QString AnalysisWindow::Text() const {
    // isHidden asks whether the label itself was hidden, not whether it can be seen now. The text
    // therefore comes out the same while the window is closed.
    const QString step = LastStep->isHidden() ? QString() : LastStep->text() + QLatin1Char('\n');
    if (!HasNetwork)
        return Energy->text() + QLatin1Char('\n') + LastRun->text() + QLatin1Char('\n') + step;
    QString text = Rule->text() + QLatin1Char('\n') + Energy->text() + QLatin1Char('\n') +
                   Stability->text() + QLatin1Char('\n');
    if (Patterns->rowCount() == 0)
        text += NoPatterns->text() + QLatin1Char('\n');
    for (int k = 0; k < Patterns->rowCount(); ++k) {
        text += QStringLiteral("Muster %1: m/N %2, Abstand %3, Abstand zur Inversen %4")
                    .arg(Patterns->item(k, PatternColumn)->text(),
                         Patterns->item(k, ShareColumn)->text(),
                         Patterns->item(k, DistanceColumn)->text(),
                         Patterns->item(k, InverseColumn)->text());
        const QString mark = Patterns->item(k, NearestColumn)->text();
        if (!mark.isEmpty())
            text += QStringLiteral(", am nächsten: ") + mark;
        text += QLatin1Char('\n');
    }
    if (!StateNaming->isHidden())
        text += StateNaming->text() + QLatin1Char('\n');
    if (!SimilarityBox->isHidden())
        text +=
            QStringLiteral("Ähnlichkeit der Muster: ") + SimilarityLine->text() + QLatin1Char('\n');
    return text + LastRun->text() + QLatin1Char('\n') + step;
}

void AnalysisWindow::ShowLastStep(const QString& line) {
    LastStep->setText(line);
    LastStep->setHidden(line.isEmpty());
}

void AnalysisWindow::Open() {
    bool besideOwner = false;
    // Only the first opening places the window. Later ones leave besideOwner false, so it stays
    // where it was unless its frame does not lie wholly on one screen.
    if (!Placed) {
        Placed = true;
        const QByteArray geometry = Settings().value(GeometryKey).toByteArray();
        // Stored geometry that is absent or cannot be restored counts as none, and the window then
        // goes beside its owner.
        besideOwner = geometry.isEmpty() || !restoreGeometry(geometry);
        // In the projector mode its first size grows with its text, but no wider than still
        // stands beside the owner, whose menu would be hidden otherwise.
        if (besideOwner && LargeDisplay()) {
            QSize large = size() * LargeTextScale;
            // The room beside the owner, kept between the present and the enlarged width. If these
            // are 480 and 960, room for 700 gives 700, room for 300 gives 480 and room for 2000
            // gives 960. The bounds are in order only while LargeTextScale is at least 1.
            if (const QWidget* owner = parentWidget())
                large.setWidth(std::clamp(WidthBeside(*owner), width(), large.width()));
            resize(large);
        }
    }
    if (const QWidget* owner = parentWidget()) {
        OpenBeside(*this, *owner, besideOwner);
        return;
    }
    show();
    raise();
    activateWindow();
}

void AnalysisWindow::RestoreFromSettings() {
    if (Settings().value(OpenKey, false).toBool())
        Open();
}

void AnalysisWindow::SaveGeometry() const {
    // Moves and resizes that come before the window is shown must not overwrite the stored
    // geometry with a provisional one.
    if (isVisible())
        Settings().setValue(GeometryKey, saveGeometry());
}

void AnalysisWindow::FitColumns() {
    Patterns->resizeColumnsToContents();
    // Fitting sets the last column to its text too; stretching it again fills the table.
    QHeaderView* header = Patterns->horizontalHeader();
    header->setStretchLastSection(false);
    header->setStretchLastSection(true);
}

void AnalysisWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // The rows' texts carry a font of their own, the nearest pattern's bold: they follow.
    for (int k = 0; k < Patterns->rowCount(); ++k)
        for (int column = PatternColumn; column <= NearestColumn; ++column)
            if (QTableWidgetItem* item = Patterns->item(k, column)) {
                // Starts from the table's new font and carries over only the bold flag, so the
                // nearest pattern stays marked without the analysis at hand.
                QFont font = Patterns->font();
                font.setBold(item->font().bold());
                item->setFont(font);
            }
    FitColumns();
}

void AnalysisWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Written on showing rather than at the end, so the stored state is already right if the
    // program stops without closing this window.
    Settings().setValue(OpenKey, true);
    SaveGeometry();
}

void AnalysisWindow::closeEvent(QCloseEvent* event) {
    // The window still counts as visible during its close event; once it is hidden, SaveGeometry
    // would do nothing.
    SaveGeometry();
    // When the program ends it closes this window too, after its owner: then it stays open for
    // the next start.
    if (parentWidget() && parentWidget()->isVisible())
        Settings().setValue(OpenKey, false);
    QWidget::closeEvent(event);
}

void AnalysisWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    SaveGeometry();
}

void AnalysisWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SaveGeometry();
}

void AnalysisWindow::keyPressEvent(QKeyEvent* event) {
    // Compares with the platform's own copy shortcut rather than a fixed key. Other keys go on to
    // QWidget.
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(Text());
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace ormasto
