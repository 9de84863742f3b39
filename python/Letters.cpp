// SPDX-License-Identifier: GPL-3.0-or-later
// Letters drawn as patterns, as the window draws them.
#include "import/Letters.h"
#include "python/Arrays.h"
#include "python/Bindings.h"
#include "python/Interrupt.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <pybind11/pybind11.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace py = pybind11;
using namespace py::literals;

namespace ormasto::binding {

namespace {

/* The letters need Qt's font machinery, which a QGuiApplication sets up; a Python process
   has none unless it brought its own, so one without a screen is made on first use. */
void RequireGuiApplication() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (QCoreApplication::instance())
        throw std::invalid_argument(
            "letters: this process has a Qt application without fonts (no QGuiApplication)");
    static int argc = 3;
    static char name[] = "ormasto", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    // Without a display the platform warns about its runtime folder; the module stays silent.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QGuiApplication application(argc, argv);
    qInstallMessageHandler(previous);
}

} // namespace

void InitLetters(py::module_& m) {
    m.def(
        "letters",
        [](const std::string& text, int columns, int rows) {
            RequireGuiApplication();
            const QString letters = QString::fromStdString(text);
            const auto patterns = Interruptible([&](const std::atomic<bool>* cancel) {
                return ormasto::LetterPatterns(letters, columns, rows, cancel);
            });
            return PatternArray(patterns, columns, rows);
        },
        "text"_a, "columns"_a, "rows"_a,
        "One pattern for every character of the text, drawn as the window draws letters, as an "
        "int8 array of shape (characters, rows, columns).");
}

} // namespace ormasto::binding
