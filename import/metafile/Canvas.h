// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include <cstdint>
#include <optional>
#include <vector>

namespace ormasto::metafile {

struct Pen {
    bool Null = false;
    QColor Color = Qt::black;
    double Width = 0; // logical units; 0 is one pixel
    Qt::PenStyle Style = Qt::SolidLine;
};

/* A pen of the style bits of a metafile pen (solid, dashes and dots, or none). */
Pen MakePen(std::uint32_t style, QColor color, double width);

struct Brush {
    bool Null = false;
    QColor Color = Qt::white;
    std::optional<Qt::BrushStyle> Hatch;
};

struct Font {
    QString Face;
    double Height = 0; // logical units; below 0 the em height, above 0 the cell height
    int Weight = 400;
    bool Italic = false;
    double Escapement = 0; // tenths of a degree, counterclockwise
};

enum class Shape { Rectangle, Ellipse, RoundRect };

/* The drawing surface of a metafile: a white picture of the metafile's own size, drawn without
   anti-aliasing, and the graphics state that both metafile kinds share (pen, brush, fill rule,
   window, viewport, world transform, current position, path bracket). Logical coordinates map
   to pixels through world transform, window/viewport and the picture's origin. */
class Canvas {
public:
    enum MapMode {
        Text = 1,
        LoMetric,
        HiMetric,
        LoEnglish,
        HiEnglish,
        Twips,
        Isotropic,
        Anisotropic
    };

    /* Throws std::runtime_error for a size that is empty or beyond the limit. */
    Canvas(int width, int height, QPointF origin, double pixelsPerMmX, double pixelsPerMmY);

    /* The bounds of the drawing work of one metafile, so that a small file cannot keep the
       helper busy for long: at most MaxRecords records, and at most MaxWork pixels filled,
       stroked or copied in all, each figure counted as at least MinFigureWork, each text as at
       least MinTextWork and each single pixel as MinPixelWork, their fixed costs. A picture of
       the largest size may thus be covered 64 times over, one of 1024 x 1024 pixels 4096
       times, and a drawing may have a million small figures both outlined and filled (each
       counts twice), two million only outlined or only filled. Beyond a bound the drawing
       throws std::runtime_error. */
    static constexpr std::int64_t MaxRecords = 1 << 22;
    static constexpr double MaxWork = 4294967296.0;
    static constexpr double MinFigureWork = 2048;
    static constexpr double MinTextWork = 16384;
    static constexpr double MinPixelWork = 256;
    /* Counts one record against MaxRecords. */
    void CountRecord();

    QImage Finish();

    struct State {
        Pen CurrentPen;
        Brush CurrentBrush;
        Qt::FillRule FillRule = Qt::OddEvenFill;
        int Mode = Text;
        QPointF WindowOrg{0, 0};
        QPointF WindowExt{1, 1};
        QPointF ViewportOrg{0, 0};
        QPointF ViewportExt{1, 1};
        QTransform World;
        QPointF Position{0, 0};
        Font CurrentFont;
        QColor TextColor = Qt::black;
        QColor BackgroundColor = Qt::white;
        bool OpaqueBackground = true;
        std::uint32_t TextAlign = 0;
        std::optional<QRegion> Clip; // pixels; none: the whole picture
    };
    State S;

    void SaveDC();
    /* relative < 0: that many levels back; relative > 0: the level of that number. */
    void RestoreDC(int relative);

    void DrawShape(Shape shape, QRectF box, QSizeF corner = {});
    void DrawPolygon(const QPolygonF& points);
    void DrawPolyPolygon(const std::vector<QPolygonF>& polygons);
    void DrawPolyline(const QPolygonF& points);
    void DrawBeziers(const QPolygonF& points, bool fromPosition);
    void LineTo(QPointF to);
    void PolylineTo(const QPolygonF& points);
    enum class ArcKind { Arc, Chord, Pie, ArcTo };
    void DrawArc(ArcKind kind, QRectF box, QPointF start, QPointF end);
    void SetPixel(QPointF at, QColor color);
    /* A block transfer without a source: the brush (PATCOPY), black (BLACKNESS) or white
       (WHITENESS) over the logical rectangle; other raster operations draw nothing. */
    void FillBlock(QRectF box, std::uint32_t rop);
    void DrawImage(QRectF target, const QImage& image, QRect source);
    /* Text at the logical reference point, placed by the text alignment, drawn without
       anti-aliasing so that black text stays pure black. */
    void DrawText(QPointF reference, const QString& text);

    enum class Combine { And = 1, Or, Xor, Diff, Copy };
    void IntersectClip(QRectF box) { SetClip(DeviceRect(box), Combine::And); }
    void ExcludeClip(QRectF box) { SetClip(DeviceRect(box), Combine::Diff); }
    void ResetClip();
    /* region in the pixels of the reference device */
    void SetClip(const QRegion& region, Combine mode);
    void ClipToPath(Combine mode);
    QPointF PictureOrigin() const { return Origin; }

    void BeginPath();
    void EndPath() { InPath = false; }
    void AbortPath();
    void CloseFigure();
    void FillPath() { Render(Path, false, true); }
    void StrokePath() { Render(Path, true, false); }
    void StrokeAndFillPath() { Render(Path, true, true); }

private:
    /* The pixels of the picture that a device rectangle covers. */
    double Area(const QRectF& device) const;
    /* Counts work against MaxWork. */
    void Spend(double work);
    void SpendStroke(const QPainterPath& path, const QPen& pen);
    QTransform ToPixels() const;
    /* The pixels that a fill of the logical rectangle covers. */
    QRegion DeviceRect(QRectF box) const;
    void ApplyClip();
    bool PenVisible() const { return !S.CurrentPen.Null; }
    QPen DevicePen() const;
    QBrush DeviceBrush() const;
    /* In a path bracket the figure joins the path; otherwise it is drawn. */
    void Emit(const QPainterPath& fill, const QPainterPath& stroke, bool filled);
    void Render(const QPainterPath& path, bool stroke, bool fill);

    QImage Picture;
    QPainter Painter;
    QPointF Origin;
    double PixelsPerMmX;
    double PixelsPerMmY;
    std::vector<State> Saved;
    bool InPath = false;
    QPainterPath Path;
    std::int64_t Records = 0;
    double Work = 0;
};

} // namespace ormasto::metafile
