// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/WindowFixture.h"

#include "platform/NumberText.h"
#include "storage/NetFile.h"

#include <QApplication>
#include <QMenuBar>
#include <QStatusBar>

#include <functional>
#include <new>
#include <stdexcept>

namespace ormasto {
namespace {

using MainWindow = WindowTest;

// Checks the main window as a user meets it: its start state, the answer to errors that escape an
// event handler, the German texts of the toolkit, a change of regional settings, and closing. The
// fixture supplies a shown window for each test. Errors are provoked by a click or by an event
// sent to a throwing object, while a ModalDriver created beforehand answers the box that opens
// during that call. The tests then ask the driver whether its steps were used up and no box had to
// be closed by force.
TEST_F(MainWindow, StartsWithCaptionPlaceClientAreaAndPanels) {
    EXPECT_EQ(QApplication::applicationName(), "Ormasto");
    EXPECT_EQ(window->windowTitle(), "QIVRA");
    EXPECT_EQ(window->pos(), QPoint(123, 193));
    // The status bar counts towards the 300 pixels and the menu bar does not. The expected top
    // edge is therefore the menu bar's own height, which depends on the style and font.
    const QRect client =
        window->centralWidget()->geometry().united(window->statusBar()->geometry());
    EXPECT_EQ(client, QRect(0, window->menuBar()->height(), 600, 300));

    QStatusBar* bar = window->statusBar();
    EXPECT_EQ(bar->objectName(), "myStatusBar");
    EXPECT_EQ(bar->height(), 17);
    EXPECT_FALSE(bar->isSizeGripEnabled());
    const QString texts[] = {"Neuronen -", "Fundamentalmuster -", "Propagierungsschritte -",
                             "Feldgröße -", "Schwellwert f.a. N. -"};
    const int widths[] = {100, 120, 160, 80, 80};
    // One less than the smallest possible position, so that a first panel at x = 0 still passes
    // the strict comparison.
    int left = -1;
    for (int i = 0; i < 5; ++i) {
        auto* panel = bar->findChild<QLabel*>(QString("Panel%1").arg(i));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->text(), texts[i]);
        EXPECT_EQ(panel->width(), widths[i]);
        EXPECT_GT(panel->x(), left) << "panels run left to right";
        left = panel->x();
    }

    // No grid yet: a 1 x 1 placeholder without a picture in the top-left corner.
    EXPECT_EQ(image->geometry(), QRect(0, 0, 1, 1));
    EXPECT_TRUE(image->Surface().isNull());
    EXPECT_EQ(net(), nullptr);
}

TEST_F(MainWindow, EveryErrorThatEscapesAHandlerShowsTheReportOnce) {
    // Three clicks with no network: each one shows the report, and the program goes on.
    ModalDriver driver(
        {ExpectMessage(ErrorReport), ExpectMessage(ErrorReport), ExpectMessage(ErrorReport)});
    // Three steps for three presses: a press without a box leaves a step over and Done() false,
    // while a fourth box would find no step and end in the safety timeout.
    for (int i = 0; i < 3; ++i)
        PressPixel(QPoint(0, 0));
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(image->Surface().isNull());
}

TEST_F(MainWindow, AnErrorFromAnyEventHandlerEndsInTheReport) {
    struct Throwing : QObject {
        bool event(QEvent*) override { throw std::runtime_error("not shown to the user"); }
    } receiver;
    ModalDriver driver(ExpectMessage(ErrorReport));
    QEvent event(QEvent::User);
    // sendEvent must return true although event() threw and returned nothing: the failed event
    // counts as handled. The box is answered while this call is still running, so the driver has
    // to exist before it.
    EXPECT_TRUE(QCoreApplication::sendEvent(&receiver, &event));
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
}

struct Escaping {
    const char* name;
    std::function<void()> raise;
    QString shown;
    // Lets the test framework print the case's name on a failure, since a std::function has no
    // readable form.
    friend void PrintTo(const Escaping& e, std::ostream* os) { *os << e.name; }
};

// WindowTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class EscapingError : public WindowTest, public testing::WithParamInterface<Escaping> {};

TEST_P(EscapingError, ShowsAFilesOwnMessageAndForAnythingElseTheReport) {
    struct Throwing : QObject {
        std::function<void()> raise;
        bool event(QEvent*) override {
            raise();
            return true;
        }
    } receiver;
    receiver.raise = GetParam().raise;
    ModalDriver driver(ExpectMessage(GetParam().shown));
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &event);
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
}

// The second StorageError also passes the line number 3, yet the expected text is the message
// alone, so the number must not be added to it again. The thrown 42 is no std::exception, so a
// handler for that type alone would miss it.
INSTANTIATE_TEST_SUITE_P(
    Errors, EscapingError,
    testing::Values(
        Escaping{"StorageError",
                 [] {
                     throw StorageError("Die Datei „netz.ormasto“ lässt sich nicht öffnen: Es "
                                        "gibt sie nicht.");
                 },
                 "Die Datei „netz.ormasto“ lässt sich nicht öffnen: Es gibt sie nicht."},
        Escaping{"StorageErrorWithItsLine",
                 [] { throw StorageError("Die Datei „a.ormasto“, Zeile 3: kaputt.", 3); },
                 "Die Datei „a.ormasto“, Zeile 3: kaputt."},
        Escaping{"LogicError", [] { throw std::logic_error("no network yet"); }, ErrorReport},
        Escaping{"OutOfMemory", [] { throw std::bad_alloc(); }, ErrorReport},
        Escaping{"NotAnException", [] { throw 42; }, ErrorReport}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindow, TheToolkitSpeaksGermanWhateverTheLocale) {
    // translate() returns the English source text when no translation is installed for the
    // context, so a missing German catalogue fails here.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), "Öffnen");
}

TEST_F(MainWindow, AChangeOfTheRegionalSettingsIsReadAgain) {
    // Set to a comma first, so that the point expected below can only come from reading the
    // settings again.
    SetDecimalSeparator(U',');
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(window.get(), &change);
    EXPECT_EQ(DecimalSeparator(), U'.');
}

TEST_F(MainWindow, EndeClosesTheWindow) {
    Trigger("Ende1");
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace ormasto
