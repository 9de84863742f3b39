// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/experiments/CapacityDialog.h"

#include "lab/Capacity.h"
#include "tests/ui/ModalDriver.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

namespace ormasto {
namespace {

/* Five patterns of a 4 x 4 grid: four mutually orthogonal ones and the first again with a
   corner flipped, which spoils both of them. */
std::vector<std::vector<int>> Letters() {
    std::vector<std::vector<int>> rows;
    for (int r = 1; r <= 4; ++r) {
        std::vector<int> row;
        // The sign is the parity of the bits r and c share: r = 3, c = 5 share one bit and give
        // -1, while r = 3, c = 3 share two and give 1. Two different values of r agree in 8 of the
        // 16 columns, so their product sums to 0. Starting at r = 1 leaves out the row of r = 0,
        // which would be 1 everywhere.
        for (int c = 0; c < 16; ++c)
            row.push_back(std::popcount(static_cast<unsigned>(r & c)) % 2 == 0 ? 1 : -1);
        rows.push_back(row);
    }
    rows.push_back(rows[0]);
    // Column 0 shares no bit with any r, so this turns 1 into -1. The fifth row still agrees with
    // the first in 15 of 16 places, an overlap of 14/16.
    rows[4][0] = -rows[4][0];
    return rows;
}

// Gives each test a fresh dialog for a 4 x 4 network that holds the five patterns. Trials and seed
// are pinned so that a run can be repeated outside the dialog with the same numbers. Widgets are
// looked up by object name, so renaming one in the dialog breaks these tests.
class CapacityStored : public testing::Test {
protected:
    void SetUp() override {
        Dialog.findChild<QSpinBox*>("TrialsBox")->setValue(3);
        Dialog.findChild<QLineEdit*>("SeedEdit")->setText("9");
    }
    QComboBox* Patterns() const { return Dialog.findChild<QComboBox*>("PatternsBox"); }
    QSpinBox* Box(const char* name) const { return Dialog.findChild<QSpinBox*>(name); }

    CapacityDialog Dialog{nullptr, 4, 4,
                          std::make_shared<const std::vector<std::vector<int>>>(Letters())};
};

TEST_F(CapacityStored, AreOfferedOnlyWhereTheNetworkHasPatterns) {
    const CapacityDialog plain(nullptr, 4, 4);
    auto* box = plain.findChild<QComboBox*>("PatternsBox");
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0), "zufällig");
    ASSERT_EQ(Patterns()->count(), 2);
    EXPECT_EQ(Patterns()->itemText(0), "zufällig");
    EXPECT_EQ(Patterns()->itemText(1), "die gespeicherten");
    EXPECT_EQ(Patterns()->currentIndex(), 0);
    // Having patterns is not enough: as long as the random entry is selected, the setup carries
    // none.
    EXPECT_EQ(Dialog.Setup().Stored, nullptr);
}

TEST_F(CapacityStored, FixTheGridToTheNetworksAndRangeOverThem) {
    // Both values differ from what the switch must produce, so the checks below can't pass just
    // because the boxes were left alone.
    Box("ColumnsBox")->setValue(9);
    Box("ToBox")->setValue(30);
    Patterns()->setCurrentIndex(1);
    EXPECT_EQ(Box("ColumnsBox")->value(), 4);
    EXPECT_EQ(Box("RowsBox")->value(), 4);
    EXPECT_FALSE(Box("ColumnsBox")->isEnabled());
    EXPECT_FALSE(Box("RowsBox")->isEnabled());
    EXPECT_EQ(Box("FromBox")->value(), 1);
    EXPECT_EQ(Box("ToBox")->value(), 5);
    EXPECT_EQ(Box("StepBox")->value(), 1);
    ASSERT_NE(Dialog.Setup().Stored, nullptr);
    // Compared by content, because Letters() builds new rows on each call.
    EXPECT_EQ(*Dialog.Setup().Stored, Letters());

    Patterns()->setCurrentIndex(0);
    EXPECT_TRUE(Box("ColumnsBox")->isEnabled());
    EXPECT_TRUE(Box("RowsBox")->isEnabled());
    EXPECT_EQ(Dialog.Setup().Stored, nullptr);
}

TEST_F(CapacityStored, RunBesideRandomOnesAndSayHowManyAreHeld) {
    Patterns()->setCurrentIndex(1);
    Dialog.Start();
    // Noise and step factor are not set by the fixture, so the 10s here have to match what the
    // dialog starts with; trials and seed repeat SetUp().
    CapacitySetup setup{.Columns = 4,
                        .Rows = 4,
                        .PatternsFrom = 1,
                        .PatternsTo = 5,
                        .PatternsStep = 1,
                        .NoisePercent = 10,
                        .Trials = 3,
                        .StepFactor = 10,
                        .Seed = 9};
    // Runs while Stored is still null, which makes these the random rows. The same setup is then
    // reused with the patterns filled in.
    const std::vector<CapacityRow> random = RunCapacity(setup).Rows;
    setup.Stored = std::make_shared<const std::vector<std::vector<int>>>(Letters());
    std::vector<CapacityRow> expected = RunCapacity(setup).Rows;
    // Taken before the random rows are appended; afterwards back() would be the random row for P =
    // 5.
    const CapacityRow last = expected.back();
    // The dialog lists the stored rows first, so the order matters: indexes 0 to 4 are stored
    // patterns, 5 to 9 random ones, each for P = 1 to 5.
    expected.insert(expected.end(), random.begin(), random.end());
    ASSERT_EQ(Dialog.Rows().size(), 10u);
    EXPECT_EQ(CapacityCsv(Dialog.Rows(), setup), CapacityCsv(expected, setup));
    // The fifth pattern spoils the first: at P = 5 not all of them are held.
    EXPECT_LT(last.PerfectShare, 1);

    const QString status = Dialog.findChild<QLabel*>("Status")->text();
    EXPECT_TRUE(status.startsWith("5 Werte von P mit je 3 Versuchen an 16 Neuronen, die "
                                  "gespeicherten Muster und Zufallsmuster, Startwert 9.\n"
                                  "Bei P = 5 fehlerfrei erinnert im Mittel: "))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral(" der gespeicherten Muster, ")));

    EXPECT_EQ(Dialog.findChild<QChartView*>("Chart")->chart()->title(),
              "Wiedererkennung der gespeicherten Muster und von Zufallsmustern nach P/N");
    // The user's pair first, then the limit line, then the random pair.
    QList<QLineSeries*> lines;
    // The cast is unchecked and relies on the chart holding nothing but line series.
    for (QAbstractSeries* series : Dialog.findChild<QChartView*>("Chart")->chart()->series())
        lines.append(static_cast<QLineSeries*>(series));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0]->name(), "mittlere Überlappung m/N (gespeicherte Muster)");
    EXPECT_EQ(lines[1]->name(), "Anteil fehlerfrei erinnert (gespeicherte Muster)");
    EXPECT_EQ(lines[3]->name(), "mittlere Überlappung m/N (Zufallsmuster)");
    EXPECT_EQ(lines[4]->name(), "Anteil fehlerfrei erinnert (Zufallsmuster)");
    // Point p of each curve belongs to P = p + 1, so p = 4 compares expected[4] with the stored
    // curve and expected[9] with the random one.
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(lines[1]->points()[p], QPointF(expected[p].Load, expected[p].PerfectShare));
        EXPECT_EQ(lines[4]->points()[p],
                  QPointF(expected[5 + p].Load, expected[5 + p].PerfectShare));
    }
    EXPECT_NE(lines[0]->color(), lines[3]->color());

    QTemporaryDir folder;
    const QString file = folder.filePath("kapazitaet.csv");
    ASSERT_TRUE(Dialog.SaveTable(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string text = saved.readAll().toStdString();
    EXPECT_EQ(text, CapacityCsv(expected, setup));
    // The header is spelled out because the comparison above has CapacityCsv on both sides and
    // would not notice a changed column.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "P,P/N,mean_overlap,perfect_share,mean_updates,patterns");
}

TEST_F(CapacityStored, AskedForMoreThanThereAreGetAMessageAndKeepTheTable) {
    Dialog.Start();
    // A finished run with random patterns supplies the table that the refused run must leave in
    // place.
    const std::string table = CapacityCsv(Dialog.Rows());
    Patterns()->setCurrentIndex(1);
    // Has to follow the switch to the stored patterns, which sets this box to 5. Six is the
    // smallest value that is too large.
    Box("ToBox")->setValue(6);
    // Set up before Start(), because the message appears during that call and has to be answered
    // there.
    ModalDriver driver(ExpectMessage(
        "Die größte Musterzahl darf nicht größer als die Zahl der gespeicherten Muster sein."));
    Dialog.Start();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(CapacityCsv(Dialog.Rows()), table);
}

} // namespace
} // namespace ormasto
