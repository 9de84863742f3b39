// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include <QApplication>
#include <QScreen>

namespace ormasto {
namespace {

/* Run on small screens as well as the tests' usual one. */
class ScreenFit : public CommandTest {
protected:
    QRect Area() const { return window->screen()->availableGeometry(); }

    void ExpectOnTheScreen(const char* name) {
        auto* opened = window->findChild<QWidget*>(name);
        ASSERT_NE(opened, nullptr) << name;
        EXPECT_TRUE(opened->isVisible()) << name;
        const QRect frame = opened->frameGeometry();
        EXPECT_TRUE(Area().contains(frame))
            << name << " at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height() << " on " << Area().width() << "x" << Area().height();
    }

    /* The analysis, replay, phase diagram, basin and capacity windows opened one by one. */
    void ExpectEveryWindowOnTheScreen() {
        Create(10, 10, 20);
        Run("InitialisereFundamentalmuster1", {Type("1")});
        Run("SetzealsFundamentalmuster1", {Type("0")});
        Trigger("Analyseanzeigen1");
        ExpectOnTheScreen("AnalysisWindow");
        Trigger("Ablaufabspielen1");
        ExpectOnTheScreen("ReplayWindow");
        Trigger("Phasendiagramm1");
        ExpectOnTheScreen("PhaseDialog");
        Trigger("Einzugsbereich1");
        ExpectOnTheScreen("BasinDialog");
        EXPECT_TRUE(Area().contains(window->frameGeometry()));
        QRect frame;
        Run("Kapazittsexperiment1", {[&frame](QWidget* dialog) {
                frame = dialog->frameGeometry();
                PressKey(dialog, Qt::Key_Escape);
            }});
        EXPECT_TRUE(Area().contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
};

TEST_F(ScreenFit, EveryWindowBesideTheMainWindowLiesWhollyOnTheScreen) {
    ExpectEveryWindowOnTheScreen();
}

// Their text half as large again, the windows scroll where the screen is too small for them.
TEST_F(ScreenFit, EveryWindowLiesWhollyOnTheScreenInTheLargeDisplayToo) {
    Trigger("GrosseDarstellung1");
    ExpectEveryWindowOnTheScreen();
}

// Windows open as the large display is turned on grow with their text and stay on the screen.
TEST_F(ScreenFit, OpenWindowsStayOnTheScreenAsTheLargeDisplayIsTurnedOn) {
    Create(10, 10, 20);
    Run("InitialisereFundamentalmuster1", {Type("1")});
    Run("SetzealsFundamentalmuster1", {Type("0")});
    const char* const names[] = {"AnalysisWindow", "PhaseDialog", "BasinDialog"};
    for (const char* item : {"Analyseanzeigen1", "Phasendiagramm1", "Einzugsbereich1"})
        Trigger(item);
    Trigger("GrosseDarstellung1");
    QApplication::processEvents();
    for (const char* name : names)
        ExpectOnTheScreen(name);
}

TEST_F(ScreenFit, TheAnalysisWindowComesBackOntoTheScreen) {
    Trigger("Analyseanzeigen1");
    auto* analysis = window->findChild<QWidget*>("AnalysisWindow");
    ASSERT_NE(analysis, nullptr);
    // Open and pushed half off the screen, then opened again.
    analysis->move(Area().right() - 20, Area().bottom() - 20);
    Trigger("Analyseanzeigen1");
    ExpectOnTheScreen("AnalysisWindow");
    // Closed where no screen is, then opened again.
    analysis->hide();
    analysis->move(Area().right() + 2000, Area().bottom() + 2000);
    Trigger("Analyseanzeigen1");
    ExpectOnTheScreen("AnalysisWindow");
}

} // namespace
} // namespace ormasto
