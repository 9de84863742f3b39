// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;

namespace ormasto {

/* Modal box captioned "Ormasto" with the text and one "OK" button, centred on the screen.
   Ctrl+C copies the whole text. Long texts, up to the weight text of a large grid, scroll in a
   plain-text view; "\r\n" ends a line. */
void ShowMessage(const QString& text);

} // namespace ormasto
