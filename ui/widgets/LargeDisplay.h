// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace ormasto {

/* "Große Darstellung", the projector mode, as remembered from the last time it was set. */
bool LargeDisplay();
void SetLargeDisplay(bool on);

/* How much larger "Große Darstellung" draws the added windows: their texts, charts' texts and
   tables' rows, and their charts' lines. */
constexpr double LargeTextScale = 1.5;
constexpr double LargeLineScale = 3;

/* Window, a window of its own, drawn large where on, or as made: its text at LargeTextScale
   times the application's, its tables' rows that much taller and its charts as ScaleChart draws
   them. */
void ShowLarge(QWidget& window, bool on);

} // namespace ormasto
