// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/OrmastoApplication.h"

#include "platform/NumberText.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

namespace ormasto {

namespace {

// Goes through UCS-4 so that a separator outside the 16-bit range arrives as one whole character.
// Only the first character counts, and an empty one gives ".".
void ReadDecimalSeparator() {
    const QList<uint> separator = QLocale::system().decimalPoint().toUcs4();
    SetDecimalSeparator(separator.isEmpty() ? U'.' : static_cast<char32_t>(separator.front()));
}

} // namespace

// The translator is a child of the application and is deleted with it. If its file cannot be
// loaded it is not installed, and the start goes on.
OrmastoApplication::OrmastoApplication(int& argc, char** argv)
    : QApplication(argc, argv), Translator(new QTranslator(this)) {
    setApplicationName(QStringLiteral("Ormasto"));
    // The user interface is German whatever the locale, the toolkit's own buttons and the
    // command line's messages included.
    if (Translator->load(QStringLiteral("qtbase_de"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(Translator);
    ReadDecimalSeparator();
}

OrmastoApplication::~OrmastoApplication() = default;

bool OrmastoApplication::notify(QObject* receiver, QEvent* event) {
    // Read again before the event is passed on, so that handlers of the change already find the
    // new separator.
    if (event->type() == QEvent::LocaleChange)
        ReadDecimalSeparator();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        emit Exception(receiver, std::current_exception());
        return true;
    }
}

} // namespace ormasto
