// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/ShowMessage.h"

#include "tests/ui/ModalDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace ormasto {
namespace {

// Checks the message box from the inside while it is open. A test sets up a ModalDriver with a
// callback, then calls ShowMessage; the callback inspects the box and closes it by key or click,
// and the driver's flags are read after the call. The driver has to exist before ShowMessage is
// called, and a callback that does not close the box leaves the call waiting. The widget named
// "MessageText" is a label for some texts and a plain text view for others, so the tests also pin
// which of the two appears. The clipboard is shared by the tests, so those that read it at the end
// clear it first.
QString MatrixText(int lines, int items) {
    QString text;
    for (int y = 0; y < lines; ++y) {
        for (int x = 0; x < items; ++x)
            text += (x + y) % 2 ? QStringLiteral(" -1") : QStringLiteral(" 0,0625");
        // The last line gets a line end too, so a view of this text holds one block more than
        // `lines`.
        text += QStringLiteral("\r\n");
    }
    return text;
}

TEST(ShowMessage, ShortTextWithCaptionAndOneOkButton) {
    const QString text = QStringLiteral("Es wurden keine gültigen Werte eingetragen!");
    ModalDriver driver([&](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), "Ormasto");
        // Looked up as a plain QWidget and cast afterwards, so that a text view under the same
        // name fails here instead of being passed over.
        EXPECT_NE(qobject_cast<QLabel*>(box->findChild<QWidget*>("MessageText")), nullptr);
        EXPECT_EQ(MessageText(box), text);
        const auto buttons = box->findChildren<QPushButton*>();
        // A failed ASSERT returns from the callback alone, not from the test. Here it keeps
        // front() from being called on an empty list.
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.front()->text(), "OK");
        const QPoint centre = box->screen()->availableGeometry().center();
        // The tolerance is the sum of both offsets: 25 pixels across and 15 down still pass, 30
        // and 15 do not.
        EXPECT_LE((box->frameGeometry().center() - centre).manhattanLength(), 40);
        QTest::mouseClick(buttons.front(), Qt::LeftButton);
    });
    ShowMessage(text);
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
}

TEST(ShowMessage, EnterAndEscapeCloseTheBox) {
    // Qt tells the main Enter key (Key_Return) from the one on the keypad (Key_Enter), so both are
    // tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        ModalDriver driver([key](QWidget* box) { PressKey(box, key); });
        ShowMessage(QStringLiteral("Neuron Nr.: 3 Wert: 0,5"));
        EXPECT_TRUE(driver.Done()) << key;
        EXPECT_FALSE(driver.TimedOut()) << key;
    }
}

struct CopyCase {
    const char* name;
    QString text;
    // GoogleTest finds this friend by the argument's type and prints the short name, where it
    // would otherwise dump the case's content.
    friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }
};

class CopyTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyTest, CtrlCCopiesTheWholeTextAndLineEndsShowAsLines) {
    const QString text = GetParam().text;
    QGuiApplication::clipboard()->clear();
    ModalDriver driver([&](QWidget* box) {
        QString expected = text;
        // The display has bare line feeds, while the clipboard is compared at the end with the
        // original text, its "\r\n" included.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(MessageText(box), expected);
        // Without a text view, this is the copy that the last check reads. With one, it is cleared
        // below and the copy made from the view counts.
        PressKey(box, Qt::Key_C, Qt::ControlModifier);
        // Also from inside the text view, over a selection of its own.
        if (auto* view = box->findChild<QPlainTextEdit*>()) {
            view->setFocus();
            view->moveCursor(QTextCursor::Start);
            // Selects the first word only. The view's own copy would put just that word on the
            // clipboard, so the final comparison fails unless the box's copy takes precedence.
            view->moveCursor(QTextCursor::NextWord, QTextCursor::KeepAnchor);
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        }
        PressKey(box, Qt::Key_Return);
    });
    ShowMessage(text);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

// The last argument makes the case's name the suffix of the test's name. GoogleTest needs these
// suffixes to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Texts, CopyTest,
    testing::Values(CopyCase{"OneLine", QStringLiteral("Es ist ein Fehler aufgetreten: Haben Sie "
                                                       "ein Netz initialisiert?")},
                    CopyCase{"SmallMatrix", MatrixText(3, 4)},
                    CopyCase{"LargeMatrix", MatrixText(100, 100)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowMessage, LongTextScrollsInAPlainTextViewWithOkInView) {
    ModalDriver driver([](QWidget* box) {
        // The typed search gives null for a label of this name, so the ASSERT also proves that the
        // long text got the text view.
        auto* view = box->findChild<QPlainTextEdit*>("MessageText");
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isReadOnly());
        EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(view->document()->blockCount(), 100 + 1); // the last line end opens an empty one
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(box->frameGeometry())) << box->frameGeometry().width();
        // A scroll bar's maximum of 0 means that everything fits. With wrapping off, a range above
        // 0 shows that the lines run on past the right edge.
        EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
        EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
        auto* ok = box->findChild<QPushButton*>();
        // geometry() is in the coordinates of the button's parent, so this comparison holds for a
        // button placed directly in the box.
        EXPECT_TRUE(box->rect().contains(ok->geometry()));
        EXPECT_TRUE(ok->isVisible());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    ShowMessage(MatrixText(100, 100));
    EXPECT_TRUE(driver.Done());
}

// Enough lines for the text view, but only five short entries in each: the box must follow the
// width of the text and not open at the width a large matrix needs.
TEST(ShowMessage, TextViewIsSizedToANarrowText) {
    ModalDriver driver([](QWidget* box) {
        auto* view = box->findChild<QPlainTextEdit*>("MessageText");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
        EXPECT_LT(box->width(), box->screen()->availableGeometry().width() / 2);
        PressKey(box, Qt::Key_Return);
    });
    ShowMessage(MatrixText(40, 5));
    EXPECT_TRUE(driver.Done());
}

TEST(ShowMessage, WeightTextOfAThirtyTwoByThirtyTwoGridOpens) {
    // 32 x 32 neurons are 1024, hence 1024 lines of 1024 entries. At five characters on average a
    // line has 5120, and the whole text about 5.2 million.
    const QString text = MatrixText(1024, 1024);
    ModalDriver driver([](QWidget* box) {
        auto* view = box->findChild<QPlainTextEdit*>("MessageText");
        ASSERT_NE(view, nullptr);
        // One block for each line and the empty one after the last line end; a note about cut
        // lines would add to this count.
        EXPECT_EQ(view->document()->blockCount(), 1024 + 1);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        PressKey(box, Qt::Key_Return);
    });
    ShowMessage(text);
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
}

/* A text of one line of `length` characters and a short second line. */
struct LongLineCase {
    const char* name;
    qsizetype length;
    // Whether the first line is expected to be shortened in the view; the copied text is whole
    // either way.
    bool cut;
    friend void PrintTo(const LongLineCase& c, std::ostream* os) { *os << c.name; }
};

class LongLine : public testing::TestWithParam<LongLineCase> {};

TEST_P(LongLine, BeyondAMillionCharactersIsShownCutWithANoteAndCopiedWhole) {
    const qsizetype length = GetParam().length;
    const QString text = QString(length, u'9') + QStringLiteral("\r\nZweite Zeile");
    QGuiApplication::clipboard()->clear();
    ModalDriver driver([&](QWidget* box) {
        auto* view = box->findChild<QPlainTextEdit*>("MessageText");
        ASSERT_NE(view, nullptr);
        const QTextDocument* document = view->document();
        const QString first = document->firstBlock().text();
        // Cutting the first line must not swallow its line end: the second line stays block 1 in
        // both cases.
        EXPECT_EQ(document->findBlockByNumber(1).text(), "Zweite Zeile");
        const QString last = document->lastBlock().text();
        if (GetParam().cut) {
            // Of a line that is too long, 1048576 characters remain and the mark is added to them,
            // so the shown block has 1048578.
            EXPECT_EQ(first, QString(1 << 20, u'9') + QStringLiteral(" …"));
            EXPECT_EQ(last, "(Zeilen mit mehr als 1048576 Zeichen kann diese Anzeige nicht "
                            "zeigen; sie sind gekürzt. Strg+C kopiert den ganzen Text.)");
        } else {
            EXPECT_EQ(first.size(), length);
            // Just the two lines of the text: with nothing cut there is no note in a third block.
            EXPECT_EQ(document->blockCount(), 2);
        }
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        PressKey(box, Qt::Key_Return);
    });
    ShowMessage(text);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

// The limit itself still counts as whole: 1048576 characters are shown in full, while 1048577 are
// cut for the sake of one.
INSTANTIATE_TEST_SUITE_P(Texts, LongLine,
                         testing::Values(LongLineCase{"AsLongAsShown", 1 << 20, false},
                                         LongLineCase{"LongerThanShown", (1 << 20) + 1, true},
                                         LongLineCase{"Megabytes", 3 << 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

/* A line exactly as long as the view shows, below one that is cut, by its line end. */
class LineBesideACutOne : public testing::TestWithParam<const char*> {};

TEST_P(LineBesideACutOne, IsShownWholeWithoutTheMarkOfACut) {
    // Exactly at the limit. Before "\r\n", a count that took in the carriage return would reach
    // 1048577 and wrongly mark this line as cut.
    const QString whole(1 << 20, u'8');
    const QString text = QString((1 << 20) + 1, u'9') + QStringLiteral("\r\n") + whole +
                         QString::fromLatin1(GetParam()) + QStringLiteral("Dritte Zeile");
    ModalDriver driver([&](QWidget* box) {
        auto* view = box->findChild<QPlainTextEdit*>("MessageText");
        ASSERT_NE(view, nullptr);
        const QTextDocument* document = view->document();
        EXPECT_EQ(document->firstBlock().text(), QString(1 << 20, u'9') + QStringLiteral(" …"));
        const QString second = document->findBlockByNumber(1).text();
        // Length and last four characters are compared instead of the whole line, which keeps a
        // failure from printing a million digits. A mark or a stray carriage return at the end
        // would show in either check.
        EXPECT_EQ(second.size(), whole.size());
        EXPECT_EQ(second.right(4).toStdString(), "8888");
        EXPECT_EQ(document->findBlockByNumber(2).text(), "Dritte Zeile");
        PressKey(box, Qt::Key_Return);
    });
    ShowMessage(text);
    EXPECT_TRUE(driver.Done());
}

INSTANTIATE_TEST_SUITE_P(LineEnds, LineBesideACutOne, testing::Values("\n", "\r\n"),
                         [](const auto& info) {
                             // The parameters are line ends and cannot serve as names, so the name
                             // goes by position: index 0 is "\n". A further value needs a name of
                             // its own here.
                             return std::string(info.index == 0 ? "LineFeed" : "ReturnLineFeed");
                         });

TEST(ShowMessage, ATextPreparedOnAnotherThreadShowsAsTheSame) {
    const QString text = MatrixText(100, 100);
    std::optional<PreparedMessage> prepared;
    // Joined at once, so the message is complete before this thread touches it. The optional lets
    // it be built on the other thread and outlive it.
    std::thread([&] { prepared.emplace(text); }).join();
    ModalDriver driver([&text](QWidget* box) {
        auto* view = box->findChild<QPlainTextEdit*>("MessageText");
        ASSERT_NE(view, nullptr);
        // A QObject belongs to the thread that created it, and a view may only work with a
        // document of its own thread. The document must therefore have been handed over by the
        // time it is shown.
        EXPECT_EQ(view->document()->thread(), QThread::currentThread());
        EXPECT_EQ(view->toPlainText(), QString(text).replace("\r\n", "\n"));
        EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
        PressKey(box, Qt::Key_Return);
    });
    ShowMessage(std::move(*prepared));
    EXPECT_TRUE(driver.Done());
}

} // namespace
} // namespace ormasto

namespace ormasto {
namespace {

struct WideCase {
    const char* name;
    int lines;
    int words; // of each line, within what a label shows unwrapped on a wide screen
    // True where the text view is expected, false where a wrapping label is.
    bool scrolls;
    friend void PrintTo(const WideCase& c, std::ostream* os) { *os << c.name; }
};

class WideTextTest : public testing::TestWithParam<WideCase> {};

TEST_P(WideTextTest, TheBoxStaysOnTheScreenAndShowsTheWholeText) {
    const WideCase& c = GetParam();
    QString text;
    for (int y = 0; y < c.lines; ++y) {
        // Line ends stand between the lines only, so a single line has none and the text does not
        // end in an empty one.
        if (y > 0)
            text += QStringLiteral("\n");
        for (int w = 0; w < c.words; ++w)
            text += QStringLiteral("Wortlang%1 ").arg(w % 10);
    }
    QGuiApplication::clipboard()->clear();
    ModalDriver driver([&](QWidget* box) {
        const QRect screen = box->screen()->availableGeometry();
        // The precondition of the whole test: the first line, unwrapped, must be wider than the
        // screen. On a wider screen the checks below would pass without any wrapping, so the test
        // fails here instead.
        ASSERT_GT(QFontMetrics(box->font()).horizontalAdvance(text.section('\n', 0, 0)),
                  screen.width());
        EXPECT_TRUE(screen.contains(box->frameGeometry()))
            << box->frameGeometry().width() << "x" << box->frameGeometry().height();
        EXPECT_EQ(MessageText(box), text);
        auto* view = box->findChild<QPlainTextEdit*>("MessageText");
        EXPECT_EQ(view != nullptr, c.scrolls);
        if (auto* label = box->findChild<QLabel*>("MessageText")) {
            EXPECT_TRUE(label->wordWrap());
            // Wrapping makes the label taller, so it must still lie within the box and not be
            // clipped at its edge.
            EXPECT_TRUE(box->rect().contains(label->geometry()))
                << label->geometry().x() << "," << label->geometry().y() << " "
                << label->geometry().width() << "x" << label->geometry().height() << " in "
                << box->width() << "x" << box->height();
        }
        auto* ok = box->findChild<QPushButton*>();
        EXPECT_TRUE(box->rect().contains(ok->geometry()));
        PressKey(box, Qt::Key_C, Qt::ControlModifier);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    ShowMessage(text);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

// Each word takes ten characters with its space, so a line has 150. One such line wraps in a
// label; 25 of them go to the scrolling view.
INSTANTIATE_TEST_SUITE_P(Texts, WideTextTest,
                         testing::Values(WideCase{"OneLongLineWraps", 1, 15, false},
                                         WideCase{"ManyLongLinesScroll", 25, 15, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ormasto
