// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "platform/Random.h"
#include "ui/analysis/AnalysisWindow.h"
#include "ui/session/UndoHistory.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <set>
#include <utility>
#include <vector>

namespace ormasto {
namespace {

using Cell = std::pair<int, int>;

class Painting : public CommandTest {
protected:
    QPoint Centre(Cell cell) const { return image->CellInterior(cell.first, cell.second).center(); }

    /* A press at the first point, the pointer moved with the button held through the others in
       turn, and the release at the last. */
    void Drag(const std::vector<QPoint>& path) {
        QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, path.front());
        for (std::size_t i = 1; i < path.size(); ++i)
            QTest::mouseMove(image, path[i]);
        QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, path.back());
    }

    std::set<Cell> ActiveCells() const {
        std::set<Cell> active;
        for (int y = 0; y <= net()->HighY(); ++y)
            for (int x = 0; x <= net()->HighX(); ++x)
                if (net()->GetNeuron(x, y) == 1)
                    active.insert({x, y});
        return active;
    }
};

/* A drag over a grid of 6 x 4 cells of 20 pixels. */
struct DragCase {
    const char* name;
    std::set<Cell> activeBefore;
    std::vector<QPoint> path; // in pixels; the first is the press
    std::set<Cell> activeAfter;
};

void PrintTo(const DragCase& c, std::ostream* out) {
    *out << c.name;
}

class DragTest : public Painting, public testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, GivesEveryCellEnteredTheStateOfThePressedOne) {
    const DragCase& c = GetParam();
    Create(6, 4, 20);
    for (const auto& [x, y] : c.activeBefore)
        ClickCell(x, y);
    ASSERT_EQ(ActiveCells(), c.activeBefore);
    const int stepsBefore = window->History().Stack().count();
    Drag(c.path);
    EXPECT_EQ(ActiveCells(), c.activeAfter);
    QCoreApplication::processEvents();
    ExpectGridShowsState();
    // However many cells it changed, the drag is one step, and undo takes all of it back.
    ASSERT_EQ(window->History().Stack().count(), stepsBefore + 1);
    EXPECT_EQ(window->History().Stack().undoText(), "Neuron umschalten");
    Trigger("Rckgngig1");
    EXPECT_EQ(ActiveCells(), c.activeBefore);
    ExpectGridShowsState();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DragTest,
    testing::Values(
        DragCase{"PressWithoutMovingIsAClick", {}, {{30, 30}}, {{1, 1}}},
        // One move from the first cell to the last: the cells between are passed, not skipped.
        DragCase{"FastMoveAlongARow",
                 {},
                 {{10, 50}, {110, 50}},
                 {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        // From an active cell every cell becomes inactive, and an inactive one stays so.
        DragCase{"ErasesFromAnActiveCell",
                 {{0, 0}, {1, 0}, {3, 0}, {2, 1}},
                 {{10, 10}, {50, 10}, {90, 10}},
                 {{2, 1}}},
        // Back over the cells already entered: each is set once, the pressed one not undone.
        DragCase{"BackAndForth",
                 {},
                 {{10, 10}, {50, 10}, {10, 10}, {50, 10}, {30, 10}},
                 {{0, 0}, {1, 0}, {2, 0}}},
        DragCase{"Diagonal", {}, {{9, 9}, {70, 70}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        // Outside the grid nothing is entered; back inside the drag goes on.
        DragCase{"OutAndBackIn", {}, {{10, 10}, {-40, 10}, {-40, 200}, {50, 70}}, {{0, 0}, {2, 3}}},
        // On the grid lines between cells a move enters nothing.
        DragCase{"AlongAGridLine", {}, {{10, 10}, {10, 20}, {110, 20}}, {{0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Painting, ADragEntersEachCellOnceAndNeverThePressedOne) {
    Create(6, 4, 20);
    QSignalSpy entered(image, &GridImage::CellDragged);
    Drag({Centre({0, 0}), Centre({2, 0}), Centre({0, 0}), Centre({2, 0})});
    ASSERT_EQ(entered.size(), 2);
    EXPECT_EQ(entered[0], QVariantList({1, 0}));
    EXPECT_EQ(entered[1], QVariantList({2, 0}));
    // The next drag enters them again.
    Drag({Centre({2, 0}), Centre({1, 0})});
    ASSERT_EQ(entered.size(), 3);
    EXPECT_EQ(entered[2], QVariantList({1, 0}));
    EXPECT_EQ(ActiveCells(), std::set<Cell>({{0, 0}}));
}

TEST_F(Painting, MovingWithoutAPressPaintsNothing) {
    Create(6, 4, 20);
    QTest::mouseMove(image, Centre({0, 0}));
    QTest::mouseMove(image, Centre({5, 3}));
    EXPECT_TRUE(ActiveCells().empty());
}

TEST_F(Painting, ADragWithoutANetworkShowsTheErrorReportOnce) {
    ModalDriver driver(ExpectMessage(ErrorReport));
    Drag({QPoint(1, 1), QPoint(3, 1)});
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(net(), nullptr);
}

TEST_F(Painting, AllInactiveClearsTheGridAndTheAnalysisFollows) {
    Create(6, 4, 20);
    // A pattern, so that the analysis tells the state by its distance.
    Run("InitialisereFundamentalmuster1", {Type("1")});
    Run("Analyseanzeigen1");
    const QString cleared = window->findChild<AnalysisWindow*>()->Text();
    Drag({Centre({0, 1}), Centre({5, 1})});
    net()->SetNeuron(3, 3, 7);
    ASSERT_NE(window->findChild<AnalysisWindow*>()->Text(), cleared);
    Run("AlleNeuroneninaktiv1");
    EXPECT_TRUE(ActiveCells().empty());
    EXPECT_EQ(net()->GetNeuron(3, 3), -1);
    QCoreApplication::processEvents();
    ExpectGridShowsState();
    EXPECT_EQ(window->findChild<AnalysisWindow*>()->Text(), cleared);
}

TEST_F(Painting, AllInactiveWithoutANetworkShowsTheErrorReport) {
    Run("AlleNeuroneninaktiv1", {ExpectMessage(ErrorReport)});
    EXPECT_EQ(net(), nullptr);
}

/* "Ein Schritt" on a network without weights, whose threshold decides every update. */
struct StepCase {
    const char* name;
    const char* threshold;
    const char* outcome;
};

void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

class StepMarkTest : public Painting, public testing::WithParamInterface<StepCase> {};

TEST_P(StepMarkTest, MarksTheUpdatedNeuronUntilTheNextClick) {
    const StepCase& c = GetParam();
    Create(6, 5, 20);
    Run("SetzeSchwellwertfralleNeuronen1", {Type(c.threshold)});
    Run("Analyseanzeigen1");
    auto* analysis = window->findChild<AnalysisWindow*>();
    const QString unmarked = analysis->Text();
    RandSeed(11);
    const int neuron = RandomRange(0, 30);
    RandSeed(11);
    Run("N1Schritt1");
    const QPoint cell(neuron % 6, neuron / 6);
    EXPECT_EQ(image->Marked(), std::optional(cell));
    EXPECT_FALSE(unmarked.contains("Letzter Schritt"));
    const QString line = QStringLiteral("Letzter Schritt: Neuron %1 (%2, %3), %4")
                             .arg(neuron)
                             .arg(cell.x())
                             .arg(cell.y())
                             .arg(c.outcome);
    EXPECT_TRUE(analysis->Text().endsWith(line + '\n')) << analysis->Text().toStdString();
    // The outline is drawn over the cell, never into the surface that records its colour.
    QCoreApplication::processEvents();
    ExpectGridShowsState();
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect interior = image->CellInterior(cell.x(), cell.y());
    EXPECT_NE(shown.pixel(interior.topLeft()), image->Surface().pixel(interior.topLeft()));
    EXPECT_EQ(shown.pixel(interior.center()), image->Surface().pixel(interior.center()));

    ClickCell((cell.x() + 1) % 6, cell.y());
    EXPECT_EQ(image->Marked(), std::nullopt);
    EXPECT_FALSE(analysis->Text().contains("Letzter Schritt")) << analysis->Text().toStdString();
    QCoreApplication::processEvents();
    const QImage after = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(after.pixel(interior.topLeft()), image->Surface().pixel(interior.topLeft()));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, StepMarkTest,
                         testing::Values(StepCase{"Flipped", "-1", "umgeschaltet"},
                                         StepCase{"Unchanged", "1", "unverändert"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Painting, AnyCommandEndsTheMarkAndUndoBringsItBack) {
    Create(6, 5, 20);
    Run("SetzeSchwellwertfralleNeuronen1", {Type("-1")});
    Run("N1Schritt1");
    const std::optional<QPoint> marked = image->Marked();
    ASSERT_TRUE(marked);
    // Opening the analysis window to read the step's line keeps it.
    Run("Analyseanzeigen1");
    EXPECT_EQ(image->Marked(), marked);
    EXPECT_TRUE(window->findChild<AnalysisWindow*>()->Text().contains("Letzter Schritt"));
    Run("AlleNeuroneninaktiv1");
    EXPECT_EQ(image->Marked(), std::nullopt);
    Trigger("Rckgngig1");
    EXPECT_EQ(image->Marked(), marked);
    Trigger("Rckgngig1");
    EXPECT_EQ(image->Marked(), std::nullopt);
    Trigger("Wiederholen1");
    EXPECT_EQ(image->Marked(), marked);
}

} // namespace
} // namespace ormasto
