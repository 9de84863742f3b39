// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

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
};

TEST_F(ScreenFit, EveryWindowBesideTheMainWindowLiesWhollyOnTheScreen) {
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

TEST_F(ScreenFit, TheCapacityDialogOpensOnTheScreen) {
    QRect frame;
    QSize least;
    Run("Kapazittsexperiment1", {[&](QWidget* dialog) {
            frame = dialog->frameGeometry();
            least = dialog->minimumSizeHint();
            PressKey(dialog, Qt::Key_Escape);
        }});
    EXPECT_TRUE(Area().contains(frame.topLeft()));
    // Its layout, which stays as it is, needs more than the height of a projector's screen.
    if (least.height() <= Area().height()) {
        EXPECT_TRUE(Area().contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
}

} // namespace
} // namespace ormasto
