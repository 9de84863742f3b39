// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "ui/experiments/PhaseDialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

namespace ormasto {
namespace {

using PhaseWindow = CommandTest;

// Drives the phase diagram dialog through the main window's command. The dialog opens without
// blocking, takes its columns and rows from the network, fills its table on request and leaves the
// network's snapshot as it was. Asking again reuses the open dialog; closing it destroys it, so
// the next one starts with an empty table.
TEST_F(PhaseWindow, TheDiagramOpensBesideTheWindowWithItsGridAndLeavesTheNetworkAlone) {
    Create(7, 5, 10);
    ClickCell(1, 1);
    const Snapshot before = Take();
    Run("Phasendiagramm1"); // no modal box: the window stays free
    // Turns null when the dialog is destroyed, which the wait after the close relies on.
    QPointer<PhaseDialog> dialog = window->findChild<PhaseDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Phasendiagramm");
    EXPECT_EQ(dialog->findChild<QSpinBox*>("ColumnsBox")->value(), 7);
    EXPECT_EQ(dialog->findChild<QSpinBox*>("RowsBox")->value(), 5);

    // The lower ends and the steps stay at the dialog's defaults, which gives 3 x 3 = 9 rows.
    dialog->findChild<QSpinBox*>("ToBox")->setValue(3);
    dialog->findChild<QLineEdit*>("TemperatureToEdit")->setText("0.2");
    dialog->findChild<QSpinBox*>("TrialsBox")->setValue(2);
    QTest::mouseClick(dialog->findChild<QPushButton*>("StartButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->Rows().size(), 9u); // P = 1, 2, 3 at T = 0, 0.1, 0.2
    EXPECT_EQ(Take(), before);

    // Asked again, the open dialog comes forward with its table.
    Run("Phasendiagramm1");
    EXPECT_EQ(window->findChildren<PhaseDialog*>().size(), 1);
    EXPECT_EQ(dialog->Rows().size(), 9u);

    QTest::mouseClick(dialog->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }));
    Run("Phasendiagramm1");
    ASSERT_EQ(window->findChildren<PhaseDialog*>().size(), 1);
    EXPECT_TRUE(window->findChild<PhaseDialog*>()->Rows().empty());
}

} // namespace
} // namespace ormasto
