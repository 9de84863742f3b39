// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "ui/experiments/BasinDialog.h"

#include <QPushButton>
#include <QSpinBox>

namespace ormasto {
namespace {

using BasinCommand = CommandTest;

// The error report must come both with no network at all and with a network that has no patterns,
// and neither time may a dialog be left behind.
TEST_F(BasinCommand, WithoutANetworkOrPatternsShowsTheErrorReport) {
    Run("Einzugsbereich1", {ExpectMessage(ErrorReport)});
    EXPECT_EQ(window->findChild<BasinDialog*>(), nullptr);
    Create(3, 2);
    const Snapshot before = Take();
    Run("Einzugsbereich1", {ExpectMessage(ErrorReport)});
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(window->findChild<BasinDialog*>(), nullptr);
}

TEST_F(BasinCommand, StaysOpenBesideTheWindowAndLeavesTheNetworkAlone) {
    Create(7, 5, 10);
    Run("InitialisereFundamentalmuster1", {Type("2")});
    Run("SetzealsFundamentalmuster1", {Type("0")});
    Run("LerneGewichteausFundamentalmustern1");
    // Moves the state off the stored pattern, so that the comparison with `before` would notice a
    // state put back to a pattern.
    ClickCell(1, 1);
    const Snapshot before = Take();
    Run("Einzugsbereich1");
    auto* dialog = window->findChild<BasinDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Einzugsbereich");
    // Half of the 7 x 5 = 35 neurons, rounded down.
    EXPECT_EQ(dialog->findChild<QSpinBox*>("ToBox")->value(), 17);
    dialog->findChild<QSpinBox*>("TrialsBox")->setValue(3);
    QTest::mouseClick(dialog->findChild<QPushButton*>("StartButton"), Qt::LeftButton);
    // The distances 0 to 17 in steps of 1 make 18 rows. They are read right after the click, so
    // the experiment must have ended by then.
    EXPECT_EQ(dialog->Rows().size(), 18u);
    EXPECT_EQ(Take(), before);

    // A second time it brings up the same dialog.
    Run("Einzugsbereich1");
    EXPECT_EQ(window->findChildren<BasinDialog*>().size(), 1);
    QTest::mouseClick(dialog->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    // The dialog goes only once the event loop has run, so its end is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<BasinDialog*>() == nullptr; }));
}

} // namespace
} // namespace ormasto
