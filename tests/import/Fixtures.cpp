// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/import/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ormasto::test {

// Builds binary fixture files and checks loaded pictures. Numbers are appended low byte first: the
// wider appenders split their value and pass it down until single bytes are masked off, and each
// returns the object so that calls chain. The finished bytes go into the test's folder under the
// path handed back.
Bytes& Bytes::U8(std::uint32_t v) {
    Data.append(char(v & 0xFF));
    return *this;
}
Bytes& Bytes::U16(std::uint32_t v) {
    return U8(v).U8(v >> 8);
}
Bytes& Bytes::U32(std::uint32_t v) {
    return U16(v).U16(v >> 16);
}
Bytes& Bytes::I16s(std::initializer_list<int> values) {
    for (int v : values)
        U16(static_cast<std::uint32_t>(v));
    return *this;
}
Bytes& Bytes::I32s(std::initializer_list<int> values) {
    // A negative value wraps modulo 2^32, which keeps its two's complement bytes: -3 becomes FD FF
    // FF FF.
    for (int v : values)
        U32(static_cast<std::uint32_t>(v));
    return *this;
}
Bytes& Bytes::Raw(const QByteArray& bytes) {
    Data.append(bytes);
    return *this;
}

QString PictureTest::Write(const QString& name, const QByteArray& bytes) const {
    const QString path = Folder.filePath(name);
    // A name such as folder.bmp/picture needs its folder first, as QFile does not create one.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

::testing::AssertionResult BlackExactly(const TImageForm1& form, const QRect& black) {
    for (int y = 0; y <= form.ImageHighY(); ++y) {
        for (int x = 0; x <= form.ImageHighX(); ++x) {
            const int expected = black.contains(x, y) ? 1 : -1;
            if (form.PixelToState(x, y) != expected)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << form.PixelToState(x, y);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace ormasto::test
