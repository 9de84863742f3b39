// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include <QSignalSpy>

#include <string>

namespace ormasto {
namespace {

/* A key of the menu and the item it runs; `dialog`: the item opens a file dialog. */
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* item;
    bool dialog;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class Key : public CommandTest, public testing::WithParamInterface<KeyCase> {};

// Presses the real key in the window and counts how often the item fires, so a shortcut that is
// missing or handled twice is noticed.
TEST_P(Key, RunsItsItemOnce) {
    const KeyCase& c = GetParam();
    Create(3, 3, 20);
    QAction* item = Action(c.item);
    ASSERT_NE(item, nullptr);
    QSignalSpy triggered(item, &QAction::triggered);
    // Qt delivers a shortcut only in the active window, so the test waits until it is.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    {
        // Must exist before the key is pressed: an item with a file dialog blocks keyClick until a
        // step closes that dialog. The other items get no steps.
        ModalDriver driver(
            c.dialog ? std::vector<ModalDriver::Step>{[](QWidget* modal) { modal->close(); }}
                     : std::vector<ModalDriver::Step>{});
        QTest::keyClick(window.get(), c.key, c.modifiers);
        EXPECT_TRUE(driver.Done());
        EXPECT_FALSE(driver.TimedOut());
    }
    EXPECT_EQ(triggered.size(), 1);
    // The caption stays as it is; the menu shows the key beside it.
    EXPECT_FALSE(item->text().contains('\t'));
    // A Qt key and its modifiers combine into one key sequence, the form in which the action
    // stores its shortcut.
    EXPECT_EQ(item->shortcut(), QKeySequence(c.key | c.modifiers));
}

// F5 occurs alone and with Shift for two different items, so the modifiers must be matched as well
// as the key.
INSTANTIATE_TEST_SUITE_P(
    Menu, Key,
    testing::Values(KeyCase{"F5", Qt::Key_F5, Qt::NoModifier, "Propagiere1", false},
                    KeyCase{"F6", Qt::Key_F6, Qt::NoModifier, "N1Schritt1", false},
                    KeyCase{"ShiftF5", Qt::Key_F5, Qt::ShiftModifier, "Propagierebisstabil1",
                            false},
                    KeyCase{"CtrlS", Qt::Key_S, Qt::ControlModifier, "Netzspeichernunter1", true},
                    KeyCase{"CtrlO", Qt::Key_O, Qt::ControlModifier, "Netzffnen1", true},
                    KeyCase{"CtrlShiftA", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier,
                            "Analyseanzeigen1", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ormasto
