// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "ui/analysis/AnalysisWindow.h"
#include "ui/widgets/SimilarityMap.h"

#include <QTableWidget>

#include <vector>

namespace ormasto {
namespace {

/* The stored patterns of a 3 x 2 network, by neuron index: D(0, 1) = 2. */
const std::vector<int> P0{1, 1, 1, -1, -1, -1};
const std::vector<int> P1{1, -1, 1, -1, 1, -1};

class PatternPictures : public CommandTest {
protected:
    AnalysisWindow* Analysis() const { return window->findChild<AnalysisWindow*>(); }
    QTableWidget* Table() const { return Analysis()->findChild<QTableWidget*>("Patterns"); }
    QStringList Lines() const { return Analysis()->Text().split('\n', Qt::SkipEmptyParts); }
    QPixmap Picture(int k) const {
        return Table()->item(k, 0)->data(Qt::DecorationRole).value<QPixmap>();
    }

    /* By clicks, as a user would, so that the analysis follows. */
    void SetState(const std::vector<int>& values) {
        for (int i = 0; i < 6; ++i)
            if (net()->GetNeuron(i % 3, i / 3) != values[i])
                ClickCell(i % 3, i / 3);
    }

    /* P0 and P1 stored on 3 x 2 and learnt, the analysis open, the state P0 with neuron 4
       flipped. */
    void Prepared() {
        Create(3, 2);
        Run("InitialisereFundamentalmuster1", {Type("2")});
        for (int k = 0; k < 2; ++k) {
            SetState(k == 0 ? P0 : P1);
            Run("SetzealsFundamentalmuster1", {Type(QString::number(k))});
        }
        Run("LerneGewichteausFundamentalmustern1");
        Run("Analyseanzeigen1");
        SetState({1, 1, 1, -1, 1, -1});
        ASSERT_EQ(Table()->rowCount(), 2);
    }

    /* As the window system delivers it: a click, then the second press as a double click and
       its release; QTest's double click alone sends only the double click. */
    void DoubleClickRow(int k) {
        const QPoint centre = Table()->visualItemRect(Table()->item(k, 2)).center();
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(Table()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseRelease(Table()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }
};

TEST_F(PatternPictures, ADoubleClickOnARowShowsItsPatternAsTheMenuCommandDoes) {
    Prepared();
    const Snapshot start = Take();
    DoubleClickRow(1);
    const Snapshot clicked = Take();
    const QStringList clickedLines = Lines();
    EXPECT_EQ(clicked.state, net()->PatternText(1));
    ExpectGridShowsState();
    EXPECT_TRUE(clickedLines.contains("Zustand: gespeichertes Muster 1"))
        << clickedLines.join('|').toStdString();

    SetState({1, 1, 1, -1, 1, -1});
    ASSERT_EQ(Take(), start);
    Run("ZeigeMustervonFundamentalmuster1", {Type("1")});
    EXPECT_EQ(Take(), clicked);
    EXPECT_EQ(Lines(), clickedLines);

    DoubleClickRow(0);
    EXPECT_EQ(net()->StateText(), net()->PatternText(0));
    ExpectGridShowsState();
}

TEST_F(PatternPictures, EachRowShowsItsPatternMadeAnewOnlyWhenThePatternsChange) {
    Prepared();
    // Cells of 32 / 3 = 10 pixels inside a frame of one.
    const auto expectShows = [this](int k, const std::vector<int>& pattern) {
        const QImage picture = Picture(k).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(32, 22)) << k;
        EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(picture.pixel(31, 21), qRgb(0, 0, 0));
        for (int i = 0; i < 6; ++i)
            for (const QPoint corner : {QPoint(1, 1), QPoint(10, 10)})
                EXPECT_EQ(picture.pixel(QPoint(1 + 10 * (i % 3), 1 + 10 * (i / 3)) + corner -
                                        QPoint(1, 1)),
                          pattern[i] == 1 ? qRgb(0, 0, 255) : qRgb(255, 255, 255))
                    << "pattern " << k << ", neuron " << i;
    };
    expectShows(0, P0);
    expectShows(1, P1);

    const qint64 first = Picture(0).cacheKey();
    const qint64 second = Picture(1).cacheKey();
    ClickCell(0, 0);
    Run("Propagiere1");
    EXPECT_EQ(Picture(0).cacheKey(), first);
    EXPECT_EQ(Picture(1).cacheKey(), second);

    SetState(P1);
    Run("SetzealsFundamentalmuster1", {Type("0")});
    expectShows(0, P1);
    expectShows(1, P1);
    EXPECT_TRUE(Lines().contains("Ähnlichkeit der Muster: Muster 0 und 1 sind gleich; die "
                                 "Hebb-Regel kann sie nicht unterscheiden."));
    // A new network of the same size without patterns drops the pictures with the rows.
    Create(3, 2);
    EXPECT_EQ(Table()->rowCount(), 0);
}

TEST_F(PatternPictures, TheMostSimilarPairIsMarkedAndToldFromTwoPatternsOn) {
    Prepared();
    const auto* map = Analysis()->findChild<SimilarityMap*>("Similarity");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Shown().Count, 2);
    EXPECT_EQ(map->Shown().First, 0);
    EXPECT_EQ(map->Shown().Second, 1);
    EXPECT_EQ(map->Shown().Dot(0, 1), 2);
    EXPECT_FALSE(Analysis()->findChild<QWidget*>("SimilarityBox")->isHidden());
    EXPECT_TRUE(Lines().contains("Ähnlichkeit der Muster: Muster 0 und 1 stimmen zu 67 % "
                                 "überein; die Hebb-Regel kann sie verwechseln."));

    Run("InitialisereFundamentalmuster1", {Type("1")});
    EXPECT_TRUE(Analysis()->findChild<QWidget*>("SimilarityBox")->isHidden());
    for (const QString& line : Lines())
        EXPECT_FALSE(line.startsWith("Ähnlichkeit")) << line.toStdString();
    // The one pattern is all -1: the state, four neurons +1, is neither it nor its inverse.
    EXPECT_TRUE(Lines().contains(net()->Stable()
                                     ? "Zustand: Scheinzustand (kein gespeichertes "
                                       "Muster), am nächsten an Muster 0"
                                     : "Zustand: nicht stabil, am nächsten an Muster 0"))
        << Lines().join('|').toStdString();
    SetState({1, 1, 1, 1, 1, 1});
    EXPECT_TRUE(Lines().contains("Zustand: Inverse von Muster 0"))
        << Lines().join('|').toStdString();
}

TEST_F(PatternPictures, HundredsOfPatternsFitTheTableAndTheMap) {
    Create(12, 10, 10);
    Run("Analyseanzeigen1");
    Run("Zufallsmuster1", {Type("450")});
    ASSERT_EQ(Table()->rowCount(), 450);
    EXPECT_FALSE(Picture(449).isNull());
    const auto* map = Analysis()->findChild<SimilarityMap*>("Similarity");
    EXPECT_EQ(map->Shown().Count, 450);
    EXPECT_EQ(map->size(), QSize(SimilarityMap::MapSide, SimilarityMap::MapSide));
    // Random patterns of 120 neurons: the most similar of about 100 000 pairs share far more
    // than half of them.
    const int first = map->Shown().First, second = map->Shown().Second;
    ASSERT_GE(first, 0);
    EXPECT_GT(map->Shown().Dot(first, second) * map->Shown().Dot(first, second), 40 * 40);
    const QString told =
        QStringLiteral("Ähnlichkeit der Muster: Muster %1 und %2 ").arg(first).arg(second);
    bool found = false;
    for (const QString& line : Lines())
        found = found || line.startsWith(told);
    EXPECT_TRUE(found) << Lines().join('|').toStdString();
}

} // namespace
} // namespace ormasto
