// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/WindowFixture.h"

#include <QHelpEvent>
#include <QMenuBar>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolTip>

namespace ormasto {
namespace {

using GridView = WindowTest;

// Exercises the grid picture of the main window together with the network behind it: size and
// layout, scrolling, clicks, repainting, refused sizes and tool tips. Make builds a network and
// its picture from columns, rows and field size in pixels. A click on a cell changes both the
// neuron and the picture, whereas SetNeuron changes the network alone and setzeFeld the picture
// alone, so AktMuster has to bring them together before ExpectGridShowsState can hold. Tests that
// depend on the screen work out their grid from the room it leaves at run time.
TEST_F(GridView, MakeNetDrawsAWhiteGridWithLinesAfterEveryCell) {
    Make(3, 2, 50);
    ASSERT_NE(net(), nullptr);
    EXPECT_EQ(net()->NeuronCount(), 6);
    EXPECT_EQ(image->Surface().size(), QSize(150, 100));
    EXPECT_EQ(image->Surface().format(), QImage::Format_RGB32);
    ExpectGridShowsState();
    // The first column and row have no line in front of them, so they are a pixel wider.
    EXPECT_EQ(image->CellInterior(0, 0), QRect(0, 0, 50, 50));
    // At field size 50 the lines lie on pixels 50 and 100, so column 1 covers the 49 pixels from
    // 51 to 99.
    EXPECT_EQ(image->CellInterior(1, 1), QRect(51, 51, 49, 49));
    EXPECT_EQ(Panel(0), "Neuronen: 6");
    EXPECT_EQ(Panel(3), "Feldgröße 50");
}

TEST_F(GridView, WindowFitsTheGridWithTheStatusBarRightBelow) {
    struct Case {
        int x, y, fs;
    };
    // Never narrower than the client area of a window 600 pixels wide from frame to frame.
    const int narrowest = 600 - (window->frameGeometry().width() - window->width());
    // The grids are 150, 1000 and 7 pixels wide: the first and last fall below the minimum and get
    // the window's narrowest width, the middle one sets the width itself.
    for (const Case c : {Case{3, 2, 50}, Case{20, 3, 50}, Case{7, 7, 1}}) {
        Make(c.x, c.y, c.fs);
        // Lets the pending resize and layout events take effect before any geometry is read.
        QCoreApplication::processEvents();
        const int width = std::max(c.x * c.fs, narrowest);
        const QWidget* client = window->centralWidget();
        EXPECT_EQ(image->geometry(), QRect(0, 0, c.x * c.fs, c.y * c.fs));
        EXPECT_EQ(client->size(), QSize(width, c.y * c.fs)) << c.x;
        // QRect::bottom() is the last row inside the rectangle, so one more is the first row below
        // the grid.
        EXPECT_EQ(window->statusBar()->geometry(),
                  QRect(client->x(), client->geometry().bottom() + 1, width, 17));
    }
}

/* The room for the grid that the screen leaves beside the window's frame, menu and status bar. */
QSize GridRoom(const TZOLTEGUI& window) {
    // The difference between the two rectangles is what the window manager adds around the window,
    // which is known only at run time.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    return window.screen()->availableGeometry().size() - frame -
           QSize(0, window.menuBar()->height() + 17);
}

// A grid size given as a function of the free room, since the screen is not known when the cases
// are listed. The plain function pointer takes only lambdas without captures.
struct Beyond {
    const char* name;
    QSize (*grid)(QSize room); // in pixels, at field size 1
    bool horizontal, vertical; // the scroll bars expected
    friend void PrintTo(const Beyond& b, std::ostream* os) { *os << b.name; }
};

class GridBeyondTheScreen : public WindowTest, public testing::WithParamInterface<Beyond> {};

// With field size 1 a cell is one pixel, so the pixel size from the case can be passed directly as
// columns and rows.
TEST_P(GridBeyondTheScreen, ScrollsInAWindowWithinTheScreen) {
    const Beyond b = GetParam();
    const QSize grid = b.grid(GridRoom(*window));
    Make(grid.width(), grid.height(), 1);
    QCoreApplication::processEvents();
    const auto* area = qobject_cast<const QScrollArea*>(window->centralWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    EXPECT_EQ(area->horizontalScrollBar()->isVisible(), b.horizontal);
    EXPECT_EQ(area->verticalScrollBar()->isVisible(), b.vertical);
    // The side without a scroll bar shows the whole grid, the height no more than it.
    const QSize shown = area->viewport()->size();
    // The width may exceed the grid's, because the window has a minimum width; the height has none
    // and must match exactly.
    if (!b.horizontal) {
        EXPECT_GE(shown.width(), grid.width());
    }
    if (!b.vertical) {
        EXPECT_EQ(shown.height(), grid.height());
    }
    EXPECT_EQ(window->statusBar()->y(), window->centralWidget()->geometry().bottom() + 1);
}

// One pixel too many in one direction brings both scroll bars: the first bar takes space from the
// other direction, which was already filled to the last pixel. "WiderAndLow" and "HigherAndNarrow"
// leave ample space across, so the one bar does not call up the other.
INSTANTIATE_TEST_SUITE_P(
    Grids, GridBeyondTheScreen,
    testing::Values(
        Beyond{"FillingTheScreen", [](QSize room) { return room; }, false, false},
        Beyond{"OnePixelTooWide", [](QSize room) { return room + QSize(1, 0); }, true, true},
        Beyond{"OnePixelTooHigh", [](QSize room) { return room + QSize(0, 1); }, true, true},
        Beyond{"WiderAndLow", [](QSize room) { return QSize(room.width() + 100, 100); }, true,
               false},
        Beyond{"HigherAndNarrow", [](QSize room) { return QSize(300, room.height() + 100); }, false,
               true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridView, AClickInAScrolledGridFlipsTheCellUnderThePointer) {
    const QSize room = GridRoom(*window);
    const int fs = 10;
    // The grid must overflow the room in both directions. With a room 1005 pixels wide this gives
    // 100 + 30 = 130 columns, or 1300 pixels, 295 too many.
    const int columns = room.width() / fs + 30;
    const int rows = room.height() / fs + 20;
    Make(columns, rows, fs);
    QCoreApplication::processEvents();
    auto* area = qobject_cast<QScrollArea*>(window->centralWidget());
    ASSERT_NE(area, nullptr);
    // The maximum is known only after the layout has run, which is why the events are processed
    // first.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    const QPoint scrolled(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    ASSERT_GT(scrolled.x(), 0);
    ASSERT_GT(scrolled.y(), 0);

    // The last cell lies at the far corner of the viewport, where the user sees it.
    const QPoint centre = image->CellInterior(columns - 1, rows - 1).center();
    // CellInterior counts from the corner of the whole picture; taking off the scrolled distance
    // gives the place in the visible part.
    const QPoint inViewport = centre - scrolled;
    ASSERT_TRUE(area->viewport()->rect().contains(inViewport));
    // The click goes to the native window, not to the picture, so that Qt itself finds the widget
    // under the pointer and the scroll offset takes part in the result.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      area->viewport()->mapTo(window.get(), inViewport));
    EXPECT_EQ(net()->GetNeuron(columns - 1, rows - 1), 1);
    EXPECT_TRUE(image->IsActive(columns - 1, rows - 1));
    EXPECT_FALSE(image->IsActive(columns - 2, rows - 1));
    EXPECT_FALSE(image->IsActive(columns - 1, rows - 2));
    // With the clicked neuron set back, the loop can demand -1 everywhere and so proves that no
    // other neuron flipped in the whole grid.
    net()->SetNeuron(columns - 1, rows - 1, -1);
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y)
            ASSERT_EQ(net()->GetNeuron(x, y), -1) << x << ", " << y;
}

// One press on the 3 x 2 grid of field size 50, with the cell that it should hit.
struct Press {
    const char* name;
    QPoint pixel;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    int column, row; // the cell that flips, -1 for none
    friend void PrintTo(const Press& p, std::ostream* os) { *os << p.name; }
};

class PressTest : public WindowTest, public testing::WithParamInterface<Press> {};

// Compares the network and the picture after one press, then presses the same cell again at its
// far corner and expects the first picture back, pixel for pixel.
TEST_P(PressTest, FlipsExactlyTheCellUnderThePointerAndItsNeuron) {
    const Press p = GetParam();
    Make(3, 2, 50);
    // A QImage copy shares its pixels only until one side is written to, so this keeps the picture
    // from before the press.
    const QImage before = image->Surface();
    PressPixel(p.pixel, p.button, p.modifiers);
    ExpectGridShowsState();
    // For a press on a line the column is -1, which no x equals, so the same loop then expects
    // every neuron to be inactive.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(net()->GetNeuron(x, y), x == p.column && y == p.row ? 1 : -1) << x << y;
    // A press on a line names no cell, so there is nothing to press a second time.
    if (p.column < 0) {
        EXPECT_EQ(image->Surface(), before);
        return;
    }
    // A second press anywhere in the cell flips it back.
    QTest::mouseClick(image, p.button, p.modifiers,
                      image->CellInterior(p.column, p.row).bottomRight());
    EXPECT_EQ(image->Surface(), before);
    EXPECT_EQ(net()->GetNeuron(p.column, p.row), -1);
}

// With lines on x = 50, x = 100 and y = 50, pixel (75, 20) falls into column 1, row 0, and (149,
// 99) into the last cell. The cases with other buttons and modifiers show that these make no
// difference, and a pixel on a line belongs to neither neighbour.
INSTANTIATE_TEST_SUITE_P(
    Presses, PressTest,
    testing::Values(
        Press{"InsideCell", {75, 20}, Qt::LeftButton, Qt::NoModifier, 1, 0},
        Press{"TopLeftPixel", {0, 0}, Qt::LeftButton, Qt::NoModifier, 0, 0},
        Press{"LastPixel", {149, 99}, Qt::LeftButton, Qt::NoModifier, 2, 1},
        Press{"RightButtonWithShift", {120, 70}, Qt::RightButton, Qt::ShiftModifier, 2, 1},
        Press{"MiddleButtonWithCtrl", {10, 60}, Qt::MiddleButton, Qt::ControlModifier, 0, 1},
        Press{"VerticalLine", {50, 20}, Qt::LeftButton, Qt::NoModifier, -1, -1},
        Press{"HorizontalLine", {20, 50}, Qt::LeftButton, Qt::NoModifier, -1, -1},
        Press{"Crossing", {100, 50}, Qt::LeftButton, Qt::NoModifier, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

/* The region of every paint event that the widget gets. */
struct PaintRecorder : QObject {
    // The union of all regions since the filter was installed, so a stray repaint elsewhere would
    // widen its bounding rectangle.
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // False passes the event on, so the widget still paints itself while it is being watched.
        return false;
    }
};

TEST_F(GridView, AClickRepaintsOnlyTheClickedCell) {
    Make(3, 2, 50);
    // The first showing of the grid is painted before the recording starts.
    QTest::qWait(50);
    // Delivers updates that are still queued; one arriving later would be recorded as if the click
    // had caused it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    PaintRecorder recorder;
    image->installEventFilter(&recorder);
    ClickCell(1, 1);
    // The repaint after a click comes through the event loop, so it has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }, 10000));
    image->removeEventFilter(&recorder);
    EXPECT_EQ(recorder.painted.boundingRect(), image->CellInterior(1, 1));
}

TEST_F(GridView, SetzeFeldPaintsOnlyThatCellAndOnlyForPlusOrMinusOne) {
    Make(3, 2, 50);
    const QImage white = image->Surface();
    // 0 is no state of a cell, so nothing may be painted.
    window->setzeFeld(2, 1, 0);
    EXPECT_EQ(image->Surface(), white);
    window->setzeFeld(2, 1, 1);
    // setzeFeld has painted the cell but left the neuron alone; the state must follow by hand for
    // the comparison.
    net()->SetNeuron(2, 1, 1);
    ExpectGridShowsState();
    window->setzeFeld(2, 1, -1);
    EXPECT_EQ(image->Surface(), white);
}

// The neurons are set behind the picture's back, with a click in between, so that AktMuster meets
// cells both in and out of step with their state.
TEST_F(GridView, AktMusterBringsTheGridBackIntoLineWithTheState) {
    Make(5, 4, 7);
    for (const auto& [x, y] : {std::pair{0, 0}, {4, 3}, {2, 1}, {0, 3}})
        net()->SetNeuron(x, y, 1);
    ClickCell(4, 3); // the picture now disagrees with the state in two cells
    net()->SetNeuron(1, 1, 1);
    window->AktMuster();
    ExpectGridShowsState();
}

// Cell (1, 1) is active when its state becomes 0, and (2, 1) is inactive when its state becomes 7.
// Both must keep their look, while (0, 2), set to 1, is painted in the same call.
TEST_F(GridView, AktMusterLeavesACellOfAnyOtherStateAsItIs) {
    Make(4, 3, 6);
    ClickCell(1, 1);
    ClickCell(3, 2);
    net()->SetNeuron(1, 1, 0);
    net()->SetNeuron(2, 1, 7);
    net()->SetNeuron(0, 2, 1);
    window->AktMuster();
    EXPECT_TRUE(image->IsActive(1, 1));
    EXPECT_FALSE(image->IsActive(2, 1));
    // The two odd states are replaced by what the picture shows, as the comparison needs a state
    // of 1 or -1 in every cell.
    net()->SetNeuron(1, 1, 1);
    net()->SetNeuron(2, 1, -1);
    ExpectGridShowsState();
}

// The first network has two patterns and an active neuron; the second must start without either,
// which PatternHigh() shows as -1.
TEST_F(GridView, SecondMakeNetReplacesGridAndNetworkAndLeavesTheOtherPanels) {
    Make(3, 2, 50);
    net()->InitPatterns(2);
    ClickCell(1, 1);
    const QString panels[] = {Panel(1), Panel(2), Panel(4)};
    Make(4, 5, 20);
    EXPECT_EQ(net()->NeuronCount(), 20);
    EXPECT_EQ(net()->PatternHigh(), -1);
    ExpectGridShowsState();
    EXPECT_EQ(Panel(0), "Neuronen: 20");
    EXPECT_EQ(Panel(3), "Feldgröße 20");
    EXPECT_EQ(Panel(1), panels[0]);
    EXPECT_EQ(Panel(2), panels[1]);
    EXPECT_EQ(Panel(4), panels[2]);
}

struct BadGrid {
    const char* name;
    int x, y, fs;
    friend void PrintTo(const BadGrid& b, std::ostream* os) { *os << b.name; }
};

class FailedMakeNet : public WindowTest, public testing::WithParamInterface<BadGrid> {};

// A MakeNet that throws must change nothing. The state is given a pattern and an active cell
// first, so that a network rebuilt in the same size would be noticed too.
TEST_P(FailedMakeNet, KeepsNetworkGridAndStatusBar) {
    Make(3, 2, 50);
    net()->InitPatterns(1);
    ClickCell(2, 0);
    const Net* old = net();
    const QImage surface = image->Surface();
    const QSize size = window->size();
    const QString panels[] = {Panel(0), Panel(3)};

    const BadGrid b = GetParam();
    // BeyondMemory only marks a side that is worked out when the test runs; other values pass
    // through.
    const auto side = [](int s) { return s == BeyondMemory ? SideBeyondMemory() : s; };
    EXPECT_ANY_THROW(window->MakeNet(side(b.x), side(b.y), b.fs));
    EXPECT_EQ(WindowAccess::FieldSize(*window), 50);

    // The same address as before: the old network was kept, not copied or replaced.
    EXPECT_EQ(net(), old);
    EXPECT_EQ(net()->PatternHigh(), 0);
    EXPECT_EQ(net()->GetNeuron(2, 0), 1);
    EXPECT_EQ(image->Surface(), surface);
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(Panel(0), panels[0]);
    EXPECT_EQ(Panel(3), panels[1]);
    ClickCell(2, 0); // and it still works
    EXPECT_EQ(net()->GetNeuron(2, 0), -1);
}

// The sides fail for different reasons: 100000 x 100000 neurons are more than a 32-bit int can
// count, while 656 x 50 = 32800 and 700 x 50 = 35000 are pixels of the picture. Field size 0 gives
// an empty picture, so in "NetworkBeyondMemory" the network alone is too large.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FailedMakeNet,
    testing::Values(BadGrid{"NoColumns", 0, 3, 50}, BadGrid{"NoRows", 3, 0, 50},
                    BadGrid{"NegativeSize", -2, 2, 50},
                    BadGrid{"TooManyNeurons", 100000, 100000, 1},
                    BadGrid{"NetworkBeyondMemory", BeyondMemory, BeyondMemory, 0},
                    BadGrid{"WiderThanTheScreenSurface", 656, 1, 50},
                    BadGrid{"HigherThanTheScreenSurface", 1, 700, 50},
                    BadGrid{"HugeCells", 1, 1, 40000}),
    [](const auto& info) { return std::string(info.param.name); });

struct Degenerate {
    const char* name;
    int fs;
    QSize surface;
};

class DegenerateGrid : public WindowTest, public testing::WithParamInterface<Degenerate> {};

// Sizes 0 and below give an empty picture but still a network. AktMuster must then cope with an
// active neuron whose cell has no pixel.
TEST_P(DegenerateGrid, FieldSizesBelowTwoMakeGridsWithoutFailing) {
    const Degenerate d = GetParam();
    Make(3, 2, d.fs);
    ASSERT_NE(net(), nullptr);
    EXPECT_EQ(image->Surface().size(), d.surface);
    EXPECT_EQ(Panel(3), QString("Feldgröße %1").arg(d.fs));
    net()->SetNeuron(1, 1, 1);
    window->AktMuster();
    // At size 1 each later cell is all line, so an active neuron (1, 1) cannot be shown and is set
    // back before the comparison.
    if (d.fs == 1) {
        // Only the top-left cell has a pixel that is not grid line.
        net()->SetNeuron(1, 1, -1);
        PressPixel(QPoint(0, 0));
        EXPECT_EQ(net()->GetNeuron(0, 0), 1);
        ExpectGridShowsState();
    }
}

INSTANTIATE_TEST_SUITE_P(FieldSizes, DegenerateGrid,
                         testing::Values(Degenerate{"Zero", 0, {0, 0}},
                                         Degenerate{"One", 1, {3, 2}},
                                         Degenerate{"Negative", -3, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The clicks form a chessboard, so every cell touching a clicked one by a side stays inactive and
// would betray paint that crosses a line. At size 5 the cells after the first are 4 pixels wide,
// with no middle pixel.
TEST_F(GridView, OddFieldSizeKeepsEveryCellInsideItsLines) {
    Make(4, 3, 5);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            if ((x + y) % 2)
                ClickCell(x, y);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(net()->GetNeuron(x, y), (x + y) % 2 ? 1 : -1);
    ExpectGridShowsState();
}

// Neurons are numbered along the rows from 0: in 10 columns, x 2 and y 1 give 1 * 10 + 2 = 12.
TEST_F(GridView, HoveringACellNamesItsNeuron) {
    Make(10, 2, 20);
    const QPoint inside = image->CellInterior(2, 1).center();
    // The event is sent directly, which spares the test the delay before a real tool tip.
    QHelpEvent hover(QEvent::ToolTip, inside, image->mapToGlobal(inside));
    QCoreApplication::sendEvent(image, &hover);
    EXPECT_EQ(QToolTip::text(), "Neuron Nr. 12 (x 2, y 1)");
    // At field size 20, x = 20 is the line after column 0, where no neuron can be named.
    QHelpEvent line(QEvent::ToolTip, QPoint(20, 5), image->mapToGlobal(QPoint(20, 5)));
    QCoreApplication::sendEvent(image, &line);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 10000));
}

} // namespace
} // namespace ormasto
