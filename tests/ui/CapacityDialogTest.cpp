// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CapacityDialog.h"

#include "lab/Capacity.h"
#include "tests/ui/ModalDriver.h"

#include <QChart>
#include <QChartView>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ormasto {
namespace {

class Capacity : public testing::Test {
protected:
    void SetUp() override {
        Dialog.findChild<QSpinBox*>("FromBox")->setValue(2);
        Dialog.findChild<QSpinBox*>("ToBox")->setValue(6);
        Dialog.findChild<QSpinBox*>("StepBox")->setValue(2);
        Dialog.findChild<QSpinBox*>("TrialsBox")->setValue(4);
        Dialog.findChild<QLineEdit*>("SeedEdit")->setText("5");
    }
    CapacityDialog Dialog{nullptr, 4, 4};
};

TEST_F(Capacity, RunsTheLabsExperimentPlotsItAndSavesItsTable) {
    EXPECT_EQ(Dialog.findChild<QLineEdit*>("NoiseEdit")->text(), "10");
    EXPECT_FALSE(Dialog.findChild<QPushButton*>("SaveButton")->isEnabled());
    Dialog.Start();

    const std::vector<CapacityRow> expected = RunCapacity({.Columns = 4,
                                                           .Rows = 4,
                                                           .PatternsFrom = 2,
                                                           .PatternsTo = 6,
                                                           .PatternsStep = 2,
                                                           .NoisePercent = 10,
                                                           .Trials = 4,
                                                           .StepFactor = 10,
                                                           .Seed = 5})
                                                  .Rows;
    ASSERT_EQ(Dialog.Rows().size(), 3u);
    EXPECT_EQ(CapacityCsv(Dialog.Rows()), CapacityCsv(expected));
    EXPECT_TRUE(Dialog.findChild<QPushButton*>("SaveButton")->isEnabled());

    QChart* chart = Dialog.findChild<QChartView*>("Chart")->chart();
    const QList<QAbstractSeries*> series = chart->series();
    ASSERT_EQ(series.size(), 3);
    const auto points = [&](int s) { return static_cast<QLineSeries*>(series[s])->points(); };
    ASSERT_EQ(points(0).size(), 3);
    ASSERT_EQ(points(1).size(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(points(0)[r], QPointF(expected[r].Load, expected[r].MeanOverlap));
        EXPECT_EQ(points(1)[r], QPointF(expected[r].Load, expected[r].PerfectShare));
    }
    // The limit line stands upright at 0.138.
    ASSERT_EQ(points(2).size(), 2);
    EXPECT_EQ(points(2)[0].x(), CapacityDialog::TextbookLimit);
    EXPECT_EQ(points(2)[1].x(), CapacityDialog::TextbookLimit);
    EXPECT_LT(points(2)[0].y(), points(2)[1].y());

    QTemporaryDir folder;
    const QString file = folder.filePath("kapazitaet.csv");
    ASSERT_TRUE(Dialog.SaveTable(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), CapacityCsv(expected));
}

TEST_F(Capacity, ASaveThatFailsSaysSoAndWritesNothing) {
    Dialog.Start();
    QTemporaryDir folder;
    const QString file = folder.filePath("missing/kapazitaet.csv");
    ModalDriver driver(ExpectMessage("Die Tabelle konnte nicht gespeichert werden:\n" + file));
    EXPECT_FALSE(Dialog.SaveTable(file));
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(QFile::exists(file));
}

struct BadSetup {
    const char* name;
    const char* noise;
    const char* seed;
    int from, to;
    QString message;
    friend void PrintTo(const BadSetup& b, std::ostream* os) { *os << b.name; }
};

class CapacityInput : public Capacity, public testing::WithParamInterface<BadSetup> {};

TEST_P(CapacityInput, GetsAMessageAndKeepsTheTable) {
    Dialog.Start();
    const std::string table = CapacityCsv(Dialog.Rows());
    const BadSetup& bad = GetParam();
    Dialog.findChild<QLineEdit*>("NoiseEdit")->setText(bad.noise);
    Dialog.findChild<QLineEdit*>("SeedEdit")->setText(bad.seed);
    Dialog.findChild<QSpinBox*>("FromBox")->setValue(bad.from);
    Dialog.findChild<QSpinBox*>("ToBox")->setValue(bad.to);
    QString shown;
    ModalDriver driver([&shown](QWidget* box) {
        shown = MessageText(box);
        QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
    });
    Dialog.Start();
    EXPECT_TRUE(driver.Done());
    if (bad.message.isEmpty())
        EXPECT_FALSE(shown.isEmpty());
    else
        EXPECT_EQ(shown, bad.message);
    EXPECT_EQ(CapacityCsv(Dialog.Rows()), table);
}

INSTANTIATE_TEST_SUITE_P(Fields, CapacityInput,
                         testing::Values(BadSetup{"NoiseText", "zehn", "5", 2, 6, InvalidValues},
                                         BadSetup{"SeedText", "10", "fünf", 2, 6, InvalidValues},
                                         BadSetup{"NegativeSeed", "10", "-5", 2, 6, InvalidValues},
                                         // The lab's own message names the value.
                                         BadSetup{"NoiseAboveAll", "150", "5", 2, 6, QString()},
                                         BadSetup{"RangeBackwards", "10", "5", 6, 2, QString()}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ormasto
