// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/metafile/Records.h"

#include <QBuffer>
#include <QImageReader>

namespace ormasto::metafile {

// Decodes bitmaps stored inside a metafile record by giving their bytes the 14-byte header of a
// bitmap file and handing them to Qt's BMP reader. PackedDib works out where header, masks and
// colour table end, then passes the rest to Dib as pixels. DibSource reads the same header to fit
// a source rectangle to the decoded image. Offsets count from the start of the record, and a range
// outside it throws, while bytes that Qt can't decode give a null image.
QImage Record::Dib(std::size_t infoOffset, std::size_t infoSize, std::size_t bitsOffset,
                   std::size_t bitsSize) const {
    if (infoSize < 12 || infoOffset > Size || Size - infoOffset < infoSize || bitsOffset > Size ||
        Size - bitsOffset < bitsSize)
        throw std::runtime_error("metafile bitmap outside its record");
    // The file header that a bitmap file has in front of the same bytes.
    const std::uint32_t fileSize = static_cast<std::uint32_t>(14 + infoSize + bitsSize);
    const std::uint32_t dataOffset = static_cast<std::uint32_t>(14 + infoSize);
    QByteArray file("BM");
    file.append(reinterpret_cast<const char*>(&fileSize), 4);
    file.append(4, '\0');
    file.append(reinterpret_cast<const char*>(&dataOffset), 4);
    file.append(Data + infoOffset, static_cast<qsizetype>(infoSize));
    file.append(Data + bitsOffset, static_cast<qsizetype>(bitsSize));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage Record::PackedDib(std::size_t offset) const {
    const std::uint32_t headerSize = U32(offset);
    std::size_t colours = 0;
    std::size_t entry = 4;
    std::size_t masks = 0;
    if (headerSize == 12) {
        const auto bits = At<std::uint16_t>(offset + 10);
        colours = bits <= 8 ? std::size_t(1) << bits : 0;
        entry = 3;
    } else {
        const auto bits = At<std::uint16_t>(offset + 14);
        const std::uint32_t compression = U32(offset + 16);
        const std::uint32_t used = U32(offset + 32);
        // A stated colour count wins; otherwise the depth decides, so 8 bits give 256 entries and
        // 24 bits none.
        colours = used != 0 ? used : bits <= 8 ? std::size_t(1) << bits : 0;
        // These masks lie behind the 40-byte header and push the pixels back by their size.
        if (headerSize == 40 && compression == 3)
            masks = 12;
        else if (headerSize == 40 && compression == 6)
            masks = 16;
    }
    if (colours > 256)
        throw std::runtime_error("metafile bitmap with too many colours");
    // A 40-byte header with 256 colours of 4 bytes gives 40 + 0 + 1024 = 1064, where the pixels
    // begin.
    const std::size_t info = headerSize + masks + colours * entry;
    if (offset > Size || info > Size - offset)
        throw std::runtime_error("metafile bitmap outside its record");
    return Dib(offset, info, offset + info, Size - offset - info);
}

QRect Record::DibSource(std::size_t infoOffset, const QImage& image, QRect source) const {
    const bool bottomUp =
        U32(infoOffset) == 12 ? At<std::int16_t>(infoOffset + 6) > 0 : I32(infoOffset + 8) > 0;
    // In an image 100 high, a source 20 high that starts 10 above the bottom gets its top at 100 -
    // 10 - 20 = 70.
    if (bottomUp)
        source.moveTop(image.height() - source.top() - source.height());
    return source;
}

} // namespace ormasto::metafile
