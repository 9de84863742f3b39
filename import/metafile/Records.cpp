#include "Records.h"

#include <QBuffer>
#include <QImageReader>

namespace ormasto::metafile {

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

} // namespace ormasto::metafile
