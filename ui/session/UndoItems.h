// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QObject;

namespace ormasto {

class BackgroundWork;
class UndoHistory;

/* The menu's items "Rückgängig" and "Wiederholen", made by the history's stack: each names the
   step it would take ("Rückgängig: Zustand stören") or has its plain caption while there is
   none, and is disabled then and while background work owns the network; the undo item's
   tooltip says why the history ends where it does. Triggered, an item does nothing by itself:
   the window takes the step (UndoStep, RedoStep) within its error report. */
struct UndoItems {
    QAction* Undo = nullptr;
    QAction* Redo = nullptr;
};

UndoItems MakeUndoItems(UndoHistory& history, const BackgroundWork& work, QObject* parent);

/* Takes the history a step back (UndoStep) or forth (RedoStep), its step restoring the window. A
   state that cannot be had for want of memory is told, and nothing changes; nothing happens while
   there is no such step or background work runs. */
void UndoStep(UndoHistory& history, const BackgroundWork& work);
void RedoStep(UndoHistory& history, const BackgroundWork& work);

} // namespace ormasto
