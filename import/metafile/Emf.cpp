// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/metafile/Canvas.h"
#include "import/metafile/Metafile.h"
#include "import/metafile/Records.h"

#include <uemf.h>
#include <uemf_safe.h>

#include <map>
#include <variant>

namespace ormasto::metafile {
namespace {

using Object = std::variant<Pen, Brush, Font>;

// Renders an enhanced metafile by replaying its records on a Canvas. RenderEmf checks the header,
// sizes the canvas from it and walks the file record by record up to the end record, passing the
// others to Play. Play reads fields at fixed byte offsets and either draws through the canvas or
// changes its state S, which later drawings use. Pens, brushes and fonts are first stored in
// Objects under the index their record gives, and take effect only when Select copies them into S.
// Counts that do not fit their record end the rendering with std::runtime_error.
class EmfPlayer {
public:
    // Only a reference is kept, so the canvas must outlive the player.
    explicit EmfPlayer(Canvas& canvas) : C(canvas) {}
    void Play(const Record& r);

private:
    QPointF Point(const Record& r, std::size_t at) const {
        return QPointF(r.I32(at), r.I32(at + 4));
    }
    // The corners are taken as they stand, even if swapped; the canvas normalizes the boxes it
    // gets from here.
    QRectF Box(const Record& r, std::size_t at) const {
        return QRectF(QPointF(r.I32(at), r.I32(at + 4)), QPointF(r.I32(at + 8), r.I32(at + 12)));
    }
    QPolygonF Points(const Record& r, std::size_t at, std::uint32_t count, bool small) const;
    void PolyPoly(const Record& r, bool small, bool polygons);
    void Select(std::uint32_t index);
    void Text(const Record& r, bool wide);
    void ClipRegion(const Record& r);
    static Font MakeFont(const Record& r);
    // Six floats in the order of QTransform: the 2 x 2 matrix row by row, then the shift.
    static QTransform Xform(const Record& r, std::size_t at) {
        return QTransform(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16),
                          r.F32(at + 20));
    }

    Canvas& C;
    // Holds values: a record that reuses an index replaces the object, and the one selected in the
    // canvas is a copy that stays as it is.
    std::map<std::uint32_t, Object> Objects;
};

QPolygonF EmfPlayer::Points(const Record& r, std::size_t at, std::uint32_t count,
                            bool small) const {
    // Two 16-bit or two 32-bit coordinates.
    const std::size_t each = small ? 4 : 8;
    // The min keeps the unsigned subtraction from wrapping when the points would start beyond the
    // record, and dividing avoids an overflow of count times size. A record of 60 bytes with
    // points from 28 has room for 4 large or 8 small ones.
    if (count > (r.Size - std::min(r.Size, at)) / each)
        throw std::runtime_error("metafile points outside their record");
    QPolygonF points;
    // Only after the check, so that a false count cannot ask for a huge buffer.
    points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t p = at + i * each;
        points << (small ? QPointF(r.I16(p), r.I16(p + 2)) : QPointF(r.I32(p), r.I32(p + 4)));
    }
    return points;
}

void EmfPlayer::PolyPoly(const Record& r, bool small, bool polygons) {
    const std::uint32_t count = r.U32(24);
    const std::uint32_t total = r.U32(28);
    // Each polygon has a 4-byte count of its own in the record, so there cannot be more polygons
    // than that.
    if (count > r.Size / 4)
        throw std::runtime_error("metafile polygons outside their record");
    // The points follow the table of counts. For two polygons of 3 and 4 small points they start
    // at 40, and those of the second at 40 + 3 * 4 = 52.
    std::size_t at = 32 + std::size_t(count) * 4;
    // 64 bits wide, so that adding 32-bit counts does not wrap around and slip under the total.
    std::uint64_t sum = 0;
    std::vector<QPolygonF> figures;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t n = r.U32(32 + std::size_t(i) * 4);
        sum += n;
        // Only an excess over the total is refused; a smaller sum passes.
        if (sum > total)
            throw std::runtime_error("metafile polygon counts do not add up");
        figures.push_back(Points(r, at, n, small));
        at += std::size_t(n) * (small ? 4 : 8);
    }
    // Polygons go to the canvas together, as the fill rule must see them as one figure; lines have
    // no fill and are drawn one by one.
    if (polygons) {
        C.DrawPolyPolygon(figures);
    } else {
        for (const QPolygonF& line : figures)
            C.DrawPolyline(line);
    }
}

void EmfPlayer::Select(std::uint32_t index) {
    // This bit marks the predefined objects, which no record creates and Objects does not hold.
    if (index & U_STOCK_OBJECT) {
        switch (index) {
        case U_WHITE_BRUSH:
        case U_LTGRAY_BRUSH:
        case U_GRAY_BRUSH:
        case U_DKGRAY_BRUSH:
        case U_BLACK_BRUSH: {
            static constexpr int Grey[] = {255, 192, 128, 64, 0};
            // Relies on the five brush constants being consecutive, from white to black: the
            // second one gives 192.
            const int g = Grey[index - U_WHITE_BRUSH];
            C.S.CurrentBrush = Brush{false, QColor(g, g, g), {}};
            break;
        }
        case U_NULL_BRUSH:
            // The colour does not matter here, since the canvas paints nothing with a null brush.
            C.S.CurrentBrush = Brush{true, Qt::white, {}};
            break;
        case U_WHITE_PEN:
            C.S.CurrentPen = Pen{false, Qt::white, 0};
            break;
        case U_BLACK_PEN:
            C.S.CurrentPen = Pen{false, Qt::black, 0};
            break;
        case U_NULL_PEN:
            C.S.CurrentPen = Pen{true, Qt::black, 0};
            break;
        // Other stock objects leave the current pen, brush and font as they are.
        default:
            break;
        }
        return;
    }
    const auto found = Objects.find(index);
    // An index that was never created, or was deleted, changes nothing.
    if (found == Objects.end())
        return;
    // The kind of the stored object decides which part of the state it replaces; after pen and
    // brush only a font is left.
    if (const auto* pen = std::get_if<Pen>(&found->second))
        C.S.CurrentPen = *pen;
    else if (const auto* brush = std::get_if<Brush>(&found->second))
        C.S.CurrentBrush = *brush;
    else
        C.S.CurrentFont = std::get<Font>(found->second);
}

std::optional<Qt::BrushStyle> HatchStyle(std::uint32_t hatch) {
    static constexpr Qt::BrushStyle Styles[] = {Qt::HorPattern,   Qt::VerPattern,
                                                Qt::FDiagPattern, Qt::BDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
    // A number beyond the table gives no hatch, and the brush is then a solid one of the same
    // colour.
    return hatch < 6 ? std::optional(Styles[hatch]) : std::nullopt;
}

// Styles other than null and hatched become solid brushes.
Brush MakeBrush(std::uint32_t style, QColor color, std::uint32_t hatch) {
    if (style == U_BS_NULL)
        return Brush{true, color, {}};
    if (style == U_BS_HATCHED)
        return Brush{false, color, HatchStyle(hatch)};
    return Brush{false, color, {}};
}

Font EmfPlayer::MakeFont(const Record& r) {
    QString face;
    // The name has at most 32 UTF-16 units and ends at the first zero, but may fill the field
    // without one. If it is empty, DrawText chooses the face.
    for (std::size_t i = 0; i < 32; ++i) {
        const auto c = r.At<char16_t>(40 + 2 * i);
        if (c == 0)
            break;
        face += QChar(c);
    }
    // The sign of the height is kept, because DrawText tells em height from cell height by it.
    return Font{face, double(r.I32(12)), r.I32(28), r.At<std::uint8_t>(32) != 0, double(r.I32(20))};
}

void EmfPlayer::Text(const Record& r, bool wide) {
    const std::uint32_t count = r.U32(44);
    const std::uint32_t offset = r.U32(48);
    const std::size_t each = wide ? 2 : 1;
    // The offset counts from the start of the record and is tested first, so the subtraction
    // cannot wrap. In a record of 100 bytes, text at 76 can have 12 wide or 24 narrow characters.
    if (offset > r.Size || count > (r.Size - offset) / each)
        throw std::runtime_error("metafile text outside its record");
    QString text;
    for (std::uint32_t i = 0; i < count; ++i)
        text += wide ? QChar(r.At<char16_t>(offset + 2 * i))
                     : QChar::fromLatin1(r.At<char>(offset + i));
    C.DrawText(Point(r, 36), text);
}

void EmfPlayer::ClipRegion(const Record& r) {
    const std::uint32_t size = r.U32(8);
    const std::uint32_t mode = r.U32(12);
    // The modes 1 to 5 have the same numbers as Canvas::Combine, which makes the cast at the end
    // valid.
    if (mode < 1 || mode > 5)
        return;
    // Without a region only mode 5, copy, has an effect: it removes the clip, so the whole picture
    // can be drawn on again.
    if (size == 0) {
        if (mode == 5)
            C.ResetClip();
        return;
    }
    // The region's header, then its rectangles in the reference device's pixels.
    const std::uint32_t count = r.U32(16 + 8);
    // Rectangles take 16 bytes each and begin at 48, so a record of 80 bytes holds at most two.
    if (count > (r.Size - std::min<std::size_t>(r.Size, 48)) / 16)
        throw std::runtime_error("metafile region outside its record");
    QRegion region;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 48 + std::size_t(i) * 16;
        // Right and bottom lie just outside the rectangle, whereas QRect includes its corners: 10
        // to 20 becomes 10 to 19.
        region |=
            QRect(QPoint(r.I32(at), r.I32(at + 4)), QPoint(r.I32(at + 8) - 1, r.I32(at + 12) - 1));
    }
    // The rectangles are device pixels already, so window, viewport and world transform do not
    // apply; only the picture's origin is taken off. With no rectangles the region is empty, and
    // copying it hides all later drawing.
    C.SetClip(region.translated(-C.PictureOrigin().toPoint()), Canvas::Combine(mode));
}

void EmfPlayer::Play(const Record& r) {
    switch (r.U32(0)) {
    case U_EMR_POLYGON:
        // The point count stands at 24 and the points start at 28, as in the other single-figure
        // records below; the 16 bytes from 8 on, the bounds, are not used.
        C.DrawPolygon(Points(r, 28, r.U32(24), false));
        break;
    case U_EMR_POLYGON16:
        C.DrawPolygon(Points(r, 28, r.U32(24), true));
        break;
    case U_EMR_POLYLINE:
        C.DrawPolyline(Points(r, 28, r.U32(24), false));
        break;
    case U_EMR_POLYLINE16:
        C.DrawPolyline(Points(r, 28, r.U32(24), true));
        break;
    case U_EMR_POLYLINETO:
        C.PolylineTo(Points(r, 28, r.U32(24), false));
        break;
    case U_EMR_POLYLINETO16:
        C.PolylineTo(Points(r, 28, r.U32(24), true));
        break;
    case U_EMR_POLYBEZIER:
        C.DrawBeziers(Points(r, 28, r.U32(24), false), false);
        break;
    case U_EMR_POLYBEZIER16:
        C.DrawBeziers(Points(r, 28, r.U32(24), true), false);
        break;
    case U_EMR_POLYBEZIERTO:
        C.DrawBeziers(Points(r, 28, r.U32(24), false), true);
        break;
    case U_EMR_POLYBEZIERTO16:
        C.DrawBeziers(Points(r, 28, r.U32(24), true), true);
        break;
    case U_EMR_POLYPOLYGON:
        PolyPoly(r, false, true);
        break;
    case U_EMR_POLYPOLYGON16:
        PolyPoly(r, true, true);
        break;
    case U_EMR_POLYPOLYLINE:
        PolyPoly(r, false, false);
        break;
    case U_EMR_POLYPOLYLINE16:
        PolyPoly(r, true, false);
        break;
    case U_EMR_SETWINDOWEXTEX:
        C.S.WindowExt = Point(r, 8);
        break;
    case U_EMR_SETWINDOWORGEX:
        C.S.WindowOrg = Point(r, 8);
        break;
    case U_EMR_SETVIEWPORTEXTEX:
        C.S.ViewportExt = Point(r, 8);
        break;
    case U_EMR_SETVIEWPORTORGEX:
        C.S.ViewportOrg = Point(r, 8);
        break;
    case U_EMR_SETMAPMODE:
        // The numbers match Canvas::MapMode, and ToPixels takes its unit sizes by them; a mode
        // outside the range leaves the old one.
        if (r.U32(8) >= U_MM_TEXT && r.U32(8) <= U_MM_ANISOTROPIC)
            C.S.Mode = static_cast<int>(r.U32(8));
        break;
    case U_EMR_SETPOLYFILLMODE:
        C.S.FillRule = r.U32(8) == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case U_EMR_MOVETOEX:
        C.S.Position = Point(r, 8);
        break;
    case U_EMR_LINETO:
        C.LineTo(Point(r, 8));
        break;
    case U_EMR_SAVEDC:
        C.SaveDC();
        break;
    case U_EMR_RESTOREDC:
        C.RestoreDC(r.I32(8));
        break;
    case U_EMR_SETWORLDTRANSFORM:
        C.S.World = Xform(r, 8);
        break;
    case U_EMR_MODIFYWORLDTRANSFORM:
        switch (r.U32(32)) {
        case U_MWT_IDENTITY:
            C.S.World = QTransform();
            break;
        case U_MWT_LEFTMULTIPLY:
            // In Qt the left factor acts first, so the new transform is applied to points before
            // the existing one; the right multiplication below applies it afterwards.
            C.S.World = Xform(r, 8) * C.S.World;
            break;
        case U_MWT_RIGHTMULTIPLY:
            C.S.World = C.S.World * Xform(r, 8);
            break;
        default:
            break;
        }
        break;
    case U_EMR_SELECTOBJECT:
        Select(r.U32(8));
        break;
    case U_EMR_DELETEOBJECT:
        // Deleting an object that is still selected does not disturb the drawing, as the state has
        // its own copy.
        Objects.erase(r.U32(8));
        break;
    case U_EMR_CREATEPEN:
        // The width is the x of a point, whose y at 20 is not read; the colour follows at 24.
        Objects[r.U32(8)] = MakePen(r.U32(12), r.Color(24), double(r.I32(16)));
        break;
    case U_EMR_EXTCREATEPEN:
        // The extended pen has other offsets, and its style carries further bits, which MakePen
        // masks out.
        Objects[r.U32(8)] = MakePen(r.U32(28), r.Color(40), double(r.U32(32)));
        break;
    case U_EMR_CREATEBRUSHINDIRECT:
        Objects[r.U32(8)] = MakeBrush(r.U32(12), r.Color(16), r.U32(20));
        break;
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
        // A pattern is drawn as a mid grey: never pure black, never lost.
        Objects[r.U32(8)] = Brush{false, QColor(128, 128, 128), {}};
        break;
    case U_EMR_EXTCREATEFONTINDIRECTW:
        Objects[r.U32(8)] = MakeFont(r);
        break;
    case U_EMR_SETTEXTCOLOR:
        C.S.TextColor = r.Color(8);
        break;
    case U_EMR_SETBKCOLOR:
        C.S.BackgroundColor = r.Color(8);
        break;
    case U_EMR_SETBKMODE:
        // Any value other than opaque leaves text without a filled background.
        C.S.OpaqueBackground = r.U32(8) == U_OPAQUE;
        break;
    case U_EMR_SETTEXTALIGN:
        C.S.TextAlign = r.U32(8);
        break;
    case U_EMR_EXTTEXTOUTW:
        Text(r, true);
        break;
    case U_EMR_EXTTEXTOUTA:
        Text(r, false);
        break;
    case U_EMR_RECTANGLE:
        C.DrawShape(Shape::Rectangle, Box(r, 8));
        break;
    case U_EMR_ELLIPSE:
        C.DrawShape(Shape::Ellipse, Box(r, 8));
        break;
    case U_EMR_ROUNDRECT:
        // The corner is the full size of the ellipse that rounds it, and the canvas halves it into
        // radii.
        C.DrawShape(Shape::RoundRect, Box(r, 8), QSizeF(r.I32(24), r.I32(28)));
        break;
    case U_EMR_ARC:
        // The two points after the box need not lie on the ellipse; only their directions from its
        // centre count.
        C.DrawArc(Canvas::ArcKind::Arc, Box(r, 8), Point(r, 24), Point(r, 32));
        break;
    case U_EMR_CHORD:
        C.DrawArc(Canvas::ArcKind::Chord, Box(r, 8), Point(r, 24), Point(r, 32));
        break;
    case U_EMR_PIE:
        C.DrawArc(Canvas::ArcKind::Pie, Box(r, 8), Point(r, 24), Point(r, 32));
        break;
    case U_EMR_ARCTO:
        C.DrawArc(Canvas::ArcKind::ArcTo, Box(r, 8), Point(r, 24), Point(r, 32));
        break;
    case U_EMR_SETPIXELV:
        C.SetPixel(Point(r, 8), r.Color(16));
        break;
    case U_EMR_INTERSECTCLIPRECT:
        C.IntersectClip(Box(r, 8));
        break;
    case U_EMR_EXCLUDECLIPRECT:
        C.ExcludeClip(Box(r, 8));
        break;
    case U_EMR_EXTSELECTCLIPRGN:
        ClipRegion(r);
        break;
    case U_EMR_SELECTCLIPPATH:
        // Checked before the cast to Combine; with another mode the path is neither used nor
        // cleared.
        if (r.U32(8) >= 1 && r.U32(8) <= 5)
            C.ClipToPath(Canvas::Combine(r.U32(8)));
        break;
    case U_EMR_BEGINPATH:
        C.BeginPath();
        break;
    case U_EMR_ENDPATH:
        C.EndPath();
        break;
    case U_EMR_ABORTPATH:
        C.AbortPath();
        break;
    case U_EMR_CLOSEFIGURE:
        C.CloseFigure();
        break;
    case U_EMR_FILLPATH:
        C.FillPath();
        break;
    case U_EMR_STROKEPATH:
        C.StrokePath();
        break;
    case U_EMR_STROKEANDFILLPATH:
        C.StrokeAndFillPath();
        break;
    case U_EMR_BITBLT: {
        // Here the fields are position and size, not two corners as in Box.
        const QRectF target(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
        // A bitmap header of size 0 means there is no source, and the raster operation at 40 alone
        // decides the result. With a source the operation is not consulted, and the source
        // rectangle takes the size of the target, in bitmap pixels.
        if (r.U32(88) == 0)
            C.FillBlock(target, r.U32(40));
        else
            C.DrawImage(target, r.Dib(r.U32(84), r.U32(88), r.U32(92), r.U32(96)),
                        QRect(r.I32(44), r.I32(48), r.I32(32), r.I32(36)));
        break;
    }
    case U_EMR_STRETCHDIBITS:
        // Without a bitmap nothing is drawn.
        if (r.U32(52) != 0) {
            // The image is decoded first because DibSource needs it to find the source rectangle.
            // Source size (40, 44) and target size (72, 76) are separate, so the image may be
            // scaled.
            const QImage image = r.Dib(r.U32(48), r.U32(52), r.U32(56), r.U32(60));
            C.DrawImage(
                QRectF(r.I32(24), r.I32(28), r.I32(72), r.I32(76)), image,
                r.DibSource(r.U32(48), image, QRect(r.I32(32), r.I32(36), r.I32(40), r.I32(44))));
        }
        break;
    // Records without a case are skipped, among them the file header, which also passes through
    // here.
    default:
        break;
    }
}

} // namespace

QImage RenderEmf(const QByteArray& file) {
    const char* data = file.constData();
    const auto size = static_cast<std::size_t>(file.size());
    const Record header(data, size);
    if (header.U32(0) != U_EMR_HEADER || header.U32(40) != U_ENHMETA_SIGNATURE)
        throw std::runtime_error("no enhanced metafile");
    const std::int64_t left = header.I32(8);
    const std::int64_t top = header.I32(12);
    // Both edges belong to the picture: from 10 to 109 there are 100 pixels. With 64 bits, edges
    // at the opposite ends of the 32-bit range do not overflow.
    const std::int64_t width = std::int64_t(header.I32(16)) - left + 1;
    const std::int64_t height = std::int64_t(header.I32(20)) - top + 1;
    // Makes the casts to int below valid; the canvas then applies its own, tighter limit.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        throw std::runtime_error("metafile without pixels");
    // Pixels of the reference device divided by its millimetres, such as 1920 / 480 = 4 per mm.
    // Without a usable size 96 dots per inch are assumed, about 3.78 per mm.
    const double mmX = header.I32(80) > 0 ? double(header.I32(72)) / header.I32(80) : 96 / 25.4;
    const double mmY = header.I32(84) > 0 ? double(header.I32(76)) / header.I32(84) : 96 / 25.4;
    // The upper left corner of the bounds becomes the origin, so it lands on pixel (0, 0).
    Canvas canvas(int(width), int(height), QPointF(left, top), mmX, mmY);
    EmfPlayer player(canvas);
    std::size_t at = 0;
    for (;;) {
        const Record record(data + at, size - at);
        const std::uint32_t length = record.U32(4);
        // A length of at least 8 covers type and length and keeps the loop moving forward; the
        // comparison with the rest of the file comes before the whole record is touched.
        if (length < 8 || length % 4 != 0 || length > size - at)
            throw std::runtime_error("metafile record outside the file");
        // The library reads the record by its stated length, so this must come after the length
        // check.
        if (!U_emf_record_safe(data + at))
            throw std::runtime_error("malformed metafile record");
        // Limited to this one record, so that the size checks in the player measure against it and
        // not against the rest of the file.
        const Record whole(data + at, length);
        // Apart from an exception this is the only way out of the loop; bytes after the end record
        // are ignored.
        if (whole.U32(0) == U_EMR_EOF)
            break;
        // Counted before it is played, so the record over the limit is not drawn.
        canvas.CountRecord();
        player.Play(whole);
        at += length;
    }
    return canvas.Finish();
}

} // namespace ormasto::metafile
