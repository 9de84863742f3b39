// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/mainwindow/QIVRA.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <functional>

namespace ormasto {

/* Runs the menu item and answers the one modal widget it opens with `answer`, as the window
   benchmarks drive the program through its menu. */
inline void Run(TZOLTEGUI& window, const char* item, const std::function<void(QWidget*)>& answer) {
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll.stop();
        answer(modal);
    });
    poll.start();
    window.findChild<QAction*>(item)->trigger();
}

} // namespace ormasto
