// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile renderer in this process, where the sanitizers see into it: arbitrary bytes
// draw a picture or throw std::runtime_error, never anything else.
#include "import/metafile/Metafile.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const QImage picture = ormasto::metafile::Render(bytes);
        if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
            std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
