// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace ormasto::metafile {

/* Bounds-checked little-endian reads from one record. */
class Record {
public:
    Record(const char* data, std::size_t size) : Data(data), Size(size) {}

    template <typename T> T At(std::size_t offset) const {
        if (offset > Size || Size - offset < sizeof(T))
            throw std::runtime_error("metafile record cut short");
        T value;
        std::memcpy(&value, Data + offset, sizeof(T));
        return value;
    }
    std::int32_t I32(std::size_t offset) const { return At<std::int32_t>(offset); }
    std::uint32_t U32(std::size_t offset) const { return At<std::uint32_t>(offset); }
    std::int16_t I16(std::size_t offset) const { return At<std::int16_t>(offset); }
    float F32(std::size_t offset) const { return At<float>(offset); }
    QColor Color(std::size_t offset) const {
        return QColor(At<std::uint8_t>(offset), At<std::uint8_t>(offset + 1),
                      At<std::uint8_t>(offset + 2));
    }
    /* A packed device-independent bitmap inside the record, decoded by Qt's bitmap reader. */
    QImage Dib(std::size_t infoOffset, std::size_t infoSize, std::size_t bitsOffset,
               std::size_t bitsSize) const;
    /* A bitmap whose header, colours and pixels run from offset to the end of the record. */
    QImage PackedDib(std::size_t offset) const;
    /* A source rectangle given from the bottom-left corner, as for a bottom-up bitmap (a
       positive height in its header at infoOffset), turned into one from the top-left. */
    QRect DibSource(std::size_t infoOffset, const QImage& image, QRect source) const;

    const char* Data;
    std::size_t Size;
};

} // namespace ormasto::metafile
