// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/commands/GridEditing.h"

#include "model/Netz.h"
#include "ui/session/Session.h"
#include "ui/widgets/GridImage.h"

#include <QHelpEvent>
#include <QToolTip>

namespace ormasto {

namespace {

// The step of a click, and of a drag over many cells.
const QString DragStep = QStringLiteral("Neuron umschalten");

} // namespace

// Keeps the image in step with the session: a replaced network or a kept run repaints the whole
// grid, while a state change goes through Follow. The history reads the mark through a callback
// that captures this object, so it must not ask once this object is gone.
GridEditing::GridEditing(GridImage& image, Session& session, UndoHistory& history)
    : QObject(&image), Image(image), Current(session), Steps(history) {
    connect(&session, &Session::NetworkReplaced, this, &GridEditing::PaintState);
    connect(&session, &Session::RunKept, this, &GridEditing::PaintState);
    connect(&session, &Session::StateChanged, this, &GridEditing::Follow);
    history.SetMarkSource([this] { return Marked; });
    image.installEventFilter(this);
}

void GridEditing::Follow(const Touched& touched) {
    // Inverts what the cell shows instead of reading the network, which is right only while image
    // and network agreed before the flip.
    if (touched.Flipped)
        Image.PaintCell(touched.Flipped->x(), touched.Flipped->y(),
                        !Image.IsActive(touched.Flipped->x(), touched.Flipped->y()));
    else if (touched.State)
        PaintState();
}

void GridEditing::PaintCell(int x, int y, int s) {
    if (s == -1 || s == 1)
        Image.PaintCell(x, y, s == 1);
}

void GridEditing::PaintState() {
    const Net& net = Current.Network();
    Image.PaintCells([&net](int x, int y) { return net.GetNeuron(x, y); });
}

void GridEditing::Toggle(int x, int y) {
    Current.ToggleNeuron(x, y);
}

void GridEditing::Press(int x, int y) {
    // The press and the cells dragged over after it are one step, which the release ends.
    if (Current.Find()) {
        Steps.Begin();
        DragOpen = true;
    }
    Toggle(x, y);
    // Read after the toggle: a press on a neuron at -1 leaves 1 here, so the drag then flips only
    // cells that are not yet 1.
    DragState = Current.Network().GetNeuron(x, y);
}

void GridEditing::Drag(int x, int y) {
    if (DragState && Current.Network().GetNeuron(x, y) != *DragState)
        Toggle(x, y);
}

void GridEditing::EndDrag() noexcept {
    DragState.reset();
    // Without an open step only the drag state is cleared, so each End has its Begin from Press.
    if (DragOpen) {
        DragOpen = false;
        Steps.End(DragStep);
    }
}

void GridEditing::ShowMark(std::optional<StepMark> mark) noexcept {
    const Net* net = Current.Find();
    // A mark may outlive the network it was made for: with 100 neurons the numbers run from 0 to
    // 99, so a mark on 100 is dropped.
    if (!net || (mark && mark->Neuron >= net->NeuronCount()))
        mark.reset();
    Marked = mark;
    if (!mark) {
        Image.SetMarked(std::nullopt);
        emit MarkShown(QString());
        return;
    }
    const int x = net->IndexToX(mark->Neuron);
    const int y = net->IndexToY(mark->Neuron);
    Image.SetMarked(QPoint(x, y));
    emit MarkShown(
        QStringLiteral("Letzter Schritt: Neuron %1 (%2, %3), %4")
            .arg(mark->Neuron)
            .arg(x)
            .arg(y)
            .arg(mark->Flipped ? QStringLiteral("umgeschaltet") : QStringLiteral("unverändert")));
}

bool GridEditing::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &Image || event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const auto cell = Image.CellAt(help->pos());
    if (!Current.Find() || !cell) {
        QToolTip::hideText();
        return true;
    }
    // Counted row by row from 0: with 10 columns, cell (3, 2) is neuron 3 + 2 * 10 = 23.
    const int number = cell->x() + cell->y() * Image.Columns();
    // Given the cell's rectangle, Qt hides the tip as soon as the pointer leaves that cell.
    QToolTip::showText(
        help->globalPos(),
        QStringLiteral("Neuron Nr. %1 (x %2, y %3)").arg(number).arg(cell->x()).arg(cell->y()),
        &Image, Image.CellInterior(cell->x(), cell->y()));
    return true;
}

} // namespace ormasto
