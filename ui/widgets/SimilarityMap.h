// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Analysis.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace ormasto {

/* The overlaps C(mu, nu) of every two patterns as a square heat map, pattern mu's row from the
   top and nu's column from the left: blue for C = 1, white for 0, red for -1, shaded between.
   The most similar pair off the diagonal is framed in black, at both of its places. Hovering
   over an entry tells its two patterns and C. Any number of patterns fits in at most MapSide
   pixels. */
class SimilarityMap : public QWidget {
    Q_OBJECT

public:
    explicit SimilarityMap(QWidget* parent = nullptr);

    static constexpr int MapSide = 200;
    /* The side of an entry of a few patterns. */
    static constexpr int LargestEntry = 32;

    void Show(const PatternSimilarity& similarity);
    const PatternSimilarity& Shown() const { return Values; }
    /* The colour of an overlap, -1 <= c <= 1. */
    static QRgb Colour(double c);

    /* The pixels of entry (mu, nu), 0 <= mu, nu < Count; empty outside. Several entries share a
       pixel where there are more patterns than pixels. */
    QRect EntryRect(int mu, int nu) const;
    /* The entry under a pixel of the map; none outside it. */
    std::optional<QPoint> EntryAt(QPoint pixel) const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /* The side of the map in pixels: MapSide, or a whole number of pixels an entry, at most
       LargestEntry, below it. */
    int Side() const;

    PatternSimilarity Values;
    QImage Entries; // one pixel an entry
};

} // namespace ormasto
