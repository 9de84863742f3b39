// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/GridImage.h"

#include "platform/Memory.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <vector>

namespace ormasto {

namespace {

// Shows a grid of square cells from a picture held in memory and turns mouse presses and drags
// into signals about cells. SetGrid makes the lined picture and must come before cells can be
// painted or hit; PaintCell and PaintCells then write into it, and paintEvent copies the exposed
// part to the window and draws the mark on top. The picture is also the only record of which cells
// are active, as IsActive reads their colour back. CellInterior defines which pixels belong to a
// cell, for painting and for the mouse alike. Thumbnail works apart from all this and makes a
// small picture of its own.
constexpr QRgb White = 0xffffffffu;
constexpr QRgb Blue = 0xff0000ffu;
constexpr QRgb Black = 0xff000000u;

/* A white surface with one black line after every fs pixels of columns and rows. */
QImage LinedSurface(QSize size, int fs) {
    // Starting with a 64-bit factor keeps the product from overflowing: 40000 x 40000 pixels need
    // 6.4 billion bytes.
    const std::uint64_t bytes = std::uint64_t{4} * size.width() * size.height();
    RequireMemory(bytes);
    QImage surface(size, QImage::Format_RGB32);
    // An empty size gives a null image too, which is no failure.
    if (bytes > 0 && surface.isNull())
        throw std::bad_alloc();
    surface.fill(White);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(surface.scanLine(y));
        // With fs 10 and a height of 30, rows 10 and 20 are black and the outer edges stay free.
        // An fs of 0 comes only with an empty surface, so the division is not reached.
        if (y > 0 && y % fs == 0)
            std::fill_n(line, size.width(), Black);
        else
            for (int x = fs; x < size.width(); x += fs)
                line[x] = Black;
    }
    return surface;
}

} // namespace

GridImage::GridImage(QWidget* parent) : QWidget(parent) {
    // The surface covers the widget wholly, so Qt need not clear the background first.
    setAttribute(Qt::WA_StaticContents);
    setFixedSize(1, 1);
}

QSize GridImage::SurfaceSize(int columns, int rows, int fieldSize) {
    const std::int64_t fs = std::max(fieldSize, 0);
    const std::int64_t width = columns * fs;
    const std::int64_t height = rows * fs;
    // The products are checked in 64 bits, before they are narrowed to int.
    if (width > LargestSide || height > LargestSide)
        throw std::length_error("grid surface too large to show");
    return QSize(static_cast<int>(std::max<std::int64_t>(width, 0)),
                 static_cast<int>(std::max<std::int64_t>(height, 0)));
}

QImage GridImage::Thumbnail(int columns, int rows, int longest,
                            const std::function<bool(int x, int y)>& active) {
    const std::int64_t side = std::max(columns, rows);
    // Needs at least one column or row, as the longer side divides. With longest 100, a 40 x 20
    // grid gets 2 pixels a cell and becomes 80 x 40; a 400 x 200 grid shrinks to 100 x 50, and
    // cells that no pixel's centre falls on do not show.
    const std::int64_t cell = std::max<std::int64_t>(1, longest / side);
    const int width = static_cast<int>(std::max<std::int64_t>(
        1, side <= longest ? columns * cell : std::int64_t{columns} * longest / side));
    const int height = static_cast<int>(std::max<std::int64_t>(
        1, side <= longest ? rows * cell : std::int64_t{rows} * longest / side));
    // The cell under the centre of each pixel column, once.
    std::vector<int> cellX(width);
    // For 400 columns on 100 pixels, pixel 0 takes cell 2 and pixel 99 cell 398; the result stays
    // below columns.
    for (int px = 0; px < width; ++px)
        cellX[px] = static_cast<int>((2 * std::int64_t{px} + 1) * columns / (2 * width));
    // The two extra pixels each way form a black frame, which the offsets of 1 below leave
    // standing.
    QImage picture(width + 2, height + 2, QImage::Format_RGB32);
    picture.fill(Black);
    for (int py = 0; py < height; ++py) {
        const int y = static_cast<int>((2 * std::int64_t{py} + 1) * rows / (2 * height));
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(py + 1)) + 1;
        for (int px = 0; px < width; ++px)
            line[px] = active(cellX[px], y) ? Blue : White;
    }
    return picture;
}

void GridImage::SetGrid(int columns, int rows, int fieldSize) {
    const int fs = std::max(fieldSize, 0);
    // This can throw, so it comes first: the old grid then stays as it was.
    Picture = LinedSurface(SurfaceSize(columns, rows, fs), fs);
    ColumnCount = columns;
    RowCount = rows;
    CellSide = fs;
    Mark.reset();
    // A drag's cells belong to the grid it began on.
    EndDrag();
    setFixedSize(Picture.size());
    update();
}

QRect GridImage::CellInterior(int x, int y) const {
    if (CellSide < 1 || x < 0 || x >= ColumnCount || y < 0 || y >= RowCount)
        return {};
    // With a side of 10, cell 0 covers pixels 0 to 9 and cell 1 covers 11 to 19, as pixel 10 is
    // the line. With a side of 1, cells beyond the first row or column have an empty interior.
    const int left = x * CellSide + (x > 0 ? 1 : 0);
    const int top = y * CellSide + (y > 0 ? 1 : 0);
    return QRect(QPoint(left, top), QPoint((x + 1) * CellSide - 1, (y + 1) * CellSide - 1));
}

std::optional<QPoint> GridImage::CellAt(QPoint pixel) const {
    if (CellSide < 1 || !Picture.valid(pixel))
        return std::nullopt;
    const QPoint cell(pixel.x() / CellSide, pixel.y() / CellSide);
    // A pixel on a line belongs to no cell: at side 10, pixel 20 divides to cell 2, whose interior
    // starts at 21.
    if (!CellInterior(cell.x(), cell.y()).contains(pixel))
        return std::nullopt;
    return cell;
}

bool GridImage::IsActive(int x, int y) const {
    const QRect interior = CellInterior(x, y);
    return !interior.isEmpty() && Picture.pixel(interior.topLeft()) == Blue;
}

void GridImage::PaintCell(int x, int y, bool active) {
    const QRect interior = CellInterior(x, y);
    if (interior.isEmpty())
        return;
    Fill(interior, active ? Blue : White);
    // One update a cell would cost the window's dirty region time in the square of the cells.
    if (Painted.isEmpty())
        QMetaObject::invokeMethod(this, &GridImage::RepaintPainted, Qt::QueuedConnection);
    // Only the first cell of a batch finds this empty and queues a repaint; later ones just extend
    // it until the event loop runs RepaintPainted. The picture itself is already up to date.
    Painted |= interior;
}

void GridImage::RepaintPainted() {
    update(Painted);
    Painted = QRect();
}

void GridImage::PaintCells(const std::function<int(int x, int y)>& state) {
    if (CellSide < 1)
        return;
    // The interiors' pixel columns are the same in every row of cells.
    std::vector<QRect> columns;
    columns.reserve(ColumnCount);
    for (int x = 0; x < ColumnCount; ++x)
        columns.push_back(CellInterior(x, 0));
    std::vector<int> states(ColumnCount);
    for (int y = 0; y < RowCount; ++y) {
        // Asking for a whole row of cells first means one call of state per cell, not one per
        // pixel row.
        for (int x = 0; x < ColumnCount; ++x)
            states[x] = state(x, y);
        const QRect row = CellInterior(0, y);
        for (int py = row.top(); py <= row.bottom(); ++py) {
            auto* line = reinterpret_cast<QRgb*>(Picture.scanLine(py));
            // 1 paints a cell active and -1 inactive; any other value leaves it as it is.
            for (int x = 0; x < ColumnCount; ++x)
                if (states[x] == 1 || states[x] == -1)
                    std::fill_n(line + columns[x].left(), columns[x].width(),
                                states[x] == 1 ? Blue : White);
        }
    }
    update();
}

// Nothing is clipped here, so the rectangle must lie within the picture.
void GridImage::Fill(QRect pixels, QRgb colour) {
    for (int py = pixels.top(); py <= pixels.bottom(); ++py)
        std::fill_n(reinterpret_cast<QRgb*>(Picture.scanLine(py)) + pixels.left(), pixels.width(),
                    colour);
}

void GridImage::paintEvent(QPaintEvent* event) {
    if (Picture.isNull())
        return;
    QPainter painter(this);
    const QRect area = event->rect().intersected(Picture.rect());
    painter.drawImage(area.topLeft(), Picture, area);
    if (Mark) {
        // Inside the interior, so that the grid lines and the neighbours stay as they are.
        const QRect interior = CellInterior(Mark->x(), Mark->y());
        // A quarter of the interior, held between 1 and 3: an interior 9 wide gets 2. The pen is
        // centred on its path, so half its width is taken off each side below.
        const int width = std::max(1, std::min(3, interior.width() / 4));
        QPen pen(QColor(255, 140, 0), width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.setClipRect(interior);
        const double inset = width / 2.0;
        painter.drawRect(QRectF(interior).adjusted(inset, inset, -inset, -inset));
    }
}

void GridImage::mousePressEvent(QMouseEvent* event) {
    EndDrag();
    if (CellSide < 1) {
        emit PressedWithoutCells();
        return;
    }
    const QPoint pixel = event->position().toPoint();
    // Set even when the press hits a line, so a drag can begin there, and before the signal, so
    // that a receiver can end the drag.
    DragPixel = pixel;
    if (const auto cell = CellAt(pixel)) {
        Entered.insert(cell->x() + std::int64_t{cell->y()} * ColumnCount);
        emit CellPressed(cell->x(), cell->y());
    }
}

void GridImage::mouseMoveEvent(QMouseEvent* event) {
    if (DragPixel && event->buttons() != Qt::NoButton)
        DragTo(event->position().toPoint());
}

void GridImage::mouseReleaseEvent(QMouseEvent* event) {
    // While another button is still held, the drag goes on.
    if (event->buttons() == Qt::NoButton)
        EndDrag();
}

void GridImage::DragTo(QPoint to) {
    const QPoint from = *DragPixel;
    DragPixel = to;
    // A pixel at a time, so that no cell interior, however thin, is passed over.
    const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    // From (0, 0) to (4, 2) this visits (1, 1), (2, 1), (3, 2) and (4, 2). The start was handled
    // before, and without movement there is no step and no division by 0.
    for (int i = 1; i <= steps; ++i) {
        const QPoint pixel(
            from.x() + static_cast<int>(std::lround(double(to.x() - from.x()) * i / steps)),
            from.y() + static_cast<int>(std::lround(double(to.y() - from.y()) * i / steps)));
        const auto cell = CellAt(pixel);
        // The number is unique because x is below ColumnCount: cell (3, 2) of 10 columns is 23. A
        // cell is reported once per drag, and the pressed one not again.
        if (!cell || !Entered.insert(cell->x() + std::int64_t{cell->y()} * ColumnCount).second)
            continue;
        emit CellDragged(cell->x(), cell->y());
        // A receiver may end the drag, by a new grid or a message box that took the release.
        if (!DragPixel)
            return;
    }
}

void GridImage::EndDrag() {
    if (!DragPixel)
        return;
    // Cleared before the signal, so a receiver that calls SetGrid finds no drag and DragEnded is
    // not sent twice.
    DragPixel.reset();
    Entered.clear();
    emit DragEnded();
}

void GridImage::SetMarked(std::optional<QPoint> cell) {
    if (cell && CellInterior(cell->x(), cell->y()).isEmpty())
        cell.reset();
    if (cell == Mark)
        return;
    // The mark is not part of the picture, so repainting its old cell is enough to remove it.
    if (Mark)
        update(CellInterior(Mark->x(), Mark->y()));
    Mark = cell;
    if (Mark)
        update(CellInterior(Mark->x(), Mark->y()));
}

} // namespace ormasto
