// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "ui/experiments/CapacityDialog.h"

#include <QComboBox>
#include <QPushButton>

#include <vector>

namespace ormasto {
namespace {

using CapacityPatterns = CommandTest;

// Opens the capacity dialog once without a network, where the box has a single entry, and once
// with a 3 x 2 network holding two patterns, where a second entry appears. What the dialog then
// hands out must be one row per pattern, indexed by neuron, and opening and closing it must leave
// the network as it was.
TEST_F(CapacityPatterns, AreTheNetworksOwnByNeuronIndexAndOfferedOnlyWhereItHasSome) {
    Run("Kapazittsexperiment1", {[](QWidget* dialog) {
            EXPECT_EQ(dialog->findChild<QComboBox*>("PatternsBox")->count(), 1);
            QTest::mouseClick(dialog->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
        }});
    Create(3, 2, 10);
    Run("InitialisereFundamentalmuster1", {Type("2")});
    // Column 2 of row 1 is neuron 1 * 3 + 2 = 5, the one entry set to 1 in the expected second
    // row.
    ClickCell(2, 1); // neuron 5
    Run("SetzealsFundamentalmuster1", {Type("1")});
    const Snapshot before = Take();
    std::vector<std::vector<int>> stored;
    Run("Kapazittsexperiment1", {[&stored](QWidget* dialog) {
            auto* box = dialog->findChild<QComboBox*>("PatternsBox");
            ASSERT_EQ(box->count(), 2);
            box->setCurrentIndex(1);
            const StoredPatterns given = static_cast<CapacityDialog*>(dialog)->Setup().Stored;
            ASSERT_NE(given, nullptr);
            // Copies the rows, since they are compared only after the dialog has closed.
            stored = *given;
            QTest::mouseClick(dialog->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
        }});
    const std::vector<int> none(6, -1);
    std::vector<int> corner(6, -1);
    corner[5] = 1;
    EXPECT_EQ(stored, (std::vector<std::vector<int>>{none, corner}));
    EXPECT_EQ(Take(), before);
}

} // namespace
} // namespace ormasto
