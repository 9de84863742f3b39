// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/NetFile.h"

#include <cstdint>
#include <memory>

class QString;

namespace ormasto {

/* The largest network file that is opened: beyond it, nothing of the file is read. */
constexpr std::uint64_t LargestNetFile = std::uint64_t{1} << 30;

/* Writes `file` atomically: a failure (no permission, a full disk, a folder of that name, a
   text beyond `largest` bytes, which could not be opened again) leaves whatever was at `path` as
   it was and throws StorageError with the file's name and the reason. */
void SaveNetFile(const QString& path, const NetFile& file, std::uint64_t largest = LargestNetFile);

/* Reads the whole file, at most `largest` bytes, and checks it before it returns the value.
   Throws StorageError with the file's name and, for its content, the line. */
NetFile OpenNetFile(const QString& path, const GridLimits& limits,
                    std::uint64_t largest = LargestNetFile);

/* The network shown at `fieldSize`, saved to `path`: NetFileOf, then SaveNetFile. The message
   of a network that a file cannot hold names the file too. */
void SaveNet(const QString& path, const Net& net, int fieldSize,
             std::uint64_t largest = LargestNetFile);

struct OpenedNet {
    std::unique_ptr<Net> Network;
    int FieldSize = 0;
};

/* The file at `path` as a new network, built completely before it is returned, and its field
   size. Throws StorageError, also where the memory for the network cannot be had and where
   the rule of its learned weights refuses the patterns learned from. */
OpenedNet OpenNet(const QString& path, const GridLimits& limits,
                  std::uint64_t largest = LargestNetFile);

} // namespace ormasto
