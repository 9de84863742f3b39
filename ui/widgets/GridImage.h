// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>

namespace ormasto {

/* The grid view's surface: a grid of columns x rows square cells of fieldSize pixels, white for
   an inactive cell and blue for an active one, with a black line one pixel wide after every
   column and every row (the lines after the last ones fall outside). The first column and row
   have no line in front of them and so are a pixel wider and higher. The surface, shown unscaled
   at the widget's top-left corner, is the only record of the cells' colours. Before the first
   grid the widget is an empty 1 x 1 placeholder without cells. Cells count from 0. */
class GridImage : public QWidget {
    Q_OBJECT

public:
    explicit GridImage(QWidget* parent = nullptr);

    /* The longest side of a surface: X11 cannot show a window side beyond it, and Qt's raster
       painting has the same limit. */
    static constexpr std::int64_t LargestSide = 32767;

    /* The surface of a grid: fieldSize below 0 counts as 0. Throws std::length_error when a side
       is beyond LargestSide. */
    static QSize SurfaceSize(int columns, int rows, int fieldSize);

    /* A small picture of a grid of columns x rows cells (both >= 1) in the grid's colours, blue
       where active(x, y), in a black frame one pixel wide. Inside the frame the longer side is
       at most `longest` (>= 1) pixels: each cell a square of the same whole number of pixels
       where the grid fits, else every pixel the cell under its centre. Costs its pixels, not the
       grid's cells. */
    static QImage Thumbnail(int columns, int rows, int longest,
                            const std::function<bool(int x, int y)>& active);

    /* Replaces the grid by a white one without a mark and sizes the widget to it; a drag ends.
       Throws before anything changes when the surface is too large to show or beyond the
       memory. */
    void SetGrid(int columns, int rows, int fieldSize);

    int Columns() const { return ColumnCount; }
    int Rows() const { return RowCount; }
    int FieldSize() const { return CellSide; }
    const QImage& Surface() const { return Picture; }

    /* The pixels of cell (x, y) that are not grid line; empty for a cell outside the grid and
       for a field size below 1. */
    QRect CellInterior(int x, int y) const;
    /* The cell whose interior holds the pixel; none on a grid line or outside the grid. */
    std::optional<QPoint> CellAt(QPoint pixel) const;

    /* Whether cell (x, y), inside the grid, shows blue. */
    bool IsActive(int x, int y) const;
    /* Paints the interior of cell (x, y) blue or white and repaints only that cell; a cell
       outside the grid paints nothing. The cells painted before control returns to the event
       loop are repainted together, as the rectangle that holds them all. */
    void PaintCell(int x, int y, bool active);
    /* Paints every cell as state(x, y) says, +1 blue and -1 white, leaving a cell of any other
       state as it is, and repaints the widget once: a whole grid at the cost of writing its
       surface once. */
    void PaintCells(const std::function<int(int x, int y)>& state);

    /* The cell drawn with an outline over its colour, as the surface does not record it; none
       without a cell or outside the grid. */
    void SetMarked(std::optional<QPoint> cell);
    std::optional<QPoint> Marked() const { return Mark; }

signals:
    /* A press of any mouse button, with any modifiers, inside the interior of cell (x, y). It
       begins a drag that lasts until the buttons are released. */
    void CellPressed(int x, int y);
    /* The pointer of a drag entered the interior of cell (x, y), which this drag had not entered
       before: a cell that a fast move passed between two positions is entered too. */
    void CellDragged(int x, int y);
    /* The drag begun by a press ended: the buttons are released, or a new press began another. */
    void DragEnded();
    /* A press while there are no cells: on the placeholder before the first grid, or on a grid
       of a field size below 1. */
    void PressedWithoutCells();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /* Sets every pixel of the rectangle, which lies within the surface. */
    void Fill(QRect pixels, QRgb colour);
    void RepaintPainted();
    /* Enters every cell on the straight line from the last position of the drag to `to`. */
    void DragTo(QPoint to);
    void EndDrag();

    QImage Picture;
    int ColumnCount = 0;
    int RowCount = 0;
    int CellSide = 0;
    QRect Painted; // the cells painted since the last repaint request
    std::optional<QPoint> Mark;
    // The drag's last position and the cells it entered, by x + y * columns; none between drags.
    std::optional<QPoint> DragPixel;
    std::unordered_set<std::int64_t> Entered;
};

} // namespace ormasto
