// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GridImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace ormasto {

GridImage::GridImage(QWidget* parent) : QWidget(parent) {
    // The surface covers the widget wholly, so Qt need not clear the background first.
    setAttribute(Qt::WA_StaticContents);
    setFixedSize(1, 1);
}

void GridImage::SetSurface(QImage surface) {
    surface_ = std::move(surface);
    setFixedSize(surface_.size());
    update();
}

std::optional<QRgb> GridImage::Pixel(QPoint position) const {
    if (!surface_.valid(position))
        return std::nullopt;
    return surface_.pixel(position);
}

void GridImage::Fill(const QRect& rect, QRgb colour) {
    const QRect area = rect.intersected(surface_.rect());
    if (area.isEmpty())
        return;
    QPainter painter(&surface_);
    painter.fillRect(area, QColor::fromRgb(colour));
    painter.end();
    // Qt keeps the parts to repaint as a region, whose growth by many small rectangles costs
    // quadratic time: after a repaint of the whole grid it is one rectangle again.
    if (++PendingFills < ManyFills)
        update(area);
    else
        update();
}

void GridImage::paintEvent(QPaintEvent* event) {
    PendingFills = 0;
    if (surface_.isNull())
        return;
    QPainter painter(this);
    const QRect area = event->rect().intersected(surface_.rect());
    painter.drawImage(area.topLeft(), surface_, area);
}

void GridImage::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

} // namespace ormasto
