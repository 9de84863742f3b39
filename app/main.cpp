// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/CommandLine.h"
#include "ui/mainwindow/OrmastoApplication.h"
#include "ui/mainwindow/QIVRA.h"

#include <QDirIterator>
#include <QIcon>

#include <cstdio>

namespace {

// The icon in every size that the build rendered into the program's resources.
QIcon ApplicationIcon() {
    QIcon icon;
    QDirIterator pngs(":/icons", QDir::Files, QDirIterator::Subdirectories);
    while (pngs.hasNext())
        icon.addFile(pngs.next());
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    // The help, the version and a bad command line are only printed: they need no display.
    if (ormasto::EndsWithoutWindow(argc, argv))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ormasto::OrmastoApplication application(argc, argv);
    const ormasto::CommandLine line = ormasto::ReadCommandLine(application.arguments());
    if (line.ExitCode) {
        std::fputs(line.Text.toLocal8Bit().constData(), *line.ExitCode == 0 ? stdout : stderr);
        return *line.ExitCode;
    }
    application.setWindowIcon(ApplicationIcon());
    ormasto::TZOLTEGUI window;
    window.show();
    if (!line.NetFile.isEmpty())
        window.OpenNetFileLater(line.NetFile);
    return application.exec();
}
