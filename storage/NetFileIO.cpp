// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/NetFileIO.h"

#include "model/Netz.h"
#include "platform/Memory.h"
#include "storage/AtomicFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <new>
#include <string>

namespace ormasto {

namespace {

// Saves networks to disk and loads them back, reporting failures as German messages that name the
// file. SaveNet turns the network into a NetFile and passes it to SaveNetFile, which builds the
// whole text in memory before WriteFileAtomically touches the disk. OpenNet goes the other way:
// OpenNetFile reads and parses the bytes, then MakeNetOf builds the network. Both directions take
// a byte limit from the caller, and a saved file is sure to fit on opening only if the two limits
// agree.
std::string Name(const QString& path) {
    return "„" + QFileInfo(path).fileName().toStdString() + "“";
}

[[noreturn]] void OpenFailed(const QString& path, const std::string& reason) {
    throw StorageError("Die Datei " + Name(path) + " lässt sich nicht öffnen: " + reason);
}

} // namespace

void SaveNetFile(const QString& path, const NetFile& file, std::uint64_t largest) {
    const QFileInfo info(path);
    // WriteFileAtomically makes the same two checks, but here they come before the text is built,
    // so that a large network is not formatted for a path that cannot be used.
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
    // Opening refuses a file beyond the limit, so such a save would lose the work it claims to
    // keep.
    if (text.size() > largest)
        SaveFailed(path, "Sie hätte " + std::to_string(text.size()) +
                             " Bytes, eine Netzdatei höchstens " + std::to_string(largest) +
                             "; so groß ließe sie sich nicht wieder öffnen.");
    WriteFileAtomically(path, text);
}

NetFile OpenNetFile(const QString& path, const GridLimits& limits, std::uint64_t largest) {
    const QFileInfo info(path);
    if (!info.exists())
        OpenFailed(path, "Es gibt sie nicht.");
    if (info.isDir())
        OpenFailed(path, "Das ist ein Ordner.");
    // Something can exist and be neither folder nor file, such as a device or a socket.
    if (!info.isFile())
        OpenFailed(path, "Das ist keine gewöhnliche Datei.");
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        OpenFailed(path, in.error() == QFileDevice::PermissionsError || !info.isReadable()
                             ? "Keine Berechtigung, sie zu lesen."
                             : "Sie lässt sich nicht lesen.");
    // A negative size is raised to 0, since the cast to unsigned would turn -1 into a huge number
    // and the file would be refused as too large.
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
        // Takes the room for the size seen at opening in one go, so that appending need not move
        // the data unless the file grows.
        data.reserve(static_cast<qsizetype>(size));
        constexpr qint64 Piece = qint64{1} << 20;
        // With a limit of 10 and 10 bytes read, the loop runs once more and asks for 1 byte. If
        // none comes, the file ends at the limit and is accepted; if one comes, the size is 11,
        // the loop stops and the check below refuses the file.
        while (static_cast<std::uint64_t>(data.size()) <= largest) {
            const qint64 want =
                std::min<qint64>(Piece, static_cast<qint64>(largest + 1 - data.size()));
            const QByteArray piece = in.read(want);
            // Must precede the test for an empty piece: a failed read also returns no bytes and
            // would pass for the end of the file.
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

void SaveNet(const QString& path, const Net& net, int fieldSize, std::uint64_t largest) {
    NetFile file;
    try {
        file = NetFileOf(net, fieldSize);
    } catch (const StorageError& error) {
        // NetFileOf's message tells which neuron is at fault but not which file, so it becomes the
        // reason in a message that does. SaveNetFile is called outside the try, as its errors name
        // the file already.
        SaveFailed(path, error.what());
    } catch (const std::bad_alloc&) {
        SaveFailed(path, "Für den Inhalt der Datei reicht der Speicher nicht.");
    }
    SaveNetFile(path, file, largest);
}

OpenedNet OpenNet(const QString& path, const GridLimits& limits, std::uint64_t largest) {
    const NetFile file = OpenNetFile(path, limits, largest);
    OpenedNet opened;
    try {
        opened.Network = MakeNetOf(file);
    } catch (const StorageError& error) {
        // Here too the inner message lacks the file name. OpenNetFile stays outside the try so
        // that its complete messages are not wrapped a second time.
        OpenFailed(path, error.what());
    } catch (const std::bad_alloc&) {
        throw StorageError("Die Datei " + Name(path) +
                           " beschreibt ein Netz, für das der Speicher nicht reicht.");
    }
    // MakeNetOf does not give the field size to the network, so it is handed back beside it.
    opened.FieldSize = file.FieldSize;
    return opened;
}

} // namespace ormasto
