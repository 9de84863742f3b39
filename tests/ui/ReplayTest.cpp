// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "lab/Analysis.h"
#include "model/Recording.h"
#include "ui/analysis/AnalysisWindow.h"
#include "ui/replay/ReplayWindow.h"
#include "ui/widgets/Numbers.h"

#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineSeries>
#include <QSlider>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ormasto {
namespace {

/* The replay's grid shows exactly this state, by neuron index. */
void ExpectGridShows(const ReplayWindow& replay, const std::vector<int>& state, int columns) {
    const auto* grid = replay.findChild<GridImage*>("ReplayGrid");
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_NE(grid, nullptr);
    // Compares the product alone, so the caller has to pass the right `columns`: with 10, index 23
    // is column 3 of row 2.
    ASSERT_EQ(grid->Columns() * grid->Rows(), static_cast<int>(state.size()));
    for (int i = 0; i < static_cast<int>(state.size()); ++i)
        ASSERT_EQ(grid->IsActive(i % columns, i / columns), state[i] == 1)
            << "cell " << i % columns << ", " << i / columns << " at " << replay.Position();
}

QPushButton* Button(const ReplayWindow& replay, const char* name) {
    return replay.findChild<QPushButton*>(name);
}

// A label of this object name has to exist, as findChild gives null otherwise.
QString LabelText(const ReplayWindow& replay, const char* name) {
    return replay.findChild<QLabel*>(name)->text();
}

class Replay : public CommandTest {
protected:
    // Looked up on each call, so it is null until a command has opened the window.
    ReplayWindow* Window() const { return window->findChild<ReplayWindow*>(); }
    AnalysisWindow* Analysis() const { return window->findChild<AnalysisWindow*>(); }

    /* A 10 x 8 network that learnt three random patterns, in a random state. */
    void Learned() {
        Create(10, 8, 10);
        Run("InitialisereFundamentalmuster1", {Type("3")});
        // The fixed seed gives the same patterns and the same start state on each run of the test.
        std::mt19937 random(17);
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < net()->NeuronCount(); ++i)
                net()->SetNeuron(i % 10, i / 10, random() % 2 ? 1 : -1);
            // Keeps the state just written as pattern k; the network itself serves as the drawing
            // board for the patterns before it learns them.
            net()->StorePattern(k);
        }
        Run("LerneGewichteausFundamentalmustern1");
        // The third pattern still stands in the network at this point. A fresh random state
        // replaces it, so that a run has neurons to flip.
        for (int i = 0; i < net()->NeuronCount(); ++i)
            net()->SetNeuron(i % 10, i / 10, random() % 2 ? 1 : -1);
        // Follows the direct writes to the network, which went past the window's own commands.
        window->AktMuster();
    }
};

TEST_F(Replay, WithoutARecordedRunSaysSo) {
    Trigger("Ablaufabspielen1");
    ReplayWindow* replay = Window();
    ASSERT_NE(replay, nullptr);
    EXPECT_TRUE(replay->isVisible());
    EXPECT_EQ(replay->windowTitle(), "Ablauf");
    EXPECT_TRUE(replay->findChild<QLabel*>("Empty")->isVisible());
    EXPECT_EQ(replay->Text(), "Noch kein Lauf aufgezeichnet.\n");
    EXPECT_FALSE(replay->HasRecording());
    // Its keys do nothing without a recording.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Right, Qt::Key_End})
        PressKey(replay, key);
    EXPECT_FALSE(replay->Playing());
    EXPECT_EQ(replay->Position(), 0);

    // Patterns and weights exist now, but no run has been made, so the message stays.
    Learned();
    EXPECT_EQ(replay->Text(), "Noch kein Lauf aufgezeichnet.\n");
}

/* "Propagiere" on the draws of a test: every position is the state, energy and nearest pattern
   after that many flips of the same run made one update at a time; the main window's network
   and grid stay as the run left them. */
TEST_F(Replay, EveryPositionOfPropagiereIsTheStateAfterThatManyFlips) {
    Learned();
    // A copy from before the run, on which the same run is repeated below, one update at a time.
    const Net start = *net();
    std::mt19937 random(5);
    // The neurons to update are fixed in advance, one for each step. The command and the repeat
    // read the same list, each with an index of its own, so both make the same choices.
    std::vector<int> draws;
    for (std::int64_t u = 0; u < start.StepCount(); ++u)
        draws.push_back(static_cast<int>(random() % start.NeuronCount()));
    std::size_t next = 0;
    // The window keeps a function that refers to `draws` and `next`, so both have to live as long
    // as runs are started here.
    WindowAccess::SetRunDraw(*window, [&](int) { return draws[next++]; });
    Run("Propagiere1");
    const std::string after = net()->StateText();
    // Taken after the run and before the replay opens, so that the last check can tell whether
    // moving through the replay has drawn on the main grid.
    const QImage mainGrid = image->Surface().copy();

    Trigger("Ablaufabspielen1");
    ReplayWindow* replay = Window();
    ASSERT_TRUE(replay->HasRecording());

    Net stepwise = start;
    std::size_t again = 0;
    RunControl one;
    one.Draw = [&](int) { return draws[again++]; };
    std::int64_t flips = 0;
    // The position counts flips, while `update` counts steps, and the two part as soon as a step
    // leaves its neuron as it was. If steps 1 and 2 flip nothing and step 3 does, position 1 has
    // to show "Schritt: 3".
    const auto check = [&](std::int64_t update) {
        replay->SetPosition(flips);
        ASSERT_EQ(replay->Position(), flips);
        ASSERT_EQ(replay->State(), StateOf(stepwise)) << "flip " << flips;
        ExpectGridShows(*replay, StateOf(stepwise), 10);
        EXPECT_EQ(LabelText(*replay, "UpdateLabel"),
                  QString("Schritt: %1 von %2").arg(update).arg(start.StepCount()));
        EXPECT_EQ(LabelText(*replay, "FlipLabel"),
                  QString("Umschaltungen: %1 von %2").arg(flips).arg(replay->End()));
        EXPECT_EQ(LabelText(*replay, "EnergyLabel"), "Energie: " + Real(stepwise.Energy()));
    };
    check(0);
    // One update flips one neuron or none. Just the flips make new positions, so steps without a
    // flip are passed over, though they still use up a draw.
    for (std::int64_t u = 1; u <= start.StepCount(); ++u)
        if (stepwise.Run(1, one).Flips == 1) {
            ++flips;
            check(u);
        }
    // With no flip or a single one, the loop above would have compared next to nothing.
    EXPECT_GT(flips, 1);
    EXPECT_EQ(replay->End(), flips);
    // The repeat has to end where the command ended; otherwise the two did not follow the same
    // draws and the comparisons above would mean little.
    EXPECT_EQ(stepwise.StateText(), after);
    EXPECT_EQ(net()->StateText(), after);
    EXPECT_EQ(image->Surface(), mainGrid);
}

TEST_F(Replay, TellsTheNearestPatternOrItsInverse) {
    Learned();
    // Starts from the exact inverse of pattern 2, whose overlap is -80/80.
    for (int i = 0; i < net()->NeuronCount(); ++i)
        net()->SetNeuron(i % 10, i / 10, -net()->PatternValue(2, i % 10, i / 10));
    // Turns neuron 0 back to the pattern's own value: one neuron agrees and 79 disagree, so m = 1
    // - 79 = -78.
    net()->SetNeuron(0, 0, -net()->GetNeuron(0, 0));
    window->AktMuster();
    // Each draw names neuron 0, the one that is out of place. The run can flip no other, so it has
    // a single flip, after which m/N is -80/80 = -1.
    WindowAccess::SetRunDraw(*window, [](int) { return 0; });
    Run("Propagiere1");
    Trigger("Ablaufabspielen1");
    ReplayWindow* replay = Window();
    ASSERT_EQ(replay->End(), 1);
    EXPECT_EQ(LabelText(*replay, "OverlapLabel"),
              "Nächstes Muster: Inverse von Muster 2, Überlappung m/N " + Real(-78.0 / 80));
    replay->SetPosition(1);
    EXPECT_EQ(LabelText(*replay, "OverlapLabel"),
              "Nächstes Muster: Inverse von Muster 2, Überlappung m/N " + Real(-1));
}

struct RecordedCommand {
    // Ends up in the name of the test, where googletest takes letters, digits and underscores.
    std::string Name;
    const char* Action;
    QString Answer; // typed into the input box the command opens; empty: none
    QString Unit;   // of the update label
};

class Recorded : public Replay, public testing::WithParamInterface<RecordedCommand> {};

/* Every run the window starts is recorded: it starts at the state before it, steps one neuron a
   flip and ends at the network's state after it. */
TEST_P(Recorded, EveryRunIsRecordedFromItsStartToItsEnd) {
    const RecordedCommand& command = GetParam();
    Learned();
    const std::vector<int> before = StateOf(*net());
    // Without an answer no input box is expected, so Run() gets no step to perform on one.
    if (command.Answer.isEmpty())
        Run(command.Action);
    else
        Run(command.Action, {Type(command.Answer)});
    const std::vector<int> after = StateOf(*net());
    // A run without a flip would pass the checks below without testing the recording.
    ASSERT_NE(after, before);
    Trigger("Ablaufabspielen1");
    ReplayWindow* replay = Window();
    ASSERT_TRUE(replay->HasRecording());
    EXPECT_EQ(replay->Position(), 0);
    EXPECT_EQ(replay->State(), before);
    // The total after "von" is left open; the unit and the starting 0 are what matters here.
    EXPECT_TRUE(LabelText(*replay, "UpdateLabel").startsWith(command.Unit + ": 0 von "));
    std::vector<int> previous = before;
    for (std::int64_t k = 1; k <= replay->End(); ++k) {
        replay->SetPosition(k);
        // Compares neighbouring positions neuron by neuron. This holds for the synchronous command
        // too: neurons that change in the same pass still take one position each.
        int changed = 0;
        for (std::size_t i = 0; i < previous.size(); ++i)
            changed += replay->State()[i] != previous[i];
        ASSERT_EQ(changed, 1) << "flip " << k;
        previous = replay->State();
    }
    EXPECT_EQ(replay->State(), after);
    ExpectGridShows(*replay, after, 10);
    // The note stays hidden because the recording holds the whole run.
    EXPECT_FALSE(replay->findChild<QLabel*>("CutNote")->isVisible());
}

// Three commands count in "Schritt" and the synchronous one in "Durchlauf". The run at a
// temperature is the one that asks for a value, hence its 0.5.
INSTANTIATE_TEST_SUITE_P(
    Commands, Recorded,
    testing::Values(RecordedCommand{"Propagiere", "Propagiere1", "", "Schritt"},
                    RecordedCommand{"UntilStable", "Propagierebisstabil1", "", "Schritt"},
                    RecordedCommand{"AtTemperature", "PropagierebeiTemperatur1", "0.5", "Schritt"},
                    RecordedCommand{"Synchronous", "Propagieresynchron1", "", "Durchlauf"}),
    [](const testing::TestParamInfo<RecordedCommand>& info) { return info.param.Name; });

TEST_F(Replay, ANewNetworkHasNoRecordingAndANewRunReplacesTheOld) {
    Learned();
    Run("Propagierebisstabil1");
    Trigger("Ablaufabspielen1");
    ReplayWindow* replay = Window();
    ASSERT_TRUE(replay->HasRecording());
    ASSERT_GT(replay->End(), 0);
    // Moves off the start, so that the next recording, which has no flips, also has to bring the
    // position and the labels back to 0.
    replay->SetPosition(replay->End());
    Run("Propagieresynchron1"); // from the stable end: a fixed point at once, no flip
    EXPECT_TRUE(replay->HasRecording());
    EXPECT_EQ(replay->End(), 0);
    EXPECT_TRUE(LabelText(*replay, "UpdateLabel").startsWith("Durchlauf: 0 von "));
    // The window stays open throughout and has to follow the change of network by itself.
    Create(4, 4);
    EXPECT_FALSE(replay->HasRecording());
    EXPECT_EQ(replay->Text(), "Noch kein Lauf aufgezeichnet.\n");
}

TEST_F(Replay, TheAnalysisChartMarksThePositionWhileTheWindowIsOpen) {
    Learned();
    Trigger("Analyseanzeigen1");
    Run("Propagiere1");
    auto* chart = Analysis()->findChild<QChartView*>("Chart")->chart();
    // Searches the chart on each call instead of keeping a pointer, so it stays right if the chart
    // has exchanged its series. The cast relies on the name being given to a line series.
    const auto marker = [chart]() -> QLineSeries* {
        for (QAbstractSeries* series : chart->series())
            if (series->objectName() == "ReplayMarker")
                return static_cast<QLineSeries*>(series);
        return nullptr;
    };
    EXPECT_EQ(marker(), nullptr);
    Trigger("Ablaufabspielen1");
    ReplayWindow* replay = Window();
    // More than two flips keep the middle apart from both ends: with 3 flips it is 3 / 2 = 1.
    ASSERT_GT(replay->End(), 2);
    const std::int64_t middle = replay->End() / 2;
    replay->SetPosition(middle);
    ASSERT_NE(marker(), nullptr);
    const QList<QPointF> points = marker()->points();
    ASSERT_EQ(points.size(), 2);
    // The mark is an upright line: both points have the position as x, and their y values differ.
    EXPECT_EQ(points[0].x(), static_cast<double>(middle));
    EXPECT_EQ(points[1].x(), static_cast<double>(middle));
    EXPECT_LT(points[0].y(), points[1].y());

    // A new run keeps the mark at the replay's new position.
    Run("Propagiere1");
    ASSERT_NE(marker(), nullptr);
    EXPECT_EQ(marker()->points().size(), 2);
    // The new recording puts the replay back to 0, and the mark goes with it.
    EXPECT_EQ(marker()->points()[0].x(), 0.0);

    replay->close();
    // The mark counts as gone either when its series has been removed or when the series is left
    // without points.
    EXPECT_TRUE(marker() == nullptr || marker()->points().isEmpty());
}

/* The window alone, on a session of its own: a run of 3 x 3 neurons recorded by the test. */
class Player : public testing::Test {
protected:
    void SetUp() override {
        auto made = std::make_unique<Net>(3, 3);
        // Two weights other than zero let the energy depend on the state of neurons 0, 1 and 2.
        made->SetWeight(0, 1, -1);
        made->SetWeight(1, 2, -1);
        session.Replace(std::move(made), 20);
        replay = std::make_unique<ReplayWindow>(session, nullptr);
        replay->Open();
        // The visibility checks and simulated input below need a window that is really on the
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(replay.get()));
    }

    /* Keeps a run of `flips` flips of neuron i % 9 each, recorded up to `limit`. */
    void Keep(int flips, std::int64_t limit = Recording::MostFlips) {
        Net& net = session.Network();
        // Has to be made before the loop, since it takes the network's present state as position
        // 0.
        auto recording = std::make_shared<Recording>(StateOf(net), limit);
        for (int f = 0; f < flips; ++f) {
            // After nine flips the neurons come round again, so flip f = 9 turns neuron 0 back.
            const int i = f % 9;
            net.SetNeuron(i % 3, i / 3, -net.GetNeuron(i % 3, i / 3));
            // Flips fall on the odd updates 1, 3, 5 and so on, so a mix-up of flip and update
            // numbers shows in the labels.
            recording->Flip(2 * f + 1, i);
        }
        // Ends the run two updates after its last flip: 12 flips make 25 updates, 20 make 41.
        recording->Advance(2 * flips + 1);
        RunSummary run;
        run.Flips = flips;
        run.Recorded = recording;
        // The replay window is already open on this session and shows the run without being opened
        // again.
        session.KeepRun(std::move(run));
    }

    Session session;
    std::unique_ptr<ReplayWindow> replay;
};

struct Control {
    std::string Name;
    std::function<void(ReplayWindow&)> Act;
    std::int64_t Expected; // the position after acting at position 5 of 12
};

class Controls : public Player, public testing::WithParamInterface<Control> {};

TEST_P(Controls, MoveThePosition) {
    // Twelve flips with a start at 5 leave room on both sides: a step ends at 4 or 6, a jump at 0
    // or 12.
    Keep(12);
    replay->SetPosition(5);
    GetParam().Act(*replay);
    EXPECT_EQ(replay->Position(), GetParam().Expected);
    // Slider and label have to follow the position whichever control moved it.
    EXPECT_EQ(replay->findChild<QSlider*>("Timeline")->value(), GetParam().Expected);
    EXPECT_EQ(LabelText(*replay, "FlipLabel"),
              QString("Umschaltungen: %1 von 12").arg(GetParam().Expected));
}

void Click(ReplayWindow& replay, const char* name) {
    QTest::mouseClick(Button(replay, name), Qt::LeftButton);
}

// Positions outside the run are clamped, 40 to 12 and -3 to 0. The last two entries first go to an
// end and then push against it.
INSTANTIATE_TEST_SUITE_P(
    Player, Controls,
    testing::Values(Control{"RightKey", [](ReplayWindow& r) { PressKey(&r, Qt::Key_Right); }, 6},
                    Control{"LeftKey", [](ReplayWindow& r) { PressKey(&r, Qt::Key_Left); }, 4},
                    Control{"HomeKey", [](ReplayWindow& r) { PressKey(&r, Qt::Key_Home); }, 0},
                    Control{"EndKey", [](ReplayWindow& r) { PressKey(&r, Qt::Key_End); }, 12},
                    Control{"ForwardButton", [](ReplayWindow& r) { Click(r, "ForwardButton"); }, 6},
                    Control{"BackButton", [](ReplayWindow& r) { Click(r, "BackButton"); }, 4},
                    Control{"StartButton", [](ReplayWindow& r) { Click(r, "StartButton"); }, 0},
                    Control{"EndButton", [](ReplayWindow& r) { Click(r, "EndButton"); }, 12},
                    Control{"Slider",
                            [](ReplayWindow& r) { r.findChild<QSlider*>("Timeline")->setValue(9); },
                            9},
                    Control{"PastTheEnd", [](ReplayWindow& r) { r.SetPosition(40); }, 12},
                    Control{"BeforeTheStart", [](ReplayWindow& r) { r.SetPosition(-3); }, 0},
                    Control{"BackAtTheStart",
                            [](ReplayWindow& r) {
                                r.SetPosition(0);
                                PressKey(&r, Qt::Key_Left);
                            },
                            0},
                    Control{"ForwardAtTheEnd",
                            [](ReplayWindow& r) {
                                r.SetPosition(12);
                                Click(r, "ForwardButton");
                            },
                            12}),
    [](const testing::TestParamInfo<Control>& info) { return info.param.Name; });

TEST_F(Player, SpaceAndTheButtonPlayAndPauseAndPlayingReachesTheEnd) {
    Keep(30);
    QPushButton* play = Button(*replay, "PlayButton");
    EXPECT_EQ(play->text(), "Abspielen");
    PressKey(replay.get(), Qt::Key_Space);
    EXPECT_TRUE(replay->Playing());
    EXPECT_EQ(play->text(), "Anhalten");
    PressKey(replay.get(), Qt::Key_Space);
    EXPECT_FALSE(replay->Playing());
    EXPECT_EQ(play->text(), "Abspielen");

    replay->SetSpeed(ReplayWindow::MostSpeed);
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(replay->Playing());
    // Playing stops by itself at the last flip. The wait returns as soon as that happens; the
    // 60000 ms are a ceiling for slow machines.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !replay->Playing(); }, 60000));
    EXPECT_EQ(replay->Position(), 30);
    EXPECT_EQ(play->text(), "Abspielen");
    // Keep() made the same flips in the session's network, so the replay has to end in its state.
    EXPECT_EQ(replay->State(), StateOf(session.Network()));

    // Played again from the end, it starts at the start.
    replay->SetSpeed(ReplayWindow::LeastSpeed);
    // At the slowest speed the position can be read before the first flip is played.
    replay->Play();
    EXPECT_EQ(replay->Position(), 0);
    replay->Pause();
}

TEST_F(Player, SteppingByHandPausesThePlay) {
    Keep(30);
    // Slow enough that position 1 below comes from the key and not from the play.
    replay->SetSpeed(ReplayWindow::LeastSpeed);
    replay->Play();
    PressKey(replay.get(), Qt::Key_Right);
    EXPECT_FALSE(replay->Playing());
    EXPECT_EQ(replay->Position(), 1);
}

TEST_F(Player, TheSpeedStaysBetweenOneAndAHundredThousandFlipsASecond) {
    // Pairs of the speed asked for and the speed taken: both limits, values beyond them and one in
    // between.
    const int cases[][2] = {{0, 1},     {-5, 1},          {1, 1},
                            {250, 250}, {100000, 100000}, {100001, 100000}};
    for (const auto& [asked, taken] : cases) {
        replay->SetSpeed(asked);
        EXPECT_EQ(replay->Speed(), taken) << asked;
    }
}

TEST_F(Player, ACutRecordingSaysSoAndEndsAtItsLastRecordedFlip) {
    Keep(20, 12);
    EXPECT_EQ(replay->End(), 12);
    QLabel* note = replay->findChild<QLabel*>("CutNote");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(),
              "Der Lauf war länger: aufgezeichnet sind nur seine ersten 12 Umschaltungen.");
    EXPECT_TRUE(replay->Text().startsWith(note->text() + "\n"));
    replay->SetPosition(replay->End());
    // The last flip kept is f = 11, at update 2 * 11 + 1 = 23. The total, 2 * 20 + 1 = 41, still
    // counts the whole run, including the part whose flips were dropped.
    EXPECT_EQ(LabelText(*replay, "UpdateLabel"), "Schritt: 23 von 41");
}

/* A grid too large for the window at 2 pixels a cell is drawn scaled down from such a surface,
   which still holds every cell's colour. */
TEST(LargeReplay, ShowsAGridBeyondTheWindowScaledDown) {
    Session session;
    session.Replace(std::make_unique<Net>(400, 300), 1);
    Net& net = session.Network();
    auto recording = std::make_shared<Recording>(StateOf(net));
    // The first cell, the end of the first row, column 7 of row 150 and the last cell. The indices
    // rise, so the update numbers i + 1 rise too, up to 120000, where the run ends.
    for (const int i : {0, 399, 400 * 150 + 7, 400 * 300 - 1}) {
        net.SetNeuron(i % 400, i / 400, 1);
        recording->Flip(i + 1, i);
    }
    recording->Advance(400 * 300);
    RunSummary run;
    run.Recorded = recording;
    session.KeepRun(std::move(run));
    // Made after the run was kept, so the window has to find the recording when it opens.
    ReplayWindow replay(session, nullptr);
    replay.Open();
    replay.resize(320, 400);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&replay));
    replay.SetPosition(replay.End());
    const auto* grid = replay.findChild<GridImage*>("ReplayGrid");
    EXPECT_FALSE(grid->isVisible());
    // 400 * 2 by 300 * 2 pixels, more than the 320 by 400 of the window.
    EXPECT_EQ(grid->Surface().size(), QSize(800, 600));
    ExpectGridShows(replay, StateOf(net), 400);
    // Two flips in, the cells of indices 0 and 399 are set, while column 7 of row 150 waits for
    // the third.
    replay.SetPosition(2);
    EXPECT_TRUE(grid->IsActive(399, 0));
    EXPECT_FALSE(grid->IsActive(7, 150));
}

TEST_F(Player, CopiesWhatItShows) {
    Keep(4);
    replay->SetPosition(2);
    PressKey(replay.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), replay->Text());
    // A copy of the network is put into the replayed state, so the expected energy comes from the
    // model and not from the window under test.
    Net there = session.Network();
    for (int i = 0; i < 9; ++i)
        there.SetNeuron(i % 3, i / 3, replay->State()[i]);
    // Position 2 is flip f = 1, at update 3, and four flips make 2 * 4 + 1 = 9 updates.
    EXPECT_EQ(replay->Text(),
              "Schritt: 3 von 9\nUmschaltungen: 2 von 4\nEnergie: " + Real(there.Energy()) +
                  "\nNächstes Muster: keine Fundamentalmuster\n");
}

} // namespace
} // namespace ormasto
