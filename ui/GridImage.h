// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

namespace ormasto {

/* The grid's drawing surface, an RGB32 image shown unscaled at the widget's top-left corner.
   What it shows is the only record of the grid's colours: callers read pixels back from it.
   Before the first surface is set it is an empty 1 x 1 placeholder that paints nothing. */
class GridImage : public QWidget {
    Q_OBJECT

public:
    explicit GridImage(QWidget* parent = nullptr);

    /* Takes the surface and sizes the widget to it. */
    void SetSurface(QImage surface);
    const QImage& Surface() const { return surface_; }

    /* The colour of a pixel of the surface; none outside it. */
    std::optional<QRgb> Pixel(QPoint position) const;

    /* Paints the part of rect that lies on the surface and repaints only that part. */
    void Fill(const QRect& rect, QRgb colour);

signals:
    /* Any mouse button, any modifiers; position in surface pixels. */
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static constexpr int ManyFills = 64;

    QImage surface_;
    int PendingFills = 0; // since the last repaint
};

} // namespace ormasto
