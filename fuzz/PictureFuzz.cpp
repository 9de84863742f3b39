// SPDX-License-Identifier: GPL-3.0-or-later
// The picture loader on arbitrary bytes under each of the four extensions: the load either
// gives a picture of at least one pixel or throws std::runtime_error with the former picture
// kept. Time and memory are bounded by the fuzzer's own limits.
#include "import/ImageGUI.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

QTemporaryDir* folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    static QTemporaryDir dir;
    folder = &dir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The extension decides the reader, whatever the content; capitals count the same.
    static const std::array<const char*, 6> extensions{"bmp", "ico", "emf", "wmf", "BMP", "Ico"};
    const QString name = folder->filePath(QStringLiteral("picture.") + extensions[data[0] % 6]);
    QFile file(name);
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
    file.close();

    ormasto::TImageForm1 form(QStringLiteral(ORMASTO_METAFILE_HELPER));
    const QImage before = form.Image();
    try {
        form.LoadFromFile(name);
        Require(form.ImageHighX() >= 0 && form.ImageHighY() >= 0);
        for (int y = 0; y <= form.ImageHighY(); y += 1 + form.ImageHighY() / 4)
            for (int x = 0; x <= form.ImageHighX(); x += 1 + form.ImageHighX() / 4)
                Require(form.PixelToState(x, y) == 1 || form.PixelToState(x, y) == -1);
    } catch (const std::runtime_error&) {
        Require(form.Image() == before);
    }
    QFile::remove(name);
    return 0;
}
