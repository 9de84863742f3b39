// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace ormasto {

/* Modal one-line input box centred on the screen: title as caption, the prompt word-wrapped, the
   default text wholly selected, at most 255 characters, "OK" (Enter) and "Abbrechen" (Escape).
   The text on "OK"; nothing on "Abbrechen", Escape or the close box. */
std::optional<QString> InputBox(const QString& title, const QString& prompt,
                                const QString& defaultText);

/* The text typed into the box "Eingabe", as UTF-8 as the number readers take it; nothing when the
   user cancelled. */
std::optional<std::string> TypedAnswer(const QString& prompt, const QString& defaultText = {});
/* The number typed, read by StrToInt or StrToFloat, which throw for a text that is none; nothing
   when the user cancelled. */
std::optional<int> TypedInt(const QString& prompt, const QString& defaultText = {});
std::optional<double> TypedFloat(const QString& prompt, const QString& defaultText = {});

} // namespace ormasto
