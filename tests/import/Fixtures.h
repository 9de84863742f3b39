// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "import/ImageGUI.h"

#include <QByteArray>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace ormasto::test {

/* Little-endian bytes, appended piece by piece. */
class Bytes {
public:
    Bytes& U8(std::uint32_t v);
    Bytes& U16(std::uint32_t v);
    Bytes& U32(std::uint32_t v);
    Bytes& I16s(std::initializer_list<int> values);
    Bytes& I32s(std::initializer_list<int> values);
    Bytes& Raw(const QByteArray& bytes);
    QByteArray Data;
};

/* A folder of fixture files that lives as long as the test, and a picture holder whose
   metafile helper is the one of the build tree. */
class PictureTest {
protected:
    QString Write(const QString& name, const QByteArray& bytes) const;
    QTemporaryDir Folder;
    TImageForm1 Form{QStringLiteral(ORMASTO_METAFILE_HELPER)};
};

/* Every pixel of the holder's picture is +1 inside black and -1 elsewhere. */
::testing::AssertionResult BlackExactly(const TImageForm1& form, const QRect& black);

} // namespace ormasto::test
