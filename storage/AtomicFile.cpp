// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/AtomicFile.h"

#include "storage/NetFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

namespace ormasto {

namespace {

// Replaces a file as a whole or leaves it alone, and words the failure in German.
// WriteFileAtomically checks the path, sends all bytes to a QSaveFile, which collects them in a
// temporary file, and lets commit() put that in the target's place. A failing step ends in
// SaveFailed, which throws, so no later step runs. SaveReason finds the cause from the folder
// first and the device's error second.
std::string Folder(const QFileInfo& info) {
    return "„" + QDir::toNativeSeparators(info.absolutePath()).toStdString() + "“";
}

/* Why a save failed, as far as the folder and the file device tell. */
std::string SaveReason(const QFileDevice& file, const QFileInfo& info) {
    // From the broadest cause to the narrowest: a missing folder is neither a directory nor
    // writable, so testing those first would give a misleading reason.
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

} // namespace

void SaveFailed(const QString& path, const std::string& reason, const std::string& subject) {
    const QFileInfo info(path);
    const std::string kept =
        info.isFile() ? " Die frühere Datei dieses Namens ist unverändert." : "";
    throw StorageError(subject + " „" + info.fileName().toStdString() +
                       "“ wurde nicht gespeichert: " + reason + kept);
}

void WriteFileAtomically(const QString& path, std::string_view bytes, const std::string& subject) {
    const QFileInfo info(path);
    // A path that ends in a separator, such as "a/b/", has an empty file name.
    if (info.fileName().isEmpty())
        SaveFailed(path, "Es ist kein Dateiname angegeben.", subject);
    if (info.isDir())
        SaveFailed(path, "Dort ist schon ein Ordner dieses Namens.", subject);
    QSaveFile out(path);
    // Unbuffered: a buffered QSaveFile that fails to write out its buffer still commits, and
    // the earlier file would be replaced by a part of the new one.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        SaveFailed(path, SaveReason(out, info), subject);
    const auto size = static_cast<qint64>(bytes.size());
    const qint64 written = out.write(bytes.data(), size);
    // A write can take fewer bytes than asked without setting an error, so the count is tested
    // too: 600 of 1000 bytes with no error gives the message with both numbers.
    if (written != size || out.error() != QFileDevice::NoError) {
        const std::string reason = out.error() != QFileDevice::NoError || written < 0
                                       ? SaveReason(out, info)
                                       : "Das Schreiben brach nach " + std::to_string(written) +
                                             " von " + std::to_string(size) +
                                             " Bytes ab; ist der Datenträger voll?";
        // Comes after the reason is worded, because cancelWriting() itself sets the device's error
        // to WriteError.
        out.cancelWriting();
        SaveFailed(path, reason, subject);
    }
    if (!out.commit())
        SaveFailed(path, SaveReason(out, info), subject);
}

} // namespace ormasto
