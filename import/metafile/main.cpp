// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the metafile named by the one argument and writes it to standard output as PNG.
// Runs apart from the application so that a fault on a malformed file ends only this process.
#include "import/metafile/Metafile.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const QString fileName = QFile::decodeName(argv[1]);
    // Text needs the fonts, and they need an application; no window is ever shown.
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char* arguments[] = {argv[0], platform, offscreen, nullptr};
    int count = 3;
    QGuiApplication application(count, arguments);
    try {
        QFile file(fileName);
        constexpr qint64 MaxBytes = 64LL << 20;
        if (!file.open(QIODevice::ReadOnly) || file.size() > MaxBytes)
            return 1;
        const QImage picture = ormasto::metafile::Render(file.readAll());
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            return 1;
        QImageWriter writer(&out, "png");
        return writer.write(picture) && out.flush() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ormasto-metafile: %s\n", e.what());
        return 1;
    }
}
