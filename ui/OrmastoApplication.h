// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

class QTranslator;

namespace ormasto {

/* The application object. Every exception that escapes an event handler ends here and goes to
   the main window's error report, so none crosses Qt's event loop; the program goes on. */
class OrmastoApplication : public QApplication {
    Q_OBJECT

public:
    OrmastoApplication(int& argc, char** argv);
    ~OrmastoApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QTranslator* translator_;
};

} // namespace ormasto
