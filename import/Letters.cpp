// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/Letters.h"

#include "platform/Memory.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace ormasto {

namespace {

// Turns text into grids of +1 and -1 by drawing each character's outline large and counting the
// inked samples in each cell. LetterPatterns leads: it splits the text with Graphemes, collects
// one Outline for each distinct character, asks for the memory, and only then lets a Canvas draw.
// That order makes a missing glyph or too little memory show before any drawing starts. Canvas
// fits an outline to the grid and renders it tile by tile, so the size of an image stays bounded
// however large the grid is.
constexpr int SmallestSide = 3;
constexpr int SideForMargin = 5;
// The outlines only: any size gives the same shape once scaled; no hinting to bend them.
constexpr double OutlinePixels = 256;
// At most this many image pixels a side for one rendering; larger regions go in tiles.
constexpr int TilePixels = 2048;

/* Coverage is measured by rendering without antialiasing, 16 x 16 samples a cell, fewer on
   grids above 128 cells a side (one, the cell's centre, from 2048 on), where one cell is a small
   part of the glyph anyway: about 2048 samples along the grid's longer side. */
int SamplesPerCell(int columns, int rows) {
    // 100 cells give 20, cut to 16; 200 give 10; 3000 give 0, raised to 1. The divisor is not 0,
    // since LetterPatterns refuses sides under 3.
    return std::clamp(TilePixels / std::max(columns, rows), 1, 16);
}

bool WithoutInk(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return QChar::isSpace(c) || category == QChar::Other_Control || category == QChar::Other_Format;
}

QString Quoted(const QString& grapheme) {
    return QStringLiteral("„%1“").arg(grapheme);
}

/* The outline of one grapheme, its glyphs placed one after the other by their advances. */
QPainterPath Outline(const QRawFont& font, const QString& grapheme) {
    QPainterPath path;
    // With the default odd-even rule, overlapping contours would cut holes in each other.
    path.setFillRule(Qt::WindingFill);
    // A letter and its combining mark become one glyph where Unicode has a composed form;
    // otherwise the mark is placed by advances alone.
    const QString composed = grapheme.normalized(QString::NormalizationForm_C);
    QList<quint32> glyphs;
    for (char32_t c : composed.toUcs4()) {
        // Skipped before the font is asked, so a line break or a joiner raises no LetterError. It
        // adds no advance either.
        if (WithoutInk(c))
            continue;
        if (!font.supportsCharacter(c))
            throw LetterError(QStringLiteral("Das Zeichen %1 gibt es in der Schrift "
                                             "DejaVu Sans Bold nicht.")
                                  .arg(Quoted(grapheme))
                                  .toStdString());
        glyphs += font.glyphIndexesForString(QString::fromUcs4(&c, 1));
    }
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    double x = 0;
    for (qsizetype g = 0; g < glyphs.size(); ++g) {
        path.addPath(font.pathForGlyph(glyphs[g]).translated(x, 0));
        x += advances.value(g).x();
    }
    return path;
}

// Holds the measures of one grid. Draw changes none of them, so one Canvas serves all characters
// of a text.
class Canvas {
public:
    Canvas(int columns, int rows)
        : Columns(columns), Rows(rows), Samples(SamplesPerCell(columns, rows)),
          Margin(columns >= SideForMargin && rows >= SideForMargin ? 1 : 0) {}

    std::vector<int> Draw(const QPainterPath& glyph) const {
        std::vector<int> pattern(static_cast<std::size_t>(Columns) * Rows, -1);
        const QRectF ink = glyph.boundingRect();
        // Also keeps the divisions below from dividing by a width or height of 0.
        if (glyph.isEmpty() || ink.width() <= 0 || ink.height() <= 0)
            return pattern;
        const double width = Columns - 2 * Margin;
        const double height = Rows - 2 * Margin;
        // The tighter direction decides. Ink of 100 x 200 on a 20 x 20 grid has 18 x 18 cells to
        // fill: the scale is min(0.18, 0.09) = 0.09, the ink becomes 9 x 18, and its left edge
        // lies at 1 + (18 - 9) / 2 = 5.5.
        const double scale = std::min(width / ink.width(), height / ink.height());
        const QRectF placed(Margin + (width - ink.width() * scale) / 2,
                            Margin + (height - ink.height() * scale) / 2, ink.width() * scale,
                            ink.height() * scale);
        // The step added last acts first on a point: the ink moves to the origin, is scaled, then
        // goes to its place.
        QTransform toCells;
        toCells.translate(placed.left(), placed.top());
        toCells.scale(scale, scale);
        toCells.translate(-ink.left(), -ink.top());
        const QPainterPath cells = toCells.map(glyph);

        // Only cells the ink can touch are rendered. The clamps keep a rounding error at the edge
        // from leading DrawTile outside the pattern.
        const int left = std::clamp(static_cast<int>(std::floor(placed.left())), 0, Columns);
        const int right = std::clamp(static_cast<int>(std::ceil(placed.right())), 0, Columns);
        const int top = std::clamp(static_cast<int>(std::floor(placed.top())), 0, Rows);
        const int bottom = std::clamp(static_cast<int>(std::ceil(placed.bottom())), 0, Rows);
        const int tile = std::max(1, TilePixels / Samples);
        for (int y = top; y < bottom; y += tile)
            for (int x = left; x < right; x += tile)
                DrawTile(cells, QRect(x, y, std::min(tile, right - x), std::min(tile, bottom - y)),
                         pattern);
        return pattern;
    }

private:
    void DrawTile(const QPainterPath& cells, QRect tile, std::vector<int>& pattern) const {
        QImage image(tile.width() * Samples, tile.height() * Samples, QImage::Format_Grayscale8);
        if (image.isNull())
            throw std::bad_alloc();
        image.fill(0);
        {
            // The block ends the painter before the image's pixels are read.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            // From here the painter works in grid cells: a point is first shifted by the tile's
            // corner, then enlarged to samples.
            painter.scale(Samples, Samples);
            painter.translate(-tile.left(), -tile.top());
            painter.drawPath(cells);
        }
        // Rounded up: 16 samples a side need 128 of 256, 3 need 5 of 9. A single sample needs 1; a
        // threshold of 0 would mark every cell.
        const int half = (Samples * Samples + 1) / 2;
        for (int cy = 0; cy < tile.height(); ++cy)
            for (int cx = 0; cx < tile.width(); ++cx) {
                int covered = 0;
                for (int sy = 0; sy < Samples; ++sy) {
                    const uchar* line = image.constScanLine(cy * Samples + sy) + cx * Samples;
                    // Without antialiasing a sample is either 0 or 255, so counting 255 finds all
                    // the ink.
                    covered += static_cast<int>(std::count(line, line + Samples, 255));
                }
                if (covered >= half)
                    pattern[static_cast<std::size_t>(tile.left() + cx) +
                            static_cast<std::size_t>(tile.top() + cy) * Columns] = 1;
            }
    }

    int Columns;
    int Rows;
    int Samples;
    int Margin;
};

} // namespace

QStringList Graphemes(const QString& text) {
    QStringList graphemes;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0, end = finder.toNextBoundary(); end != -1;
         start = end, end = finder.toNextBoundary())
        graphemes.append(text.mid(start, end - start));
    return graphemes;
}

std::vector<std::vector<int>> LetterPatterns(const QString& text, int columns, int rows,
                                             const std::atomic<bool>* cancel,
                                             const QString& fontFile) {
    if (text.isEmpty())
        throw std::invalid_argument("LetterPatterns: empty text");
    if (columns < SmallestSide || rows < SmallestSide)
        throw std::invalid_argument("LetterPatterns: grid under 3 x 3");
    const QRawFont font(fontFile, OutlinePixels, QFont::PreferNoHinting);
    if (!font.isValid())
        throw LetterError(
            QStringLiteral("Die Schrift DejaVu Sans Bold fehlt: %1 lässt sich nicht lesen. "
                           "Sie gehört zum Paket fonts-dejavu-core.")
                .arg(QFileInfo(fontFile).absoluteFilePath())
                .toStdString());

    // A character that comes again is drawn once: long texts repeat their letters.
    std::vector<QPainterPath> outlines;
    std::vector<std::size_t> shapes; // by character, the index of its outline
    std::unordered_map<QString, std::size_t> known;
    for (const QString& grapheme : Graphemes(text)) {
        // outlines.size() is the index the new outline will get. "ABA" gives shapes 0, 1, 0 and
        // two outlines.
        const auto [place, fresh] = known.try_emplace(grapheme, outlines.size());
        if (fresh)
            outlines.push_back(Outline(font, grapheme));
        shapes.push_back(place->second);
    }

    // As Net::InitPatterns counts each pattern: its vector and an allocator's block.
    const std::uint64_t neurons = static_cast<std::uint64_t>(columns) * rows;
    // For 3 x 3 cells and an int of 4 bytes: (36 + 8 + 15) / 16 * 16 = 48.
    const std::uint64_t block =
        std::max<std::uint64_t>(32, (neurons * sizeof(int) + 8 + 15) / 16 * 16);
    // Both counts matter, because drawn keeps a pattern for each distinct character beside the
    // copies in patterns: "ABA" needs room for five.
    RequireMemory((shapes.size() + outlines.size()) * (sizeof(std::vector<int>) + block));

    const Canvas canvas(columns, rows);
    std::vector<std::vector<int>> drawn(outlines.size());
    std::vector<std::vector<int>> patterns;
    patterns.reserve(shapes.size());
    for (std::size_t shape : shapes) {
        // Looked at between characters only; a drawing under way is finished first.
        if (cancel && cancel->load())
            break;
        // Empty means not drawn yet. Draw returns columns * rows values even for a blank, so a
        // blank too is drawn just once.
        if (drawn[shape].empty())
            drawn[shape] = canvas.Draw(outlines[shape]);
        patterns.push_back(drawn[shape]);
    }
    return patterns;
}

} // namespace ormasto
