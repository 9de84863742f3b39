// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/DialogTestSupport.h"

#include "platform/NumberText.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace ormasto {
namespace {

// Checks the program's two input dialogs on their own, without the main window: their layout,
// keyboard handling, ways to cancel and the reading of their fields. A table entry describes each
// dialog, and the shared tests build it through its make function with a Targets object that
// receives what the dialog reads. Answer opens the dialog, runs the given actions on it and
// reports the result, the messages shown and whether it stayed open. The reading cases at the end
// compare the whole Targets object, so fields that must stay unwritten are checked too.
struct Control {
    const char* name;
    QRect geometry;
    QString text;
    int characterHeight;
};

// Describes one dialog completely, so that the same tests run on both.
struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>(Targets&, QWidget* owner)> make;
    QString caption;
    QSize clientSize;
    std::vector<Control> controls;
    std::vector<const char*> tabOrder; // from the control focused at opening, round to it again
    const char* defaultButton;
    friend void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }
};

// The tab order differs from the order on screen: FeldgroesseEdit comes after both buttons, though
// it sits above them. The list names xEdit twice to prove that Tab wraps around.
const DialogCase Erstelle{
    "Erstelle",
    MakeErstelle,
    QStringLiteral("Erstelle Hopfield Netz"),
    {181, 131},
    {
        {"Neuronenmatrix", {32, 16, 116, 20}, QStringLiteral("Neuronenmatrix:"), 16},
        {"xEdit", {32, 40, 41, 21}, {}, 11},
        {"Label1", {80, 40, 7, 20}, QStringLiteral("x"), 16},
        {"yEdit", {96, 40, 49, 21}, {}, 11},
        {"Label2", {40, 72, 50, 13}, QStringLiteral("Feldgröße:"), 11},
        {"FeldgroesseEdit", {96, 72, 33, 15}, QStringLiteral("50"), 8},
        {"ErstelleButton", {8, 96, 75, 25}, QStringLiteral("Erstelle"), 11},
        {"AbbrechenButton", {96, 96, 75, 25}, QStringLiteral("Abbrechen"), 11},
    },
    {"xEdit", "yEdit", "ErstelleButton", "AbbrechenButton", "FeldgroesseEdit", "xEdit"},
    "ErstelleButton",
};

const DialogCase Schwellwert{
    "Schwellwert",
    MakeSchwellwert,
    QStringLiteral("Setze Schwellwert für ein Neuron"),
    {220, 142},
    {
        {"Label1", {32, 24, 76, 20}, QStringLiteral("Neuron Nr:"), 16},
        {"NrEdit", {128, 24, 65, 21}, {}, 11},
        {"Label2", {32, 64, 88, 20}, QStringLiteral("Schwellwert:"), 16},
        {"SchwellwertEdit", {128, 64, 65, 21}, {}, 11},
        {"SetzeButton", {32, 104, 75, 25}, QStringLiteral("Setze"), 11},
        {"AbbrechenButton", {120, 104, 75, 25}, QStringLiteral("Abbrechen"), 11},
    },
    {"NrEdit", "SchwellwertEdit", "SetzeButton", "AbbrechenButton", "NrEdit"},
    "SetzeButton",
};

class DialogTest : public testing::TestWithParam<DialogCase> {
protected:
    // Declared before the dialog, which is given a reference to it: members are built in this
    // order and destroyed in reverse, so the reference stays valid for the dialog's whole life.
    Targets targets;
    std::unique_ptr<QDialog> dialog = GetParam().make(targets, nullptr);
};

// QWidget has no text of its own, so each kind of control is asked through its class. The "?" for
// an unknown kind makes the comparison with the expected text fail.
QString TextOf(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* button = qobject_cast<const QPushButton*>(control))
        return button->text();
    return QStringLiteral("?");
}

TEST_P(DialogTest, LaysOutItsControls) {
    EXPECT_EQ(dialog->windowTitle(), GetParam().caption);
    // Equal minimum and maximum sizes are what fixes the size of the dialog.
    EXPECT_EQ(dialog->minimumSize(), GetParam().clientSize);
    EXPECT_EQ(dialog->maximumSize(), GetParam().clientSize);
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    for (const Control& control : GetParam().controls) {
        SCOPED_TRACE(control.name);
        auto* widget = dialog->findChild<QWidget*>(control.name);
        // An assertion and not an expectation, because the checks below use the pointer.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), dialog.get());
        EXPECT_EQ(widget->geometry(), control.geometry);
        EXPECT_EQ(TextOf(widget), control.text);
        EXPECT_EQ(widget->font().pixelSize(), control.characterHeight);
        // A label draws without a frame, so its text may even be 2 pixels wider than the control.
        if (qobject_cast<QLabel*>(widget)) {
            EXPECT_LE(widget->fontMetrics().horizontalAdvance(control.text),
                      control.geometry.width() + 2);
        } else {
            // Edits and buttons show their text inside a frame of their own.
            EXPECT_LT(widget->fontMetrics().horizontalAdvance(control.text),
                      control.geometry.width() - 4);
            // The tightest case is FeldgroesseEdit: 15 pixels high, it leaves 11 for the part of
            // the font above the baseline.
            EXPECT_LE(widget->fontMetrics().ascent(), control.geometry.height() - 4);
        }
    }
    auto* defaultButton = dialog->findChild<QPushButton*>(GetParam().defaultButton);
    ASSERT_NE(defaultButton, nullptr);
    EXPECT_TRUE(defaultButton->isDefault());
    // Together with the named controls, this rules out a stray third button.
    EXPECT_EQ(dialog->findChildren<QPushButton*>().size(), 2);
}

TEST_P(DialogTest, TabWalksTheTabOrderFromTheFirstEdit) {
    const auto order = GetParam().tabOrder;
    const Outcome outcome = Answer(*dialog, [&] {
        EXPECT_EQ(QApplication::focusWidget()->objectName(), order.front());
        // Starts at 1 because the first entry was checked as the focus at opening; each Tab must
        // then reach the next one.
        for (std::size_t i = 1; i < order.size(); ++i) {
            PressKey(dialog.get(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), order[i]) << i;
        }
    });
    EXPECT_TRUE(outcome.stayedOpen);
    // Tabbing across the buttons must not press them, so the dialog is still open after the walk
    // and ends without being accepted.
    EXPECT_EQ(outcome.result, QDialog::Rejected);
}

TEST_P(DialogTest, EscapeDoesNothing) {
    const Outcome outcome = Answer(*dialog, [&] {
        // Gives the dialog an unsaved entry, so that Escape is tried on a changed field as well.
        TypeText(dialog.get(), QStringLiteral("7"));
        PressKey(dialog.get(), Qt::Key_Escape);
        PressKey(dialog.get(), Qt::Key_Escape);
    });
    EXPECT_TRUE(outcome.stayedOpen);
    EXPECT_TRUE(outcome.messages.isEmpty());
    EXPECT_EQ(targets, Targets{});
}

TEST_P(DialogTest, CloseBoxAndAbbrechenCancel) {
    const std::vector<std::function<void()>> cancels{
        [&] { dialog->close(); },
        [&] {
            QTest::mouseClick(dialog->findChild<QPushButton*>("AbbrechenButton"), Qt::LeftButton);
        },
        [&] {
            // Enter presses the focused button, not the default one.
            dialog->findChild<QPushButton*>("AbbrechenButton")->setFocus();
            // Return must go to the button that has the focus; were it to press the default
            // button, the valid values would be accepted and written.
            PressKey(dialog.get(), Qt::Key_Return);
        },
    };
    for (std::size_t i = 0; i < cancels.size(); ++i) {
        const Outcome outcome = Answer(*dialog, [&] {
            // Both numbers are readable in either dialog, so a way out that accepted by mistake
            // would leave them in targets.
            FillEdits(*dialog, {QStringLiteral("3"), QStringLiteral("4")});
            cancels[i]();
        });
        EXPECT_FALSE(outcome.stayedOpen) << i;
        EXPECT_EQ(outcome.result, QDialog::Rejected) << i;
        EXPECT_EQ(targets, Targets{}) << i;
    }
}

TEST_P(DialogTest, OpensCentredOverItsOwner) {
    QWidget owner;
    owner.setGeometry(123, 193, 600, 300);
    owner.show();
    // Created after its owner and so destroyed before it. In the reverse order the owner would
    // delete its child and the unique_ptr would delete it again.
    auto owned = GetParam().make(targets, &owner);
    const Outcome outcome = Answer(*owned, [&] {
        // The owner's centre is at (422, 342). The horizontal and vertical distances together may
        // reach 40 pixels, which leaves room for window frames.
        EXPECT_LE((owned->geometry().center() - owner.geometry().center()).manhattanLength(), 40);
    });
    EXPECT_TRUE(outcome.stayedOpen);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTest, testing::Values(Erstelle, Schwellwert),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ErstelleDialog, EveryOpeningStartsFromTheLayout) {
    Targets targets;
    auto first = MakeErstelle(targets, nullptr);
    Answer(*first, [&] { FillEdits(*first, {"10", "5", "20"}); });
    // The first dialog still exists with its changed fields, so values shared between instances
    // would show up in the second.
    auto second = MakeErstelle(targets, nullptr);
    EXPECT_EQ(second->findChild<QLineEdit*>("xEdit")->text(), "");
    EXPECT_EQ(second->findChild<QLineEdit*>("yEdit")->text(), "");
    EXPECT_EQ(second->findChild<QLineEdit*>("FeldgroesseEdit")->text(), "50");
}

TEST(ErstelleDialog, EnterTypedIntoTheEditsCreates) {
    Targets targets;
    auto dialog = MakeErstelle(targets, nullptr);
    const Outcome outcome = Answer(*dialog, [&] {
        // Typed without choosing a field: the text reaches x because that edit has the focus at
        // opening, and one Tab leads on to y.
        TypeText(dialog.get(), QStringLiteral("10"));
        PressKey(dialog.get(), Qt::Key_Tab);
        TypeText(dialog.get(), QStringLiteral("5"));
        PressKey(dialog.get(), Qt::Key_Return);
    });
    EXPECT_EQ(outcome.result, QDialog::Accepted);
    EXPECT_EQ(targets.x, 10);
    EXPECT_EQ(targets.y, 5);
    // The field size was never touched, so the preset 50 is read from its edit.
    EXPECT_EQ(targets.fieldSize, 50);
}

// Fields are read in the order x, y, field size, and each is written as soon as it has been read.
// "BadY" therefore leaves x at 10 and the rest unset, while "EmptyX" writes nothing. Zero and
// negative numbers are accepted, since the dialog checks only that a whole number can be read.
const ReadingCase ErstelleReadings[] = {
    {"AllRead", MakeErstelle, {"10", "5", "20"}, true, {10, 5, 20}},
    {"ReadingRules", MakeErstelle, {" 12", "$A", "+7"}, true, {12, 10, 7}},
    {"AnyWholeNumber", MakeErstelle, {"0", "-3", "-1"}, true, {0, -3, -1}},
    {"EmptyX", MakeErstelle, {"", "5", "50"}, false, {}},
    {"BlankAfterX", MakeErstelle, {"1 ", "5", "50"}, false, {}},
    {"BadY", MakeErstelle, {"10", "abc", "50"}, false, {10}},
    {"BadFieldSize", MakeErstelle, {"10", "5", "zz"}, false, {10, 5}},
    {"FieldSizeNotWhole", MakeErstelle, {"10", "5", "1.5"}, false, {10, 5}},
    {"XBeyond32Bits", MakeErstelle, {"2147483648", "5", "50"}, false, {}},
};

// The number is written before the threshold is read, so a bad threshold still leaves number at 3.
// "1e400" has a valid form but is too large for a double, and "0,5" is refused while the dot is
// the separator.
const ReadingCase SchwellwertReadings[] = {
    {"AllRead", MakeSchwellwert, {"3", "0.5"}, true, {.number = 3, .threshold = 0.5}},
    {"ReadingRules", MakeSchwellwert, {"-1", " -2.5E1 "}, true, {.number = -1, .threshold = -25}},
    {"BadNumber", MakeSchwellwert, {"x", "0.5"}, false, {}},
    {"BadThreshold", MakeSchwellwert, {"3", "abc"}, false, {.number = 3}},
    {"ThresholdBeyondDouble", MakeSchwellwert, {"3", "1e400"}, false, {.number = 3}},
    {"CommaWhereDotIsTheSeparator", MakeSchwellwert, {"3", "0,5"}, false, {.number = 3}},
};

// Googletest joins cases and test body when it registers the tests, so these lines may stand
// before the TEST_P they feed.
INSTANTIATE_TEST_SUITE_P(Erstelle, ReadingTest, testing::ValuesIn(ErstelleReadings), ReadingName);
INSTANTIATE_TEST_SUITE_P(Schwellwert, ReadingTest, testing::ValuesIn(SchwellwertReadings),
                         ReadingName);

} // namespace

TEST_P(ReadingTest, DefaultButtonWritesWhatItReadsAndStopsAtAnUnreadableField) {
    const ReadingCase& reading = GetParam();
    // The separator is a setting of the whole process, so every case sets it, also to the dot;
    // otherwise the result would depend on which case ran before.
    if (reading.regionalSeparator) {
        const QString point = QLocale::system().decimalPoint();
        // Ends a case for the regional separator at once under a locale without a decimal comma,
        // where its result would mean nothing.
        ASSERT_EQ(point, ",") << "run with LC_ALL=de_DE.UTF-8";
        SetDecimalSeparator(point.front().unicode());
    } else {
        SetDecimalSeparator(U'.');
    }
    Targets targets;
    auto dialog = reading.make(targets, nullptr);
    QStringList textsAfter;
    const Outcome outcome = Answer(*dialog, [&] {
        FillEdits(*dialog, reading.texts);
        PressKey(dialog.get(), Qt::Key_Return);
        // Taken while the dialog is open, after Return, and cut to the number of texts filled in,
        // so that it can be compared with them directly.
        textsAfter = EditTexts(*dialog).mid(0, reading.texts.size());
    });
    if (reading.accepted) {
        EXPECT_EQ(outcome.result, QDialog::Accepted);
        EXPECT_TRUE(outcome.messages.isEmpty());
    } else {
        EXPECT_TRUE(outcome.stayedOpen);
        EXPECT_EQ(outcome.messages,
                  QStringList{QStringLiteral("Es wurden keine gültigen Werte eingetragen!")});
        // A refusal must leave the entries as typed, so that the user can correct the one bad
        // field.
        EXPECT_EQ(textsAfter, reading.texts);
        EXPECT_EQ(outcome.result, QDialog::Rejected);
    }
    // Compared for refused cases too: values read before the bad field are kept, those after it
    // stay at their defaults.
    EXPECT_EQ(targets, reading.expected);
}

} // namespace ormasto
