// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OrmastoApplication.h"
#include "ui/QIVRA.h"

#include <QDirIterator>
#include <QIcon>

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
    ormasto::OrmastoApplication application(argc, argv);
    application.setWindowIcon(ApplicationIcon());
    ormasto::TZOLTEGUI window;
    window.show();
    return application.exec();
}
