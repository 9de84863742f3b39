// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/GridArea.h"

#include "ui/widgets/GridImage.h"

#include <QScrollBar>

namespace ormasto {

GridArea::GridArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The window sizes the area itself; a scroll area's own minimum would hold the window
    // higher than a grid of few pixels.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    viewport()->setBackgroundRole(QPalette::Window);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidgetResizable(false);
    Grid = new GridImage;
    setWidget(Grid);
    // The surface covers the grid wholly; filling it with the background first is wasted work.
    Grid->setAutoFillBackground(false);
}

QSize GridArea::SizeFor(QSize grid, QSize room) const {
    const int across = horizontalScrollBar()->sizeHint().height();
    const int down = verticalScrollBar()->sizeHint().width();
    // A scroll bar takes room from the other side, which may then need its own bar as well.
    bool horizontal = false;
    bool vertical = false;
    QSize size;
    for (int pass = 0; pass < 3; ++pass) {
        size = (grid + QSize(vertical ? down : 0, horizontal ? across : 0)).boundedTo(room);
        horizontal = grid.width() > size.width() - (vertical ? down : 0);
        vertical = grid.height() > size.height() - (horizontal ? across : 0);
    }
    return size;
}

} // namespace ormasto
