// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace ormasto {

/* Modal one-line input box centred on the screen: title as caption, the prompt word-wrapped, the
   default text wholly selected, at most 255 characters, "OK" (Enter) and "Abbrechen" (Escape).
   The text on "OK"; nothing on "Abbrechen", Escape or the close box. */
std::optional<QString> InputBox(const QString& title, const QString& prompt,
                                const QString& defaultText);

} // namespace ormasto
