#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>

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

    const char* Data;
    std::size_t Size;
};

} // namespace ormasto::metafile
