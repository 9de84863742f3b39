// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/FormDialog.h"

#include "platform/NumberText.h"
#include "ui/widgets/ShowMessage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ormasto {
namespace {

// Gives dialogs with controls at fixed pixel positions their common window, font and closing
// behaviour. A derived dialog creates its controls with the Make methods, passes two buttons to
// SetButtons and implements ReadFields. A click on the first button leads through ReadButtonClick
// to ReadFields, and the dialog is accepted only if that returns without an exception.
constexpr int DialogCharacterHeight = 11;

/* The controls were sized for "MS Sans Serif", which runs a little narrower than Arial: an
   Arial-metric font condensed to 95 % keeps every text inside its control. */
QFont DialogFont(int characterHeight) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStretch(95);
    // Pixels rather than points, because the controls' rectangles are in pixels and would not grow
    // with a font that follows the screen's resolution.
    font.setPixelSize(characterHeight);
    return font;
}

template <typename Control>
Control* Place(Control* control, const QString& name, const QRect& geometry, int characterHeight) {
    control->setObjectName(name);
    control->setGeometry(geometry);
    if (characterHeight > 0)
        control->setFont(DialogFont(characterHeight));
    return control;
}

} // namespace

FormDialog::FormDialog(QWidget* owner, const QString& name, const QString& caption,
                       QSize clientSize)
    : QDialog(owner) {
    setObjectName(name);
    setWindowTitle(caption);
    // The customize hint switches off the default title bar buttons, so only those named here
    // appear.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(clientSize);
    setFont(DialogFont(DialogCharacterHeight));
}

QLabel* FormDialog::MakeLabel(const QString& name, const QRect& geometry, const QString& text,
                              int characterHeight) {
    auto* label = Place(new QLabel(text, this), name, geometry, characterHeight);
    // A label centres its text vertically by default; here the text must start at the top of its
    // rectangle.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLineEdit* FormDialog::MakeEdit(const QString& name, const QRect& geometry, const QString& text,
                                int characterHeight) {
    return Place(new QLineEdit(text, this), name, geometry, characterHeight);
}

QPushButton* FormDialog::MakeButton(const QString& name, const QRect& geometry,
                                    const QString& text) {
    return Place(new QPushButton(text, this), name, geometry, 0);
}

void FormDialog::SetButtons(QPushButton* read, QPushButton* cancel) {
    read->setDefault(true);
    connect(read, &QPushButton::clicked, this, &FormDialog::ReadButtonClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FormDialog::ReadButtonClick() {
    try {
        // Values stored before an exception are not rolled back, even if the user then cancels.
        ReadFields();
    } catch (const ConvertError&) {
        ShowMessage(QStringLiteral("Es wurden keine gültigen Werte eingetragen!"));
        return;
    }
    accept();
}

void FormDialog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        // QDialog would reject on this key. Accepting the event also keeps it from travelling on
        // to the parent; other keys, Return among them, keep QDialog's handling.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace ormasto
