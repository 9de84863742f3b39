// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/import/Fixtures.h"

#include "model/Netz.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace ormasto::test {
namespace {

// A 4 x 3 picture as palette indices, top row first. Only index 1 is black.
const std::vector<std::vector<int>> Grid = {{1, 0, 2, 1}, {3, 0, 0, 2}, {0, 1, 3, 0}};
// Index 2 is the near miss: its red of 8 is the smallest that survives the cut to five bits (8 >>
// 3 = 1), so it stays distinct from black in the 16-bit kinds too. A red of 7 would become 0 there
// and read as black.
const std::vector<QRgb> Palette = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(8, 0, 0),
                                   qRgb(0, 0, 255)};

enum Compression { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

struct Kind {
    const char* Name;
    int Bits;
    int Compression;
    bool TopDown = false;
    bool Core = false; // the old 12-byte header
};
void PrintTo(const Kind& c, std::ostream* out) {
    *out << c.Name;
}

// Encodes Grid in the row order of the file, bottom row first unless the kind is top-down.
// Run-length kinds leave the loop body early with their own row markers; the others pack indices
// or colours and pad each row to four bytes.
QByteArray PixelRows(const Kind& kind) {
    std::vector<int> rows = {0, 1, 2};
    if (!kind.TopDown)
        rows = {2, 1, 0};
    Bytes out;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const std::vector<int>& row = Grid[static_cast<std::size_t>(rows[n])];
        const bool last = n + 1 == rows.size();
        if (kind.Compression == Rle8 || kind.Compression == Rle4) {
            const bool nibbles = kind.Compression == Rle4;
            if (n == 0) { // absolute mode: a count of 0, then the number of pixels
                // The first row written is Grid's last, {0, 1, 3, 0}: 00 04 00 01 03 00 with 8
                // bits, 00 04 01 30 with 4. Absolute runs must fill whole 16-bit words, and four
                // pixels do so in both, so no filler byte follows.
                out.U8(0).U8(4);
                if (nibbles)
                    out.U8(row[0] << 4 | row[1]).U8(row[2] << 4 | row[3]);
                else
                    out.U8(row[0]).U8(row[1]).U8(row[2]).U8(row[3]);
            } else {
                // Encoded mode, one run of length 1 per pixel. With 4 bits a run takes the high
                // nibble first, so the index is shifted there: 3 becomes 01 30.
                for (int i : row)
                    out.U8(1).U8(nibbles ? i << 4 : i);
            }
            // 0 0 ends a row, 0 1 ends the whole bitmap. These markers take the place of the
            // padding, which is why the loop continues here.
            out.U8(0).U8(last ? 1 : 0);
            continue;
        }
        const auto start = out.Data.size();
        if (kind.Bits <= 8) {
            std::uint32_t acc = 0;
            int used = 0;
            for (int i : row) {
                // The leftmost pixel ends up in the highest bits. With 1 bit the palette has only
                // white and black, so indices 2 and 3 are written as 0: the row {1, 0, 2, 1} gives
                // 1001.
                acc = acc << kind.Bits | std::uint32_t(kind.Bits == 1 ? (i == 1) : i);
                used += kind.Bits;
                if (used == 8) {
                    out.U8(acc);
                    acc = 0;
                    used = 0;
                }
            }
            if (used > 0)
                out.U8(acc << (8 - used));
        } else {
            for (int i : row) {
                const QRgb c = Palette[static_cast<std::size_t>(i)];
                // Without masks 16 bits mean 5-5-5, with the masks written by BmpFile 5-6-5. Index
                // 2 thus becomes 0x0400 in the first and 0x0800 in the second.
                if (kind.Bits == 16 && kind.Compression == BitFields)
                    out.U16((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3);
                else if (kind.Bits == 16)
                    out.U16((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3);
                else if (kind.Bits == 24)
                    out.U8(qBlue(c)).U8(qGreen(c)).U8(qRed(c));
                else
                    out.U32(c & 0xFFFFFF);
            }
        }
        // Rows start on multiples of four bytes: 1-bit rows get three zeros here, 4-bit rows two,
        // the wider ones none.
        while ((out.Data.size() - start) % 4 != 0)
            out.U8(0);
    }
    return out.Data;
}

// Puts header, masks and palette together first, since the file header must state where the pixels
// start and how long the file is. The 24-bit kind gives 14 + 40 bytes before the pixels and 36 of
// pixels, 90 in all.
QByteArray BmpFile(const Kind& kind) {
    Bytes info;
    const int height = kind.TopDown ? -3 : 3;
    std::vector<QRgb> colours;
    if (kind.Bits == 1)
        colours = {Palette[0], Palette[1]};
    else if (kind.Bits <= 8)
        colours = Palette;
    // The old header has no colour count: its palette is always full.
    if (kind.Core && kind.Bits <= 8)
        colours.resize(std::size_t(1) << kind.Bits, Palette[0]);
    const QByteArray pixels = PixelRows(kind);
    if (kind.Core) {
        info.U32(12).U16(4).U16(static_cast<std::uint32_t>(height)).U16(1).U16(kind.Bits);
    } else {
        info.U32(40).I32s({4, height}).U16(1).U16(kind.Bits);
        info.U32(kind.Compression).U32(pixels.size()).I32s({2835, 2835});
        info.U32(colours.size()).U32(0);
        if (kind.Compression == BitFields && kind.Bits == 16)
            info.U32(0xF800).U32(0x07E0).U32(0x001F);
        else if (kind.Compression == BitFields)
            info.U32(0xFF0000).U32(0xFF00).U32(0xFF);
    }
    for (QRgb c : colours) {
        info.U8(qBlue(c)).U8(qGreen(c)).U8(qRed(c));
        if (!kind.Core)
            info.U8(0);
    }
    const auto offset = 14 + info.Data.size();
    Bytes file;
    file.U8('B').U8('M').U32(offset + pixels.size()).U32(0).U32(offset);
    return file.Raw(info.Data).Raw(pixels).Data;
}

class BitmapKinds : public PictureTest, public testing::TestWithParam<Kind> {};

// Each kind has to yield the same twelve states, so a reader that mirrors the rows or shifts the
// packed pixels fails at the printed coordinates. The high values are the last indices, 3 and 2
// for 4 x 3.
TEST_P(BitmapKinds, BlackPixelsFromTheTopLeft) {
    Form.LoadFromFile(Write(QStringLiteral("kind.bmp"), BmpFile(GetParam())));
    ASSERT_EQ(Form.ImageHighX(), 3);
    ASSERT_EQ(Form.ImageHighY(), 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Form.PixelToState(x, y), Grid[y][x] == 1 ? 1 : -1) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Import, BitmapKinds,
    testing::Values(Kind{"Palette1", 1, Rgb}, Kind{"Palette4", 4, Rgb}, Kind{"Palette8", 8, Rgb},
                    Kind{"Palette8TopDown", 8, Rgb, true}, Kind{"Rle4", 4, Rle4},
                    Kind{"Rle8", 8, Rle8}, Kind{"Rgb555", 16, Rgb}, Kind{"Rgb565", 16, BitFields},
                    Kind{"Rgb24", 24, Rgb}, Kind{"Rgb24TopDown", 24, Rgb, true},
                    Kind{"Rgb32", 32, Rgb}, Kind{"Rgb32Fields", 32, BitFields},
                    Kind{"Core24", 24, Rgb, false, true}, Kind{"Core8", 8, Rgb, false, true}),
    [](const auto& info) { return std::string(info.param.Name); });

class Bitmaps : public PictureTest, public testing::Test {
protected:
    // Writes through Qt's own BMP writer, with the format given explicitly so that the name's
    // extension does not decide it. A failed save is reported, but the path is still returned.
    QString Save(const QImage& image, const QString& name) {
        const QString path = Folder.filePath(name);
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }
};

TEST_F(Bitmaps, StartsWithAFiftyBySixtyFiveTwoColourPicture) {
    EXPECT_EQ(Form.ImageHighX(), 49);
    EXPECT_EQ(Form.ImageHighY(), 64);
    EXPECT_EQ(Form.Image().format(), QImage::Format_Mono);
    EXPECT_EQ(Form.Image().colorCount(), 2);
}

// One step in a single channel is enough to make a pixel inactive, so no brightness threshold or
// rounding may come between file and state.
TEST_F(Bitmaps, OnlyPureBlackIsActive) {
    const std::vector<std::pair<QRgb, int>> colours = {
        {qRgb(0, 0, 0), 1},   {qRgb(1, 0, 0), -1},       {qRgb(0, 1, 0), -1},
        {qRgb(0, 0, 1), -1},  {qRgb(128, 128, 128), -1}, {qRgb(255, 255, 255), -1},
        {qRgb(0, 0, 255), -1}};
    QImage image(int(colours.size()), 1, QImage::Format_RGB32);
    for (std::size_t i = 0; i < colours.size(); ++i)
        image.setPixel(int(i), 0, colours[i].first);
    Form.LoadFromFile(Save(image, QStringLiteral("colours.bmp")));
    for (std::size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(Form.PixelToState(int(i), 0), colours[i].second) << i;
}

TEST_F(Bitmaps, TransparencyPlaysNoPart) {
    // 32 bits with an alpha mask in the version 5 header; both pixels fully transparent.
    Bytes info;
    info.U32(124).I32s({2, 1}).U16(1).U16(32).U32(BitFields).U32(8).I32s({2835, 2835});
    info.U32(0).U32(0).U32(0xFF0000).U32(0xFF00).U32(0xFF).U32(0xFF000000).U32(0x73524742);
    while (info.Data.size() < 124)
        info.U8(0);
    Bytes file;
    file.U8('B').U8('M').U32(14 + 124 + 8).U32(0).U32(14 + 124).Raw(info.Data);
    // White, then black, both with an alpha of 0: only the colour decides, so the states are -1
    // and 1.
    file.U32(0x00FFFFFF).U32(0x00000000);
    Form.LoadFromFile(Write(QStringLiteral("alpha.bmp"), file.Data));
    EXPECT_EQ(Form.PixelToState(0, 0), -1);
    EXPECT_EQ(Form.PixelToState(1, 0), 1);
}

TEST_F(Bitmaps, TopRowOfAFourByFourPicture) {
    QImage image(4, 4, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    for (int x = 0; x < 4; ++x)
        image.setPixel(x, 0, 1);
    Form.LoadFromFile(Save(image, QStringLiteral("top.bmp")));
    EXPECT_TRUE(BlackExactly(Form, QRect(0, 0, 4, 1)));
}

TEST_F(Bitmaps, SetTheNeuronsTheyCoverFromTheTopLeftCorner) {
    // Three columns and one row on a grid of two columns and two rows: the picture's third
    // column falls outside, the grid's second row keeps its state.
    QImage image(3, 1, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    image.setPixel(1, 0, 1);
    image.setPixel(2, 0, 1);
    Form.LoadFromFile(Save(image, QStringLiteral("row.bmp")));
    Net net(2, 2);
    // All neurons start at 1, so a -1 afterwards shows that white was written, and the second row
    // would lose its 1 if the missing picture rows counted as white.
    for (int i = 0; i < 4; ++i)
        net.SetNeuron(i % 2, i / 2, 1);
    SetStateFromPicture(net, Form);
    EXPECT_EQ(net.GetNeuron(0, 0), -1);
    EXPECT_EQ(net.GetNeuron(1, 0), 1);
    // The first run cannot show that black is written, as this neuron was 1 already; from -1 the
    // second run has to set it.
    net.SetNeuron(1, 0, -1);
    SetStateFromPicture(net, Form);
    EXPECT_EQ(net.GetNeuron(1, 0), 1);
    EXPECT_EQ(net.GetNeuron(0, 1), 1);
    EXPECT_EQ(net.GetNeuron(1, 1), 1);
}

TEST_F(Bitmaps, ExtensionInAnyCase) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(2, 1, qRgb(0, 0, 0));
    for (const char* name : {"a.BMP", "b.Bmp", "c.d.bmp"}) {
        Form.LoadFromFile(Save(image, QString::fromLatin1(name)));
        EXPECT_TRUE(BlackExactly(Form, QRect(2, 1, 1, 1))) << name;
    }
}

TEST_F(Bitmaps, PixelOutsideThePictureThrows) {
    EXPECT_THROW(Form.PixelToState(50, 0), std::out_of_range);
    EXPECT_THROW(Form.PixelToState(0, -1), std::out_of_range);
}

QByteArray Png() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray Rgb24() {
    return BmpFile(Kind{"", 24, Rgb});
}

/* The 24-bit file with its header's width and height replaced. */
QByteArray Sized(int width, int height) {
    QByteArray bytes = Rgb24();
    // Width lies at offset 18, after the 14-byte file header and the 4-byte header size, and
    // height at 22, both with the low byte first. The pixels stay as they were, so a new size no
    // longer matches them.
    for (int i = 0; i < 4; ++i) {
        bytes[18 + i] = char(std::uint32_t(width) >> (8 * i));
        bytes[22 + i] = char(std::uint32_t(height) >> (8 * i));
    }
    return bytes;
}

struct Unreadable {
    const char* Name;
    const char* File;
    std::function<QByteArray()> Content; // none: the file is not written
};
void PrintTo(const Unreadable& c, std::ostream* out) {
    *out << c.Name;
}

class UnreadablePictures : public PictureTest, public testing::TestWithParam<Unreadable> {};

// The good picture is loaded first, so that after the failure its size and first two pixels can
// show that it was kept. The error must be a std::runtime_error; a std::out_of_range, being a
// logic error, would fail the test.
TEST_P(UnreadablePictures, FailKeepingTheFormerPicture) {
    const QString path = Folder.filePath(QString::fromLatin1(GetParam().File));
    if (GetParam().Content)
        Write(QString::fromLatin1(GetParam().File), GetParam().Content());
    Form.LoadFromFile(Write(QStringLiteral("former.bmp"), Rgb24()));
    EXPECT_THROW(Form.LoadFromFile(path), std::runtime_error);
    ASSERT_EQ(Form.ImageHighX(), 3);
    ASSERT_EQ(Form.ImageHighY(), 2);
    EXPECT_EQ(Form.PixelToState(0, 0), 1);
    EXPECT_EQ(Form.PixelToState(1, 0), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Import, UnreadablePictures,
    testing::Values(
        Unreadable{"WrongExtension", "picture.png", Rgb24},
        Unreadable{"NoExtension", "picture", Rgb24},
        Unreadable{"DotOnlyInTheFolder", "folder.bmp/picture", Rgb24},
        Unreadable{"EmptyExtension", "picture.", Rgb24},
        Unreadable{"Missing", "missing.bmp", nullptr},
        Unreadable{"Empty", "empty.bmp", [] { return QByteArray(); }},
        Unreadable{"PngNamedBmp", "png.bmp", Png},
        Unreadable{"Truncated", "cut.bmp", [] { return Rgb24().chopped(5); }},
        Unreadable{"TruncatedHeader", "head.bmp", [] { return Rgb24().left(30); }},
        Unreadable{"TruncatedRunLengths", "cut8.bmp",
                   [] {
                       // The four bytes cut off are the last pixel's run and the end-of-bitmap
                       // marker, 01 01 00 01.
                       return BmpFile(Kind{"", 8, Rle8}).chopped(4);
                   }},
        Unreadable{"EnormousUncompressed", "huge.bmp", [] { return Sized(1 << 20, 1 << 20); }},
        Unreadable{"EnormousRunLengths", "huge8.bmp",
                   [] {
                       QByteArray bytes = BmpFile(Kind{"", 8, Rle8});
                       // Eight bytes replace eight, so nothing behind the size moves. 60000 x
                       // 60000 is 3.6 thousand million pixels, more than a signed 32-bit count
                       // holds, while the file stays tiny.
                       bytes.replace(18, 8, Bytes().I32s({60000, 60000}).Data);
                       return bytes;
                   }},
        Unreadable{"ZeroWidth", "w0.bmp", [] { return Sized(0, 3); }},
        Unreadable{"ZeroHeight", "h0.bmp", [] { return Sized(4, 0); }},
        Unreadable{"GarbageIcon", "garbage.ico", [] { return QByteArray("no icon at all"); }},
        Unreadable{"TruncatedIcon", "cut.ico",
                   [] {
                       QImage icon(16, 16, QImage::Format_ARGB32);
                       icon.fill(Qt::black);
                       QByteArray bytes;
                       QBuffer buffer(&bytes);
                       buffer.open(QIODevice::WriteOnly);
                       icon.save(&buffer, "ICO");
                       return bytes.chopped(100);
                   }}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace ormasto::test
