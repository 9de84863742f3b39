/*
 * Shows a text in a modal box and returns once the user has closed it. The text is first measured
 * for its line count and longest line, and that shape decides between a plain label and a
 * scrolling view. The view is sized from the same measurements, and the box around it is then
 * limited to the primary screen. The copy shortcut hands out the caller's text, not the form
 * prepared for display.
 */
#include "ui/ShowMessage.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStringView>
#include <QVBoxLayout>

#include <algorithm>

namespace ormasto {
namespace {

/* A label stays readable and quick up to about a screenful; anything larger goes into a
   plain-text view, which lays out only what is visible. */
constexpr qsizetype LabelMaxLines = 25;
constexpr qsizetype LabelMaxLineLength = 160;

// The longest line is a view into the measured string, not a copy, so that string must outlive the
// shape and stay unmodified.
struct TextShape {
    qsizetype lines = 1;
    QStringView longestLine;
};

// Walks from line break to line break. For "ab\ncde\n" it yields 2 lines and "cde": the final
// break ends the last line without opening another. Empty text counts as one line.
TextShape ShapeOf(const QString& text) {
    TextShape shape;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(u'\n'); end >= 0; end = text.indexOf(u'\n', start)) {
        if (end - start > shape.longestLine.size())
            shape.longestLine = QStringView(text).mid(start, end - start);
        start = end + 1;
        if (start < text.size())
            ++shape.lines;
    }
    if (text.size() - start > shape.longestLine.size())
        shape.longestLine = QStringView(text).mid(start);
    return shape;
}

QPlainTextEdit* MakeTextView(const QString& shown, const TextShape& shape, QDialog& box) {
    auto* view = new QPlainTextEdit(&box);
    view->setObjectName("MessageText");
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setPlainText(shown);

    // Size the view to the text, measuring only the longest line; the box is clamped to the
    // screen later, the view then scrolls.
    const QFontMetrics metrics(view->font());
    constexpr qsizetype MeasuredChars = 2000; // wider than any screen
    const int textWidth =
        metrics.horizontalAdvance(shape.longestLine.left(MeasuredChars).toString());
    // Widened before multiplying, so a huge line count cannot overflow int; the cap of 1048576
    // pixels below then makes the narrowing cast fit.
    const qint64 textHeight = qint64(shape.lines) * metrics.lineSpacing();
    const int chrome = 2 * view->frameWidth() + 2 * int(view->document()->documentMargin()) +
                       view->verticalScrollBar()->sizeHint().width() + 4;
    const int width = textWidth + chrome;
    const int height = int(std::min<qint64>(textHeight, 1 << 20)) + chrome;
    view->setMinimumSize(std::min(width, 200), std::min(height, 100));
    view->resize(width, height);
    return view;
}

} // namespace

void ShowMessage(const QString& text) {
    QDialog box;
    box.setObjectName("MessageBox");
    box.setWindowTitle(QStringLiteral("Ormasto"));
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);

    QString shown = text;
    // Otherwise a carriage return would count towards each line's length.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const TextShape shape = ShapeOf(shown);

    auto* layout = new QVBoxLayout(&box);
    QPlainTextEdit* view = nullptr;
    // Both limits are inclusive: 25 lines of 160 characters still get a label, while a 26th line
    // or a 161st character selects the view.
    if (shape.lines <= LabelMaxLines && shape.longestLine.size() <= LabelMaxLineLength) {
        auto* label = new QLabel(shown, &box);
        label->setObjectName("MessageText");
        // Keeps Qt from interpreting a text that looks like markup.
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    } else {
        view = MakeTextView(shown, shape, box);
        layout->addWidget(view, 1);
    }

    auto* buttons = new QDialogButtonBox(&box);
    buttons->setCenterButtons(true);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);

    auto* copy = new QShortcut(QKeySequence::Copy, &box);
    // Capturing the parameter by reference works because exec() blocks below, so the text outlives
    // the box and its shortcut.
    QObject::connect(copy, &QShortcut::activated, &box,
                     [&text] { QGuiApplication::clipboard()->setText(text); });

    box.setMinimumWidth(200);
    if (view) {
        // The view's wish plus the button row, but never beyond the screen: "OK" stays in view.
        const QMargins margins = layout->contentsMargins();
        QSize wanted(view->width() + margins.left() + margins.right(),
                     view->height() + layout->spacing() + buttons->sizeHint().height() +
                         margins.top() + margins.bottom());
        // On an available area of 1920 by 1040 the box gets at most 1880 by 960. Without a screen
        // the wish stays uncut.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Room for the window manager's frame around the box.
            const QSize room = screen->availableGeometry().size() - QSize(40, 80);
            wanted = wanted.boundedTo(room);
        }
        // The layout's minimum wins over the screen limit, so the contents are not squeezed.
        box.resize(wanted.expandedTo(box.minimumSizeHint()));
    }
    ok->setFocus();
    box.exec();
}

} // namespace ormasto
