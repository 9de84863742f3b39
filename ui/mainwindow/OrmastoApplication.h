// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

#include <exception>

class QTranslator;

namespace ormasto {

/* The application object. Every exception that escapes an event handler ends here and is
   announced by Exception, so none crosses Qt's event loop; the program goes on. The main window
   reports it to the user. */
class OrmastoApplication : public QApplication {
    Q_OBJECT

public:
    OrmastoApplication(int& argc, char** argv);
    ~OrmastoApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

signals:
    /* An error escaped the handling of an event for sender; connected directly, so the error
       is still alive while the slot runs. */
    void Exception(QObject* sender, const std::exception_ptr& error);

private:
    QTranslator* Translator;
};

} // namespace ormasto
