// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace ormasto {

/* Throws std::runtime_error unless the bitmap file's bytes hold all that its header promises:
   a width and height above 0 and the whole pixel data (Qt's reader fills a short file's missing
   rows with garbage instead of failing). */
void CheckBitmapFile(const QByteArray& file);

} // namespace ormasto
