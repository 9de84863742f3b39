// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Rule.h"
#include "tests/ui/CommandFixture.h"
#include "ui/analysis/AnalysisWindow.h"
#include "ui/mainwindow/StatusPanels.h"
#include "ui/session/UndoHistory.h"

#include <QComboBox>
#include <QUndoStack>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ormasto {
namespace {

/* Every view follows a change of the network, whichever command makes it: the grid shows the
   state, the panel the change touches is as the status bar writes it from the network, the open
   analysis window shows what it shows when it is opened anew, and the history has the step. */
class Follow : public CommandTest {
public:
    // Leaves a network of 6 × 5 = 30 neurons in which a change has something to alter in every
    // view. Two patterns exist, pattern 0 holds the clicked cells, the weights are learned from
    // the patterns, and the state then moves away from pattern 0. The order matters: the pattern
    // must be stored before the weights are learned from it.
    void Prepare() {
        Create(6, 5, 20);
        Run("InitialisereFundamentalmuster1", {Type("2")});
        // Clicks (0,0), (1,1), (2,2), (3,3), (4,4) and (5,0); the modulo keeps y below the field's
        // height of 5.
        for (int x = 0; x < 6; ++x)
            ClickCell(x, x % 5);
        Run("SetzealsFundamentalmuster1", {Type("0")});
        // (0,0) was clicked before and is toggled back, (3,4) is new: the state now differs from
        // pattern 0 in these two cells.
        ClickCell(0, 0);
        ClickCell(3, 4);
        Run("LerneGewichteausFundamentalmustern1");
    }
    // The lambdas in the case table are not members of the fixture, so they drive it through this
    // function and the two below.
    void Click(int x, int y) { ClickCell(x, y); }
    void Command(const char* name, std::vector<ModalDriver::Step> steps = {}) {
        Run(name, std::move(steps));
    }
    // 7 × 3 = 21 neurons in place of the 30 from Prepare, so a view that kept the old size would
    // show it.
    void NewNetwork() { Create(7, 3, 12); }

    /* The panel as the status bar writes it from the network now. */
    QString Written(::ormasto::Panel panel) const {
        // A fresh object without a parent has no text left from earlier commands. The window's own
        // panel is then compared with a text made from the network alone. The parameter's type is
        // fully qualified because inside the fixture Panel means the function that reads a panel's
        // text.
        StatusPanels probe(nullptr, 17);
        probe.Show({panel}, *net(), WindowAccess::FieldSize(*window));
        return probe.Texts()[static_cast<int>(panel)];
    }

    // Looked up at each call instead of being kept, because the test closes the window and opens
    // it again. The result is null while the main window has no such child, so open the analysis
    // first.
    AnalysisWindow* Analysis() const { return window->findChild<AnalysisWindow*>(); }
    // Takes the message that ends the ThresholdOfOne command; its text is not compared here.
    QStringList messages;
};

// One command and what must be seen after it; a new undoable command gets its own row in the table
// below.
struct Case {
    const char* name;
    std::function<void(Follow&)> change;
    // The text the history must show for the step, compared with undoText().
    const char* step;
    // Empty if the case compares no panel; the other views are checked all the same.
    std::optional<::ormasto::Panel> panel;
};

// GoogleTest finds this by the argument's type and prints the name in its messages, instead of the
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Follow is already a test fixture, so only the parameter interface is added; TestWithParam would
// bring in a second testing::Test base.
class Follows : public Follow, public testing::WithParamInterface<Case> {};

// The analysis is opened before the change and read after it, then closed and opened anew for the
// text to compare with. A view that misses an update differs from its fresh counterpart, so no
// expected text has to be written down per command.
TEST_P(Follows, EveryViewFollowsTheChange) {
    const Case& change = GetParam();
    Prepare();
    Run("Analyseanzeigen1");
    // Counted after Prepare, whose own commands may already lie on the stack.
    const int steps = window->History().Stack().count();

    change.change(*this);

    ExpectGridShowsState();
    if (change.panel) {
        EXPECT_EQ(Panel(static_cast<int>(*change.panel)), Written(*change.panel));
    }
    // Must be read before close(), or there would be nothing left to compare with the reopened
    // window.
    const QString followed = Analysis()->Text();
    Analysis()->close();
    Run("Analyseanzeigen1");
    EXPECT_EQ(followed, Analysis()->Text());
    // Exactly one step more: a command that pushes none, or splits itself into two, fails here.
    // The assertion stops the test before the text of some other step is compared.
    ASSERT_EQ(window->History().Stack().count(), steps + 1);
    EXPECT_EQ(window->History().Stack().undoText(), change.step);
}

// The name of a case becomes part of the test's name, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, Follows,
    testing::Values(
        Case{"Click", [](Follow& t) { t.Click(1, 1); }, "Neuron umschalten", std::nullopt},
        Case{"InitPatterns",
             [](Follow& t) { t.Command("InitialisereFundamentalmuster1", {Type("3")}); },
             "Initialisere Fundamentalmuster", Panel::Patterns},
        Case{"StorePattern",
             [](Follow& t) { t.Command("SetzealsFundamentalmuster1", {Type("1")}); },
             "Setze als Fundamentalmuster", std::nullopt},
        Case{"ShowPattern",
             [](Follow& t) { t.Command("ZeigeMustervonFundamentalmuster1", {Type("0")}); },
             "Zeige Muster von Fundamentalmuster", std::nullopt},
        Case{"ThresholdOfAll",
             [](Follow& t) { t.Command("SetzeSchwellwertfralleNeuronen1", {Type("0.25")}); },
             "Setze Schwellwert für alle Neuronen", Panel::Threshold},
        Case{"ThresholdOfOne",
             [](Follow& t) {
                 // Two modal steps in order: the dialog is filled with neuron 3 and threshold 0.5,
                 // then the message that follows is noted.
                 t.Command("SetzeSchwellwertfreinNeuron1", {Fill({"3", "0.5"}), Note(t.messages)});
             },
             "Setze Schwellwert für ein Neuron", std::nullopt},
        Case{"StepFactor",
             [](Follow& t) { t.Command("SetzePropagierungsschrittzahl1", {Type("25")}); },
             "Setze Propagierungsschrittzahl", Panel::StepFactor},
        Case{"Learn",
             [](Follow& t) {
                 // The kind's enum value serves as the index, so the entries of RuleBox must stand
                 // in the order of RuleKind.
                 t.Command("LerneGewichtenachRegel1", {[](QWidget* dialog) {
                               dialog->findChild<QComboBox*>("RuleBox")->setCurrentIndex(
                                   static_cast<int>(RuleKind::Storkey));
                               PressKey(dialog, Qt::Key_Return);
                           }});
             },
             "Lerne Gewichte nach Regel", std::nullopt},
        Case{"Propagiere", [](Follow& t) { t.Command("Propagiere1"); }, "Propagiere", std::nullopt},
        Case{"UntilStable", [](Follow& t) { t.Command("Propagierebisstabil1"); },
             "Propagiere bis stabil", std::nullopt},
        Case{"Synchronous", [](Follow& t) { t.Command("Propagieresynchron1"); },
             "Propagiere synchron", std::nullopt},
        Case{"AtTemperature", [](Follow& t) { t.Command("PropagierebeiTemperatur1", {Type("0")}); },
             "Propagiere bei Temperatur", std::nullopt},
        Case{"Distort", [](Follow& t) { t.Command("Zustandstren1", {Type("50")}); },
             "Zustand stören", std::nullopt},
        Case{"Mixture", [](Follow& t) { t.Command("SetzeMischzustand1", {Type("0 1")}); },
             "Setze Mischzustand", std::nullopt},
        Case{"Letters", [](Follow& t) { t.Command("BuchstabenalsMuster1", {Type("AB")}); },
             "Buchstaben als Muster", Panel::Patterns},
        Case{"Random", [](Follow& t) { t.Command("Zufallsmuster1", {Type("4")}); }, "Zufallsmuster",
             Panel::Patterns},
        Case{"AllInactive", [](Follow& t) { t.Command("AlleNeuroneninaktiv1"); },
             "Alle Neuronen inaktiv", std::nullopt},
        Case{"NewNetwork", [](Follow& t) { t.NewNetwork(); }, "Erstelle Hopfield Netz",
             Panel::Neurons}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ormasto
