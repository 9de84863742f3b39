// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/commands/FileDrops.h"

#include "ui/commands/NetFileCommands.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <optional>

namespace ormasto {

// Filters the window's drag enter and drop events: a drag with one usable file is accepted, and
// its drop goes out as the signal for the file's kind. As a child of the window, the filter is
// deleted with it.
FileDrops::FileDrops(QWidget& window) : QObject(&window) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    // A drag enter event is a drop event of its own kind.
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<DraggedFile> file = FileOfDrag(*drop->mimeData());
    if (!file)
        return true;
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        if (file->Kind == FileKind::NetFile)
            emit NetFileDropped(file->FileName);
        else
            emit PictureDropped(file->FileName);
    }
    // Both events end here, so the window's own handlers don't see them; drag moves and the rest
    // pass on above.
    return true;
}

} // namespace ormasto
