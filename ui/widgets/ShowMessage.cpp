// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/ShowMessage.h"

#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStringView>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace ormasto {
namespace {

/* A label stays readable and quick up to about a screenful; anything larger goes into a
   plain-text view, which lays out only what is visible. */
constexpr qsizetype LabelMaxLines = 25;
constexpr qsizetype LabelMaxLineLength = 160;

/* The view places a line's glyphs at 26.6 fixed-point positions, which end at 2^25 pixels: a
   line of some megabytes overflows them and hangs or crashes the box. A million characters,
   about 8 million pixels in the usual fonts, is as far as it safely goes; a weight row is
   shorter while its whole matrix fits in memory (some 40,000 neurons of 25 characters). */
constexpr qsizetype ShownMaxLineLength = qsizetype{1} << 20;

struct TextShape {
    qsizetype Lines = 1;
    QStringView LongestLine; // without its line end
};

TextShape ShapeOf(const QString& text) {
    TextShape shape;
    const auto note = [&](qsizetype start, qsizetype end) {
        QStringView line = QStringView(text).mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.size() > shape.LongestLine.size())
            shape.LongestLine = line;
    };
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(u'\n'); end >= 0; end = text.indexOf(u'\n', start)) {
        note(start, end);
        start = end + 1;
        if (start < text.size())
            ++shape.Lines;
    }
    note(start, text.size());
    return shape;
}

QScreen* ScreenOfTheBox() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

/* The size at which the view shows the whole text without scrolling. Only the longest line is
   measured, and only as far as any screen is wide. */
QSize WholeTextSize(const QPlainTextEdit& view, const TextShape& shape) {
    constexpr qsizetype MeasuredChars = 2000;
    const QFontMetrics metrics(view.font());
    const int textWidth =
        metrics.horizontalAdvance(shape.LongestLine.left(MeasuredChars).toString());
    const qint64 textHeight = qint64(shape.Lines) * metrics.lineSpacing();
    const int chrome = 2 * view.frameWidth() + 2 * int(view.document()->documentMargin()) +
                       view.verticalScrollBar()->sizeHint().width();
    return {textWidth + chrome, int(std::min<qint64>(textHeight, 1 << 20)) + chrome};
}

bool FitsALabel(const TextShape& shape) {
    return shape.Lines <= LabelMaxLines && shape.LongestLine.size() <= LabelMaxLineLength;
}

/* The text with every line beyond ShownMaxLineLength cut, and a note that says so. */
QString ShownText(const QString& text) {
    QString shown;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        end = end < 0 ? text.size() : end + 1;
        const QStringView line = QStringView(text).mid(start, end - start);
        // Counted without its line end, as the longest line is.
        QStringView content = line;
        if (content.endsWith(u'\n'))
            content.chop(1);
        if (content.endsWith(u'\r'))
            content.chop(1);
        if (content.size() > ShownMaxLineLength) {
            shown += content.left(ShownMaxLineLength);
            shown += QStringLiteral(" …");
            shown += line.mid(content.size());
        } else {
            shown += line;
        }
        start = end;
    }
    if (!shown.endsWith(u'\n'))
        shown += u'\n';
    return shown + QStringLiteral("\n(Zeilen mit mehr als %1 Zeichen kann diese Anzeige nicht "
                                  "zeigen; sie sind gekürzt. Strg+C kopiert den ganzen Text.)")
                       .arg(ShownMaxLineLength);
}

} // namespace

PreparedMessage::PreparedMessage(QString text, MessageFont font)
    : Text(std::move(text)), Font(font) {
    TextShape shape = ShapeOf(Text);
    if (shape.LongestLine.size() > ShownMaxLineLength) {
        Shown = ShownText(Text);
        shape = ShapeOf(Shown);
    }
    const QString& shown = Shown.isNull() ? Text : Shown;
    Lines = shape.Lines;
    LongestStart = shape.LongestLine.isEmpty() ? 0 : shape.LongestLine.data() - shown.constData();
    LongestLength = shape.LongestLine.size();
    if (FitsALabel(shape))
        return;
    Document = std::make_unique<QTextDocument>();
    Document->setDocumentLayout(new QPlainTextDocumentLayout(Document.get()));
    Document->setPlainText(shown); // takes "\r\n" as one line end
    Document->moveToThread(QCoreApplication::instance()->thread());
}

PreparedMessage::PreparedMessage(PreparedMessage&&) noexcept = default;
PreparedMessage& PreparedMessage::operator=(PreparedMessage&&) noexcept = default;
PreparedMessage::~PreparedMessage() = default;

void ShowMessage(const QString& text, MessageFont font) {
    ShowMessage(PreparedMessage(text, font));
}

void ShowMessage(PreparedMessage message) {
    const QString& text = message.Text;
    const QString& shown = message.Shown.isNull() ? text : message.Shown;
    QDialog box;
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(QStringLiteral("Ormasto"));
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    box.setMinimumWidth(200);

    auto* layout = new QVBoxLayout(&box);
    const TextShape shape{message.Lines,
                          QStringView(shown).mid(message.LongestStart, message.LongestLength)};
    const QScreen* screen = ScreenOfTheBox();
    const QSize frameRoom(40, 80); // the window manager's frame around the box
    const QSize room = screen ? screen->availableGeometry().size() - frameRoom : QSize();
    const QString labelText = QString(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QLabel* label = nullptr;
    if (!message.Document) {
        label = new QLabel(&box);
        label->setObjectName(QStringLiteral("MessageText"));
        label->setTextFormat(Qt::PlainText);
        label->setText(labelText);
        if (message.Font == MessageFont::FixedPitch)
            label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // A label wider than the screen wraps its lines; one that is then taller than the
        // screen gives way to the scrolling view.
        const QMargins margins = layout->contentsMargins();
        const int roomWidth = room.width() - margins.left() - margins.right();
        if (screen && label->sizeHint().width() > roomWidth) {
            label->setWordWrap(true);
            label->setMinimumWidth(roomWidth);
            label->setMaximumWidth(roomWidth);
            label->setMinimumHeight(label->heightForWidth(roomWidth));
            if (label->minimumHeight() > room.height() / 2) {
                delete label;
                label = nullptr;
                message.Document = std::make_unique<QTextDocument>();
                message.Document->setDocumentLayout(
                    new QPlainTextDocumentLayout(message.Document.get()));
                message.Document->setPlainText(shown);
            }
        }
        if (label)
            layout->addWidget(label);
    }
    QPlainTextEdit* view = nullptr;
    if (message.Document) {
        view = new QPlainTextEdit(&box);
        view->setObjectName(QStringLiteral("MessageText"));
        view->setReadOnly(true);
        view->setLineWrapMode(QPlainTextEdit::NoWrap);
        QTextDocument* document = message.Document.release();
        view->setDocument(document);
        document->setParent(view);
        if (message.Font == MessageFont::FixedPitch)
            view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        layout->addWidget(view, 1);
    }

    auto* buttons = new QDialogButtonBox(&box);
    buttons->setCenterButtons(true);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);

    auto* copy = new QShortcut(QKeySequence::Copy, &box);
    QObject::connect(copy, &QShortcut::activated, &box,
                     [&text] { QGuiApplication::clipboard()->setText(text); });

    if (view) {
        // The whole text plus the button row, but never beyond the screen, so "OK" stays in view
        // and the text scrolls.
        const QMargins margins = layout->contentsMargins();
        const QSize textSize = WholeTextSize(*view, shape);
        QSize wanted(textSize.width() + margins.left() + margins.right(),
                     textSize.height() + layout->spacing() + buttons->sizeHint().height() +
                         margins.top() + margins.bottom());
        if (screen)
            wanted = wanted.boundedTo(room);
        box.resize(wanted.expandedTo(box.minimumSizeHint()));
    }
    if (label && label->wordWrap())
        box.resize(box.sizeHint()); // Qt would make it two thirds of the screen wide
    ok->setFocus();
    box.exec();
}

} // namespace ormasto
