// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace ormasto {

/* Makes assistive technology announce the window as a window named by its title. Qt gives a
   top-level window built on a plain QWidget the role of a client area (a "filler" to a screen
   reader), which it does not announce; dialogs and main windows have their roles already. Call
   it once the window is made, before it is shown. */
void AnnounceAsWindow(QWidget& window);

} // namespace ormasto
