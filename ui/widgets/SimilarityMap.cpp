// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/SimilarityMap.h"

#include "ui/widgets/Numbers.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace ormasto {

// Draws pattern overlaps as a heat map and explains the entry under the pointer. Show copies the
// values and renders them once into an image of one pixel an entry; painting only stretches that
// image over the square and frames the pair on top. Painting, EntryRect and EntryAt all take their
// scale from Side, so tooltips match what is drawn. A point that names an entry holds nu in x and
// mu in y.
SimilarityMap::SimilarityMap(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRgb SimilarityMap::Colour(double c) {
    // The channels that fade run from 255 at c = 0 down to 0 at either end: 0.5 gives 128, a
    // half-strength blue.
    const int fade = static_cast<int>(std::lround(255 * (1 - std::abs(c))));
    return c >= 0 ? qRgb(fade, fade, 255) : qRgb(255, fade, fade);
}

void SimilarityMap::Show(const PatternSimilarity& similarity) {
    Values = similarity;
    const int count = similarity.Count;
    // An image without pixels would be null, so an empty similarity still gets one white pixel.
    Entries = QImage(std::max(count, 1), std::max(count, 1), QImage::Format_RGB32);
    Entries.fill(Qt::white);
    for (int mu = 0; mu < count; ++mu) {
        auto* line = reinterpret_cast<QRgb*>(Entries.scanLine(mu));
        for (int nu = 0; nu < count; ++nu)
            line[nu] = Colour(similarity.C(mu, nu));
    }
    setFixedSize(sizeHint());
    update();
}

int SimilarityMap::Side() const {
    const int count = std::max(Values.Count, 1);
    // A whole number of pixels an entry keeps the squares equal: 7 patterns get 28 each, a side of
    // 196, and 3 get the largest, 32, a side of 96.
    return count >= MapSide ? MapSide : std::min(MapSide / count, LargestEntry) * count;
}

QSize SimilarityMap::sizeHint() const {
    return QSize(Side(), Side());
}

QRect SimilarityMap::EntryRect(int mu, int nu) const {
    const int count = Values.Count;
    if (mu < 0 || nu < 0 || mu >= count || nu >= count)
        return {};
    const auto edge = [this, count](int k) {
        return static_cast<int>(static_cast<std::int64_t>(k) * Side() / count);
    };
    const int left = edge(nu), top = edge(mu);
    // With 400 patterns on 200 pixels, entry 0 has both edges at 0; the minimum of 1 still gives
    // it a pixel, which it shares with entry 1.
    return QRect(left, top, std::max(1, edge(nu + 1) - left), std::max(1, edge(mu + 1) - top));
}

std::optional<QPoint> SimilarityMap::EntryAt(QPoint pixel) const {
    const int side = Side();
    if (Values.Count < 1 || pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= side ||
        pixel.y() >= side)
        return std::nullopt;
    const auto entry = [this, side](int p) {
        return static_cast<int>(static_cast<std::int64_t>(p) * Values.Count / side);
    };
    return QPoint(entry(pixel.x()), entry(pixel.y()));
}

bool SimilarityMap::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    if (const auto entry = EntryAt(help->pos())) {
        const double c = Values.C(entry->y(), entry->x());
        QToolTip::showText(help->globalPos(),
                           QStringLiteral("Muster %1 und %2: C = %3")
                               .arg(entry->y())
                               .arg(entry->x())
                               .arg(Real(std::round(c * 100) / 100)),
                           this, EntryRect(entry->y(), entry->x()));
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void SimilarityMap::paintEvent(QPaintEvent*) {
    if (Values.Count < 1)
        return;
    QPainter painter(this);
    const int side = Side();
    // More patterns than pixels: each pixel blends the entries it covers.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, Values.Count > side);
    painter.drawImage(QRect(0, 0, side, side), Entries);
    if (Values.First < 0)
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::NoBrush);
    for (const QRect entry :
         {EntryRect(Values.First, Values.Second), EntryRect(Values.Second, Values.First)}) {
        // A frame of at least 7 pixels, so that it shows where an entry is a pixel or two.
        QRect frame = entry;
        if (frame.width() < 7)
            frame = QRect(entry.center() - QPoint(3, 3), QSize(7, 7));
        // The pen is two pixels wide, so the inset by one keeps its stroke inside the frame.
        painter.drawRect(frame.adjusted(1, 1, -1, -1));
    }
}

} // namespace ormasto
