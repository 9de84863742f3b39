// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace ormasto {

/* "Große Darstellung", the projector mode, as remembered from the last time it was set. */
bool LargeDisplay();
void SetLargeDisplay(bool on);

/* The text of window, a window of its own, at 1.5 times the application's where on, or the
 * application's. */
void ShowLarge(QWidget& window, bool on);

} // namespace ormasto
