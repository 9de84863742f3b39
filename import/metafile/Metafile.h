// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

namespace ormasto::metafile {

/* Draws an enhanced metafile (EMF) or an old metafile (WMF), whichever the bytes hold, at its
   own size in pixels on white without anti-aliasing. Throws std::runtime_error on anything
   that is not a metafile it can draw. */
QImage Render(const QByteArray& file);

QImage RenderEmf(const QByteArray& file);
QImage RenderWmf(const QByteArray& file);

} // namespace ormasto::metafile
