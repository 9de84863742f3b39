// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/Letters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ormasto {
namespace {

// Checks the patterns that LetterPatterns draws for the characters of a text: their number and
// size, the room the ink takes, the shape of some letters, and the errors. The parameterised
// letter tests run over several grid sizes and wrap a pattern in a helper that finds its ink and
// prints it, so that a failure message shows the drawing.
struct Grid {
    int columns;
    int rows;
    friend void PrintTo(const Grid& g, std::ostream* os) { *os << g.columns << "x" << g.rows; }
};

/* The active cells of one pattern, by column and row. */
class Cells {
public:
    Cells(std::vector<int> pattern, Grid grid) : Pattern(std::move(pattern)), Size(grid) {}

    // Patterns are stored row by row: on ten columns (3, 2) is element 23. Only the whole index is
    // checked, so an x beyond the last column would land in the next row.
    bool On(int x, int y) const { return Pattern.at(x + y * Size.columns) == 1; }
    int Count() const { return static_cast<int>(std::count(Pattern.begin(), Pattern.end(), 1)); }

    /* The smallest rectangle holding every active cell, as first and last column and row. */
    struct Box {
        int left, top, right, bottom;
        int Width() const { return right - left + 1; }
        int Height() const { return bottom - top + 1; }
    };
    Box Bounds() const {
        // The start is inverted so that the first active cell sets all four sides. A pattern
        // without ink keeps it: on 5 x 5 width and height are then -5 each. Their product of 25
        // differs from the count of 0, so such a pattern cannot pass as a bar.
        Box b{Size.columns, Size.rows, -1, -1};
        for (int y = 0; y < Size.rows; ++y)
            for (int x = 0; x < Size.columns; ++x)
                if (On(x, y))
                    b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x),
                         std::max(b.bottom, y)};
        return b;
    }

    /* The pattern as lines of '#' (active) and '.', for the failure messages. */
    std::string Picture() const {
        std::string s = "\n";
        for (int y = 0; y < Size.rows; ++y) {
            for (int x = 0; x < Size.columns; ++x)
                s += On(x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }

private:
    std::vector<int> Pattern;
    Grid Size;
};

class LetterGrid : public testing::TestWithParam<Grid> {
protected:
    // Both sides need five cells: 5 x 4 has no margin, 5 x 5 has one cell all round.
    int Margin() const { return GetParam().columns >= 5 && GetParam().rows >= 5 ? 1 : 0; }

    /* The pattern of a text of one character. */
    std::vector<int> One(const QString& character) const {
        const auto patterns = LetterPatterns(character, GetParam().columns, GetParam().rows);
        EXPECT_EQ(patterns.size(), 1u);
        return patterns.at(0);
    }

    /* A plain bar of a glyph: a filled rectangle centred in the grid. */
    Cells::Box ExpectCentredBar(const Cells& cells) const {
        const Cells::Box b = cells.Bounds();
        EXPECT_EQ(cells.Count(), b.Width() * b.Height()) << "not a filled bar" << cells.Picture();
        // First and last column are equally far from the edges when they add up to columns - 1: 4
        // and 5 on ten columns, 2 and 2 on five.
        EXPECT_EQ(b.left + b.right, GetParam().columns - 1) << cells.Picture();
        EXPECT_EQ(b.top + b.bottom, GetParam().rows - 1) << cells.Picture();
        return b;
    }
};

TEST_P(LetterGrid, OnePatternPerCharacterOfTheGridsSize) {
    const auto [columns, rows] = GetParam();
    // "Ä" precomposed and as "A" with a combining diaeresis, and a character beyond the Basic
    // Multilingual Plane (a surrogate pair): one pattern each.
    const auto patterns = LetterPatterns(QStringLiteral("ILT -Ä") + QStringLiteral("A\u0308") +
                                             QString::fromUcs4(U"\U0001D538"),
                                         columns, rows);
    // Indices follow the text: 3 is the blank, 5 and 6 the two spellings of Ä, 7 the surrogate
    // pair. A wrong count has to stop the test here, before the indexing below.
    ASSERT_EQ(patterns.size(), 8u);
    for (const auto& pattern : patterns) {
        ASSERT_EQ(pattern.size(), static_cast<std::size_t>(columns * rows));
        for (int v : pattern)
            ASSERT_TRUE(v == 1 || v == -1) << v;
    }
    EXPECT_EQ(patterns[5], patterns[6]) << "composed and decomposed Ä differ";
    EXPECT_EQ(Cells(patterns[3], GetParam()).Count(), 0) << "a blank has ink";
    for (std::size_t k : {0, 1, 2, 4, 5, 7})
        EXPECT_GT(Cells(patterns[k], GetParam()).Count(), 0) << k;
}

TEST_P(LetterGrid, TheInkFillsTheGridLessItsMarginAndNoMore) {
    const auto [columns, rows] = GetParam();
    const int m = Margin();
    // No glyph enters the margin; one whose outermost strokes are solid reaches it on the two
    // sides that limit its scale. (The dots of an "Ä" cover less than half a cell on the
    // smallest grids.)
    for (const QString& letter : {QStringLiteral("I"), QStringLiteral("L"), QStringLiteral("T"),
                                  QStringLiteral("W"), QStringLiteral("Ä")}) {
        const Cells cells(One(letter), GetParam());
        const Cells::Box b = cells.Bounds();
        EXPECT_GE(b.left, m) << letter.toStdString() << cells.Picture();
        EXPECT_GE(b.top, m) << letter.toStdString() << cells.Picture();
        EXPECT_LE(b.right, columns - 1 - m) << letter.toStdString() << cells.Picture();
        EXPECT_LE(b.bottom, rows - 1 - m) << letter.toStdString() << cells.Picture();
        const bool solid = letter != QStringLiteral("Ä");
        // Scaling stops at whichever direction fills up first, so a solid letter has to touch both
        // margins vertically or both horizontally. On 10 x 10 that means cells 1 and 8.
        EXPECT_TRUE(!solid || (b.top == m && b.bottom == rows - 1 - m) ||
                    (b.left == m && b.right == columns - 1 - m))
            << letter.toStdString() << " does not fill the grid" << cells.Picture();
    }
}

/* Grids on which a letter's strokes are a cell thick or more: on smaller ones a T's bar, for one,
   covers less than half of its cells and the T is a stem alone. */
class LetterShape : public LetterGrid {};

TEST_P(LetterGrid, AnIIsAFullHeightBarInTheMiddle) {
    const Cells cells(One(QStringLiteral("I")), GetParam());
    const Cells::Box b = ExpectCentredBar(cells);
    EXPECT_EQ(b.Height(), GetParam().rows - 2 * Margin()) << cells.Picture();
    // The bar is narrower than half its height; on 3 x 3 this allows a width of 1 only.
    EXPECT_LT(b.Width() * 2, b.Height()) << cells.Picture();
}

TEST_P(LetterGrid, AHyphenIsAFlatBarInTheMiddle) {
    const Cells cells(One(QStringLiteral("-")), GetParam());
    const Cells::Box b = ExpectCentredBar(cells);
    EXPECT_GT(b.Width(), b.Height()) << cells.Picture();
}

TEST_P(LetterShape, AnLHasItsBarOnTheLeftAndItsFootAtTheBottom) {
    const Cells cells(One(QStringLiteral("L")), GetParam());
    const Cells::Box b = cells.Bounds();
    for (int y = b.top; y <= b.bottom; ++y)
        EXPECT_TRUE(cells.On(b.left, y)) << "bar, row " << y << cells.Picture();
    // The last third is left unchecked, rounded to whole cells: a width of 5 tests three columns.
    for (int x = b.left; x < b.left + b.Width() * 2 / 3; ++x)
        EXPECT_TRUE(cells.On(x, b.bottom)) << "foot, column " << x << cells.Picture();
    EXPECT_FALSE(cells.On(b.right, b.top)) << cells.Picture();
    EXPECT_FALSE(cells.On(b.right, b.top + b.Height() / 2)) << cells.Picture();
}

TEST_P(LetterShape, ATHasItsBarOnTopAndItsStemInTheMiddle) {
    const Cells cells(One(QStringLiteral("T")), GetParam());
    const Cells::Box b = cells.Bounds();
    for (int x = b.left; x <= b.right; ++x)
        EXPECT_TRUE(cells.On(x, b.top)) << "bar, column " << x << cells.Picture();
    EXPECT_FALSE(cells.On(b.left, b.bottom)) << cells.Picture();
    EXPECT_FALSE(cells.On(b.right, b.bottom)) << cells.Picture();
    // The stem may be one or more cells wide, so its first and last column are sought and their
    // middle is compared with the bar's.
    int first = -1;
    int last = -1;
    for (int x = b.left; x <= b.right; ++x)
        if (cells.On(x, b.bottom)) {
            first = first < 0 ? x : first;
            last = x;
        }
    EXPECT_EQ(first + last, b.left + b.right) << "stem off the middle" << cells.Picture();
}

std::string GridName(const testing::TestParamInfo<Grid>& info) {
    return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LetterGrid,
                         testing::Values(Grid{3, 3}, Grid{5, 4}, Grid{5, 5}, Grid{10, 10},
                                         Grid{20, 8}),
                         GridName);
// LetterShape runs only its own tests, not those of its base, so 16 x 16 is drawn for L and T
// alone, and 3 x 3 and 5 x 5 are absent.
INSTANTIATE_TEST_SUITE_P(Sizes, LetterShape,
                         testing::Values(Grid{5, 4}, Grid{10, 10}, Grid{20, 8}, Grid{16, 16}),
                         GridName);

TEST(Letters, TheSmallestGridHasNoMargin) {
    const auto patterns = LetterPatterns(QStringLiteral("I-"), 3, 3);
    EXPECT_EQ(patterns[0], (std::vector<int>{-1, 1, -1, -1, 1, -1, -1, 1, -1}));
    EXPECT_EQ(patterns[1], (std::vector<int>{-1, -1, -1, 1, 1, 1, -1, -1, -1}));
}

TEST(Letters, TheAnswerOn10x10IsTheLettersShape) {
    const auto patterns = LetterPatterns(QStringLiteral("HO"), 10, 10);
    const Cells h(patterns[0], {10, 10});
    const Cells o(patterns[1], {10, 10});
    // H: two posts joined in the middle, open above and below the bar.
    for (int y = 1; y <= 8; ++y) {
        EXPECT_TRUE(h.On(1, y) && h.On(8, y)) << y << h.Picture();
        EXPECT_FALSE(o.On(1, y) && o.On(4, y) && o.On(8, y)) << y << o.Picture();
    }
    EXPECT_TRUE(h.On(4, 4) || h.On(4, 5)) << h.Picture();
    EXPECT_FALSE(h.On(4, 1) || h.On(4, 8)) << h.Picture();
    // O: a ring round an empty middle.
    EXPECT_FALSE(o.On(4, 4) || o.On(5, 5)) << o.Picture();
    EXPECT_TRUE(o.On(4, 1) && o.On(5, 8)) << o.Picture();
}

struct BadRequest {
    const char* name;
    QString text;
    int columns;
    int rows;
};

class LettersReject : public testing::TestWithParam<BadRequest> {};

TEST_P(LettersReject, WithAnInvalidArgument) {
    EXPECT_THROW(LetterPatterns(GetParam().text, GetParam().columns, GetParam().rows),
                 std::invalid_argument);
}

// Three is the smallest side accepted, so each side is tried at 2 on its own and then both
// together.
INSTANTIATE_TEST_SUITE_P(Requests, LettersReject,
                         testing::Values(BadRequest{"EmptyText", QString(), 10, 10},
                                         BadRequest{"TwoColumns", QStringLiteral("A"), 2, 5},
                                         BadRequest{"TwoRows", QStringLiteral("A"), 5, 2},
                                         BadRequest{"TwoByTwo", QStringLiteral("A"), 2, 2},
                                         BadRequest{"NoGrid", QStringLiteral("A"), 0, 0},
                                         BadRequest{"EmptyTextOnTooSmallAGrid", QString(), 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole text is compared, including the path, so a change of wording in LetterPatterns must be
// made here too.
TEST(Letters, AMissingFontOrGlyphIsSaidInGerman) {
    QTemporaryDir dir;
    try {
        LetterPatterns(QStringLiteral("A"), 5, 5, nullptr, dir.filePath("keine.ttf"));
        ADD_FAILURE() << "no error without the font";
    } catch (const LetterError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "Die Schrift DejaVu Sans Bold fehlt: " + dir.filePath("keine.ttf") +
                      " lässt sich nicht lesen. Sie gehört zum Paket fonts-dejavu-core.");
    }
    try {
        // The A before it has a glyph, so the message has to name the character that fails, not
        // the first one.
        LetterPatterns(QStringLiteral("A一"), 5, 5);
        ADD_FAILURE() << "no error for a character without a glyph";
    } catch (const LetterError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "Das Zeichen „一“ gibt es in der Schrift DejaVu Sans Bold nicht.");
    }
}

// 46340 is the largest side whose square, 2147395600, still fits a signed 32-bit int, so the
// request must be refused for lack of memory and not because the cell count overflows.
TEST(Letters, MemoryIsCheckedBeforeDrawing) {
    // 64 patterns of 46340 x 46340 neurons: over 500 GB.
    EXPECT_THROW(LetterPatterns(QString(64, QChar('A')), 46340, 46340), std::bad_alloc);
}

// The flag is set before the call, so not even the first character yields a pattern; cancelling
// gives an empty result, not an exception.
TEST(Letters, ACancelledRunStopsBetweenCharacters) {
    const std::atomic<bool> cancel{true};
    EXPECT_TRUE(LetterPatterns(QStringLiteral("ABC"), 10, 10, &cancel).empty());
}

// These are the tab, the space, the no-break space and the em space; they must give patterns
// without ink, not the error for a missing glyph.
TEST(Letters, TabsAndOtherBlanksHaveNoInk) {
    for (const auto& pattern : LetterPatterns(QStringLiteral("\t \u00a0\u2003"), 5, 5))
        EXPECT_EQ(std::count(pattern.begin(), pattern.end(), 1), 0);
}

} // namespace
} // namespace ormasto
