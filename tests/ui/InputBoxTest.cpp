// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/InputBox.h"

#include "tests/ui/ModalDriver.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace ormasto {
namespace {

// Drives the modal InputBox the way a user would and checks what it returns. Each test sets up a
// ModalDriver before the call, because InputBox returns only once the box is closed; the driver's
// callback inspects or fills the open box and then closes it. The result is an optional string:
// the text after OK, an empty optional after a cancel. Done() is checked after the call.
// ButtonNamed finds a button by its visible text and gives null if there is none.
QPushButton* ButtonNamed(QWidget* box, const QString& text) {
    // text() would include the ampersand of a mnemonic, so a label with one is not found by its
    // plain name.
    for (auto* button : box->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Looks at the box as it opens, before anything is typed, then accepts the default with OK.
TEST(InputBox, ShowsCaptionPromptAndTheDefaultTextSelected) {
    const QString prompt = QStringLiteral("Welchen Schwellwert sollen alle Neuronen annehmen?");
    ModalDriver driver([&](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), "Eingabe");
        auto* label = box->findChild<QLabel*>();
        // An ASSERT here leaves only the callback, not the test around it.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), prompt);
        EXPECT_TRUE(label->wordWrap());
        // A wrapping label can be laid out very narrow, so a least width is required.
        EXPECT_GE(label->width(), 300);
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->text(), "0");
        // The default is wholly selected, so the first key typed replaces it; the tests below rely
        // on this.
        EXPECT_EQ(edit->selectedText(), "0");
        EXPECT_EQ(edit->maxLength(), 255);
        auto* ok = ButtonNamed(box, "OK");
        ASSERT_NE(ok, nullptr);
        // The default button is the one that Return presses in a dialog.
        EXPECT_TRUE(ok->isDefault());
        EXPECT_NE(ButtonNamed(box, "Abbrechen"), nullptr);
        EXPECT_EQ(box->findChildren<QPushButton*>().size(), 2);
        const QPoint centre = box->screen()->availableGeometry().center();
        // Allows 40 pixels from the screen's centre, horizontal and vertical added: 25 across and
        // 15 down still pass.
        EXPECT_LE((box->frameGeometry().center() - centre).manhattanLength(), 40);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(InputBox(QStringLiteral("Eingabe"), prompt, QStringLiteral("0")), QString("0"));
    EXPECT_TRUE(driver.Done());
}

// One way to leave the box, with the result it must give.
struct AnswerCase {
    const char* name;
    // Has to close the box, or InputBox would not return.
    std::function<void(QWidget* box)> answer;
    // An empty optional means cancelled, which is not the same as an empty text.
    std::optional<QString> expected;
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class AnswerTest : public testing::TestWithParam<AnswerCase> {};

// The same text is typed in each case, so only the way of closing decides whether it comes back or
// is dropped.
TEST_P(AnswerTest, OkGivesTheTextAndEveryCancelGivesNothing) {
    ModalDriver driver([](QWidget* box) {
        // Replaces the selected "0"; otherwise the answer would be the two texts joined.
        TypeText(box, QStringLiteral("Größe 12"));
        GetParam().answer(box);
    });
    EXPECT_EQ(InputBox(QStringLiteral("Eingabe"), QStringLiteral("Wieviele?"), QStringLiteral("0")),
              GetParam().expected);
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
}

// Return and Enter are different keys in Qt, the second being on the keypad, so both are tried.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    testing::Values(
        AnswerCase{"OkButton",
                   [](QWidget* box) { QTest::mouseClick(ButtonNamed(box, "OK"), Qt::LeftButton); },
                   QStringLiteral("Größe 12")},
        AnswerCase{"Return", [](QWidget* box) { PressKey(box, Qt::Key_Return); },
                   QStringLiteral("Größe 12")},
        AnswerCase{"Enter", [](QWidget* box) { PressKey(box, Qt::Key_Enter); },
                   QStringLiteral("Größe 12")},
        AnswerCase{
            "AbbrechenButton",
            [](QWidget* box) { QTest::mouseClick(ButtonNamed(box, "Abbrechen"), Qt::LeftButton); },
            std::nullopt},
        AnswerCase{"Escape", [](QWidget* box) { PressKey(box, Qt::Key_Escape); }, std::nullopt},
        AnswerCase{"CloseBox", [](QWidget* box) { box->close(); }, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One Backspace removes the whole selected "10". The comparison holds only for an optional that is
// set, so taking the empty text for a cancel would fail.
TEST(InputBox, EmptyAnswerOnOkIsAnAnswer) {
    ModalDriver driver([](QWidget* box) {
        PressKey(box, Qt::Key_Backspace);
        PressKey(box, Qt::Key_Return);
    });
    EXPECT_EQ(InputBox(QStringLiteral("Eingabe"), QStringLiteral("Wert?"), QStringLiteral("10")),
              QString());
    EXPECT_TRUE(driver.Done());
}

// Of 300 typed digits the first 255 stay and the other 45 have no effect.
TEST(InputBox, TakesAtMost255Characters) {
    ModalDriver driver([](QWidget* box) {
        TypeText(box, QString(300, u'7'));
        PressKey(box, Qt::Key_Return);
    });
    EXPECT_EQ(InputBox(QStringLiteral("Eingabe"), QStringLiteral("Wert?"), QString()),
              QString(255, u'7'));
    EXPECT_TRUE(driver.Done());
}

/* A paste into the box, which the limit of 255 UTF-16 units may cut inside a character. */
struct PasteCase {
    const char* name;
    QString typed; // before the paste
    int cursor;    // where the paste goes into it
    QString pasted;
    QString answered;
};

class Paste : public testing::TestWithParam<PasteCase> {};

// A character outside the basic plane takes two UTF-16 units. When only one of them fits, the
// whole character must go, so that no half of a pair is left in the answer.
TEST_P(Paste, GivesWholeCharactersOnly) {
    const PasteCase& p = GetParam();
    ModalDriver driver([&p](QWidget* box) {
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(p.typed);
        edit->setCursorPosition(p.cursor);
        // insert() obeys the maximum length, and nothing is selected at this point, so the text
        // already there stays.
        edit->insert(p.pasted);
        PressKey(box, Qt::Key_Return);
    });
    const std::optional<QString> answer =
        InputBox(QStringLiteral("Eingabe"), QStringLiteral("Wert?"), QString());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->toStdString(), p.answered.toStdString());
    EXPECT_TRUE(driver.Done());
}

// The emoji takes two units. After 254 letters one unit is free, so it is dropped whole and the B
// with it; after 253 it fits exactly and only the B goes. In the last case "HT" leaves 253 units
// for a paste of 252 + 2: the emoji is dropped, the T after the cursor stays, and the answer has
// 254 units.
INSTANTIATE_TEST_SUITE_P(
    Cases, Paste,
    testing::Values(PasteCase{"CutInsideTheLastCharacter", QString(254, u'A'), 254,
                              QStringLiteral("\U0001F600B"), QString(254, u'A')},
                    PasteCase{"EndingAtTheLimit", QString(253, u'A'), 253,
                              QStringLiteral("\U0001F600B"),
                              QString(253, u'A') + QStringLiteral("\U0001F600")},
                    PasteCase{"CutInsideACharacterBeforeTheText", QStringLiteral("HT"), 1,
                              QString(252, u'x') + QStringLiteral("\U0001F600"),
                              QStringLiteral("H") + QString(252, u'x') + QStringLiteral("T")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ormasto
