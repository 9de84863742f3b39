// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/session/UndoItems.h"

#include "ui/session/UndoHistory.h"
#include "ui/widgets/BackgroundWork.h"
#include "ui/widgets/ShowMessage.h"

#include <QAction>
#include <QUndoStack>

namespace ormasto {

namespace {

/* Moves the history where there is a step and no background work runs; tells a restore that
   failed. */
void Step(const WindowState* target, const BackgroundWork& work, bool (UndoHistory::*move)(),
          UndoHistory& history) {
    if (!target || work.Busy() || (history.*move)())
        return;
    ShowMessage(QStringLiteral("Es fehlt der Speicher, um diesen Schritt zurückzuholen. Das "
                               "Netz bleibt, wie es ist."));
}

} // namespace

UndoItems MakeUndoItems(UndoHistory& history, const BackgroundWork& work, QObject* parent) {
    QUndoStack& stack = history.Stack();
    const UndoItems items{stack.createUndoAction(parent), stack.createRedoAction(parent)};
    // Triggered, an item asks the history through the window's report (UndoStep), which puts the
    // stack back where a restore fails for want of memory.
    QObject::disconnect(items.Undo, &QAction::triggered, &stack, &QUndoStack::undo);
    QObject::disconnect(items.Redo, &QAction::triggered, &stack, &QUndoStack::redo);
    items.Undo->setObjectName(QStringLiteral("Rckgngig1"));
    items.Redo->setObjectName(QStringLiteral("Wiederholen1"));
    // Connected after the stack's own handlers, so that these have the last word.
    const auto show = [items, &history, &stack, &work] {
        // Background work owns the network until it ends; the step it makes comes then.
        const bool idle = !work.Busy();
        items.Undo->setEnabled(idle && stack.canUndo());
        items.Undo->setText(stack.canUndo() ? QStringLiteral("Rückgängig: ") + stack.undoText()
                                            : QStringLiteral("Rückgängig"));
        items.Undo->setToolTip(history.CutText());
        items.Redo->setEnabled(idle && stack.canRedo());
        items.Redo->setText(stack.canRedo() ? QStringLiteral("Wiederholen: ") + stack.redoText()
                                            : QStringLiteral("Wiederholen"));
    };
    QObject::connect(&stack, &QUndoStack::indexChanged, items.Undo, show);
    QObject::connect(&stack, &QUndoStack::canUndoChanged, items.Undo, show);
    QObject::connect(&stack, &QUndoStack::canRedoChanged, items.Undo, show);
    QObject::connect(&stack, &QUndoStack::undoTextChanged, items.Undo, show);
    QObject::connect(&stack, &QUndoStack::redoTextChanged, items.Undo, show);
    QObject::connect(&history, &UndoHistory::CutChanged, items.Undo, show);
    QObject::connect(&work, &BackgroundWork::BusyChanged, items.Undo, show);
    show();
    return items;
}

void UndoStep(UndoHistory& history, const BackgroundWork& work) {
    Step(history.UndoTarget(), work, &UndoHistory::Undo, history);
}

void RedoStep(UndoHistory& history, const BackgroundWork& work) {
    Step(history.RedoTarget(), work, &UndoHistory::Redo, history);
}

} // namespace ormasto
