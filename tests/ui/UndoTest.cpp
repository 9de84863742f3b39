// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "model/Rule.h"
#include "platform/Random.h"
#include "storage/NetFile.h"
#include "ui/analysis/AnalysisWindow.h"
#include "ui/session/UndoHistory.h"
#include "ui/widgets/BackgroundWork.h"

#include <QComboBox>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ormasto {
namespace {

/* Presses "Abbrechen" as soon as background work has begun, and notes whether the undo items
   were enabled meanwhile. */
class CancelWhenBusy : public QObject {
public:
    // Must be created before the command that starts the work, or the busy signal is missed. The
    // connection and the queued call both have this object as their context, so neither runs after
    // it is gone.
    explicit CancelWhenBusy(TZOLTEGUI& window) : Window(window) {
        connect(&window.Work(), &BackgroundWork::BusyChanged, this, [this](bool busy) {
            // The signal also comes when the work ends; only its start matters here.
            if (!busy)
                return;
            // From the event loop that waits for the work, so that the work has begun.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The flag is only ever raised: one enabled item is enough to leave it true
                    // for the check after the run.
                    for (const char* name : {"Rckgngig1", "Wiederholen1"})
                        EnabledWhileBusy =
                            EnabledWhileBusy || Window.findChild<QAction*>(name)->isEnabled();
                    // If no dialog is up yet, nothing is pressed and the count stays 0, which
                    // CancelledRun reports as a failure.
                    if (QProgressDialog* dialog = Window.Work().Dialog()) {
                        dialog->findChild<QPushButton*>()->click();
                        ++Pressed;
                    }
                },
                Qt::QueuedConnection);
        });
    }
    int Pressed = 0;
    bool EnabledWhileBusy = false;

private:
    TZOLTEGUI& Window;
};

class Undo : public CommandTest {
public:
    /* All that undo must give back: the grid, the window's size, the panels and the network,
       its last run among it. */
    struct Shown {
        Snapshot window;
        QSize size;
        std::string rule;
        // The values lie pattern after pattern: with 30 neurons, value i of pattern k stands at k
        // * 30 + i.
        std::vector<int> learned;
        // Empty without a last run, which keeps that apart from a run that made 0 updates.
        std::optional<std::int64_t> runUpdates;
        QString analysis; // empty while the analysis window is closed
    };

    /* The parts in which two looks differ; empty where they are the same. */
    static std::string Differences(const Shown& a, const Shown& b) {
        // Names the parts instead of returning a bool, so that a failed comparison with "" prints,
        // for example, "state, grid".
        std::string parts;
        const auto part = [&parts](bool same, const char* name) {
            if (!same)
                parts += std::string(parts.empty() ? "" : ", ") + name;
        };
        part(a.window.state == b.window.state, "state");
        part(a.window.patternHigh == b.window.patternHigh && a.window.patterns == b.window.patterns,
             "patterns");
        part(a.window.weights == b.window.weights, "weights");
        part(a.window.thresholds == b.window.thresholds, "thresholds");
        part(a.window.stepFactor == b.window.stepFactor, "step factor");
        part(a.window.surface == b.window.surface, "grid");
        part(a.window.panels == b.window.panels, "panels");
        part(a.window.fieldSize == b.window.fieldSize, "field size");
        part(a.size == b.size, "window size");
        part(a.rule == b.rule && a.learned == b.learned, "rule");
        part(a.runUpdates == b.runUpdates, "last run");
        part(a.analysis == b.analysis, "analysis");
        return parts;
    }

    Shown Look() const {
        // The fixture's snapshot and the window's size are taken at once; the other members start
        // empty and are filled below where there is something to read.
        Shown shown{Take(), window->size(), {}, {}, {}, {}};
        // Before the first network there is none to ask, and rule and patterns stay empty.
        if (const Net* n = net()) {
            shown.rule = n->GetCoupling().Description();
            for (int k = 0; k < n->LearnedPatternCount(); ++k)
                for (int i = 0; i < n->NeuronCount(); ++i)
                    shown.learned.push_back(n->LearnedPatternValue(k, i));
        }
        if (const RunSummary* run = window->findChild<Session*>()->LastRun())
            shown.runUpdates = run->Updates;
        // The analysis window is looked up whether open or closed, and its visibility decides. Its
        // text counts only while it can be seen, so opening or closing it is a difference too.
        if (const auto* analysis = window->findChild<AnalysisWindow*>(); analysis->isVisible())
            shown.analysis = analysis->Text();
        return shown;
    }

    std::string Caption(const char* name) const { return Action(name)->text().toStdString(); }
    bool Enabled(const char* name) const { return Action(name)->isEnabled(); }

    /* A network of 6 x 5 neurons with two patterns and a state apart from both. */
    void Prepare() {
        Create(6, 5, 20);
        Run("InitialisereFundamentalmuster1", {Type("2")});
        // Clicks the cells (0,0), (1,1), (2,2), (3,3), (4,4) and (5,0).
        for (int x = 0; x < 6; ++x)
            ClickCell(x, x % 5);
        Run("SetzealsFundamentalmuster1", {Type("0")});
        // Clicks (5,0), (4,1), (3,2), (2,3) and (1,4), along the other diagonal, so that the
        // second pattern differs from the first.
        for (int y = 0; y < 5; ++y)
            ClickCell(5 - y, y);
        Run("SetzealsFundamentalmuster1", {Type("1")});
        // Two more clicks after storing move the state away from the pattern just stored. These
        // are also the latest steps in the history when a test begins its own.
        ClickCell(0, 0);
        ClickCell(3, 4);
    }

    /* The table's steps, which reach the fixture's own. */
    void Click(int x, int y) { ClickCell(x, y); }
    void Command(const char* name, std::vector<ModalDriver::Step> steps = {}) {
        Run(name, std::move(steps));
    }
    void NewNetwork(int x, int y, int fs) { Create(x, y, fs); }
    GridImage* Grid() const { return image; }
    void Open(const QString& fileName) { window->OpenNetFile(fileName); }

    /* A file of another network, learned from one pattern, with thresholds and step factor. */
    QString SavedNet(int x, int y, int fs) {
        // The order matters: room for the pattern first, then the state that is stored in it, and
        // learning last, from the stored pattern. Thresholds and a step factor of 7 differ from
        // what Prepare leaves, so that opening the file changes them visibly.
        Net other(x, y);
        other.InitPatterns(1);
        other.SetNeuron(1, 1, 1);
        other.StorePattern(0);
        other.SetAllThresholds(0.5);
        other.SetStepFactor(7);
        other.LearnWeights();
        const QString path = files.filePath("netz.ormasto");
        // The file object closes when this method returns, which writes out its buffer before the
        // caller opens the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(NetFileText(NetFileOf(other, fs))));
        return path;
    }

    /* "Propagiere" cancelled as soon as it has begun. */
    void CancelledRun() {
        // Stands before the command so that it hears the work begin, and lives until the run has
        // returned.
        CancelWhenBusy cancel(*window);
        Run("Propagiere1");
        // Exactly one press: the dialog was found, and the command started background work only
        // once.
        EXPECT_EQ(cancel.Pressed, 1);
        EXPECT_FALSE(cancel.EnabledWhileBusy);
        const RunSummary* run = window->findChild<Session*>()->LastRun();
        ASSERT_NE(run, nullptr);
        EXPECT_TRUE(run->Cancelled);
    }

    // Holds the saved network and is deleted together with the fixture.
    QTemporaryDir files;
    QStringList messages;
};

/* A change of the network: what comes before it, the change, and its name in the items. */
struct Change {
    const char* name;
    // Runs before the first look is taken, so what it does belongs to the state that undo must
    // give back.
    std::function<void(Undo&)> before;
    std::function<void(Undo&)> change;
    // The name as it appears after "Rückgängig: " and "Wiederholen: ", without the dots that a
    // menu item may end in.
    const char* step;
};

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.name;
}

ModalDriver::Step ChooseRule(RuleKind kind) {
    return [kind](QWidget* dialog) {
        // The rule's number serves as the row of the box, so the entries must stand in the order
        // of RuleKind.
        dialog->findChild<QComboBox*>("RuleBox")->setCurrentIndex(static_cast<int>(kind));
        PressKey(dialog, Qt::Key_Return);
    };
}

// For cases that need no preparation. An empty std::function in its place would throw when called.
void Nothing(Undo&) {}
// Serves as a preparation for some cases and as the tested change for another.
void LearnHebb(Undo& test) {
    test.Command("LerneGewichteausFundamentalmustern1");
}

class UndoChange : public Undo, public testing::WithParamInterface<Change> {};

TEST_P(UndoChange, GivesBackTheWindowAsItWasAndRedoesTheChange) {
    const Change& change = GetParam();
    Prepare();
    change.before(*this);
    // The analysis window follows the network back and forth as well.
    Run("Analyseanzeigen1");
    // Taken with the analysis window already open, so that opening it does not count as part of
    // the change.
    const Shown before = Look();
    ASSERT_FALSE(before.analysis.isEmpty());
    change.change(*this);
    const Shown after = Look();
    // Without a visible change, the comparison after undo would pass even if undo did nothing.
    ASSERT_FALSE(Differences(before, after).empty()) << "the change changed nothing";
    EXPECT_EQ(Caption("Rckgngig1"), std::string("Rückgängig: ") + change.step);
    EXPECT_TRUE(Enabled("Rckgngig1"));
    EXPECT_EQ(Caption("Wiederholen1"), "Wiederholen");
    EXPECT_FALSE(Enabled("Wiederholen1"));

    Trigger("Rckgngig1");
    // A single undo must bring back everything, so a change that was recorded as two steps fails
    // here.
    EXPECT_EQ(Differences(Look(), before), "");
    ExpectGridShowsState();
    EXPECT_EQ(Caption("Wiederholen1"), std::string("Wiederholen: ") + change.step);
    EXPECT_TRUE(Enabled("Wiederholen1"));

    Trigger("Wiederholen1");
    // Compared with the look taken right after the change. For a command that draws random
    // numbers, this holds only if redo restores the stored result and does not run the command
    // again.
    EXPECT_EQ(Differences(Look(), after), "");
    ExpectGridShowsState();
    EXPECT_FALSE(Enabled("Wiederholen1"));

    // Again, from the state that redo restored.
    Trigger("Rckgngig1");
    EXPECT_EQ(Differences(Look(), before), "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, UndoChange,
    testing::Values(
        Change{"StateClick", Nothing, [](Undo& t) { t.Click(2, 2); }, "Neuron umschalten"},
        Change{"Propagiere", LearnHebb, [](Undo& t) { t.Command("Propagiere1"); }, "Propagiere"},
        Change{"EinSchritt",
               [](Undo& t) {
                   // Every update of a neuron turns it on, from a network with all of them off.
                   t.NewNetwork(6, 5, 20);
                   t.Command("SetzeSchwellwertfralleNeuronen1", {Type("-1")});
               },
               [](Undo& t) { t.Command("N1Schritt1"); }, "Ein Schritt"},
        Change{"Drag", Nothing,
               [](Undo& t) {
                   // Presses in column 0 of row 2, moves to column 5 and releases there. The whole
                   // drag must count as one step, since the test undoes just once.
                   const GridImage* grid = t.Grid();
                   QTest::mousePress(t.Grid(), Qt::LeftButton, Qt::NoModifier,
                                     grid->CellInterior(0, 2).center());
                   QTest::mouseMove(t.Grid(), grid->CellInterior(5, 2).center());
                   QTest::mouseRelease(t.Grid(), Qt::LeftButton, Qt::NoModifier,
                                       grid->CellInterior(5, 2).center());
               },
               "Neuron umschalten"},
        Change{"AllInactive", Nothing, [](Undo& t) { t.Command("AlleNeuroneninaktiv1"); },
               "Alle Neuronen inaktiv"},
        Change{"StorePattern", Nothing,
               [](Undo& t) { t.Command("SetzealsFundamentalmuster1", {Type("0")}); },
               "Setze als Fundamentalmuster"},
        Change{"DeletePatterns", Nothing,
               [](Undo& t) { t.Command("InitialisereFundamentalmuster1", {Type("0")}); },
               "Initialisere Fundamentalmuster"},
        Change{"LearnHebb", Nothing, LearnHebb, "Lerne Gewichte aus Fundamentalmustern"},
        Change{
            "LearnStorkey", LearnHebb,
            [](Undo& t) { t.Command("LerneGewichtenachRegel1", {ChooseRule(RuleKind::Storkey)}); },
            "Lerne Gewichte nach Regel"},
        Change{"ThresholdOfAll", Nothing,
               [](Undo& t) { t.Command("SetzeSchwellwertfralleNeuronen1", {Type("0.25")}); },
               "Setze Schwellwert für alle Neuronen"},
        Change{
            "ThresholdOfOne", Nothing,
            [](Undo& t) {
                t.Command("SetzeSchwellwertfreinNeuron1", {Fill({"3", "0.5"}), Note(t.messages)});
            },
            "Setze Schwellwert für ein Neuron"},
        Change{"StepFactor", Nothing,
               [](Undo& t) { t.Command("SetzePropagierungsschrittzahl1", {Type("25")}); },
               "Setze Propagierungsschrittzahl"},
        Change{"NewNetworkOfAnotherSize", Nothing, [](Undo& t) { t.NewNetwork(9, 4, 30); },
               "Erstelle Hopfield Netz"},
        Change{"OpenFile", Nothing, [](Undo& t) { t.Open(t.SavedNet(8, 3, 15)); }, "Netz öffnen"},
        Change{"Distort", LearnHebb, [](Undo& t) { t.Command("Zustandstren1", {Type("50")}); },
               "Zustand stören"},
        Change{"Synchronous", LearnHebb, [](Undo& t) { t.Command("Propagieresynchron1"); },
               "Propagiere synchron"},
        Change{"CancelledRun",
               [](Undo& t) {
                   LearnHebb(t);
                   // A step factor this large keeps the run going long enough for the cancel
                   // button to be pressed while it works.
                   t.Command("SetzePropagierungsschrittzahl1", {Type("100000000")});
               },
               [](Undo& t) { t.CancelledRun(); }, "Propagiere"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Undo, HasNothingToDoBeforeTheFirstStepAfterTheFirstNetwork) {
    // The look of both items with nothing to do: plain captions without a step's name, and both
    // disabled.
    const auto expectPlain = [this] {
        EXPECT_EQ(Caption("Rckgngig1"), "Rückgängig");
        EXPECT_FALSE(Enabled("Rckgngig1"));
        EXPECT_EQ(Caption("Wiederholen1"), "Wiederholen");
        EXPECT_FALSE(Enabled("Wiederholen1"));
    };
    expectPlain();
    // Creating the first network is no step, as there is no earlier network to go back to.
    Create(4, 3, 20);
    expectPlain();
    // A command that changes nothing is no step.
    Run("ZeigeMatrix1", {Note(messages)});
    expectPlain();
    ClickCell(1, 1);
    EXPECT_EQ(Caption("Rckgngig1"), "Rückgängig: Neuron umschalten");
    Trigger("Rckgngig1");
    // The click had turned the neuron on; -1 is the value of a neuron that is off.
    EXPECT_EQ(net()->GetNeuron(1, 1), -1);
    EXPECT_EQ(Caption("Rckgngig1"), "Rückgängig");
    EXPECT_FALSE(Enabled("Rckgngig1"));
    EXPECT_EQ(Caption("Wiederholen1"), "Wiederholen: Neuron umschalten");
    EXPECT_TRUE(Enabled("Wiederholen1"));
}

TEST_F(Undo, ANewStepAfterUndoLeavesNothingToRedo) {
    Prepare();
    Run("SetzePropagierungsschrittzahl1", {Type("3")});
    Trigger("Rckgngig1");
    // The click starts a new branch from the undone state, so the step factor of 3 can no longer
    // be redone.
    ClickCell(4, 4);
    EXPECT_EQ(Caption("Wiederholen1"), "Wiederholen");
    EXPECT_FALSE(Enabled("Wiederholen1"));
    Trigger("Rckgngig1");
    // After the click is undone, the item names the step before it, which is the last click of
    // Prepare and not the discarded change of the step factor.
    EXPECT_EQ(Caption("Rckgngig1"), "Rückgängig: Neuron umschalten");
    // The value from before the 3 was set, so the discarded step has left no trace in the network.
    EXPECT_EQ(net()->GetStepFactor(), 10);
}

TEST_F(Undo, DrawsNothingFromTheApplicationsGenerator) {
    Prepare();
    LearnHebb(*this);
    Run("Propagiere1");
    // Records the eight numbers that follow seed 7, then sets the same seed again. A single number
    // drawn by undo or redo would shift the second series against the first.
    RandSeed(7);
    std::vector<int> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back(RandomRange(0, 1000));
    RandSeed(7);
    // The step moved back and forth is the run above, a command that would draw numbers if redo
    // carried it out again.
    for (int i = 0; i < 3; ++i) {
        Trigger("Rckgngig1");
        Trigger("Wiederholen1");
    }
    std::vector<int> drawn;
    for (int i = 0; i < 8; ++i)
        drawn.push_back(RandomRange(0, 1000));
    EXPECT_EQ(drawn, expected);
}

TEST_F(Undo, TheKeysUndoAndRedo) {
    Prepare();
    const std::string clicked = net()->StateText();
    ClickCell(5, 0);
    const std::string after = net()->StateText();
    window->activateWindow();
    // Shortcuts reach only the active window, so the keys are sent once it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(net()->StateText(), clicked);
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(net()->StateText(), after);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    // Redo has two key combinations. The undo just before gives this second one something to redo.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(net()->StateText(), after);
}

TEST_F(Undo, HoldsAHundredStepsOfALargeNetworkWithinItsMemory) {
    Create(100, 100, 3);
    Run("InitialisereFundamentalmuster1", {Type("20")});
    Run("LerneGewichteausFundamentalmustern1");
    std::vector<std::string> states;
    for (int i = 0; i < 110; ++i) {
        // Taken before each click, so states[i] is the state that i clicks have made.
        states.push_back(net()->StateText());
        // Goes along row 0 for the first 100 clicks and on to row 1 for the last ten, so no neuron
        // is clicked twice.
        ClickCell(i % 100, i / 100);
    }
    EXPECT_LE(window->History().HeldBytes(), UndoHistory::MostBytes);
    for (int i = 0; i < 100; ++i)
        Trigger("Rckgngig1");
    // Of 110 clicks 100 are undone, which leaves ten: the state noted before the click with index
    // 10.
    EXPECT_EQ(net()->StateText(), states[10]);
    // More than a hundred steps are held: the first ten clicks can still be undone.
    EXPECT_TRUE(Enabled("Rckgngig1"));
}

} // namespace
} // namespace ormasto
