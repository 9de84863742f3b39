// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "platform/Memory.h"
#include "platform/NumberText.h"
#include "platform/Random.h"
#include "ui/dialogs/ErstelleHopfieldNetz.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace ormasto {
namespace {

using Commands = CommandTest;

// The expected state comes from a second network of the same size, updated directly with the same
// random numbers. The window's network must then agree with it neuron by neuron.
TEST_F(Commands, EinSchrittOnTheBarUpdatesARandomNeuronWithoutReseeding) {
    Create(10, 10, 10);
    Run("SetzeSchwellwertfralleNeuronen1", {Type("-1")}); // every update turns a neuron on
    Net expected(10, 10);
    expected.SetAllThresholds(-1);
    // The generator is seeded once for the model and again for the window, so both draw the same
    // neurons. A command that seeded the generator itself would draw others.
    RandSeed(2024);
    for (int i = 0; i < 3; ++i)
        expected.RandomStep();

    RandSeed(2024);
    // Clicks the entry's place on the bar, so the whole way from the mouse to the command is
    // tested and not just the action.
    QMenuBar* bar = window->menuBar();
    QAction* step = Action("N1Schritt1");
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(step).center());
    EXPECT_EQ(net()->StateText(), expected.StateText());
    ExpectGridShowsState();
}

TEST_F(Commands, TheDisabledEntryDoesNothing) {
    Create(3, 2);
    const Snapshot before = Take();
    QMenuBar* bar = window->menuBar();
    // With no steps to give, a box that opens is one too many and shows up as a timeout.
    ModalDriver driver(std::vector<ModalDriver::Step>{}, 2000);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      bar->actionGeometry(Action("N5")).center());
    // Gives a box or menu that opens with a delay the time to appear before the checks.
    QTest::qWait(100);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Take(), before);
}

// One command that asks for a value, with the texts expected in its box and the status bar panel
// it writes.
struct Prompted {
    const char* name;
    const char* command;
    QString prompt, defaultText, answer;
    int panel;
    QString panelText;
    friend void PrintTo(const Prompted& p, std::ostream* os) { *os << p.name; }
};

// WithParamInterface adds only the parameter. CommandTest already brings the test base class, and
// TestWithParam would bring a second one.
class PromptedCommand : public CommandTest, public testing::WithParamInterface<Prompted> {};

TEST_P(PromptedCommand, AsksWithItsPromptAndWritesItsPanel) {
    const Prompted p = GetParam();
    Create(4, 3);
    // Filled by the step while the box is open, so they hold their texts only after Run has
    // returned.
    QString prompt, defaultText;
    Run(p.command, {Type(p.answer, &prompt, &defaultText)});
    EXPECT_EQ(prompt, p.prompt);
    EXPECT_EQ(defaultText, p.defaultText);
    EXPECT_EQ(Panel(p.panel), p.panelText);
}

// Shared by the step factor cases and compared in full with the label of the box.
const QString StepPrompt = "Wie viele Schritte sollen bei der Propagierung durchgeführt werden? "
                           "(Die Eingabe wird noch mit der Neuronenanzahl multipliziert.";

// The pattern panel shows the highest number and not the count: 5 patterns give "0 - 4" and none
// gives "0 - -1". A threshold may have spaces on both sides, so " -2.5E1 " reads as -25, and "$A"
// is hexadecimal for 10.
INSTANTIATE_TEST_SUITE_P(
    Panels, PromptedCommand,
    testing::Values(Prompted{"FivePatterns", "InitialisereFundamentalmuster1",
                             "Wieviele Fundamentalmuster möchten Sie?", "", "5", 1,
                             "Fund.Muster: 0 - 4"},
                    Prompted{"NoPatterns", "InitialisereFundamentalmuster1",
                             "Wieviele Fundamentalmuster möchten Sie?", "", "0", 1,
                             "Fund.Muster: 0 - -1"},
                    Prompted{"AllThresholds", "SetzeSchwellwertfralleNeuronen1",
                             "Welchen Schwellwert sollen alle Neuronen annehmen?", "0", " -2.5E1 ",
                             4, "Schw.f.a.N: -25"},
                    Prompted{"StepFactor", "SetzePropagierungsschrittzahl1", StepPrompt, "10", "10",
                             2, "Prop.Schritte: 10 * NA"},
                    Prompted{"NegativeStepFactor", "SetzePropagierungsschrittzahl1", StepPrompt,
                             "10", "-3", 2, "Prop.Schritte: -3 * NA"},
                    Prompted{"HexStepFactor", "SetzePropagierungsschrittzahl1", StepPrompt, "10",
                             "$A", 2, "Prop.Schritte: 10 * NA"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Reading {
    const char* name;
    QString text;
    std::optional<int> value; // none: unreadable
    friend void PrintTo(const Reading& r, std::ostream* os) { *os << r.name; }
};

class WholeNumberReading : public CommandTest, public testing::WithParamInterface<Reading> {};

// A readable text must arrive in the network and, as a decimal number, in the panel: "$1F" is
// shown as 31. An unreadable one brings a second box with the report and leaves everything as it
// was.
TEST_P(WholeNumberReading, StepFactorReadsTheTextOrReportsTheError) {
    const Reading r = GetParam();
    Create(2, 2);
    const Snapshot before = Take();
    QStringList messages;
    if (r.value) {
        Run("SetzePropagierungsschrittzahl1", {Type(r.text)});
        EXPECT_EQ(net()->GetStepFactor(), *r.value);
        EXPECT_EQ(Panel(2), QString("Prop.Schritte: %1 * NA").arg(*r.value));
    } else {
        Run("SetzePropagierungsschrittzahl1", {Type(r.text), Note(messages)});
        EXPECT_EQ(messages, QStringList{ErrorReport});
        EXPECT_EQ(Take(), before);
    }
}

// Hexadecimal digits fill the 32 bits as they are, so "$FFFFFFFF" is -1, while nine digits are too
// many. Decimal texts must lie in the signed range, which "2147483648" misses by one. The smallest
// value is written as a difference because 2147483648 alone does not fit an int. Spaces are
// accepted before the number but not after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, WholeNumberReading,
    testing::Values(Reading{"LeadingSpaces", "  12", 12}, Reading{"Plus", "+7", 7},
                    Reading{"LeadingZero", "012", 12}, Reading{"Dollar", "$1F", 31},
                    Reading{"SmallX", "x1F", 31}, Reading{"ZeroX", "0X1f", 31},
                    Reading{"NegativeHex", "-$10", -16}, Reading{"AllBits", "$FFFFFFFF", -1},
                    Reading{"Largest", "2147483647", 2147483647},
                    Reading{"Smallest", "-2147483648", -2147483647 - 1},
                    Reading{"TooLarge", "2147483648", std::nullopt},
                    Reading{"NineHexDigits", "$100000000", std::nullopt},
                    Reading{"TrailingSpace", "12 ", std::nullopt},
                    Reading{"SpaceInside", "1 2", std::nullopt},
                    Reading{"Point", "1.5", std::nullopt}, Reading{"Empty", "", std::nullopt},
                    Reading{"SignAlone", "-", std::nullopt},
                    Reading{"PrefixAlone", "0x", std::nullopt},
                    Reading{"Letters", "zehn", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct Failure {
    const char* name;
    bool network; // a 3 x 2 network with two patterns, or none
    const char* command;
    QStringList answers; // for the input box
    friend void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }
};

class FailingCommand : public CommandTest, public testing::WithParamInterface<Failure> {};

// A failing command must leave the snapshot equal, whether there is a network or not. Without one,
// the snapshot still compares the surface, the panels and the field size.
TEST_P(FailingCommand, ShowsTheErrorReportOnceAndChangesNothing) {
    const Failure f = GetParam();
    // Two patterns make 0 and 1 the valid numbers, so 2 and -1 lie just outside. The clicked cell
    // gives the state something to lose.
    if (f.network) {
        Create(3, 2);
        Run("InitialisereFundamentalmuster1", {Type("2")});
        ClickCell(1, 1);
    }
    const Snapshot before = Take();
    QStringList messages;
    std::vector<ModalDriver::Step> steps;
    for (const QString& answer : f.answers)
        steps.push_back(Type(answer));
    // The report comes after all the answers. Run also fails on a further box, so the report is
    // shown exactly once.
    steps.push_back(Note(messages));
    Run(f.command, std::move(steps));
    EXPECT_EQ(messages, QStringList{ErrorReport});
    EXPECT_EQ(Take(), before);
}

// The commands that ask for a value do so even without a network, and the report follows the
// answer. "0,5" fails because the decimal sign is a point, and "1E400" because it is beyond the
// range of a double.
INSTANTIATE_TEST_SUITE_P(
    Errors, FailingCommand,
    testing::Values(
        Failure{"ZeigeMatrixWithoutNetwork", false, "ZeigeMatrix1", {}},
        Failure{"GewichtsmatrixWithoutNetwork", false, "ZeigeGewichtsmatrixw1", {}},
        Failure{"LerneWithoutNetwork", false, "LerneGewichteausFundamentalmustern1", {}},
        Failure{"PropagiereWithoutNetwork", false, "Propagiere1", {}},
        Failure{"EinSchrittWithoutNetwork", false, "N1Schritt1", {}},
        Failure{"PatternsWithoutNetwork", false, "InitialisereFundamentalmuster1", {"2"}},
        Failure{"ThresholdsWithoutNetwork", false, "SetzeSchwellwertfralleNeuronen1", {"1"}},
        Failure{"StepFactorWithoutNetwork", false, "SetzePropagierungsschrittzahl1", {"5"}},
        Failure{"StoreWithoutNetwork", false, "SetzealsFundamentalmuster1", {"0"}},
        Failure{"ShowPatternWithoutNetwork", false, "ZeigeMustervonFundamentalmuster1", {"0"}},
        Failure{"PatternTextWithoutNetwork", false, "ZeigeMatrixvonFundamentalmuster1", {"0"}},
        Failure{"StorePatternTwo", true, "SetzealsFundamentalmuster1", {"2"}},
        Failure{"StorePatternMinusOne", true, "SetzealsFundamentalmuster1", {"-1"}},
        Failure{"ShowPatternTwo", true, "ZeigeMustervonFundamentalmuster1", {"2"}},
        Failure{"PatternTextTwo", true, "ZeigeMatrixvonFundamentalmuster1", {"2"}},
        Failure{"NegativePatternCount", true, "InitialisereFundamentalmuster1", {"-1"}},
        Failure{"EmptyPatternCount", true, "InitialisereFundamentalmuster1", {""}},
        Failure{"UnreadableThreshold", true, "SetzeSchwellwertfralleNeuronen1", {"0,5"}},
        Failure{"ThresholdTooLarge", true, "SetzeSchwellwertfralleNeuronen1", {"1E400"}},
        Failure{"UnreadablePatternNumber", true, "ZeigeMatrixvonFundamentalmuster1", {"eins"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, AfterTheReportEveryCommandWorksAsBefore) {
    QStringList messages;
    Run("ZeigeMatrix1", {Note(messages)});
    Run("ZeigeMatrix1", {Note(messages)});
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(messages, (QStringList{ErrorReport, ErrorReport}));
    Create(2, 1);
    Run("ZeigeMatrix1", {Note(messages)});
    // A new network has all its neurons at -1, here two in one row.
    EXPECT_EQ(messages.last(), Shown(" -1 -1\r\n"));
}

// One way of leaving a box without an answer; it is handed to the driver as a step.
struct Cancel {
    const char* name;
    std::function<void(QWidget*)> how;
    friend void PrintTo(const Cancel& c, std::ostream* os) { *os << c.name; }
};

// Looks through all nested children for the exact label and gives null when no button carries it.
QPushButton* Abbrechen(QWidget* box) {
    for (auto* button : box->findChildren<QPushButton*>())
        if (button->text() == "Abbrechen")
            return button;
    return nullptr;
}

class CancelTest : public CommandTest, public testing::WithParamInterface<Cancel> {};

// Patterns, threshold, step factor and state are first set to values other than those of a new
// network. A command that reset one of them on cancelling would then be noticed.
TEST_P(CancelTest, CancellingAnyPromptChangesNothingAndShowsNothing) {
    Create(3, 2);
    Run("InitialisereFundamentalmuster1", {Type("2")});
    Run("SetzeSchwellwertfralleNeuronen1", {Type("0.25")});
    Run("SetzePropagierungsschrittzahl1", {Type("3")});
    ClickCell(0, 1);
    const Snapshot before = Take();
    for (const char* command :
         {"InitialisereFundamentalmuster1", "SetzeSchwellwertfralleNeuronen1",
          "SetzealsFundamentalmuster1", "ZeigeMustervonFundamentalmuster1",
          "SetzePropagierungsschrittzahl1", "ZeigeMatrixvonFundamentalmuster1",
          "ErstelleHopfieldNetz1", "SetzeSchwellwertfreinNeuron1"}) {
        // A single step is given, so a message box after the cancelled one fails the run.
        Run(command, {GetParam().how});
        EXPECT_EQ(Take(), before) << command;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CancelTest,
    testing::Values(
        Cancel{"Abbrechen",
               [](QWidget* box) { QTest::mouseClick(Abbrechen(box), Qt::LeftButton); }},
        Cancel{"CloseBox", [](QWidget* box) { box->close(); }},
        // Escape cancels an input box; the two dialogs ignore it, so "Abbrechen" ends them.
        Cancel{"EscapeWhereItCancels",
               [](QWidget* box) {
                   PressKey(box, Qt::Key_Escape);
                   // A box that Escape has closed is hidden by now and needs no click.
                   if (box->isVisible())
                       QTest::mouseClick(Abbrechen(box), Qt::LeftButton);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, PatternsAreStoredShownInTheGridAndAsText) {
    Create(4, 3);
    Run("InitialisereFundamentalmuster1", {Type("2")});
    ClickCell(0, 0);
    ClickCell(3, 2);
    Run("SetzealsFundamentalmuster1", {Type("1")});
    // Kept as the reference: the cells at (0, 0) and (3, 2) are on.
    const std::string pattern = net()->StateText();
    // Makes the state differ from the stored pattern, so that the next text can only be right if
    // it comes from the pattern.
    ClickCell(0, 0);
    ClickCell(1, 2);
    QStringList messages;
    Run("ZeigeMatrixvonFundamentalmuster1", {Type("1"), Note(messages)});
    Run("ZeigeMustervonFundamentalmuster1", {Type("1")});
    ExpectGridShowsState();
    Run("ZeigeMatrix1", {Note(messages)});
    // The first text was read from the stored pattern and the second from the state, after the
    // pattern had been loaded into the grid.
    EXPECT_EQ(messages, (QStringList{Shown(pattern), Shown(pattern)}));
    EXPECT_EQ(net()->StateText(), pattern);
    EXPECT_EQ(Panel(1), "Fund.Muster: 0 - 1");
}

// Creating a network leaves the pattern panel alone. It still reads "0 - 2" from the first network
// while the second has no pattern at all, so the panel must not be taken as the count.
TEST_F(Commands, ANewNetworkHasNoPatternsWhateverTheStatusBarSays) {
    Create(3, 2);
    Run("InitialisereFundamentalmuster1", {Type("3")});
    Create(3, 2);
    QStringList messages;
    Run("SetzealsFundamentalmuster1", {Type("0"), Note(messages)});
    EXPECT_EQ(messages, QStringList{ErrorReport});
    EXPECT_EQ(Panel(1), "Fund.Muster: 0 - 2");
}

TEST_F(Commands, LearnedWeightsAreShownAsText) {
    Create(2, 2);
    Run("InitialisereFundamentalmuster1", {Type("1")});
    ClickCell(0, 0);
    ClickCell(1, 1);
    Run("SetzealsFundamentalmuster1", {Type("0")});
    Run("LerneGewichteausFundamentalmustern1");
    QStringList messages;
    Run("ZeigeGewichtsmatrixw1", {Note(messages)});
    // The clicked cells are neurons 0 and 3, both at 1. Their product, 1 * 1, divided by the four
    // neurons gives 0.25.
    EXPECT_DOUBLE_EQ(net()->GetWeight(0, 3), 0.25);
    EXPECT_EQ(messages, QStringList{Shown(net()->WeightText())});
}

struct MatrixTextCase {
    const char* name;
    const char* command;
    std::vector<QString> answers;
    int width; // of the grid; a wide one scrolls in the text view
    friend void PrintTo(const MatrixTextCase& c, std::ostream* os) { *os << c.name; }
};

class MatrixText : public CommandTest, public testing::WithParamInterface<MatrixTextCase> {};

// The text has two forms to compare: the box shows plain line ends, while the clipboard must hold
// the network's text with its "\r\n" unchanged.
TEST_P(MatrixText, IsSetInTheFixedPitchFontAndCopiedAsItIs) {
    const MatrixTextCase& c = GetParam();
    // 20 by 2 cells are 40 neurons and so 40 rows of 40 weights, which is what makes the last case
    // scroll.
    Create(c.width, 2, 20);
    Run("InitialisereFundamentalmuster1", {Type("1")});
    ClickCell(0, 0);
    Run("SetzealsFundamentalmuster1", {Type("0")});
    Run("LerneGewichteausFundamentalmustern1");
    const std::string expected = std::string(c.command) == "ZeigeGewichtsmatrixw1"
                                     ? net()->WeightText()
                                 : std::string(c.command) == "ZeigeMatrix1" ? net()->StateText()
                                                                            : net()->PatternText(0);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QString shown;
    std::vector<ModalDriver::Step> steps;
    for (const QString& answer : c.answers)
        steps.push_back(Type(answer));
    // Captures locals by reference, which works because Run returns only after the boxes have been
    // answered.
    steps.push_back([&](QWidget* box) {
        auto* text = box->findChild<QWidget*>(QStringLiteral("MessageText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->font().family(), fixed.family());
        EXPECT_EQ(text->font().pointSizeF(), fixed.pointSizeF());
        // The scrolling view keeps its text in a document with a default font of its own, so the
        // widget's font alone would not prove how the text is set.
        if (auto* view = qobject_cast<QPlainTextEdit*>(text)) {
            EXPECT_EQ(view->document()->defaultFont().family(), fixed.family());
        }
        shown = MessageText(box);
        // Emptied first, so that a text left by an earlier case cannot pass for the copy.
        QGuiApplication::clipboard()->clear();
        PressKey(box, Qt::Key_C, Qt::ControlModifier);
        PressKey(box, Qt::Key_Return);
    });
    Run(c.command, std::move(steps));
    EXPECT_EQ(shown, Shown(expected));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MatrixText,
    testing::Values(MatrixTextCase{"State", "ZeigeMatrix1", {}, 3},
                    MatrixTextCase{"Pattern", "ZeigeMatrixvonFundamentalmuster1", {"0"}, 3},
                    MatrixTextCase{"Weights", "ZeigeGewichtsmatrixw1", {}, 3},
                    MatrixTextCase{"ScrollingWeights", "ZeigeGewichtsmatrixw1", {}, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// With no network the command ends in the report, which is ordinary text and must not take over
// the fixed-pitch font of the matrices.
TEST_F(Commands, AnErrorReportKeepsTheBoxFont) {
    QFont font;
    QFont boxFont;
    // Both fonts are copied while the box is open, as it need not exist after the command returns.
    ModalDriver driver([&](QWidget* box) {
        font = box->findChild<QWidget*>(QStringLiteral("MessageText"))->font();
        boxFont = box->font();
        PressKey(box, Qt::Key_Return);
    });
    Trigger("ZeigeMatrix1");
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(font, boxFont);
}

TEST_F(Commands, AWeightTextBeyondTheMemoryEndsInTheErrorReport) {
    // With every weight 0 an item is two characters, and a row of n neurons has n * n items:
    // n is chosen so that the text alone takes a third of the memory there is, and so the box
    // twice that memory, which stays beyond reach when other processes free some meanwhile.
    const int n = int(std::sqrt(double(AvailableMemory()) / 6)) + 1000;
    // If 6e9 bytes are available, n is 31622 + 1000 = 32622, and the text of about 2.13e9
    // characters is just over the third aimed at. The added 1000 keeps n above the bound.
    Make(n, 1, 0);
    QStringList messages;
    Run("ZeigeGewichtsmatrixw1", {Note(messages)});
    EXPECT_EQ(messages, QStringList{ErrorReport});
    // The failure concerns the text alone; the network must still be there in full.
    EXPECT_EQ(net()->NeuronCount(), n);
}

TEST_F(Commands, CreateBuildsTheNetworkOfTheDialog) {
    bool known = false;
    Run("ErstelleHopfieldNetz1", {[&](QWidget* dialog) {
            // The window gives access to the dialog only while it is open; after the command the
            // pointer is null again.
            known = window->ErstelleHopfieldNetzGUI() == dialog;
            Fill({"10", "5", "20"})(dialog);
        }});
    EXPECT_TRUE(known);
    EXPECT_EQ(window->ErstelleHopfieldNetzGUI(), nullptr);
    EXPECT_EQ(net()->NeuronCount(), 50);
    // 10 columns and 5 rows of 20 pixels each make 200 by 100.
    EXPECT_EQ(image->Surface().size(), QSize(200, 100));
    EXPECT_EQ(Panel(0), "Neuronen: 50");
    EXPECT_EQ(Panel(3), "Feldgröße 20");
}

struct BadCreate {
    const char* name;
    QStringList texts;
    friend void PrintTo(const BadCreate& b, std::ostream* os) { *os << b.name; }
};

class FailedCreate : public CommandTest, public testing::WithParamInterface<BadCreate> {};

// The network, pattern and clicked cell made first are what a failed creation could lose. The
// snapshot holds them together with the surface, the panels and the field size.
TEST_P(FailedCreate, ShowsTheMessageAndKeepsNetworkGridPanelsAndFieldSize) {
    Create(3, 2);
    Run("InitialisereFundamentalmuster1", {Type("1")});
    ClickCell(2, 1);
    const Snapshot before = Take();
    QStringList texts = GetParam().texts;
    // BeyondMemory only marks the place in the table. The side that really exceeds the memory is
    // worked out here, when the test runs.
    for (QString& text : texts)
        if (text == QString::number(BeyondMemory))
            text = QString::number(SideBeyondMemory());
    QStringList messages;
    Run("ErstelleHopfieldNetz1", {Fill(texts), Note(messages)});
    EXPECT_EQ(messages, QStringList{InvalidValues});
    EXPECT_EQ(Take(), before);
}

// The last case asks for a small network, but its surface would be 700 * 50 = 35000 pixels wide.
INSTANTIATE_TEST_SUITE_P(Sizes, FailedCreate,
                         testing::Values(BadCreate{"NoColumns", {"0", "4", "30"}},
                                         BadCreate{"NegativeRows", {"4", "-1", "30"}},
                                         BadCreate{"BeyondMemory",
                                                   {QString::number(BeyondMemory),
                                                    QString::number(BeyondMemory), "0"}},
                                         BadCreate{"BeyondTheScreenSurface", {"700", "1", "50"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three steps meet the dialog, then the message over it, then the dialog again. The last one
// has to close it, or the command would not return.
TEST_F(Commands, AnUnreadableFieldKeepsTheDialogOpenAndAbbrechenChangesNothing) {
    Create(3, 2);
    const Snapshot before = Take();
    QStringList messages;
    bool stayedOpen = false;
    Run("ErstelleHopfieldNetz1",
        {Fill({"5", "5", "fünfzig"}), Note(messages), [&](QWidget*) {
             // Once the message is closed, the dialog is the active modal widget again, so it is
             // looked up here and not taken from the argument.
             auto* dialog = QApplication::activeModalWidget();
             // The unreadable text must still be in its field, which shows that this is the same
             // input and not a fresh dialog.
             stayedOpen =
                 dialog && dialog->findChild<QLineEdit*>("FeldgroesseEdit")->text() == "fünfzig";
             QTest::mouseClick(Abbrechen(dialog), Qt::LeftButton);
         }});
    EXPECT_EQ(messages, QStringList{InvalidValues});
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Take(), before);
}

// Fill skips the field names this dialog lacks, so the two texts go to the number and the
// threshold, in that order. The message repeats the input before the value is set.
TEST_F(Commands, SingleThresholdShowsNumberAndValueThenSetsIt) {
    Create(4, 3);
    QStringList messages;
    Run("SetzeSchwellwertfreinNeuron1", {Fill({"3", "0.5"}), Note(messages)});
    EXPECT_EQ(messages, QStringList{"Neuron Nr.: 3 Wert: 0.5"});
    // All twelve neurons are checked, so a threshold written to a wrong neuron is found as well.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(net()->Threshold(i), i == 3 ? 0.5 : 0.0) << i;

    const Snapshot before = Take();
    // The valid numbers run from 0 to 11; these two lie just outside at either end. The input is
    // still repeated first, and the error follows in a second box.
    for (const char* number : {"12", "-1"}) {
        messages.clear();
        Run("SetzeSchwellwertfreinNeuron1", {Fill({number, "0"}), Note(messages), Note(messages)});
        EXPECT_EQ(messages,
                  (QStringList{QString("Neuron Nr.: %1 Wert: 0").arg(number), InvalidValues}));
        EXPECT_EQ(Take(), before);
    }
}

// The input is repeated before the missing network matters, so two boxes appear here instead of
// the single error report of other commands.
TEST_F(Commands, SingleThresholdWithoutNetworkShowsBothBoxes) {
    QStringList messages;
    Run("SetzeSchwellwertfreinNeuron1", {Fill({"3", "0"}), Note(messages), Note(messages)});
    EXPECT_EQ(messages, (QStringList{"Neuron Nr.: 3 Wert: 0", InvalidValues}));
}

TEST_F(Commands, AboutNamesTheProgramFirstAndWorksWithoutNetwork) {
    QStringList messages;
    Run("ber1", {Note(messages)});
    // Stops the test here if there is no message, as the next lines read the first one.
    ASSERT_EQ(messages.size(), 1);
    const QStringList lines = messages[0].split('\n');
    EXPECT_EQ(lines[0], "Ormasto");
    EXPECT_GE(lines.size(), 4);
    EXPECT_TRUE(messages[0].contains("Hebb"));
    EXPECT_TRUE(lines.last().startsWith("Version "));
}

/* The typical use: two letters stored and learned, one distorted, recalled by Propagiere. */
TEST_F(Commands, DistortedLetterIsRecalled) {
    Create(10, 10);
    Run("InitialisereFundamentalmuster1", {Type("2")});
    // Clicks only the cells that differ from the letter, as a click flips a cell. It therefore
    // reaches the letter from whatever state the grid is in, which lets L be painted over T.
    const auto paint = [&](auto inLetter) {
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                if (inLetter(x, y) != (net()->GetNeuron(x, y) == 1))
                    ClickCell(x, y);
    };
    // T and L have 36 cells each and share 8, so they differ in 56 of the 100 cells. Such nearly
    // unrelated patterns disturb each other little when both are learned.
    const auto T = [](int x, int y) { return y <= 1 || x == 4 || x == 5; };
    const auto L = [](int x, int y) { return x <= 1 || y >= 8; };
    paint(T);
    Run("SetzealsFundamentalmuster1", {Type("0")});
    paint(L);
    Run("SetzealsFundamentalmuster1", {Type("1")});
    const std::string letterL = net()->StateText();
    Run("LerneGewichteausFundamentalmustern1");
    // More updates than the usual ten per neuron, so that every neuron is surely drawn.
    Run("SetzePropagierungsschrittzahl1", {Type("30")});

    // Three cells of the L are turned off and two outside it are turned on, which leaves 95 of 100
    // cells right. The first pair names the type for the others.
    for (const auto& [x, y] : {std::pair{0, 3}, {1, 5}, {6, 9}, {7, 2}, {3, 3}})
        ClickCell(x, y);
    // Makes sure the letter really is distorted; otherwise Propagiere would have nothing to
    // repair.
    ASSERT_NE(net()->StateText(), letterL);
    // A step factor of 30 means 30 * 100 = 3000 random updates. With even draws a given neuron is
    // missed with a chance of 0.99 to the power 3000, about 8e-14; with the usual factor of 10 it
    // would be about 4e-5.
    Run("Propagiere1");
    ExpectGridShowsState();
    QStringList messages;
    Run("ZeigeMatrix1", {Note(messages)});
    EXPECT_EQ(messages, QStringList{Shown(letterL)});
}

} // namespace
} // namespace ormasto
