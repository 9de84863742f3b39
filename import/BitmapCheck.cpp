// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/BitmapCheck.h"

#include <cstdint>
#include <stdexcept>

namespace ormasto {
namespace {

// Judges a bitmap file from its bytes alone, decoding no colours. CheckBitmapFile takes the header
// fields through Read, which throws when a field reaches past the end, so a short header needs no
// test of its own. The form of the data then decides the measure: plain rows are reckoned from
// width, height and pixel size, while run-length data has no size known beforehand and is walked
// code by code in CheckRunLengths. Failures leave through Fail as std::runtime_error, and a plain
// return is the only sign of success.
enum Compression : std::uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

void Fail(const char* what) {
    throw std::runtime_error(std::string("bitmap: ") + what);
}

std::uint32_t Read(const QByteArray& file, qsizetype at, int bytes) {
    if (at < 0 || at + bytes > file.size())
        Fail("header cut short");
    std::uint32_t value = 0;
    // Little-endian, so the highest byte goes in first: the bytes 42 4D give 0x4D42.
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(file[at + i]);
    return value;
}

/* Walks the run-length codes from offset on; the data is complete when an end-of-bitmap code
   comes before the file ends. */
void CheckRunLengths(const QByteArray& file, qsizetype at, bool fourBits) {
    for (;;) {
        const auto count = Read(file, at, 1);
        const auto code = Read(file, at + 1, 1);
        at += 2;
        if (count != 0)
            continue;
        if (code == 1)
            return;
        if (code == 2) {
            at += 2;
        } else if (code > 2) {
            // Literal pixels are padded to an even number of bytes: with four bits a pixel, code 5
            // takes 3 bytes and at moves on by 4.
            const qsizetype bytes = fourBits ? (code + 1) / 2 : code;
            at += (bytes + 1) / 2 * 2;
        }
        if (at > file.size())
            Fail("pixel data cut short");
    }
}

} // namespace

void CheckBitmapFile(const QByteArray& file) {
    if (Read(file, 0, 2) != 0x4D42)
        Fail("no bitmap signature");
    const qsizetype dataOffset = Read(file, 10, 4);
    const auto headerSize = Read(file, 14, 4);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = Rgb;
    if (headerSize == 12) {
        width = static_cast<std::int16_t>(Read(file, 18, 2));
        height = static_cast<std::int16_t>(Read(file, 20, 2));
        bitCount = Read(file, 24, 2);
    } else if (headerSize >= 40) {
        width = static_cast<std::int32_t>(Read(file, 18, 4));
        height = static_cast<std::int32_t>(Read(file, 22, 4));
        bitCount = Read(file, 28, 2);
        compression = Read(file, 30, 4);
    } else {
        Fail("unknown header");
    }
    if (width <= 0 || height == 0)
        Fail("no pixels");
    if (height < 0)
        height = -height;
    if (dataOffset > file.size())
        Fail("pixel data cut short");
    switch (compression) {
    case Rgb:
    case BitFields:
    case AlphaBitFields: {
        if (bitCount == 0 || bitCount > 32)
            Fail("unknown pixel size");
        // Rows are padded to 4 bytes: 50 pixels of 1 bit give (50 + 31) / 32 * 4 = 8.
        const std::int64_t rowBytes = (width * bitCount + 31) / 32 * 4;
        if (rowBytes * height > file.size() - dataOffset)
            Fail("pixel data cut short");
        break;
    }
    case Rle8:
    case Rle4:
        CheckRunLengths(file, dataOffset, compression == Rle4);
        break;
    default:
        Fail("unknown compression");
    }
}

} // namespace ormasto
