// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/NetFileIO.h"

#include "model/Netz.h"
#include "platform/Memory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <new>
#include <string>

namespace ormasto {

namespace {

std::string Name(const QString& path) {
    return "„" + QFileInfo(path).fileName().toStdString() + "“";
}

std::string Folder(const QFileInfo& info) {
    return "„" + QDir::toNativeSeparators(info.absolutePath()).toStdString() + "“";
}

/* Why a save failed, as far as the folder and the file device tell. */
std::string SaveReason(const QFileDevice& file, const QFileInfo& info) {
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return "Den Ordner " + Folder(info) + " gibt es nicht.";
    if (!folder.isDir())
        return Folder(info) + " ist kein Ordner.";
    if (!folder.isWritable() || file.error() == QFileDevice::PermissionsError)
        return "Keine Berechtigung, im Ordner " + Folder(info) + " zu schreiben.";
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return "Auf dem Datenträger ist nicht genug Platz.";
    case QFileDevice::WriteError:
        return "Das Schreiben ist fehlgeschlagen; ist der Datenträger voll?";
    case QFileDevice::RenameError:
        return "Die neue Datei ließ sich nicht an die Stelle der alten setzen.";
    default:
        return "Die Datei lässt sich dort nicht anlegen.";
    }
}

[[noreturn]] void SaveFailed(const QString& path, const std::string& reason) {
    const QFileInfo info(path);
    const std::string kept =
        info.isFile() ? " Die frühere Datei dieses Namens ist unverändert." : "";
    throw StorageError("Die Datei " + Name(path) + " wurde nicht gespeichert: " + reason + kept);
}

[[noreturn]] void OpenFailed(const QString& path, const std::string& reason) {
    throw StorageError("Die Datei " + Name(path) + " lässt sich nicht öffnen: " + reason);
}

} // namespace

void SaveNetFile(const QString& path, const NetFile& file) {
    const QFileInfo info(path);
    if (info.fileName().isEmpty())
        SaveFailed(path, "Es ist kein Dateiname angegeben.");
    if (info.isDir())
        SaveFailed(path, "Dort ist schon ein Ordner dieses Namens.");
    std::string text;
    try {
        text = NetFileText(file);
    } catch (const std::bad_alloc&) {
        SaveFailed(path, "Für den Text der Datei reicht der Speicher nicht.");
    }
    QSaveFile out(path);
    // Unbuffered: a buffered QSaveFile that fails to write out its buffer still commits, and
    // the earlier file would be replaced by a part of the new one.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        SaveFailed(path, SaveReason(out, info));
    const auto size = static_cast<qint64>(text.size());
    const qint64 written = out.write(text.data(), size);
    if (written != size || out.error() != QFileDevice::NoError) {
        const std::string reason = out.error() != QFileDevice::NoError || written < 0
                                       ? SaveReason(out, info)
                                       : "Das Schreiben brach nach " + std::to_string(written) +
                                             " von " + std::to_string(size) +
                                             " Bytes ab; ist der Datenträger voll?";
        out.cancelWriting();
        SaveFailed(path, reason);
    }
    if (!out.commit())
        SaveFailed(path, SaveReason(out, info));
}

NetFile OpenNetFile(const QString& path, const GridLimits& limits, std::uint64_t largest) {
    const QFileInfo info(path);
    if (!info.exists())
        OpenFailed(path, "Es gibt sie nicht.");
    if (info.isDir())
        OpenFailed(path, "Das ist ein Ordner.");
    if (!info.isFile())
        OpenFailed(path, "Das ist keine gewöhnliche Datei.");
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        OpenFailed(path, in.error() == QFileDevice::PermissionsError || !info.isReadable()
                             ? "Keine Berechtigung, sie zu lesen."
                             : "Sie lässt sich nicht lesen.");
    const auto size = static_cast<std::uint64_t>(std::max<qint64>(in.size(), 0));
    if (size > largest)
        throw StorageError("Die Datei " + Name(path) + " ist zu groß: Sie hat " +
                           std::to_string(size) + " Bytes, eine Netzdatei höchstens " +
                           std::to_string(largest) + ". Nichts davon wurde gelesen.");
    // In pieces, up to one byte beyond the limit: a file that grows while it is read is caught
    // as well.
    QByteArray data;
    try {
        RequireMemory(size);
        data.reserve(static_cast<qsizetype>(size));
        constexpr qint64 Piece = qint64{1} << 20;
        while (static_cast<std::uint64_t>(data.size()) <= largest) {
            const qint64 want =
                std::min<qint64>(Piece, static_cast<qint64>(largest + 1 - data.size()));
            const QByteArray piece = in.read(want);
            if (in.error() != QFileDevice::NoError)
                OpenFailed(path, "Beim Lesen ist ein Fehler aufgetreten.");
            if (piece.isEmpty())
                break;
            data.append(piece);
        }
    } catch (const std::bad_alloc&) {
        OpenFailed(path, "Für ihren Inhalt reicht der Speicher nicht.");
    }
    if (static_cast<std::uint64_t>(data.size()) > largest)
        throw StorageError("Die Datei " + Name(path) + " ist zu groß: Sie wuchs beim Lesen über " +
                           std::to_string(largest) +
                           " Bytes hinaus, so viele hat eine Netzdatei höchstens. Sie wurde nicht "
                           "geöffnet.");
    return ReadNetFileText(
        std::string_view(data.constData(), static_cast<std::size_t>(data.size())),
        QFileInfo(path).fileName().toStdString(), limits);
}

void SaveNet(const QString& path, const Net& net, int fieldSize) {
    NetFile file;
    try {
        file = NetFileOf(net, fieldSize);
    } catch (const StorageError& error) {
        SaveFailed(path, error.what());
    } catch (const std::bad_alloc&) {
        SaveFailed(path, "Für den Inhalt der Datei reicht der Speicher nicht.");
    }
    SaveNetFile(path, file);
}

OpenedNet OpenNet(const QString& path, const GridLimits& limits, std::uint64_t largest) {
    const NetFile file = OpenNetFile(path, limits, largest);
    OpenedNet opened;
    try {
        opened.Network = MakeNetOf(file);
    } catch (const std::bad_alloc&) {
        throw StorageError("Die Datei " + Name(path) +
                           " beschreibt ein Netz, für das der Speicher nicht reicht.");
    }
    opened.FieldSize = file.FieldSize;
    opened.CommonThreshold = file.CommonThreshold();
    return opened;
}

} // namespace ormasto
