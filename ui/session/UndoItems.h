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
   the window restores the step's state first, as the history asks (UndoHistory::Undone). */
struct UndoItems {
    QAction* Undo = nullptr;
    QAction* Redo = nullptr;
};

UndoItems MakeUndoItems(UndoHistory& history, const BackgroundWork& work, QObject* parent);

} // namespace ormasto
