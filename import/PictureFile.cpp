// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/PictureFile.h"

#include "import/BitmapCheck.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QProcess>

#include <stdexcept>
#include <sys/resource.h>

// AddressSanitizer reserves terabytes of address space for its shadow, so a sanitized helper
// cannot start under an address-space limit; there the sanitizer's own checks stand in.
#if defined(__SANITIZE_ADDRESS__)
#define ORMASTO_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORMASTO_ADDRESS_SANITIZER
#endif
#endif

namespace ormasto {
namespace {

// Larger files are refused before reading: the image they hold would pass the allocation limit.
constexpr qint64 MaxFileBytes = 512LL << 20;
constexpr int AllocationLimitMegabytes = 256;
// The metafile helper's share of time and memory; a library fault inside it ends in an error.
constexpr rlim_t HelperCpuSeconds = 20;
#ifndef ORMASTO_ADDRESS_SANITIZER
constexpr rlim_t HelperMemoryBytes = 1ULL << 30;
#endif
constexpr int HelperWaitMilliseconds = 60000;
// How often a wait for the helper looks at the cancel flag.
constexpr int CancelPollMilliseconds = 20;

[[noreturn]] void Fail(const QString& fileName, const char* what) {
    throw std::runtime_error(QFile::encodeName(fileName).toStdString() + ": " + what);
}

QByteArray ReadFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        Fail(fileName, "cannot be opened");
    if (file.size() > MaxFileBytes)
        Fail(fileName, "too large");
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        Fail(fileName, "cannot be read");
    return bytes;
}

QImage Decode(const QByteArray& bytes, const char* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Without this Qt would take the kind from the content: a PNG named ".bmp" would load.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(AllocationLimitMegabytes);
    return reader.read();
}

/* Transparent parts become white, so only opaque pure black stays (0, 0, 0). */
QImage OnWhite(const QImage& image) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

QImage RenderMetafile(const QString& fileName, const QString& helper,
                      const std::atomic<bool>* cancel) {
    if (!QFileInfo(fileName).isFile())
        Fail(fileName, "cannot be opened");
    QProcess process;
    process.setProgram(helper);
    process.setArguments({fileName});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setChildProcessModifier([] {
        const rlimit cpu{HelperCpuSeconds, HelperCpuSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
#ifndef ORMASTO_ADDRESS_SANITIZER
        const rlimit memory{HelperMemoryBytes, HelperMemoryBytes};
        setrlimit(RLIMIT_AS, &memory);
#endif
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    });
    process.start();
    if (!process.waitForStarted())
        Fail(fileName, "metafile helper did not start");
    QElapsedTimer waited;
    waited.start();
    while (!process.waitForFinished(CancelPollMilliseconds) &&
           process.state() != QProcess::NotRunning) {
        const bool cancelled = cancel && cancel->load();
        if (cancelled || waited.elapsed() > HelperWaitMilliseconds) {
            process.kill();
            process.waitForFinished();
            if (cancelled)
                throw ReadCancelled();
            Fail(fileName, "metafile helper took too long");
        }
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        Fail(fileName, "metafile cannot be rendered");
    return Decode(process.readAllStandardOutput(), "png");
}

} // namespace

QString MetafileHelperPath() {
    const QString name = QStringLiteral("ormasto-metafile");
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString beside = programDir.filePath(name);
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QDir::cleanPath(programDir.filePath(QStringLiteral(ORMASTO_HELPER_DIR "/") + name));
}

QString PictureExtension(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QImage ReadPicture(const QString& fileName, const QString& metafileHelper,
                   const std::atomic<bool>* cancel) {
    const QString extension = PictureExtension(fileName);
    QImage image;
    if (extension == QLatin1String("bmp")) {
        const QByteArray bytes = ReadFile(fileName);
        CheckBitmapFile(bytes);
        // Transparency plays no part in a bitmap: only the colour counts.
        image = Decode(bytes, "bmp").convertToFormat(QImage::Format_RGB32);
    } else if (extension == QLatin1String("ico")) {
        image = OnWhite(Decode(ReadFile(fileName), "ico"));
    } else if (extension == QLatin1String("emf") || extension == QLatin1String("wmf")) {
        image = RenderMetafile(fileName, metafileHelper, cancel);
    } else {
        Fail(fileName, "no picture extension");
    }
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        Fail(fileName, "no picture in the file");
    return image;
}

} // namespace ormasto
