// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>

class QVBoxLayout;
class QWidget;

namespace ormasto {

/* The top-left corner of a frame of the given size beside owner (a frame), wholly inside screen
   (an available geometry): to the right of owner where there is room, else to its left, else
   over it against the screen's edge on the side where there is more room; a frame larger than
   the screen starts at the screen's top-left. */
QPoint PlaceBeside(const QRect& owner, QSize frame, const QRect& screen);

/* The top-left corner of frame moved as little as it takes to bring it wholly inside screen. */
QPoint KeepInside(const QRect& frame, const QRect& screen);

/* The widest frame that PlaceBeside can stand beside owner on owner's screen, on its roomier
   side; 0 where there is no room. */
int WidthBeside(const QWidget& owner);

/* Places window, a window of its own, in the text size of the projector mode, on owner's screen and
   never larger than it: beside owner (besideOwner), or else where it is, unless that is no longer
   wholly on a screen. */
void PlaceWindow(QWidget& window, const QWidget& owner, bool besideOwner);

/* The layout for window's content, inside a scroll area that fills the window: the window asks
   for the size of its whole content, and scrolls only where a screen is too small for it, so that
   PlaceWindow can fit it to any screen. Call it instead of giving window a layout. */
QVBoxLayout* ScrollingLayout(QWidget& window);

/* PlaceWindow, then shows window, brings it to the front, and keeps it on the screen as it is
   finally laid out. */
void OpenBeside(QWidget& window, const QWidget& owner, bool besideOwner);

} // namespace ormasto
