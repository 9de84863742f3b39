// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/metafile/Canvas.h"

#include <QFontMetricsF>
#include <QtMath>

#include <algorithm>

#include <cmath>
#include <stdexcept>

namespace ormasto::metafile {
namespace {

// Draws metafile figures into a white QImage with a painter that works in pixels. Most figures are
// mapped by ToPixels and go to Emit, which either adds them to the open path or lets Render paint
// them. Text, single pixels, blocks and images go straight to the painter, even inside a path
// bracket. The cost of a drawing is charged through Spend before it is painted. The state S is
// read anew for each drawing, except the clip, which the painter holds too, so ApplyClip must
// follow a change of it. Finish ends the painting and comes last.
constexpr int MaxEdge = 16384;
// 67,108,864 pixels, so 16384 x 4096 just passes while 16384 x 16384 does not; at 4 bytes a pixel
// the picture takes at most 256 MiB.
constexpr qint64 MaxPixels = 64LL << 20;

// Zero counts as positive, so the result is never 0; ToPixels uses it to give each axis its
// direction back.
double Sign(double v) {
    return v < 0 ? -1 : 1;
}

/* Qt's angle of a point on the ellipse of box: counterclockwise on screen from three o'clock. */
double AngleOn(const QRectF& box, QPointF p) {
    const QPointF c = box.center();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    // A flat box has no angle, and the division below needs both radii.
    if (rx == 0 || ry == 0)
        return 0;
    // Dividing by the radii turns the ellipse into a unit circle, and y is negated because pixels
    // count downwards. In a box of 200 x 100 at the origin, the corner (200, 0) gives atan2(1, 1),
    // 45 degrees.
    return qRadiansToDegrees(std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx));
}

} // namespace

Pen MakePen(std::uint32_t style, QColor color, double width) {
    static constexpr Qt::PenStyle Styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                              Qt::DashDotLine, Qt::DashDotDotLine};
    // Only the low four bits choose the line; higher bits are dropped. Kind 5 is the pen that
    // draws nothing, and kinds from 6 on are drawn solid: 0x10002 gives 2, a dotted line.
    const std::uint32_t kind = style & 0xF;
    return Pen{kind == 5, color, width, kind < 5 ? Styles[kind] : Qt::SolidLine};
}

Canvas::Canvas(int width, int height, QPointF origin, double pixelsPerMmX, double pixelsPerMmY)
    : Origin(origin), PixelsPerMmX(pixelsPerMmX), PixelsPerMmY(pixelsPerMmY) {
    if (width <= 0 || height <= 0 || width > MaxEdge || height > MaxEdge ||
        qint64(width) * height > MaxPixels)
        throw std::runtime_error("metafile size out of range");
    Picture = QImage(width, height, QImage::Format_RGB32);
    // QImage reports a failed allocation by being null, not by throwing.
    if (Picture.isNull())
        throw std::runtime_error("no memory for the metafile");
    Picture.fill(Qt::white);
    Painter.begin(&Picture);
    Painter.setRenderHint(QPainter::Antialiasing, false);
    // Scaled images take the nearest source pixel, so no blended colours appear.
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void Canvas::CountRecord() {
    // Record 4,194,304 still passes, the next one throws.
    if (++Records > MaxRecords)
        throw std::runtime_error("metafile with too many records");
}

double Canvas::Area(const QRectF& device) const {
    // Only what lies on the picture is drawn; a rectangle that is not finite may cover it all.
    const QRectF picture(Picture.rect());
    const bool finite = std::isfinite(device.left()) && std::isfinite(device.top()) &&
                        std::isfinite(device.width()) && std::isfinite(device.height());
    // A rectangle given backwards is normalized first, since a negative width would otherwise
    // spoil the product. One wholly outside the picture gives 0; callers raise that to their
    // minimum cost.
    QRectF drawn = finite ? device.normalized().intersected(picture) : picture;
    // The bounding box of a ragged clip is larger than the clip, so the cost is rather over- than
    // underestimated.
    if (S.Clip)
        drawn = drawn.intersected(QRectF(S.Clip->boundingRect()));
    return drawn.width() * drawn.height();
}

void Canvas::Spend(double work) {
    // The sum is never reset. Callers charge before they paint, so the drawing that exceeds the
    // bound is not begun.
    Work += work;
    if (Work > MaxWork)
        throw std::runtime_error("metafile drawing too large");
}

void Canvas::SpendStroke(const QPainterPath& path, const QPen& pen) {
    // A line costs its length times its width, but never more than the rectangle it covers.
    const double width = std::max(1.0, pen.widthF());
    // The control points enclose a curve without computing it; half the pen width is added on each
    // side.
    const double area =
        Area(path.controlPointRect().adjusted(-width / 2, -width / 2, width / 2, width / 2));
    const double length = path.length();
    // A line across 3000 x 4000 pixels is 5000 long; with a pen of 3 it counts 15,000, not the 12
    // million of its rectangle. A length that is not finite falls back to the area.
    const double line = std::isfinite(length) ? length * width : area;
    Spend(std::max(MinFigureWork, std::min(area, line)));
}

QImage Canvas::Finish() {
    // The painter must let go of the picture before it is handed out.
    Painter.end();
    return Picture;
}

void Canvas::SaveDC() {
    // The whole state is copied, clip included; the path, its bracket and the work counted so far
    // are not part of it.
    Saved.push_back(S);
}

void Canvas::RestoreDC(int relative) {
    const auto depth = static_cast<long long>(Saved.size());
    // The level is an index into Saved. With three states saved, -1 gives 2, the newest, and 1
    // gives 0, the oldest. A relative of 0 gives -1 and is ignored, like a level that does not
    // exist.
    const long long level = relative < 0 ? depth + relative : relative - 1;
    if (level < 0 || level >= depth)
        return;
    S = Saved[static_cast<std::size_t>(level)];
    // The restored level and those above it are dropped, so a level can be restored only once.
    Saved.resize(static_cast<std::size_t>(level));
    ApplyClip();
}

QRegion Canvas::DeviceRect(QRectF box) const {
    // Under a rotation this is the upright box around the turned rectangle.
    const QRectF r = ToPixels().mapRect(box.normalized());
    // A NaN would pass through the clamp below and has no integer value, so it yields an empty
    // region.
    if (std::isnan(r.left()) || std::isnan(r.top()) || std::isnan(r.right()) ||
        std::isnan(r.bottom()))
        return QRegion();
    // Far beyond any picture, and within int for the rounding.
    const auto pixel = [](double v) { return qRound(std::clamp(v, -1e9, 1e9)); };
    // QRect includes both its corners, hence the - 1: a box from 10 to 20 covers the pixels 10 to
    // 19.
    return QRegion(QRect(QPoint(pixel(r.left()), pixel(r.top())),
                         QPoint(pixel(r.right()) - 1, pixel(r.bottom()) - 1)));
}

void Canvas::ApplyClip() {
    // No region means the whole picture, while an empty region is still a clip and lets nothing
    // through.
    if (S.Clip)
        Painter.setClipRegion(*S.Clip);
    else
        Painter.setClipping(false);
}

void Canvas::ResetClip() {
    S.Clip.reset();
    ApplyClip();
}

void Canvas::SetClip(const QRegion& region, Combine mode) {
    // Without a clip the combination starts from the whole picture, so that excluding a rectangle
    // leaves the rest drawable.
    const QRegion current = S.Clip.value_or(QRegion(Picture.rect()));
    switch (mode) {
    case Combine::And:
        S.Clip = current.intersected(region);
        break;
    case Combine::Or:
        S.Clip = current.united(region);
        break;
    case Combine::Xor:
        S.Clip = current.xored(region);
        break;
    case Combine::Diff:
        S.Clip = current.subtracted(region);
        break;
    case Combine::Copy:
        S.Clip = region;
        break;
    }
    ApplyClip();
}

void Canvas::ClipToPath(Combine mode) {
    // The path was collected in pixels by Emit, so it needs no mapping here. It is used up: the
    // bracket closes and the path is emptied, whatever the mode.
    QPainterPath path = Path;
    path.setFillRule(S.FillRule);
    InPath = false;
    Path = QPainterPath();
    QRegion region;
    // Corners are rounded to whole pixels, since a region knows no fractions. An empty path leaves
    // the region empty.
    for (const QPolygonF& polygon : path.toFillPolygons())
        region = region.xored(QRegion(polygon.toPolygon(), S.FillRule));
    SetClip(region, mode);
}

QTransform Canvas::ToPixels() const {
    double sx = 1;
    double sy = 1;
    switch (S.Mode) {
    case Isotropic:
    case Anisotropic:
        // A window extent of 0 cannot be divided by and counts as scale 1. A window of 2000 on a
        // viewport of 500 gives 0.25; extents of opposite sign mirror the axis.
        sx = S.WindowExt.x() == 0 ? 1 : S.ViewportExt.x() / S.WindowExt.x();
        sy = S.WindowExt.y() == 0 ? 1 : S.ViewportExt.y() / S.WindowExt.y();
        // Both axes take the smaller scale but keep their directions: 0.5 and -0.25 become 0.25
        // and -0.25.
        if (S.Mode == Isotropic) {
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = s * Sign(sx);
            sy = s * Sign(sy);
        }
        break;
    case LoMetric:
    case HiMetric:
    case LoEnglish:
    case HiEnglish:
    case Twips: {
        // Size of one logical unit, in the order of MapMode from LoMetric to Twips; the index
        // below relies on that order.
        static constexpr double Millimetres[] = {0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
        const double mm = Millimetres[S.Mode - LoMetric];
        sx = mm * PixelsPerMmX;
        // In these modes y grows upwards, in the picture downwards.
        sy = -mm * PixelsPerMmY;
        break;
    }
    default:
        break;
    }
    // Qt applies the leftmost factor first, so the order matters. With no world transform, window
    // origin 100, scale 0.25, viewport origin 10 and picture origin 5, x = 500 becomes 400, 100,
    // 110 and then 105.
    return S.World * QTransform::fromTranslate(-S.WindowOrg.x(), -S.WindowOrg.y()) *
           QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(S.ViewportOrg.x() - Origin.x(),
                                     S.ViewportOrg.y() - Origin.y());
}

QPen Canvas::DevicePen() const {
    const QTransform t = ToPixels();
    // The root of the determinant is the mean scale: scales of 4 and 1 make a pen of 3 units 6
    // pixels wide. Below 1.5 the width becomes 0, Qt's one-pixel pen, which DrawShape tests for.
    const double width = S.CurrentPen.Width * std::sqrt(std::abs(t.determinant()));
    QPen pen(S.CurrentPen.Color);
    // Wider than the picture covers it all the same, and a wilder width only costs time.
    pen.setWidthF(width < 1.5 ? 0 : std::min(width, 2.0 * (Picture.width() + Picture.height())));
    pen.setStyle(S.CurrentPen.Style);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QBrush Canvas::DeviceBrush() const {
    // Only the lines of a hatch are painted; what lies between them shows through.
    if (S.CurrentBrush.Hatch)
        return QBrush(S.CurrentBrush.Color, *S.CurrentBrush.Hatch);
    return QBrush(S.CurrentBrush.Color);
}

// Takes a path already in pixels. The fill comes first, so that the outline lies on top of it.
void Canvas::Render(const QPainterPath& path, bool stroke, bool fill) {
    if (fill && !S.CurrentBrush.Null) {
        Spend(std::max(MinFigureWork, Area(path.controlPointRect())));
        // The fill rule belongs to the path in Qt, so a copy takes the rule in force now, not the
        // one at the time the path was collected.
        QPainterPath filled = path;
        filled.setFillRule(S.FillRule);
        Painter.fillPath(filled, DeviceBrush());
    }
    if (stroke && PenVisible()) {
        const QPen pen = DevicePen();
        SpendStroke(path, pen);
        Painter.strokePath(path, pen);
    }
}

void Canvas::Emit(const QPainterPath& fill, const QPainterPath& stroke, bool filled) {
    // In a bracket nothing is painted or charged, and the separate stroke outline and the filled
    // flag are ignored; the later fill or stroke of the path decides.
    if (InPath) {
        Path.addPath(fill);
        return;
    }
    if (filled)
        Render(fill, false, true);
    Render(stroke, true, false);
}

void Canvas::DrawShape(Shape shape, QRectF box, QSizeF corner) {
    const QTransform t = ToPixels();
    auto outline = [&](const QRectF& r, QSizeF c) {
        QPainterPath p;
        switch (shape) {
        case Shape::Rectangle:
            p.addRect(r);
            break;
        case Shape::Ellipse:
            p.addEllipse(r);
            break;
        case Shape::RoundRect:
            p.addRoundedRect(r, c.width() / 2, c.height() / 2);
            break;
        }
        return p;
    };
    // Without rotation or shear the figure stays upright, and its pixel edges can be treated
    // exactly.
    if (t.type() <= QTransform::TxScale) {
        // The figure covers the pixels from left to right - 1 and top to bottom - 1; a thin
        // pen runs along its outermost pixels.
        const QRectF r = t.mapRect(box.normalized());
        // A mirrored axis has a negative scale, but a corner needs a positive size.
        const QSizeF c(std::abs(corner.width() * t.m11()), std::abs(corner.height() * t.m22()));
        // For a box from 10 to 20 the fill ends at pixel 19, while a thin line along the box would
        // run on pixel 20; one pixel less brings it back to 19.
        const bool thin = DevicePen().widthF() == 0;
        Emit(outline(r, c), outline(thin ? r.adjusted(0, 0, -1, -1) : r, c), true);
    } else {
        // Mapping the finished outline turns ellipses and round corners along with the box.
        const QPainterPath p = t.map(outline(box.normalized(), corner));
        Emit(p, p, true);
    }
}

void Canvas::DrawPolygon(const QPolygonF& points) {
    DrawPolyPolygon({points});
}

void Canvas::DrawPolyPolygon(const std::vector<QPolygonF>& polygons) {
    const QTransform t = ToPixels();
    QPainterPath p;
    for (const QPolygonF& polygon : polygons) {
        if (polygon.isEmpty())
            continue;
        // All polygons share one path, so the fill rule works across them: with the odd-even rule,
        // a square inside another becomes a hole.
        p.addPolygon(t.map(polygon));
        p.closeSubpath();
    }
    Emit(p, p, true);
}

void Canvas::DrawPolyline(const QPolygonF& points) {
    if (points.isEmpty())
        return;
    QPainterPath p;
    p.addPolygon(ToPixels().map(points));
    Emit(p, p, false);
}

void Canvas::PolylineTo(const QPolygonF& points) {
    if (points.isEmpty())
        return;
    // The line starts at the current position, which is logical like the points and is mapped with
    // them.
    QPolygonF all{S.Position};
    all += points;
    DrawPolyline(all);
    S.Position = points.back();
}

void Canvas::LineTo(QPointF to) {
    PolylineTo(QPolygonF{to});
}

void Canvas::DrawBeziers(const QPolygonF& points, bool fromPosition) {
    QPolygonF all = points;
    if (fromPosition)
        all.prepend(S.Position);
    // A curve needs a start and three more points; with fewer, nothing is drawn and the position
    // stays.
    if (all.size() < 4)
        return;
    const QTransform t = ToPixels();
    QPainterPath p(t.map(all[0]));
    qsizetype i = 1;
    // Each curve takes three points and incomplete triples are dropped. Of 9 points, 1 to 6 make
    // two curves, 7 and 8 are left over, and the position becomes point 6.
    for (; i + 2 < all.size(); i += 3)
        p.cubicTo(t.map(all[i]), t.map(all[i + 1]), t.map(all[i + 2]));
    if (fromPosition)
        S.Position = all[i - 1];
    Emit(p, p, false);
}

void Canvas::DrawArc(ArcKind kind, QRectF box, QPointF start, QPointF end) {
    box = box.normalized();
    const double from = AngleOn(box, start);
    double sweep = AngleOn(box, end) - from;
    // The arc runs counterclockwise from start to end: from 90 to 0 degrees is -90, thus 270.
    // Equal angles give the full ellipse.
    if (sweep <= 0)
        sweep += 360;
    QPainterPath p;
    if (kind == ArcKind::Pie) {
        p.moveTo(box.center());
        // arcTo first draws a line from the centre to the start of the arc; closing the figure
        // adds the other side.
        p.arcTo(box, from, sweep);
        p.closeSubpath();
    } else {
        p.arcMoveTo(box, from);
        if (kind == ArcKind::ArcTo) {
            // The path was moved to the start of the arc only to learn that point; it then begins
            // anew at the current position and is joined to the arc by a line.
            const QPointF first = p.currentPosition();
            p = QPainterPath(S.Position);
            p.lineTo(first);
        }
        p.arcTo(box, from, sweep);
        if (kind == ArcKind::Chord)
            p.closeSubpath();
    }
    if (kind == ArcKind::ArcTo)
        S.Position = p.currentPosition();
    // The arc is built in logical units and mapped last, so a mirrored or turned mapping applies
    // to it as a whole.
    const QPainterPath device = ToPixels().map(p);
    const bool filled = kind == ArcKind::Chord || kind == ArcKind::Pie;
    Emit(device, device, filled);
}

void Canvas::SetPixel(QPointF at, QColor color) {
    const QPointF p = ToPixels().map(at);
    Spend(MinPixelWork);
    // Rounding down picks the pixel that holds the point; -0.5 goes to -1, outside the picture,
    // and not to 0.
    Painter.fillRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1), color);
}

void Canvas::FillBlock(QRectF box, std::uint32_t rop) {
    constexpr std::uint32_t PatCopy = 0x00F00021;
    constexpr std::uint32_t Blackness = 0x00000042;
    constexpr std::uint32_t Whiteness = 0x00FF0062;
    QPainterPath p;
    // Mapped as a polygon, the block keeps its true shape under a rotation.
    p.addPolygon(ToPixels().map(QPolygonF(box.normalized())));
    Spend(std::max(MinFigureWork, Area(p.controlPointRect())));
    if (rop == PatCopy && !S.CurrentBrush.Null)
        Painter.fillPath(p, DeviceBrush());
    else if (rop == Blackness)
        Painter.fillPath(p, Qt::black);
    else if (rop == Whiteness)
        Painter.fillPath(p, Qt::white);
}

void Canvas::DrawImage(QRectF target, const QImage& image, QRect source) {
    const QTransform t = ToPixels();
    Spend(std::max(MinFigureWork, Area(t.mapRect(target))));
    Painter.save();
    // The shift to the target is logical and comes before the mapping. The painter otherwise has
    // no transform, so it is saved and restored around this.
    Painter.setTransform(QTransform::fromTranslate(target.x(), target.y()) * t);
    Painter.drawImage(QRectF(0, 0, target.width(), target.height()), image, source);
    Painter.restore();
}

void Canvas::DrawText(QPointF reference, const QString& text) {
    if (text.isEmpty())
        return;
    const QTransform t = ToPixels();
    const bool fromPosition = S.TextAlign & 1;
    // With bit 1 of the alignment the text starts at the current position, and the given reference
    // is ignored.
    const QPointF at = t.map(fromPosition ? S.Position : reference);
    const Font& logical = S.CurrentFont;
    QFont font(logical.Face.isEmpty() ? QStringLiteral("Sans Serif") : logical.Face);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setWeight(QFont::Weight(std::clamp(logical.Weight == 0 ? 400 : logical.Weight, 1, 1000)));
    font.setItalic(logical.Italic);
    // The vertical scale sizes the letters; where it is 0, as after a quarter turn, 1 is used.
    const double scale = std::abs(t.m22()) > 0 ? std::abs(t.m22()) : 1;
    double pixels = std::abs(logical.Height) * scale;
    if (!(pixels >= 1)) // also where an infinite scale met a height of 0
        pixels = 12;
    // Letters taller than the picture show nothing more, and rendering them only costs time.
    const double tallest = 2.0 * std::max(Picture.width(), Picture.height());
    pixels = std::min(pixels, tallest);
    font.setPixelSize(std::max(1, qRound(pixels)));
    if (logical.Height > 0) {
        // A positive height is the whole cell, ascent and descent together.
        const double cell = QFontMetricsF(font).height();
        // The size is corrected by the measured cell: 20 pixels wanted and a cell of 24 give 400 /
        // 24, rounded to 17.
        if (cell > 0)
            font.setPixelSize(std::max(1, qRound(std::min(pixels * pixels / cell, tallest))));
    }
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    double dx = 0;
    // Centring sets both bits, so it must be tested before bit 2 alone, which means right aligned;
    // 24 and 8 below work likewise.
    if ((S.TextAlign & 6) == 6)
        dx = -width / 2;
    else if (S.TextAlign & 2)
        dx = -width;
    // Qt places text by its baseline. By default the reference is the top, so the baseline lies
    // one ascent lower; 24 puts it on the reference, 8 one descent above.
    double dy = metrics.ascent();
    if ((S.TextAlign & 24) == 24)
        dy = 0;
    else if (S.TextAlign & 8)
        dy = -metrics.descent();
    // Turned, the text covers at most the square around its longer side.
    const double side = std::max(width, metrics.height());
    Spend(std::max(MinTextWork, Area(QRectF(at.x() - side, at.y() - side, 2 * side, 2 * side))));
    Painter.save();
    Painter.translate(at);
    // Moving the origin first turns the text around its reference point. Qt turns clockwise for
    // positive angles, hence the minus, and tenths become degrees.
    Painter.rotate(-logical.Escapement / 10);
    if (S.OpaqueBackground)
        Painter.fillRect(QRectF(dx, dy - metrics.ascent(), width, metrics.height()),
                         S.BackgroundColor);
    Painter.setFont(font);
    Painter.setPen(S.TextColor);
    Painter.drawText(QPointF(dx, dy), text);
    Painter.restore();
    // The advance is added in pixels, but the position is kept in logical units, so it is mapped
    // back.
    if (fromPosition)
        S.Position = t.inverted().map(at + QPointF(width, 0));
}

void Canvas::BeginPath() {
    InPath = true;
    // An earlier path is dropped; EndPath, in contrast, keeps it for filling, stroking or
    // clipping.
    Path = QPainterPath();
}

void Canvas::AbortPath() {
    InPath = false;
    Path = QPainterPath();
}

void Canvas::CloseFigure() {
    if (InPath)
        Path.closeSubpath();
}

} // namespace ormasto::metafile
