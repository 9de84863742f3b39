// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include <QApplication>

namespace ormasto {
namespace {

using LargeDisplay = CommandTest;

TEST_F(LargeDisplay, EnlargesTheAddedWindowsAndLeavesTheMainWindowAsItIs) {
    QAction* large = Action("GrosseDarstellung1");
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(large->isCheckable());
    EXPECT_FALSE(large->isChecked());
    const QFont mainFont = window->font();
    Trigger("Analyseanzeigen1");
    auto* analysis = window->findChild<QWidget*>("AnalysisWindow");
    ASSERT_NE(analysis, nullptr);
    const double normal = QApplication::font(analysis).pointSizeF();
    ASSERT_GT(normal, 0);
    auto* table = analysis->findChild<QWidget*>("Patterns");
    ASSERT_NE(table, nullptr);
    EXPECT_DOUBLE_EQ(analysis->font().pointSizeF(), normal);

    Trigger("GrosseDarstellung1");
    EXPECT_TRUE(large->isChecked());
    EXPECT_DOUBLE_EQ(analysis->font().pointSizeF(), 1.5 * normal);
    EXPECT_DOUBLE_EQ(table->font().pointSizeF(), 1.5 * normal);
    EXPECT_EQ(window->font(), mainFont);
    // A window opened afterwards is large from the start.
    Trigger("Phasendiagramm1");
    auto* phase = window->findChild<QWidget*>("PhaseDialog");
    ASSERT_NE(phase, nullptr);
    EXPECT_DOUBLE_EQ(phase->font().pointSizeF(), 1.5 * normal);

    Trigger("GrosseDarstellung1");
    EXPECT_FALSE(large->isChecked());
    EXPECT_DOUBLE_EQ(analysis->font().pointSizeF(), normal);
    EXPECT_DOUBLE_EQ(phase->font().pointSizeF(), normal);
    EXPECT_EQ(window->font(), mainFont);
}

TEST_F(LargeDisplay, IsRememberedForTheNextStart) {
    Trigger("GrosseDarstellung1");
    window.reset();
    window = std::make_unique<TZOLTEGUI>();
    EXPECT_TRUE(Action("GrosseDarstellung1")->isChecked());
    Trigger("GrosseDarstellung1");
    window.reset();
    window = std::make_unique<TZOLTEGUI>();
    EXPECT_FALSE(Action("GrosseDarstellung1")->isChecked());
}

} // namespace
} // namespace ormasto
