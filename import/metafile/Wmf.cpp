// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/metafile/Canvas.h"
#include "import/metafile/Metafile.h"
#include "import/metafile/Records.h"

#include <uwmf.h>

#include <cmath>
#include <cstring>
#include <variant>

namespace ormasto::metafile {
namespace {

// A slot holds a pen, a brush, a font, or an object that draws nothing here (palette, region).
using Object = std::variant<std::monostate, Pen, Brush, Font>;

constexpr double ScreenDpi = 96;

// The libuemf readers return 0 on failure and may leave their outputs unset, so each result is
// checked before box, a, b or value is used.
void Check(int ok) {
    if (ok == 0)
        throw std::runtime_error("malformed metafile record");
}

QColor ToColor(const U_COLORREF& c) {
    return QColor(c.Red, c.Green, c.Blue);
}
QPointF ToPoint(const U_POINT16& p) {
    return QPointF(p.x, p.y);
}
// The last two numbers are a corner, not a size. If the corners are swapped, width or height comes
// out negative, which is why RenderWmf takes absolute values for the picture size.
QRectF ToBox(const U_RECT16& r) {
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

// Plays WMF records, one per call of Play, onto a canvas. Drawing state such as pen, window and
// text colour lives in C.S, which RenderWmf fills before the first record; only the table of
// created objects is kept here. Records must arrive in file order, since each one works with the
// state and the object slots that earlier ones left.
class WmfPlayer {
public:
    explicit WmfPlayer(Canvas& canvas) : C(canvas) {}
    void Play(const char* record, std::size_t size);

private:
    QPolygonF Points(const char* data, std::uint32_t count, const char* end) const;
    void Create(Object object);
    void Select(std::uint16_t index);
    void Text(const char* r, std::size_t size, bool extended);
    void Bitmap(const Record& r);

    // Held by reference, so the canvas must outlive the player.
    Canvas& C;
    // Runs parallel to Used: both grow together in Create, and a slot counts only while its flag
    // is set. Deleting clears the flag and leaves the old object in place until Create overwrites
    // it.
    std::vector<Object> Slots;
    std::vector<bool> Used;
};

// Reads count points of 4 bytes each. Comparing data with end first keeps the difference from
// going negative, and dividing the room by 4 avoids a product that could overflow. Room for 10
// bytes holds 2 points, so a count of 3 throws.
QPolygonF WmfPlayer::Points(const char* data, std::uint32_t count, const char* end) const {
    if (data > end || std::size_t(end - data) / 4 < count)
        throw std::runtime_error("metafile points outside their record");
    QPolygonF points;
    points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        U_POINT16 p;
        // Copied instead of read through a cast pointer, because nothing guarantees the alignment
        // of data.
        std::memcpy(&p, data + std::size_t(i) * 4, 4);
        points << ToPoint(p);
    }
    return points;
}

// Create records carry no slot number; later select and delete records count on the lowest free
// slot having been taken. With slots 0, 1 and 2 in use and 1 deleted, the next object must land in
// 1, or every later index would point at the wrong object.
void WmfPlayer::Create(Object object) {
    for (std::size_t i = 0; i < Slots.size(); ++i) {
        if (!Used[i]) {
            Slots[i] = std::move(object);
            Used[i] = true;
            return;
        }
    }
    Slots.push_back(std::move(object));
    Used.push_back(true);
}

// Copies the object into the drawing state, so deleting its slot afterwards leaves the current
// pen, brush or font as it is. An index that is out of range or free is ignored without an error,
// and an object that draws nothing changes nothing.
void WmfPlayer::Select(std::uint16_t index) {
    if (index >= Slots.size() || !Used[index])
        return;
    if (const auto* pen = std::get_if<Pen>(&Slots[index]))
        C.S.CurrentPen = *pen;
    else if (const auto* brush = std::get_if<Brush>(&Slots[index]))
        C.S.CurrentBrush = *brush;
    else if (const auto* font = std::get_if<Font>(&Slots[index]))
        C.S.CurrentFont = *font;
}

// The two records order their fields differently. The extended one has y, x, length and options
// from byte 6, then perhaps a rectangle, then the text. The plain one has the length at 6, the
// text at 8, and y and x only behind the text.
void WmfPlayer::Text(const char* r, std::size_t size, bool extended) {
    auto word = [&](std::size_t at) {
        if (at + 2 > size)
            throw std::runtime_error("metafile text outside its record");
        std::int16_t w;
        std::memcpy(&w, r + at, 2);
        return w;
    };
    std::size_t at = 6;
    QPointF reference;
    std::int16_t length = 0;
    if (extended) {
        reference = QPointF(word(8), word(6));
        length = word(10);
        const auto options = static_cast<std::uint16_t>(word(12));
        // The 8-byte rectangle is present only if one of these options is set, so the text starts
        // at byte 22 or at byte 14.
        at = 14 + ((options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) ? 8 : 0);
    } else {
        length = word(6);
        at = 8;
    }
    // The sign is tested first, since a negative length cast to std::size_t would become huge.
    if (length < 0 || at + std::size_t(length) > size)
        throw std::runtime_error("metafile text outside its record");
    const QString text = QString::fromLatin1(r + at, length);
    if (!extended) {
        // The text is padded to an even number of bytes. Five characters from byte 8 take up 6, so
        // y is read at 14 and x at 16.
        const std::size_t after = at + (std::size_t(length) + 1) / 2 * 2;
        reference = QPointF(word(after + 2), word(after));
    }
    C.DrawText(reference, text);
}

void WmfPlayer::Bitmap(const Record& r) {
    // The words after the raster operation, last argument first, then the bitmap.
    const auto type = r.At<std::uint8_t>(4);
    // U_WMR_STRETCHDIB has one more word between the raster operation and the arguments, so its
    // arguments start 2 bytes later.
    const std::size_t first = type == U_WMR_STRETCHDIB ? 12 : 10;
    const std::size_t count = type == U_WMR_DIBBITBLT ? 6 : 8;
    // The bitmap follows the arguments: at 10 + 12 = 22 for U_WMR_DIBBITBLT, at 26 for
    // U_WMR_DIBSTRETCHBLT and at 28 for U_WMR_STRETCHDIB.
    const std::size_t dib = first + 2 * count;
    // Undoes the reversed order, so word(0) is the target's x, the argument stored last. With 6
    // arguments from byte 10 it is read at 10 + 2 * 5 = 20.
    auto word = [&](std::size_t i) { return double(r.I16(first + 2 * (count - 1 - i))); };
    constexpr std::size_t SmallestHeader = 12;
    if (r.Size < dib + SmallestHeader) {
        // Without a bitmap a reserved word comes in, and the target is the last four words.
        const std::size_t end = r.Size;
        // Counting back from the end reaches the target without regard to the reserved word before
        // it. A record under 16 bytes draws nothing and raises no error.
        if (end >= 16)
            C.FillBlock(QRectF(r.I16(end - 2), r.I16(end - 4), r.I16(end - 6), r.I16(end - 8)),
                        r.U32(6));
        return;
    }
    const QImage image = r.PackedDib(dib);
    // This record has no source size of its own, so the target's width and height serve for both
    // rectangles and nothing is scaled in logical units.
    if (type == U_WMR_DIBBITBLT) {
        // x, y, width, height of the target, then x, y of the source.
        C.DrawImage(QRectF(word(0), word(1), word(2), word(3)), image,
                    QRect(int(word(4)), int(word(5)), int(word(2)), int(word(3))));
        return;
    }
    // x, y, width, height of the target, then of the source, from the bitmap's bottom row.
    const QRect source(int(word(4)), int(word(5)), int(word(6)), int(word(7)));
    C.DrawImage(QRectF(word(0), word(1), word(2), word(3)), image, r.DibSource(dib, image, source));
}

// The low byte of the function number, at offset 4, selects the case. A number without a case is
// skipped, so an unsupported record doesn't end the picture, while a damaged one throws and does.
// The caller must pass a whole record of size bytes, since end is derived from size and bounds the
// reads made here.
void WmfPlayer::Play(const char* r, std::size_t size) {
    const char* end = r + size;
    U_RECT16 box;
    U_POINT16 a;
    U_POINT16 b;
    std::uint16_t value = 0;
    switch (static_cast<std::uint8_t>(r[4])) {
    case U_WMR_SETPOLYFILLMODE:
        Check(U_WMRSETPOLYFILLMODE_get(r, &value));
        C.S.FillRule = value == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case U_WMR_SETWINDOWORG:
        Check(U_WMRSETWINDOWORG_get(r, &a));
        C.S.WindowOrg = ToPoint(a);
        break;
    case U_WMR_SETWINDOWEXT:
        Check(U_WMRSETWINDOWEXT_get(r, &a));
        C.S.WindowExt = ToPoint(a);
        break;
    case U_WMR_OFFSETWINDOWORG:
        Check(U_WMROFFSETWINDOWORG_get(r, &a));
        C.S.WindowOrg += ToPoint(a);
        break;
    case U_WMR_MOVETO:
        Check(U_WMRMOVETO_get(r, &a));
        C.S.Position = ToPoint(a);
        break;
    case U_WMR_LINETO:
        Check(U_WMRLINETO_get(r, &a));
        C.LineTo(ToPoint(a));
        break;
    case U_WMR_RECTANGLE:
        Check(U_WMRRECTANGLE_get(r, &box));
        C.DrawShape(Shape::Rectangle, ToBox(box));
        break;
    case U_WMR_ELLIPSE:
        Check(U_WMRELLIPSE_get(r, &box));
        C.DrawShape(Shape::Ellipse, ToBox(box));
        break;
    case U_WMR_ROUNDRECT: {
        std::int16_t w = 0;
        std::int16_t h = 0;
        Check(U_WMRROUNDRECT_get(r, &w, &h, &box));
        C.DrawShape(Shape::RoundRect, ToBox(box), QSizeF(w, h));
        break;
    }
    case U_WMR_ARC:
        Check(U_WMRARC_get(r, &a, &b, &box));
        C.DrawArc(Canvas::ArcKind::Arc, ToBox(box), ToPoint(a), ToPoint(b));
        break;
    case U_WMR_PIE:
        Check(U_WMRPIE_get(r, &a, &b, &box));
        C.DrawArc(Canvas::ArcKind::Pie, ToBox(box), ToPoint(a), ToPoint(b));
        break;
    case U_WMR_CHORD:
        Check(U_WMRCHORD_get(r, &a, &b, &box));
        C.DrawArc(Canvas::ArcKind::Chord, ToBox(box), ToPoint(a), ToPoint(b));
        break;
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE: {
        const bool polygon = static_cast<std::uint8_t>(r[4]) == U_WMR_POLYGON;
        const char* data = nullptr;
        Check(polygon ? U_WMRPOLYGON_get(r, &value, &data) : U_WMRPOLYLINE_get(r, &value, &data));
        // The count and pointer come from the record itself; Points checks them against end before
        // it reads.
        const QPolygonF points = Points(data, value, end);
        if (polygon)
            C.DrawPolygon(points);
        else
            C.DrawPolyline(points);
        break;
    }
    case U_WMR_POLYPOLYGON: {
        const std::uint16_t* counts = nullptr;
        const char* data = nullptr;
        Check(U_WMRPOLYPOLYGON_get(r, &value, &counts, &data));
        // Taken as bytes so that the counts can be bounds-checked and copied out 2 bytes at a
        // time, whatever their alignment.
        const auto* first = reinterpret_cast<const char*>(counts);
        if (first > end || std::size_t(end - first) / 2 < value)
            throw std::runtime_error("metafile polygons outside their record");
        std::vector<QPolygonF> polygons;
        for (std::uint16_t i = 0; i < value; ++i) {
            std::uint16_t n = 0;
            std::memcpy(&n, first + std::size_t(i) * 2, 2);
            polygons.push_back(Points(data, n, end));
            // The polygons' points lie back to back: after one of 3 points the next starts 12
            // bytes on. Points has already checked this stretch, so data doesn't pass end.
            data += std::size_t(n) * 4;
        }
        C.DrawPolyPolygon(polygons);
        break;
    }
    case U_WMR_SETPIXEL: {
        U_COLORREF color;
        Check(U_WMRSETPIXEL_get(r, &color, &a));
        C.SetPixel(ToPoint(a), ToColor(color));
        break;
    }
    case U_WMR_PATBLT: {
        std::uint32_t rop = 0;
        Check(U_WMRPATBLT_get(r, &a, &b, &rop));
        // Here b is a width and height, not a second corner.
        C.FillBlock(QRectF(ToPoint(a), QSizeF(b.x, b.y)), rop);
        break;
    }
    case U_WMR_STRETCHDIB:
    case U_WMR_DIBSTRETCHBLT:
    case U_WMR_DIBBITBLT:
        Bitmap(Record(r, size));
        break;
    case U_WMR_INTERSECTCLIPRECT:
        Check(U_WMRINTERSECTCLIPRECT_get(r, &box));
        C.IntersectClip(ToBox(box));
        break;
    case U_WMR_EXCLUDECLIPRECT:
        Check(U_WMREXCLUDECLIPRECT_get(r, &box));
        C.ExcludeClip(ToBox(box));
        break;
    case U_WMR_SAVEDC:
        C.SaveDC();
        break;
    case U_WMR_RESTOREDC: {
        std::int16_t dc = 0;
        Check(U_WMRRESTOREDC_get(r, &dc));
        C.RestoreDC(dc);
        break;
    }
    case U_WMR_SELECTOBJECT:
        Check(U_WMRSELECTOBJECT_get(r, &value));
        Select(value);
        break;
    case U_WMR_DELETEOBJECT:
        Check(U_WMRDELETEOBJECT_get(r, &value));
        // Only the flag is cleared, which frees the slot for the next Create. An index beyond the
        // table is ignored.
        if (value < Used.size())
            Used[value] = false;
        break;
    case U_WMR_CREATEPENINDIRECT: {
        U_PEN pen;
        Check(U_WMRCREATEPENINDIRECT_get(r, &pen));
        Create(MakePen(pen.Style, ToColor(pen.Color),
                       double(static_cast<std::int16_t>(pen.Widthw[0]))));
        break;
    }
    case U_WMR_CREATEBRUSHINDIRECT: {
        const char* data = nullptr;
        Check(U_WMRCREATEBRUSHINDIRECT_get(r, &data));
        // The pointers are compared before they are subtracted, as the reader's pointer may lie
        // beyond this record.
        if (data > end || end - data < 8)
            throw std::runtime_error("metafile brush outside its record");
        U_WLOGBRUSH brush;
        std::memcpy(&brush, data, sizeof brush);
        static constexpr Qt::BrushStyle Hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                     Qt::FDiagPattern, Qt::BDiagPattern,
                                                     Qt::CrossPattern, Qt::DiagCrossPattern};
        Brush made{brush.Style == U_BS_NULL, ToColor(brush.Color), {}};
        // The record's hatch number is the index into the table, so 4 gives Qt::CrossPattern. The
        // test against 6 keeps it inside the array; with a higher number the brush keeps its
        // initial Hatch.
        if (brush.Style == U_BS_HATCHED && brush.Hatch < 6)
            made.Hatch = Hatches[brush.Hatch];
        Create(made);
        break;
    }
    case U_WMR_CREATEPATTERNBRUSH:
    case U_WMR_DIBCREATEPATTERNBRUSH:
        // A pattern is drawn as a mid grey: never pure black, never lost.
        Create(Brush{false, QColor(128, 128, 128), {}});
        break;
    case U_WMR_CREATEFONTINDIRECT: {
        const char* data = nullptr;
        Check(U_WMRCREATEFONTINDIRECT_get(r, &data));
        if (data > end || end - data < 18)
            throw std::runtime_error("metafile font outside its record");
        U_FONT font;
        // Only the 18 bytes in front of the face name are copied; the name has a varying length
        // and is read on its own.
        std::memcpy(&font, data, 18);
        QString face;
        // The name ends at a zero byte, after 32 characters or at the end of the record, whichever
        // comes first, so a missing terminator doesn't carry the loop further.
        for (const char* c = data + 18; c < end && c < data + 18 + 32 && *c; ++c)
            face += QChar::fromLatin1(*c);
        Create(Font{face, double(font.Height), font.Weight, font.Italic != 0,
                    double(font.Escapement)});
        break;
    }
    case U_WMR_SETTEXTCOLOR: {
        U_COLORREF color;
        Check(U_WMRSETTEXTCOLOR_get(r, &color));
        C.S.TextColor = ToColor(color);
        break;
    }
    case U_WMR_SETBKCOLOR: {
        U_COLORREF color;
        Check(U_WMRSETBKCOLOR_get(r, &color));
        C.S.BackgroundColor = ToColor(color);
        break;
    }
    case U_WMR_SETBKMODE:
        Check(U_WMRSETBKMODE_get(r, &value));
        C.S.OpaqueBackground = value == U_OPAQUE;
        break;
    case U_WMR_SETTEXTALIGN:
        Check(U_WMRSETTEXTALIGN_get(r, &value));
        C.S.TextAlign = value;
        break;
    case U_WMR_TEXTOUT:
    case U_WMR_EXTTEXTOUT:
        // Read here: libuemf's readers trust the text length and read outside the record.
        Text(r, size, static_cast<std::uint8_t>(r[4]) == U_WMR_EXTTEXTOUT);
        break;
    case U_WMR_CREATEPALETTE:
    case U_WMR_CREATEREGION:
    case U_WMR_CREATEBITMAPINDIRECT:
    case U_WMR_CREATEBITMAP:
        // These objects draw nothing but still take a slot; without it, the indexes of all objects
        // created later would shift.
        Create(std::monostate{});
        break;
    default:
        break;
    }
}

/* The first window origin and extent that the records set, for a file without a frame. */
std::optional<QRectF> WindowOfRecords(const char* at, const char* limit) {
    // Stays at zero if no origin comes before the extent. If several do, the last one counts; an
    // origin set after the extent isn't seen, as the scan has returned by then.
    QPointF origin(0, 0);
    while (at < limit) {
        // A size of 0 means that no whole record fits before limit. The scan just stops, and the
        // missing window makes RenderWmf throw.
        const std::size_t size = U_WMRRECSAFE_get(at, limit);
        if (size == 0 || static_cast<std::uint8_t>(at[4]) == U_WMR_EOF)
            break;
        U_POINT16 p;
        if (static_cast<std::uint8_t>(at[4]) == U_WMR_SETWINDOWORG && U_WMRSETWINDOWORG_get(at, &p))
            origin = ToPoint(p);
        if (static_cast<std::uint8_t>(at[4]) == U_WMR_SETWINDOWEXT && U_WMRSETWINDOWEXT_get(at, &p))
            return QRectF(origin, QSizeF(p.x, p.y));
        at += size;
    }
    return std::nullopt;
}

} // namespace

// Takes the picture size from the placeable header or, without one, from the first window the
// records set. Then it maps that frame onto the canvas and plays the records up to the end record.
// The records are thus walked twice if there is no placeable header.
QImage RenderWmf(const QByteArray& file) {
    const char* data = file.constData();
    const char* limit = data + file.size();
    U_WMRPLACEABLE placeable{};
    U_WMRHEADER header{};
    const int headerSize = wmfheader_get(data, limit, &placeable, &header);
    if (headerSize <= 0 || headerSize > file.size())
        throw std::runtime_error("no metafile");
    const char* at = data + headerSize;

    QRectF frame;
    double width = 0;
    double height = 0;
    if (placeable.Key == 0x9AC6CDD7) {
        if (placeable.Inch == 0)
            throw std::runtime_error("metafile without units");
        frame = ToBox(placeable.Dst);
        // The frame is in units of which Inch make an inch: 2880 units at 1440 per inch are 2
        // inches, or 192 pixels.
        width = std::round(std::abs(frame.width()) * ScreenDpi / placeable.Inch);
        height = std::round(std::abs(frame.height()) * ScreenDpi / placeable.Inch);
    } else {
        const auto window = WindowOfRecords(at, limit);
        if (!window)
            throw std::runtime_error("metafile without a size");
        frame = *window;
        // One window unit becomes one pixel. An extent may be negative for a mirrored axis, so the
        // size drops the sign while WindowExt below keeps it.
        width = std::abs(frame.width());
        height = std::abs(frame.height());
    }
    // Must come before the conversion to int, which is undefined for a double outside its range.
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        throw std::runtime_error("metafile without pixels");
    // The frame, or the window that replaces it, is laid on the whole picture.
    Canvas canvas(int(width), int(height), QPointF(0, 0), ScreenDpi / 25.4, ScreenDpi / 25.4);
    canvas.S.Mode = Canvas::Anisotropic;
    canvas.S.WindowOrg = frame.topLeft();
    // Window and viewport extents together give the scale, separately for each axis: 2880 units on
    // 192 pixels make 15 units a pixel. Window records may replace origin and extent later,
    // whereas Play has no case that sets ViewportExt.
    canvas.S.WindowExt = QPointF(frame.width(), frame.height());
    canvas.S.ViewportExt = QPointF(width, height);
    WmfPlayer player(canvas);
    for (;;) {
        // Running into limit also gives 0, so a file that lacks its end record throws instead of
        // yielding a partial picture.
        const std::size_t size = at < limit ? U_WMRRECSAFE_get(at, limit) : 0;
        if (size == 0)
            throw std::runtime_error("metafile record outside the file");
        if (static_cast<std::uint8_t>(at[4]) == U_WMR_EOF)
            break;
        canvas.CountRecord();
        player.Play(at, size);
        at += size;
    }
    return canvas.Finish();
}

} // namespace ormasto::metafile
