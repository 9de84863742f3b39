// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

class QString;

namespace ormasto {

/* Writes `bytes` to `path` in one go: a failure (no permission, a full disk, a folder of that
   name, a missing folder) leaves whatever was at `path` as it was and throws StorageError
   "<subject> „<name>“ wurde nicht gespeichert: <reason>", ending in " Die frühere Datei dieses
   Namens ist unverändert." where such a file exists. subject is German, e.g. "Die Datei". */
void WriteFileAtomically(const QString& path, std::string_view bytes,
                         const std::string& subject = "Die Datei");

/* The StorageError of a save of `subject` to `path` that failed for `reason`, worded as
   WriteFileAtomically words its own. */
[[noreturn]] void SaveFailed(const QString& path, const std::string& reason,
                             const std::string& subject = "Die Datei");

} // namespace ormasto
