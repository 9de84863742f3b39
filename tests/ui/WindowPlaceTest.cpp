// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/WindowPlace.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace ormasto {
namespace {

/* A screen of the given pixels at a scale factor, in the logical pixels a window is placed in,
   less a panel of 32 pixels along its bottom. */
QRect Available(int width, int height, int scale) {
    return {0, 0, width / scale, height / scale - 32 / scale};
}

struct PlaceCase {
    int width;
    int height;
    int scale;
    QRect owner;
    QSize frame;
    friend void PrintTo(const PlaceCase& c, std::ostream* os) {
        *os << c.width << "x" << c.height << "@" << c.scale << " owner " << c.owner.x() << ","
            << c.owner.y() << " " << c.owner.width() << "x" << c.owner.height() << " frame "
            << c.frame.width() << "x" << c.frame.height();
    }
};

class PlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTest, TheFrameLiesWhollyOnTheScreenAndBesideTheOwnerWhereThereIsRoom) {
    const PlaceCase& c = GetParam();
    const QRect screen = Available(c.width, c.height, c.scale);
    const QRect placed(PlaceBeside(c.owner, c.frame, screen), c.frame);
    // Along a side longer than the screen the frame starts where the screen does.
    if (c.frame.width() > screen.width())
        EXPECT_EQ(placed.left(), screen.left());
    else
        EXPECT_TRUE(placed.left() >= screen.left() && placed.right() <= screen.right())
            << placed.x();
    if (c.frame.height() > screen.height())
        EXPECT_EQ(placed.top(), screen.top());
    else
        EXPECT_TRUE(placed.top() >= screen.top() && placed.bottom() <= screen.bottom())
            << placed.y();
    const int needed = c.frame.width() + 12; // the gap beside the owner
    const bool room =
        screen.right() - c.owner.right() >= needed || c.owner.left() - screen.left() >= needed;
    if (room && c.frame.height() <= screen.height()) {
        EXPECT_FALSE(placed.intersects(c.owner)) << placed.x() << "," << placed.y();
    }
}

std::vector<PlaceCase> PlaceCases() {
    std::vector<PlaceCase> cases;
    const QSize screens[] = {{1024, 768}, {1280, 800}, {1920, 1080}};
    // The main window where it starts, moved to the right, off the bottom right, and filling
    // the screen; the analysis window, the replay window, an experiment dialog.
    const QRect owners[] = {
        {123, 193, 600, 450}, {700, 100, 620, 500}, {900, 700, 600, 500}, {0, 0, 1024, 736}};
    const QSize frames[] = {{460, 620}, {520, 360}, {900, 700}, {2000, 1400}};
    for (const QSize screen : screens)
        for (const int scale : {1, 2})
            for (const QRect& owner : owners)
                for (const QSize frame : frames)
                    cases.push_back({screen.width(), screen.height(), scale, owner, frame});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Screens, PlaceTest, testing::ValuesIn(PlaceCases()));

// Without room beside it, the window covers as little of the owner as it can: on a projector's
// screen the analysis window once hid the main window's menu bar.
TEST(WindowPlace, OverTheOwnerAgainstTheEdgeOfItsRoomierSide) {
    const QRect screen(0, 0, 1024, 736);
    EXPECT_EQ(PlaceBeside(QRect(123, 193, 600, 450), QSize(460, 620), screen), QPoint(564, 116));
    EXPECT_EQ(PlaceBeside(QRect(400, 50, 600, 450), QSize(460, 620), screen), QPoint(0, 50));
}

TEST(WindowPlace, KeepInsideMovesOnlyAsFarAsItTakes) {
    const QRect screen(0, 0, 1024, 736);
    EXPECT_EQ(KeepInside(QRect(100, 100, 300, 200), screen), QPoint(100, 100));
    EXPECT_EQ(KeepInside(QRect(900, 100, 300, 200), screen), QPoint(724, 100));
    EXPECT_EQ(KeepInside(QRect(-50, 700, 300, 200), screen), QPoint(0, 536));
    EXPECT_EQ(KeepInside(QRect(5000, -5000, 300, 200), screen), QPoint(724, 0));
}

TEST(WindowPlace, AWindowOpensBesideItsOwnerAndComesBackOntoTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.resize(area.width() / 3, area.height() / 2);
    owner.move(area.topLeft() + QPoint(10, 10));
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QWidget window(&owner, Qt::Window);
    window.resize(area.width() / 3, area.height() / 3);
    OpenBeside(window, owner, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    EXPECT_FALSE(window.frameGeometry().intersects(owner.frameGeometry()));

    window.hide();
    window.move(area.right() + 500, area.bottom() + 500);
    OpenBeside(window, owner, false);
    EXPECT_TRUE(area.contains(window.frameGeometry()));

    window.hide();
    window.resize(area.size() * 2);
    OpenBeside(window, owner, false);
    EXPECT_TRUE(area.contains(window.frameGeometry()));
}

/* A window whose content is a long wrapped text above a block of the given least height. The
   text is made of unbreakable entries, like a legend's, for which a label asks too little
   height of its own. */
struct TextAndBlock {
    QWidget Window;
    QLabel* Text = nullptr;
    QWidget* Block = nullptr;

    explicit TextAndBlock(int blockHeight) {
        QVBoxLayout* layout = ScrollingLayout(Window);
        Text = new QLabel(QStringLiteral("Muster\u00a00\u00a0(H) ").repeated(30));
        Text->setWordWrap(true);
        Block = new QWidget;
        Block->setMinimumSize(100, blockHeight);
        layout->addWidget(Text);
        layout->addWidget(Block);
    }

    int ScrollRange() const {
        return Window.findChild<QScrollArea*>(QStringLiteral("Scrolling"))
            ->verticalScrollBar()
            ->maximum();
    }
};

TEST(WindowPlace, AWindowGrowsToItsContentWhereTheScreenHasRoomAndScrollsNot) {
    TextAndBlock shown(100);
    shown.Window.resize(300, 50);
    shown.Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.Window));
    QApplication::processEvents();
    EXPECT_EQ(shown.ScrollRange(), 0);
    EXPECT_LE(shown.Text->geometry().bottom(), shown.Block->geometry().top());
}

// Squeezed below what its content needs, the wrapped text keeps its lines and the window
// scrolls; it neither overlaps the block nor runs off the screen.
TEST(WindowPlace, ContentTallerThanTheScreenScrollsAndNothingInItOverlaps) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TextAndBlock shown(area.height());
    shown.Window.resize(300, 200);
    shown.Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.Window));
    QApplication::processEvents();
    EXPECT_LE(shown.Window.height(), area.height());
    EXPECT_GT(shown.ScrollRange(), 0);
    EXPECT_GE(shown.Text->height(), shown.Text->heightForWidth(shown.Text->width()));
    EXPECT_LE(shown.Text->geometry().bottom(), shown.Block->geometry().top());
    // Whole, and inside what scrolls, so that it can be scrolled to.
    EXPECT_GE(shown.Block->height(), shown.Block->minimumHeight());
    EXPECT_LT(shown.Block->geometry().bottom(), shown.Block->parentWidget()->height());
}

} // namespace
} // namespace ormasto
