// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the main window's menu as the program builds it, for the real-window tests to reach an
// item by its caption. One line a visible entry, fields apart by tabs:
//   bar   POSITION  CAPTION  OBJECTNAME  menu|command  enabled|disabled  LEFT  WIDTH
//   item  MENU      POSITION  CAPTION    OBJECTNAME   enabled|disabled  TOP   HEIGHT
//   status  HEIGHT
// A position counts the visible entries before it on the bar or in its menu, separators left
// out, enabled or not; the states are those of a window just started. LEFT and WIDTH place an
// entry on the bar of that window, TOP and HEIGHT an item in its open menu, in pixels.
#include "ui/mainwindow/OrmastoApplication.h"
#include "ui/mainwindow/QIVRA.h"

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

bool Listed(const QAction& action) {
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
    QMenuBar& bar = *window.menuBar();
    int barPosition = 0;
    for (QAction* entry : bar.actions()) {
        if (!Listed(*entry))
            continue;
        const QMenu* menu = entry->menu();
        const QRect onBar = bar.actionGeometry(entry);
        out << "bar\t" << barPosition++ << '\t' << entry->text() << '\t'
            << (menu ? menu->objectName() : entry->objectName()) << '\t'
            << (menu ? "menu" : "command") << '\t' << State(*entry) << '\t' << onBar.x() << '\t'
            << onBar.width() << '\n';
        if (!menu)
            continue;
        int position = 0;
        for (QAction* item : menu->actions()) {
            if (!Listed(*item))
                continue;
            const QRect inMenu = menu->actionGeometry(item);
            out << "item\t" << entry->text() << '\t' << position++ << '\t' << item->text() << '\t'
                << item->objectName() << '\t' << State(*item) << '\t' << inMenu.y() << '\t'
                << inMenu.height() << '\n';
        }
    }
    out << "status\t" << window.statusBar()->height() << '\n';
    return 0;
}
