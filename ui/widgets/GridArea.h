// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollArea>

namespace ormasto {

class GridImage;

/* The main window's client area above the status bar: the grid at its top-left corner,
   unscrolled and without any frame while the area is as large as the grid, with scroll bars
   where it is smaller. Its background is the window's colour. */
class GridArea : public QScrollArea {
    Q_OBJECT

public:
    explicit GridArea(QWidget* parent = nullptr);

    GridImage* Image() const { return Grid; }

    /* The area's size that shows a grid of size `grid` within `room`: the grid's own size when
       it fits, else as much of the grid and of the scroll bars it then needs as fits. */
    QSize SizeFor(QSize grid, QSize room) const;

private:
    GridImage* Grid = nullptr;
};

} // namespace ormasto
