// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/GridImage.h"
#include "ui/widgets/SimilarityMap.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include <gtest/gtest.h>

#include <ostream>

namespace ormasto {
namespace {

// Compares two kinds of small pictures with values worked out by hand: the framed thumbnail of a
// grid and the shaded map of how alike the patterns are. The thumbnail cases paint the grid given
// by Active and compute each expected pixel again from the same rule. The map tests hand a table
// made by Similar to Show and only then ask for entries, pixels or tooltips, since the layout
// depends on the number of patterns shown.
struct ThumbnailCase {
    int Columns, Rows, Longest;
    QSize Inside; // the picture within its frame
};

std::ostream& operator<<(std::ostream& out, const ThumbnailCase& c) {
    return out << c.Columns << " x " << c.Rows << " in " << c.Longest;
}

class Thumbnails : public testing::TestWithParam<ThumbnailCase> {};

// The weights differ so that swapped axes are noticed: (3, 0) gives 21 % 5 = 1 and is active, (0,
// 3) gives 9 % 5 = 4 and is not.
bool Active(int x, int y) {
    return (7 * x + 3 * y) % 5 < 2;
}

TEST_P(Thumbnails, ShowTheCellUnderEachPixelsCentreInAFrame) {
    const ThumbnailCase& c = GetParam();
    int asked = 0;
    const QImage picture = GridImage::Thumbnail(c.Columns, c.Rows, c.Longest, [&](int x, int y) {
        EXPECT_TRUE(x >= 0 && x < c.Columns && y >= 0 && y < c.Rows) << x << ", " << y;
        ++asked;
        return Active(x, y);
    });
    // Two more pixels each way for the frame. A wrong size ends the test here, before the loops
    // read pixels by it.
    ASSERT_EQ(picture.size(), c.Inside + QSize(2, 2));
    // Asked once a pixel, not once a cell of a large grid.
    EXPECT_EQ(asked, c.Inside.width() * c.Inside.height());
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px) {
            const bool frame =
                px == 0 || py == 0 || px == picture.width() - 1 || py == picture.height() - 1;
            // Takes off the frame, goes to the pixel's centre and cuts to a whole cell: with 100
            // columns in 32 pixels, px = 1 gives 0.5 * 100 / 32 = 1.56, so cell 1.
            const int x = static_cast<int>((px - 1 + 0.5) * c.Columns / c.Inside.width());
            const int y = static_cast<int>((py - 1 + 0.5) * c.Rows / c.Inside.height());
            const QRgb expected = frame          ? qRgb(0, 0, 0)
                                  : Active(x, y) ? qRgb(0, 0, 255)
                                                 : qRgb(255, 255, 255);
            ASSERT_EQ(picture.pixel(px, py), expected) << px << ", " << py;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, Thumbnails,
    testing::Values(ThumbnailCase{3, 2, 32, {30, 20}}, // cells of 10 pixels
                    ThumbnailCase{1, 1, 32, {32, 32}}, ThumbnailCase{10, 10, 32, {30, 30}},
                    ThumbnailCase{32, 5, 32, {32, 5}}, // a pixel a cell
                    ThumbnailCase{100, 100, 32, {32, 32}}, ThumbnailCase{1000, 10, 32, {32, 1}},
                    ThumbnailCase{5, 200, 32, {1, 32}}, ThumbnailCase{33, 1, 32, {32, 1}},
                    ThumbnailCase{7, 3, 1, {1, 1}}));

// Fills the table row by row, entry (mu, nu) at mu * count + nu. The diagonal is 4 of 4 neurons,
// so C = 1; a named pair gets -2, so C = -0.5; the rest stays 0. A negative first leaves the table
// without a pair.
PatternSimilarity Similar(int count, int first, int second) {
    PatternSimilarity similarity;
    similarity.Count = count;
    similarity.Neurons = 4;
    similarity.Dots.assign(static_cast<std::size_t>(count) * count, 0);
    for (int k = 0; k < count; ++k)
        similarity.Dots[static_cast<std::size_t>(k) * count + k] = 4;
    if (first >= 0) {
        similarity.Dots[static_cast<std::size_t>(first) * count + second] = -2;
        similarity.Dots[static_cast<std::size_t>(second) * count + first] = -2;
    }
    similarity.First = first;
    similarity.Second = second;
    return similarity;
}

class MapSizes : public testing::TestWithParam<int> {};

TEST_P(MapSizes, EveryEntryIsFoundUnderItsOwnPixels) {
    const int count = GetParam();
    SimilarityMap map;
    map.Show(Similar(count, -1, -1));
    const int side = map.sizeHint().width();
    EXPECT_LE(side, SimilarityMap::MapSide);
    EXPECT_EQ(map.size(), QSize(side, side));
    for (int mu = 0; mu < count; ++mu)
        for (int nu = 0; nu < count; ++nu) {
            const QRect entry = map.EntryRect(mu, nu);
            ASSERT_FALSE(entry.isEmpty()) << mu << ", " << nu;
            ASSERT_TRUE(QRect(0, 0, side, side).contains(entry)) << mu << ", " << nu;
            // With more patterns than pixels several entries share a pixel, so the way back to the
            // same entry is only asked for up to one entry a pixel.
            if (count <= side) {
                ASSERT_EQ(map.EntryAt(entry.center()), QPoint(nu, mu)) << mu << ", " << nu;
            }
        }
    // The rising diagonal touches each pixel column and each pixel row once, so a gap between
    // entries in either direction would show. EntryAt answers with nu as x and mu as y.
    for (int p = 0; p < side; ++p) {
        const auto entry = map.EntryAt(QPoint(p, side - 1 - p));
        ASSERT_TRUE(entry.has_value()) << p;
        EXPECT_TRUE(map.EntryRect(entry->y(), entry->x()).contains(QPoint(p, side - 1 - p)) ||
                    count > side)
            << p;
    }
    // Pixels run from 0 to side - 1, so side itself is already outside.
    EXPECT_FALSE(map.EntryAt(QPoint(side, 0)));
    EXPECT_FALSE(map.EntryAt(QPoint(0, -1)));
    EXPECT_TRUE(map.EntryRect(count, 0).isEmpty());
    EXPECT_TRUE(map.EntryRect(0, -1).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Patterns, MapSizes, testing::Values(1, 2, 3, 7, 200, 450));

TEST(SimilarityMap, ShadesFromBlueOverWhiteToRedAndFramesTheMostSimilarPair) {
    EXPECT_EQ(SimilarityMap::Colour(1), qRgb(0, 0, 255));
    EXPECT_EQ(SimilarityMap::Colour(0), qRgb(255, 255, 255));
    EXPECT_EQ(SimilarityMap::Colour(-1), qRgb(255, 0, 0));
    // Halfway to blue, red and green are 127.5, rounded up to 128.
    EXPECT_EQ(SimilarityMap::Colour(0.5), qRgb(128, 128, 255));

    SimilarityMap map;
    map.Show(Similar(3, 0, 2));
    const QImage shown = map.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The table is symmetric, so the pair has two entries, and both carry the black frame around
    // their shade.
    for (const auto& [mu, nu] : {std::pair{0, 2}, std::pair{2, 0}}) {
        const QRect entry = map.EntryRect(mu, nu);
        EXPECT_EQ(shown.pixel(entry.topLeft() + QPoint(1, 1)), qRgb(0, 0, 0)) << mu << ", " << nu;
        EXPECT_EQ(shown.pixel(entry.center()), SimilarityMap::Colour(-0.5)) << mu << ", " << nu;
    }
    EXPECT_EQ(shown.pixel(map.EntryRect(1, 1).center()), SimilarityMap::Colour(1));
    // The same spot that is black in a framed entry shows the plain shade here.
    EXPECT_EQ(shown.pixel(map.EntryRect(0, 1).topLeft() + QPoint(1, 1)), SimilarityMap::Colour(0));
}

TEST(SimilarityMap, TellsTheEntryUnderThePointer) {
    SimilarityMap map;
    map.Show(Similar(3, 0, 2));
    map.show();
    const QPoint inside = map.EntryRect(2, 0).center();
    QHelpEvent over(QEvent::ToolTip, inside, map.mapToGlobal(inside));
    // Sent directly, the event is handled before the call returns, with no wait for the hover
    // delay.
    QApplication::sendEvent(&map, &over);
    EXPECT_EQ(QToolTip::text(), "Muster 2 und 0: C = -0.5");
    const QPoint diagonal = map.EntryRect(1, 1).center();
    QHelpEvent again(QEvent::ToolTip, diagonal, map.mapToGlobal(diagonal));
    QApplication::sendEvent(&map, &again);
    EXPECT_EQ(QToolTip::text(), "Muster 1 und 1: C = 1");
    // The tooltip belongs to the whole application and would otherwise outlast this test's map.
    QToolTip::hideText();
}

} // namespace
} // namespace ormasto
