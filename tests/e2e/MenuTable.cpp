// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the main window's menu as the program builds it, for the real-window tests to reach an
// item by its caption. One line a visible entry, fields apart by tabs:
//   bar   POSITION  CAPTION  OBJECTNAME  menu|command  enabled|disabled
//   item  MENU      POSITION  CAPTION    OBJECTNAME   enabled|disabled
//   status  HEIGHT
// A position counts the visible entries before it on the bar or in its menu, separators left
// out, enabled or not; the states are those of a window just started.
#include "ui/OrmastoApplication.h"
#include "ui/QIVRA.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QString State(const QAction& action) {
    return action.isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled");
}

bool Walked(const QAction& action) {
    return action.isVisible() && !action.isSeparator();
}

} // namespace

int main(int argc, char** argv) {
    // The menu and the status bar are built the same on every platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ormasto::OrmastoApplication application(argc, argv);
    // Whatever the window reads or writes of its settings stays out of the user's.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    ormasto::TZOLTEGUI window;
    window.layout()->activate();

    QTextStream out(stdout);
    int barPosition = 0;
    for (const QAction* entry : window.menuBar()->actions()) {
        if (!Walked(*entry))
            continue;
        const QMenu* menu = entry->menu();
        out << "bar\t" << barPosition++ << '\t' << entry->text() << '\t'
            << (menu ? menu->objectName() : entry->objectName()) << '\t'
            << (menu ? "menu" : "command") << '\t' << State(*entry) << '\n';
        if (!menu)
            continue;
        int position = 0;
        for (const QAction* item : menu->actions()) {
            if (Walked(*item))
                out << "item\t" << entry->text() << '\t' << position++ << '\t' << item->text()
                    << '\t' << item->objectName() << '\t' << State(*item) << '\n';
        }
    }
    out << "status\t" << window.statusBar()->height() << '\n';
    return 0;
}
