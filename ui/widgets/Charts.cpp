// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Charts.h"

#include <QAbstractSeries>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QValueAxis>
#include <QXYSeries>

#include <cmath>
#include <functional>

namespace ormasto {

namespace {

// Builds charts from common parts and draws their texts, curves and marks at scales kept apart
// from the sizes their owners chose. ScaleChart stores the two scales as properties of the chart
// and KeepScale applies them; a view from MakeChartView runs KeepScale again after its scene
// changes, which catches series and axes added later. Each scaled object carries its base size and
// its last scaled size as properties, so repeated passes do not multiply. ChartMarks reads the
// line scale, the font and the plot area whenever it paints, while WrappingLegend changes its text
// only when Show is called.
const char* const TextScaleKey = "ormastoTextScale";
const char* const LineScaleKey = "ormastoLineScale";

double ScaleOf(const QObject& chart, const char* key) {
    // A chart that ScaleChart has not yet touched lacks the property and is drawn at scale 1.
    const QVariant scale = chart.property(key);
    return scale.isValid() ? scale.toDouble() : 1;
}

/* A size of something an object draws, at scale times the size its owner gave it: the size it
   has now, unless it still has the one scaled last time, whose base is remembered on the object
   under name. round: a whole size. */
double Scaled(QObject& object, const char* name, double now, double scale, bool round = false) {
    const QByteArray baseKey = QByteArrayLiteral("ormastoBase") + name;
    const QByteArray shownKey = QByteArrayLiteral("ormastoShown") + name;
    const QVariant shown = object.property(shownKey.constData());
    // At scale 1.5 a size of 10 becomes 15, with base 10 remembered. The next pass finds 15, the
    // size shown last, and starts from 10 again instead of making 22.5. If the owner sets 12
    // meanwhile, that differs from 15 and becomes the new base, giving 18.
    const double base = shown.isValid() && shown.toDouble() == now
                            ? object.property(baseKey.constData()).toDouble()
                            : now;
    // The rounded size is what gets remembered as shown, since a whole pixel size is what the font
    // will report next time: 11 at 1.25 is 13.75, kept as 14. The base stays 11, so rounding
    // errors do not add up.
    const double scaled = round ? std::round(base * scale) : base * scale;
    object.setProperty(baseKey.constData(), base);
    object.setProperty(shownKey.constData(), scaled);
    return scaled;
}

void ScaleFont(QObject& object, const char* name, const QFont& now, double scale,
               const std::function<void(const QFont&)>& set) {
    QFont font = now;
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(Scaled(object, name, font.pointSizeF(), scale));
    else
        font.setPixelSize(static_cast<int>(Scaled(object, name, font.pixelSize(), scale, true)));
    if (font != now)
        set(font);
}

/* Sets only what differs, so that the scene's change that it causes changes nothing more. */
void KeepScale(QChart& chart) {
    const double text = ScaleOf(chart, TextScaleKey);
    const double line = ScaleOf(chart, LineScaleKey);
    ScaleFont(chart, "Title", chart.titleFont(), text,
              [&chart](const QFont& font) { chart.setTitleFont(font); });
    ScaleFont(chart, "Font", chart.font(), text,
              [&chart](const QFont& font) { chart.setFont(font); });
    QLegend& legend = *chart.legend();
    ScaleFont(legend, "Font", legend.font(), text,
              [&legend](const QFont& font) { legend.setFont(font); });
    for (QAbstractAxis* axis : chart.axes()) {
        ScaleFont(*axis, "Labels", axis->labelsFont(), text,
                  [axis](const QFont& font) { axis->setLabelsFont(font); });
        ScaleFont(*axis, "Title", axis->titleFont(), text,
                  [axis](const QFont& font) { axis->setTitleFont(font); });
    }
    // Only line series are thickened; other kinds keep the pens they have.
    for (QAbstractSeries* series : chart.series())
        if (auto* curve = qobject_cast<QLineSeries*>(series)) {
            QPen pen = curve->pen();
            const double width = Scaled(*curve, "Width", pen.widthF(), line);
            if (width != pen.widthF()) {
                pen.setWidthF(width);
                curve->setPen(pen);
            }
        }
}

} // namespace

double RoundStep(double least) {
    const double power = std::pow(10, std::floor(std::log10(least)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * power >= least)
            return factor * power;
    // Reached when least lies above 5 times the power: for 700 the power is 100, and 100, 200 and
    // 500 are all too small, so the step is 1000.
    return 10 * power;
}

// The chart has no parent yet, so the caller owns it until a view or a scene takes it over.
QChart* MakeChart(const QString& name, const QString& title) {
    auto* chart = new QChart();
    chart->setObjectName(name);
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setLocalizeNumbers(true);
    return chart;
}

QValueAxis* AddAxis(QChart& chart, Qt::Alignment side, const QString& name, const QString& title) {
    auto* axis = new QValueAxis(&chart);
    axis->setObjectName(name);
    axis->setTitleText(title);
    // This only places the axis; the caller still has to attach the series that are measured by
    // it.
    chart.addAxis(axis, side);
    return axis;
}

QLogValueAxis* MakeLogAxis(QChart& chart, const QString& name, const QString& title,
                           const QString& labelFormat) {
    auto* axis = new QLogValueAxis(&chart);
    axis->setObjectName(name);
    axis->setTitleText(title);
    axis->setBase(10);
    axis->setMinorTickCount(8);
    axis->setLabelFormat(labelFormat);
    return axis;
}

void SetRangeAndTicks(QValueAxis& axis, double low, double high, double interval) {
    // A growing interval must be set before the range: going from 0-10 in steps of 1 to 0-1000000
    // in steps of 100000, the old step would make a million ticks. A shrinking one waits until the
    // range has narrowed.
    if (interval > axis.tickInterval())
        axis.setTickInterval(interval);
    axis.setRange(low, high);
    axis.setTickInterval(interval);
}

void TickFromZero(QValueAxis& axis, const QString& labelFormat) {
    // The axis heeds its anchor and interval only with dynamic ticks: a range of 3 to 17 with
    // interval 5 then has ticks at 5, 10 and 15.
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(0);
    axis.setLabelFormat(labelFormat);
}

QChartView* MakeChartView(QChart* chart, QWidget* owner, int minimumWidth, int minimumHeight) {
    auto* view = new QChartView(chart, owner);
    view->setObjectName(QStringLiteral("Chart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(minimumWidth, minimumHeight);
    // The scene reports its changes from the event loop, so several series added in one go are
    // scaled in one pass. The chart is held by plain pointer and must live as long as the view.
    QObject::connect(view->scene(), &QGraphicsScene::changed, view, [chart] { KeepScale(*chart); });
    return view;
}

void ScaleChart(QChart& chart, double textScale, double lineScale) {
    chart.setProperty(TextScaleKey, textScale);
    chart.setProperty(LineScaleKey, lineScale);
    KeepScale(chart);
    // The marks, items of their own, are drawn anew with the scene.
    if (QGraphicsScene* scene = chart.scene())
        scene->update();
}

WrappingLegend::WrappingLegend(QChart& chart, QWidget* owner) : QLabel(owner), Chart(chart) {
    setObjectName(QStringLiteral("Legend"));
    setAccessibleName(QStringLiteral("Legende"));
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    chart.legend()->hide();
}

QStringList WrappingLegend::Names() const {
    QStringList names;
    for (const QAbstractSeries* series : Chart.series())
        if (!series->name().isEmpty())
            names << series->name();
    return names;
}

void WrappingLegend::Show() {
    QStringList entries;
    for (const QAbstractSeries* series : Chart.series()) {
        if (series->name().isEmpty())
            continue;
        const auto* curve = qobject_cast<const QXYSeries*>(series);
        // Only point-based series have a single colour to ask for; the others get the label's text
        // colour.
        const QColor colour = curve ? curve->color() : palette().color(QPalette::WindowText);
        // Non-breaking spaces keep an entry on one line; the plain ones between entries wrap.
        QString name = series->name().toHtmlEscaped();
        // This must follow the escaping, which would otherwise turn the ampersand of each &nbsp;
        // into visible text.
        name.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        entries << QStringLiteral("<span style=\"color:%1\">&#9644;</span>&nbsp;%2")
                       .arg(colour.name(), name);
    }
    setText(entries.join(QStringLiteral(" &nbsp; ")));
}

QPen MarkPen(const QColor& colour) {
    QPen pen(colour, 1);
    // Dashes are measured in pen widths: 2 on and 4 off at width 1, 4 on and 8 off once paint has
    // doubled the width.
    pen.setDashPattern({2, 4});
    return pen;
}

ChartMarks::ChartMarks(QChart* chart, QAbstractSeries* reference)
    : QGraphicsObject(chart), Chart(chart), Reference(reference), Area(chart->plotArea()) {
    setZValue(100); // over the series and the grid
    connect(chart, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
        // The scene must hear of the change while boundingRect still gives the old area, which is
        // why the area is kept in a member instead of being asked of the chart there.
        prepareGeometryChange();
        Area = area;
    });
}

void ChartMarks::SetMarks(QList<ChartMark> marks) {
    Shown = std::move(marks);
    update();
}

// The series is held by plain pointer and used at each paint, so it must be replaced here before
// it is destroyed.
void ChartMarks::SetReference(QAbstractSeries* reference) {
    Reference = reference;
    update();
}

// With a line height of 16 the item reaches 20 beyond the plot area. A label starts 2 right of its
// line and is 16 wide, so one at the very edge still fits.
QRectF ChartMarks::boundingRect() const {
    // The labels stand right of their lines, at most a line's height beyond the plot area.
    return Area.adjusted(0, 0, QFontMetricsF(Chart->font()).height() + 4, 0);
}

void ChartMarks::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF area = Chart->plotArea();
    const QFontMetricsF metrics(Chart->font());
    painter->setFont(Chart->font());
    painter->setClipRect(boundingRect());
    for (const ChartMark& mark : Shown) {
        const double x = Chart->mapToPosition(QPointF(mark.At, 0), Reference).x();
        // The negated form also skips a position that is not a number, as every comparison with it
        // is false. The half pixel keeps a mark on the edge from being lost to rounding.
        if (!(x >= area.left() - 0.5 && x <= area.right() + 0.5))
            continue;
        QPen pen = MarkPen(mark.Colour);
        pen.setWidthF(pen.widthF() * ScaleOf(*Chart, LineScaleKey));
        painter->setPen(pen);
        painter->drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter->save();
        // After the quarter turn the text runs upwards and its ascent points left. For a line at
        // 100 and an ascent of 12 the baseline stands at 114 and the letters' tops at 102, just
        // right of the line.
        painter->translate(x + 2 + metrics.ascent(), area.bottom() - 4);
        painter->rotate(-90);
        // A pale ground keeps the label legible where it crosses a curve.
        painter->fillRect(QRectF(-2, -metrics.ascent(), metrics.horizontalAdvance(mark.Label) + 4,
                                 metrics.height()),
                          QColor(255, 255, 255, 200));
        painter->setPen(mark.Colour);
        painter->drawText(QPointF(0, 0), mark.Label);
        painter->restore();
    }
}

} // namespace ormasto
