// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/import/Fixtures.h"

#include <gtest/gtest.h>

#include "import/PictureFile.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ormasto::test {
namespace {

/* An enhanced metafile from its records, the header and the end record added. */
QByteArray Emf(QRect bounds, const std::vector<QByteArray>& records) {
    QByteArray body;
    for (const QByteArray& r : records)
        body += r;
    // The end record is 20 bytes long and repeats that length in its last field. It is built
    // before the header because the header states the size of the whole file.
    const QByteArray end = Bytes().U32(14).U32(20).U32(0).U32(16).U32(20).Data;
    Bytes header;
    // The header takes 108 bytes: 60 up to the handle count and the zero after it, 12 for three
    // zero fields and 36 for the nine device values. A field added or dropped must change this
    // length, the sum below and the cut at 108 bytes in the broken cases.
    header.U32(1).U32(108);
    header.I32s({bounds.left(), bounds.top(), bounds.right(), bounds.bottom()});
    // The frame is in hundredths of a millimetre. The device below has 1024 pixels on 270 mm,
    // about 26.4 hundredths a pixel, so 20 pixels become 520 here, close to their real width.
    header.I32s({0, 0, bounds.width() * 26, bounds.height() * 26});
    header.U32(0x464D4520).U32(0x10000);
    header.U32(108 + body.size() + end.size()).U32(records.size() + 2).U16(4).U16(0);
    header.U32(0).U32(0).U32(0);
    header.I32s({1024, 768, 270, 203, 0, 0, 0, 270000, 203000});
    return header.Data + body + end;
}

QByteArray EmfRecord(std::uint32_t type, std::initializer_list<int> values) {
    Bytes r;
    // The length includes the 8 bytes of the type and length fields: a rectangle's four values
    // make 24.
    r.U32(type).U32(8 + 4 * values.size()).I32s(values);
    return r.Data;
}

// Creates a solid black brush in slot 1 and selects it at once. Slot 0 is reserved in an enhanced
// metafile, while the old format counts its slots from 0.
const QByteArray BlackBrush = EmfRecord(39, {1, 0, 0, 0}) + EmfRecord(37, {1});
// The high bit marks a stock object, so no create record has to come first. The cast is needed
// because 0x80000008 does not fit an int and braces allow no narrowing.
const QByteArray NullPen = EmfRecord(37, {int(0x80000008)});
// Right and bottom lie just outside the shape: 5, 3, 12, 9 blackens columns 5..11 and rows 3..8.
QByteArray EmfRectangle(int l, int t, int r, int b) {
    return EmfRecord(43, {l, t, r, b});
}

/* An old metafile from its records (each a function and its 16-bit words), optionally behind
   a placeable header of frame at inch units per inch. */
QByteArray Wmf(const std::vector<std::pair<int, std::vector<int>>>& records, QRect frame = {},
               int inch = 0) {
    QByteArray body;
    // Sizes in this format count 16-bit words. A record without arguments takes 3, two for its
    // length and one for its function; the end record is such a one, so the largest starts there.
    std::uint32_t largest = 3;
    for (const auto& [function, words] : records) {
        Bytes r;
        r.U32(3 + words.size()).U16(function);
        for (int w : words)
            r.U16(static_cast<std::uint32_t>(w));
        body += r.Data;
        largest = std::max<std::uint32_t>(largest, 3 + words.size());
    }
    body += Bytes().U32(3).U16(0).Data;
    Bytes header;
    // The header itself is 9 words, or 18 bytes. The total is in words too and leaves out a
    // placeable header.
    header.U16(1).U16(9).U16(0x300).U32((18 + body.size()) / 2).U16(2).U32(largest).U16(0);
    if (inch == 0)
        return header.Data + body;
    Bytes placeable;
    placeable.U32(0x9AC6CDD7).U16(0);
    // The far edges are computed from the size because QRect's right() is one less: a frame 80
    // wide ends at 80, not 79.
    placeable.I16s({frame.left(), frame.top(), frame.left() + frame.width(),
                    frame.top() + frame.height(), inch});
    placeable.U32(0);
    // The checksum is the exclusive or of the ten little-endian words before it, so it can only be
    // computed once those 20 bytes are complete.
    std::uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= std::uint16_t(std::uint8_t(placeable.Data[i]) | std::uint8_t(placeable.Data[i + 1])
                                                                   << 8);
    placeable.U16(sum);
    return placeable.Data + header.Data + body;
}

/* A packed 2 x 2 bitmap of 24 bits, rows bottom-up, only its top-left pixel black. */
QByteArray TwoByTwo() {
    Bytes dib;
    // A 40-byte header, then the 16 bytes of pixels it announces. A row of two pixels takes 6
    // bytes and is padded to 8, hence the U16(0) that ends a row.
    dib.U32(40).I32s({2, 2}).U16(1).U16(24).U32(0).U32(16).I32s({2835, 2835}).U32(0).U32(0);
    dib.U8(255).U8(255).U8(255).U8(255).U8(255).U8(255).U16(0);
    dib.U8(0).U8(0).U8(0).U8(255).U8(255).U8(255).U16(0);
    return dib.Data;
}

/* The bitmap stretched onto the 4 x 4 pixels at (x, y). */
QByteArray EmfStretchedBitmap(int x, int y) {
    Bytes r;
    // The fixed part is 80 bytes, so the bitmap's header starts at offset 80 and its pixels at
    // 120. The first four values are inclusive bounds and end at x + 3 and y + 3, while the target
    // size at the end is 4 x 4. Doubling turns the one black pixel into 2 x 2, which is what
    // EmfBitmap expects.
    r.U32(81).U32(80 + 40 + 16).I32s({x, y, x + 3, y + 3, x, y, 0, 0, 2, 2});
    r.U32(80).U32(40).U32(120).U32(16).U32(0).U32(0x00CC0020).I32s({4, 4});
    return r.Raw(TwoByTwo()).Data;
}

using WmfRecords = std::vector<std::pair<int, std::vector<int>>>;
// A black brush and a null pen in slots 0 and 1, both selected; then the rectangle.
WmfRecords WmfBlackRectangle(int l, int t, int r, int b) {
    // A create record names no slot: the object takes the lowest free one, so the order of
    // creation decides the number that a select must give. Arguments are stored last first, hence
    // bottom, right, top, left.
    return {{0x02FC, {0, 0, 0, 0}},
            {0x012D, {0}},
            {0x02FA, {5, 0, 0, 0, 0}},
            {0x012D, {1}},
            {0x041B, {b, r, t, l}}};
}

struct Drawing {
    const char* Name;
    // The ending may be in either case and need not fit the content: enhanced.wmf holds the new
    // format and old.emf the old one, and both must load.
    const char* File;
    QByteArray Content;
    QSize Size;
    // In pixels of the loaded picture, not in the file's units.
    QRect Black;
};
// GoogleTest finds this through the parameter's namespace; without it a failing case would be
// shown as raw bytes.
void PrintTo(const Drawing& c, std::ostream* out) {
    *out << c.Name;
}

class Metafiles : public PictureTest, public testing::TestWithParam<Drawing> {};

TEST_P(Metafiles, BlackShapesLandWhereTheyAreDrawn) {
    Form.LoadFromFile(Write(QString::fromLatin1(GetParam().File), GetParam().Content));
    // The form gives the highest indices, so one is added for the size. A wrong size ends the case
    // before pixels are compared.
    ASSERT_EQ(Form.ImageHighX() + 1, GetParam().Size.width());
    ASSERT_EQ(Form.ImageHighY() + 1, GetParam().Size.height());
    EXPECT_TRUE(BlackExactly(Form, GetParam().Black));
}

/* The same for an old metafile: raster operation, colour use, source and target (last
   argument first), then the bitmap's 16-bit words. */
std::pair<int, std::vector<int>> WmfStretchedBitmap(int x, int y, QRect source = {0, 0, 2, 2}) {
    std::vector<int> words = {
        0x0020, 0x00CC, 0, source.height(), source.width(), source.y(), source.x(), 4, 4, y, x};
    const QByteArray dib = TwoByTwo();
    // Words are put together low byte first. The step of 2 needs an even length, which the
    // bitmap's 56 bytes have.
    for (qsizetype i = 0; i < dib.size(); i += 2)
        words.push_back(std::uint8_t(dib[i]) | std::uint8_t(dib[i + 1]) << 8);
    return {0x0F43, words};
}

WmfRecords WithWindow(QPoint origin, QSize extent, WmfRecords records) {
    // Both records go in front so that origin and extent hold before the first drawing record.
    // Without a placeable header the extent is what gives the picture its size; WmfWithoutASize
    // has neither and must fail.
    records.insert(records.begin(), {{0x020B, {origin.y(), origin.x()}},
                                     {0x020C, {extent.height(), extent.width()}}});
    return records;
}

// Expected areas come from the edges less the origin, scaled, with right and bottom left out.
// EmfBoundsAwayFromTheOrigin: 15..20 less 10 is 5..10, so columns 5..9. EmfScaledWindow: a window
// of 10 on a viewport of 20 doubles 2..5 to 4..10, so 4..9. WmfPlaceable: 10..28 halved is 5..14,
// so 5..13. WmfBitmapPart takes only the black source pixel, which then fills the whole 4 x 4
// target.
INSTANTIATE_TEST_SUITE_P(
    Import, Metafiles,
    testing::Values(
        // Bounds are inclusive: 0..19 by 0..14 is 20 x 15 pixels.
        Drawing{"EmfNullPen",
                "shape.emf",
                Emf(QRect(QPoint(0, 0), QPoint(19, 14)),
                    {BlackBrush, NullPen, EmfRectangle(5, 3, 12, 9)}),
                {20, 15},
                QRect(QPoint(5, 3), QPoint(11, 8))},
        Drawing{"EmfBlackPen",
                "pen.EMF",
                Emf(QRect(QPoint(0, 0), QPoint(9, 9)), {BlackBrush, EmfRectangle(2, 2, 6, 7)}),
                {10, 10},
                QRect(QPoint(2, 2), QPoint(5, 6))},
        Drawing{"EmfOutlineOnly",
                "outline.emf",
                Emf(QRect(QPoint(0, 0), QPoint(9, 9)),
                    {EmfRecord(37, {int(0x80000005)}), EmfRectangle(0, 0, 10, 1)}),
                {10, 10},
                QRect(0, 0, 10, 1)},
        Drawing{"EmfBoundsAwayFromTheOrigin",
                "moved.emf",
                Emf(QRect(QPoint(10, 5), QPoint(29, 19)),
                    {BlackBrush, NullPen, EmfRectangle(15, 8, 20, 12)}),
                {20, 15},
                QRect(QPoint(5, 3), QPoint(9, 6))},
        Drawing{"EmfScaledWindow",
                "scaled.emf",
                Emf(QRect(QPoint(0, 0), QPoint(19, 19)),
                    {EmfRecord(17, {8}), EmfRecord(9, {10, 10}), EmfRecord(11, {20, 20}),
                     BlackBrush, NullPen, EmfRectangle(2, 2, 5, 5)}),
                {20, 20},
                QRect(QPoint(4, 4), QPoint(9, 9))},
        Drawing{"EmfPolygon",
                "poly.emf",
                Emf(QRect(QPoint(0, 0), QPoint(9, 9)),
                    {BlackBrush, NullPen, EmfRecord(3, {0, 0, 0, 0, 4, 2, 2, 6, 2, 6, 5, 2, 5})}),
                {10, 10},
                QRect(QPoint(2, 2), QPoint(5, 4))},
        Drawing{"EmfClipped",
                "clip.emf",
                Emf(QRect(QPoint(0, 0), QPoint(9, 9)),
                    {EmfRecord(30, {2, 2, 6, 6}), BlackBrush, NullPen, EmfRectangle(0, 0, 10, 10)}),
                {10, 10},
                QRect(2, 2, 4, 4)},
        Drawing{"EmfClippedAway",
                "exclude.emf",
                Emf(QRect(QPoint(0, 0), QPoint(9, 9)), {EmfRecord(29, {0, 0, 5, 10}), BlackBrush,
                                                        NullPen, EmfRectangle(0, 0, 10, 10)}),
                {10, 10},
                QRect(5, 0, 5, 10)},
        Drawing{"EmfClipRestored",
                "restore.emf",
                Emf(QRect(QPoint(0, 0), QPoint(9, 9)),
                    {EmfRecord(33, {}), EmfRecord(30, {2, 2, 6, 6}), EmfRecord(34, {-1}),
                     BlackBrush, NullPen, EmfRectangle(0, 0, 10, 10)}),
                {10, 10},
                QRect(0, 0, 10, 10)},
        // A region of one rectangle in the reference device's pixels, the bounds at (10, 10).
        Drawing{"EmfClipRegion",
                "region.emf",
                Emf(QRect(QPoint(10, 10), QPoint(19, 19)),
                    {EmfRecord(75, {48, 5, 32, 1, 1, 16, 11, 11, 14, 14, 11, 11, 14, 14}),
                     BlackBrush, NullPen, EmfRectangle(10, 10, 20, 20)}),
                {10, 10},
                QRect(1, 1, 3, 3)},
        Drawing{"EmfBitmap",
                "bitmap.emf",
                Emf(QRect(QPoint(0, 0), QPoint(9, 9)), {EmfStretchedBitmap(4, 3)}),
                {10, 10},
                QRect(4, 3, 2, 2)},
        Drawing{
            "EmfInAWmfFile",
            "enhanced.wmf",
            Emf(QRect(QPoint(0, 0), QPoint(9, 9)), {BlackBrush, NullPen, EmfRectangle(1, 1, 3, 3)}),
            {10, 10},
            QRect(1, 1, 2, 2)},
        // 80 x 60 units at 192 per inch are 40 x 30 pixels at 96 dots per inch.
        Drawing{"WmfPlaceable",
                "old.wmf",
                Wmf(WithWindow({0, 0}, {80, 60}, WmfBlackRectangle(10, 6, 28, 20)),
                    QRect(0, 0, 80, 60), 192),
                {40, 30},
                QRect(QPoint(5, 3), QPoint(13, 9))},
        Drawing{"WmfPlaceableWithoutWindow",
                "frame.wmf",
                Wmf(WmfBlackRectangle(5, 5, 15, 10), QRect(0, 0, 40, 20), 96),
                {40, 20},
                QRect(QPoint(5, 5), QPoint(14, 9))},
        Drawing{"WmfWindowOnly",
                "window.WMF",
                Wmf(WithWindow({100, 50}, {30, 20}, WmfBlackRectangle(105, 55, 114, 62))),
                {30, 20},
                QRect(QPoint(5, 5), QPoint(13, 11))},
        Drawing{"WmfBitmap",
                "bitmap.wmf",
                Wmf(WithWindow({0, 0}, {10, 10}, {WmfStretchedBitmap(4, 3)})),
                {10, 10},
                QRect(4, 3, 2, 2)},
        // The source's row is counted from the bottom: row 1 of 2 is the top row.
        Drawing{"WmfBitmapPart",
                "part.wmf",
                Wmf(WithWindow({0, 0}, {10, 10}, {WmfStretchedBitmap(4, 3, {0, 1, 1, 1})})),
                {10, 10},
                QRect(4, 3, 4, 4)},
        Drawing{"WmfClipped",
                "clip.wmf",
                Wmf(WithWindow({0, 0}, {10, 10},
                               {{0x0416, {7, 8, 1, 3}}, {0x061D, {0x0042, 0, 10, 10, 0, 0}}})),
                {10, 10},
                QRect(3, 1, 5, 6)},
        Drawing{"WmfBlackness",
                "black.wmf",
                Wmf(WithWindow({0, 0}, {10, 10}, {{0x061D, {0x0042, 0, 3, 5, 2, 1}}})),
                {10, 10},
                QRect(1, 2, 5, 3)},
        Drawing{"WmfInAnEmfFile",
                "old.emf",
                Wmf(WithWindow({0, 0}, {8, 8}, WmfBlackRectangle(0, 0, 8, 8))),
                {8, 8},
                QRect(0, 0, 8, 8)}),
    [](const auto& info) { return std::string(info.param.Name); });

struct Broken {
    const char* Name;
    QByteArray Content;
};
void PrintTo(const Broken& c, std::ostream* out) {
    *out << c.Name;
}

class BrokenMetafiles : public PictureTest, public testing::TestWithParam<Broken> {};

TEST_P(BrokenMetafiles, FailKeepingTheFormerPicture) {
    // The second name runs on the same form, so it also meets whatever the first failure left
    // behind. The size must stay at the 50 x 65 pixels from before.
    for (const char* name : {"broken.emf", "broken.wmf"}) {
        EXPECT_THROW(Form.LoadFromFile(Write(QString::fromLatin1(name), GetParam().Content)),
                     std::runtime_error)
            << name;
        EXPECT_EQ(Form.ImageHighX(), 49);
        EXPECT_EQ(Form.ImageHighY(), 64);
    }
}

// Its 10 x 10 pixels differ from the form's 50 x 65, so a load shows in the size. It ends with a
// 24-byte rectangle record and the 20-byte end record, on which the cuts below rely.
const QByteArray GoodEmf =
    Emf(QRect(QPoint(0, 0), QPoint(9, 9)), {BlackBrush, NullPen, EmfRectangle(1, 1, 3, 3)});

// Chopping 20 bytes removes just the end record; 30 also takes 10 from the rectangle. The overlong
// record claims 4000 bytes and has 24. Bounds from 5 to 3 give a width of -1. WmfCut loses the
// 6-byte end record and the rectangle's last word.
INSTANTIATE_TEST_SUITE_P(
    Import, BrokenMetafiles,
    testing::Values(Broken{"Empty", {}}, Broken{"Garbage", QByteArray(300, 'x')},
                    Broken{"EmfWithoutEnd", GoodEmf.chopped(20)},
                    Broken{"EmfCutInARecord", GoodEmf.chopped(30)},
                    Broken{"EmfRecordLongerThanTheFile",
                           GoodEmf.left(108) + Bytes().U32(43).U32(4000).I32s({1, 1, 3, 3}).Data},
                    Broken{"EmfWithoutPixels",
                           Emf(QRect(QPoint(5, 5), QPoint(3, 9)), {EmfRectangle(1, 1, 3, 3)})},
                    Broken{"EmfEnormous", Emf(QRect(QPoint(0, 0), QPoint(2000000, 2000000)), {})},
                    Broken{"WmfWithoutASize", Wmf(WmfBlackRectangle(1, 1, 3, 3))},
                    Broken{
                        "WmfCut",
                        Wmf(WithWindow({0, 0}, {8, 8}, WmfBlackRectangle(0, 0, 8, 8))).chopped(8)}),
    [](const auto& info) { return std::string(info.param.Name); });

/* An enhanced metafile's text record for a string of Latin letters. */
QByteArray EmfText(int x, int y, const QString& text) {
    Bytes chars;
    for (QChar c : text)
        chars.U16(c.unicode());
    // Padding keeps the spacing array behind the string on a 4-byte boundary: two letters take 4
    // bytes and need none, three take 6 and are filled up to 8.
    while (chars.Data.size() % 4 != 0)
        chars.U8(0);
    const auto n = std::uint32_t(text.size());
    // The fields before the string take 76 bytes, and both offsets count from the start of the
    // record. For "HI" the string is at 76, the spacing at 80 and the record is 88 bytes long.
    const std::uint32_t offString = 76;
    const std::uint32_t offDx = offString + std::uint32_t(chars.Data.size());
    Bytes r;
    r.U32(84).U32(offDx + 4 * n).I32s({0, 0, -1, -1}).U32(1).U32(0).U32(0);
    r.I32s({x, y}).U32(n).U32(offString).U32(0).I32s({0, 0, -1, -1}).U32(offDx);
    r.Raw(chars.Data);
    // The spacing array sets the advance of a letter to 10 units, whatever widths the font has.
    for (std::uint32_t i = 0; i < n; ++i)
        r.U32(10);
    return r.Data;
}

/* A font of em height pixels, by the name the system resolves. */
QByteArray EmfFont(int em) {
    Bytes r;
    // A negative height asks for the em height instead of the height of the line cell. The font
    // goes into slot 2, which the text cases select. With the 32-character name that follows, the
    // parts 8 + 4 + 20 + 8 + 64 make 104 bytes.
    r.U32(82).U32(104).U32(2).I32s({-em, 0, 0, 0, 700}).U32(0).U32(0);
    for (int i = 0; i < 32; ++i)
        r.U16(0);
    return r.Data;
}

/* The smallest rectangle around the pure-black pixels, and their number. */
std::pair<QRect, int> BlackPixels(const TImageForm1& form) {
    // The box starts out null, and uniting a null rectangle with another gives the other. Without
    // black pixels it stays null, and QRect's contains() then answers false, so a blank picture
    // cannot pass as lying within an area.
    QRect box;
    int count = 0;
    for (int y = 0; y <= form.ImageHighY(); ++y)
        for (int x = 0; x <= form.ImageHighX(); ++x)
            if (form.PixelToState(x, y) == 1) {
                box |= QRect(x, y, 1, 1);
                ++count;
            }
    return {box, count};
}

// The shapes of letters depend on the font found, so a case gives an area and not exact pixels.
struct Lettering {
    const char* Name;
    const char* File;
    QByteArray Content;
    QRect Within; // where the letters may lie
};
void PrintTo(const Lettering& c, std::ostream* out) {
    *out << c.Name;
}

class MetafileText : public PictureTest, public testing::TestWithParam<Lettering> {};

TEST_P(MetafileText, IsDrawnInPureBlackAtItsPlace) {
    Form.LoadFromFile(Write(QString::fromLatin1(GetParam().File), GetParam().Content));
    const auto [box, count] = BlackPixels(Form);
    EXPECT_GT(count, 40);
    EXPECT_TRUE(GetParam().Within.contains(box))
        << box.x() << ", " << box.y() << ", " << box.width() << " x " << box.height();
}

// The baseline area has 31 rows from row 10, so it ends at row 40, the reference point's own. The
// old format packs two letters into a word, the first in the low byte, and gives y before x.
INSTANTIATE_TEST_SUITE_P(
    Import, MetafileText,
    testing::Values(
        // Top-left alignment: the letters start at the reference point (10, 5).
        Lettering{"EmfTopLeft", "text.emf",
                  Emf(QRect(QPoint(0, 0), QPoint(79, 59)),
                      {EmfFont(30), EmfRecord(37, {2}), EmfRecord(18, {1}), EmfText(10, 5, "HI")}),
                  QRect(10, 5, 50, 40)},
        // Baseline alignment: the capitals stand above the reference point (20, 40).
        Lettering{
            "EmfBaseline", "base.emf",
            Emf(QRect(QPoint(0, 0), QPoint(79, 59)),
                {EmfFont(30), EmfRecord(37, {2}), EmfRecord(22, {24}), EmfText(20, 40, "HI")}),
            QRect(20, 10, 50, 31)},
        Lettering{"Wmf", "text.wmf",
                  Wmf(WithWindow({0, 0}, {80, 60},
                                 {{0x02FB, {-30, 0, 0, 0, 700, 0, 0, 0, 0, 0}},
                                  {0x012D, {0}},
                                  {0x0102, {1}},
                                  {0x0521, {2, 'H' | 'I' << 8, 5, 10}}})),
                  QRect(10, 5, 50, 40)}),
    [](const auto& info) { return std::string(info.param.Name); });

class MetafileLines : public PictureTest, public testing::Test {};

// The line runs along row 5 of a picture 40 pixels wide, so a solid pen would blacken about 39 of
// them. Fewer than 35 means gaps, more than 10 means that dashes were drawn.
TEST_F(MetafileLines, ADashedPenLeavesGapsOnItsLine) {
    const QByteArray dashed = EmfRecord(38, {1, 1, 0, 0, 0}) + EmfRecord(37, {1});
    Form.LoadFromFile(Write(QStringLiteral("dash.emf"),
                            Emf(QRect(QPoint(0, 0), QPoint(39, 9)),
                                {dashed, EmfRecord(4, {0, 0, 0, 0, 2, 0, 5, 39, 5})})));
    const auto [box, count] = BlackPixels(Form);
    EXPECT_EQ(box.top(), 5);
    EXPECT_EQ(box.bottom(), 5);
    EXPECT_GT(count, 10);
    EXPECT_LT(count, 35);
}

// These cases build a form of their own, giving it the program to run as its helper.
class MetafileHelper : public PictureTest, public testing::Test {};

TEST_F(MetafileHelper, ACrashOfTheHelperIsAnError) {
    // The shell runs the "metafile" as a script that kills its own process.
    TImageForm1 form(QStringLiteral("/bin/sh"));
    // $$ is the shell's own process number, so the helper dies by a signal instead of ending with
    // an exit code.
    const QString path = Write(QStringLiteral("crash.emf"), "kill -SEGV $$\n");
    EXPECT_THROW(form.LoadFromFile(path), std::runtime_error);
    EXPECT_EQ(form.ImageHighX(), 49);
}

TEST_F(MetafileHelper, RunsWithLimitedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs the address space that the limit would take";
#endif
    TImageForm1 form(QStringLiteral(GREEDY_HELPER));
    const QString path = Write(QStringLiteral("a.emf"), GoodEmf);
    // The amount is handed over in the environment, so it must be set before the load. One million
    // bytes must load and three thousand million must fail, so the limit has to lie between them.
    qputenv("GREEDY_BYTES", "1000000");
    EXPECT_NO_THROW(form.LoadFromFile(path));
    EXPECT_EQ(form.ImageHighX(), 9);
    qputenv("GREEDY_BYTES", "3000000000");
    EXPECT_THROW(form.LoadFromFile(Write(QStringLiteral("b.emf"), GoodEmf)), std::runtime_error);
    // Left set, the variable would reach later cases in this process. The checks above are EXPECT
    // and not ASSERT, so this line is reached even when one fails.
    qunsetenv("GREEDY_BYTES");
}

TEST_F(MetafileHelper, AMissingHelperIsAnError) {
    TImageForm1 form(Folder.filePath(QStringLiteral("no-such-helper")));
    EXPECT_THROW(form.LoadFromFile(Write(QStringLiteral("a.emf"), GoodEmf)), std::runtime_error);
    EXPECT_EQ(form.ImageHighX(), 49);
}

/* A square page of edge pixels covered count times by a black rectangle without outline. */
QByteArray CoveredPage(int edge, int count) {
    std::vector<QByteArray> records{BlackBrush, NullPen};
    for (int i = 0; i < count; ++i)
        records.push_back(EmfRectangle(0, 0, edge, edge));
    // QRect takes a size here, so the bounds end at edge - 1, and rectangles from 0 to edge reach
    // the last pixel.
    return Emf(QRect(0, 0, edge, edge), records);
}

struct Workload {
    const char* Name;
    QByteArray (*Make)(); // made when the case runs: some are large
    bool Loads;
};
void PrintTo(const Workload& c, std::ostream* out) {
    *out << c.Name;
}

class MetafileWork : public PictureTest, public testing::TestWithParam<Workload> {};

TEST_P(MetafileWork, IsBoundedWhileRealDrawingsLoad) {
    const QString path = Write(QStringLiteral("work.emf"), GetParam().Make());
    if (GetParam().Loads) {
        ASSERT_NO_THROW(Form.LoadFromFile(path));
        // A black far corner shows that the drawing was carried out and not only its size taken
        // over.
        EXPECT_EQ(Form.PixelToState(Form.ImageHighX(), Form.ImageHighY()), 1);
    } else {
        EXPECT_THROW(Form.LoadFromFile(path), std::runtime_error);
        EXPECT_EQ(Form.ImageHighX(), 49);
    }
}

// 4096 x 4096 pixels may be covered 256 times; a figure counts at least 2048 pixels.
INSTANTIATE_TEST_SUITE_P(
    Import, MetafileWork,
    testing::Values(Workload{"PageCoveredOften", [] { return CoveredPage(4096, 250); }, true},
                    Workload{"PageCoveredTooOften", [] { return CoveredPage(4096, 270); }, false},
                    Workload{"ManySmallFigures",
                             [] {
                                 // At 2048 pixels a figure, 2^21 of them count as 2^32, as much as
                                 // 4096 x 4096 covered 256 times. By their real area of 4 pixels
                                 // they would come to just 2^23.
                                 return Emf(
                                     QRect(0, 0, 64, 64),
                                     std::vector<QByteArray>(1 << 21, EmfRectangle(0, 0, 2, 2)));
                             },
                             false},
                    Workload{"TooManyRecords",
                             [] {
                                 // These records draw no figure, so it is their number, 2^22 + 1,
                                 // that must be refused.
                                 return Emf(
                                     QRect(0, 0, 8, 8),
                                     std::vector<QByteArray>((1 << 22) + 1, EmfRecord(18, {1})));
                             },
                             false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MetafileHelper, ACancelledReadEndsTheHelper) {
    // The shell runs the "metafile" as a script that would take half a minute.
    TImageForm1 form(QStringLiteral("/bin/sh"));
    // exec puts sleep in the shell's place, so ending the helper process ends the sleep itself and
    // leaves no child running.
    const QString path = Write(QStringLiteral("slow.emf"), "exec sleep 30\n");
    // One thread writes the flag while the other reads it, hence atomic. The thread holds a
    // reference, so the flag must outlive it.
    std::atomic<bool> cancel{false};
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW((void)form.Read(path, &cancel), ReadCancelled);
    // Destroying a thread that was not joined would end the program. EXPECT_THROW catches what is
    // thrown and goes on, so the join is reached in any case.
    canceller.join();
    // Waiting for the script would take 30,000 ms, so a time below 20,000 shows that the read did
    // not.
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(form.ImageHighX(), 49);
}

} // namespace
} // namespace ormasto::test
