// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/NetFileIO.h"

#include <QImage>
#include <QString>

#include <optional>

class QMimeData;
class QWidget;

namespace ormasto {

class BackgroundWork;
class Net;
class TImageForm1;

/* The file dialogs of the menu "Extras": Qt's own dialogs, which ask before they replace a
   file. Each returns the full path of the confirmed file, nothing when the user cancelled. */

/* "Ormasto-Netz (*.ormasto)"; ".ormasto" is added to a name that does not end with it. */
std::optional<QString> AskNetFileToSave(QWidget* owner);
/* "Ormasto-Netz (*.ormasto)"; the file must exist. */
std::optional<QString> AskNetFileToOpen(QWidget* owner);

enum class StatePicture {
    Bitmap,  // one pixel per neuron, black for +1 and white for -1
    GridPng, // the grid as the window shows it
};
struct StatePictureFile {
    QString FileName;
    StatePicture Kind;
};
/* "Bitmap, ein Pixel je Neuron (*.bmp)" and "PNG-Bild des Gitters (*.png)". A name ending in
   ".bmp" or ".png" (in any case) picks its kind; any other gets the chosen entry's ending. */
std::optional<StatePictureFile> AskStatePictureToSave(QWidget* owner);

/* The state as a one-bit picture of X x Y pixels, pixel (x, y) black where neuron (x, y) is
   +1 and white otherwise: what the picture import reads back to the same state. */
QImage StateBitmap(const Net& net);

/* Writes the picture in the given format ("BMP", "PNG") atomically: a failure leaves an earlier
   file as it was and throws StorageError with a German message naming the file and the
   reason. */
void SavePicture(const QImage& picture, const QString& fileName, const char* format);

enum class FileKind {
    NetFile, // ends in ".ormasto"
    Picture, // has one of the endings that "Lade Bild in Matrix ..." reads
};
struct DraggedFile {
    QString FileName;
    FileKind Kind;
};
/* The one local file that a drag carries; nothing for several, for anything but a local file,
   and for a file of another kind. Endings are compared without regard to case. */
std::optional<DraggedFile> FileOfDrag(const QMimeData& data);

/* The commands of the menu "Extras" on files, each with its background work. A file that cannot
   be written or read throws StorageError with its German message, and the window's network
   is as it was. */

/* "Netz speichern unter ...": asks for the file, then writes the network shown at fieldSize
   in the background, which only reads the network. Nothing when the user cancels. */
void SaveNetAs(QWidget* owner, BackgroundWork& work, const Net& net, int fieldSize);
/* The network file read and built in the background, apart from everything the window holds,
   within what the window's grid can show (every field size, no side beyond what it shows). */
OpenedNet ReadNetInBackground(BackgroundWork& work, const QString& fileName);
/* "Zustand als Bild speichern ...": asks for the file, then writes the state as StateBitmap or
   the grid's surface as a PNG. Nothing when the user cancels. */
void SaveStateAsPicture(QWidget* owner, const Net& net, const QImage& grid);
/* The picture that form reads from the file, read in the background; nothing when the user
   cancels. Throws as TImageForm1::Read. */
std::optional<QImage> ReadPictureInBackground(BackgroundWork& work, const TImageForm1& form,
                                              const QString& fileName);

} // namespace ormasto
