// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <stdexcept>

namespace ormasto {

/* Thrown by ReadPicture when its cancel flag turned true. */
class ReadCancelled : public std::runtime_error {
public:
    ReadCancelled() : std::runtime_error("picture reading cancelled") {}
};

/* Reads fileName with the reader its extension selects: "bmp" and "ico" in this process,
   "emf" and "wmf" through the metafile helper program. Icons and metafiles come back as drawn
   on white. Throws std::runtime_error on any failure, also for a picture of width or height 0.
   Safe on any thread. When *cancel turns true while the helper runs, the helper is ended and
   ReadCancelled thrown. */
QImage ReadPicture(const QString& fileName, const QString& metafileHelper,
                   const std::atomic<bool>* cancel = nullptr);

/* The metafile helper next to the running program (the build tree), else the installed one. */
QString MetafileHelperPath();

/* The extension after the last dot of the file name (folder left aside), in small letters;
   empty without a dot. */
QString PictureExtension(const QString& fileName);

} // namespace ormasto
