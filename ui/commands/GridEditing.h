// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/session/UndoHistory.h"

#include <QObject>
#include <QString>

#include <optional>

namespace ormasto {

class GridImage;
class Session;
struct Touched;

/* The main window's grid kept as the session's network has it, and the edits made on it: a
   press flips its cell's neuron, and every further cell that the drag enters then gets the state
   that the pressed cell received, the whole drag one step of the history. The tooltip names the
   neuron under the pointer; the mark shows the neuron that "Ein Schritt" updated. */
class GridEditing : public QObject {
    Q_OBJECT

public:
    GridEditing(GridImage& image, Session& session, UndoHistory& history);

    /* Paints the interior of cell (x, y) white for s = -1, blue for s = +1; nothing otherwise. */
    void PaintCell(int x, int y, int s);
    /* Paints every cell from the network's state; throws while there is no network. */
    void PaintState();
    /* Flips the cell and its neuron, the neuron first. */
    void Toggle(int x, int y);
    void Press(int x, int y);
    void Drag(int x, int y);
    void EndDrag() noexcept;
    /* The neuron marked on the grid; none: no mark. */
    void ShowMark(std::optional<StepMark> mark) noexcept;
    std::optional<StepMark> Mark() const { return Marked; }

signals:
    /* The line about the neuron marked; empty without one. */
    void MarkShown(const QString& line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow(const Touched& touched);

    GridImage& Image;
    Session& Current;
    UndoHistory& Steps;
    std::optional<int> DragState; // what a drag gives its cells; none between drags
    bool DragOpen = false;        // a drag's step has begun in the history
    std::optional<StepMark> Marked;
};

} // namespace ormasto
