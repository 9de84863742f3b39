// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DialogLayout.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ormasto {
namespace {

// Builds input dialogs whose controls sit at fixed pixel positions. SetUpDialog fixes the size of
// the window and gives it the font at the height below, which its children inherit. Each Make
// function creates its control as a child of the dialog, which then owns it, and passes it through
// Place for its name, position and, if asked for, a font height of its own.
constexpr int DialogCharacterHeight = 11;

/* The controls were sized for "MS Sans Serif", which runs a little narrower than Arial: an
   Arial-metric font condensed to 95 % keeps every text inside its control. */
QFont DialogFont(int characterHeight) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStretch(95);
    // Sized in pixels like the controls' rectangles; a point size would vary with the screen's
    // resolution and could outgrow them.
    font.setPixelSize(characterHeight);
    return font;
}

// A template, so that callers get their control back in its own type without a cast.
template <typename Control>
Control* Place(Control* control, const QString& name, const QRect& geometry, int characterHeight) {
    control->setObjectName(name);
    control->setGeometry(geometry);
    if (characterHeight > 0)
        control->setFont(DialogFont(characterHeight));
    return control;
}

} // namespace

void SetUpDialog(QDialog& dialog, const QString& name, const QString& caption, QSize clientSize) {
    dialog.setObjectName(name);
    dialog.setWindowTitle(caption);
    // Replaces all window flags. CustomizeWindowHint switches off the default title bar hints,
    // which leaves just the ones listed.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog.setFixedSize(clientSize);
    dialog.setFont(DialogFont(DialogCharacterHeight));
}

QLabel* MakeLabel(QDialog& dialog, const QString& name, const QRect& geometry, const QString& text,
                  int characterHeight) {
    auto* label = Place(new QLabel(text, &dialog), name, geometry, characterHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLineEdit* MakeEdit(QDialog& dialog, const QString& name, const QRect& geometry,
                    const QString& text, int characterHeight) {
    return Place(new QLineEdit(text, &dialog), name, geometry, characterHeight);
}

QPushButton* MakeButton(QDialog& dialog, const QString& name, const QRect& geometry,
                        const QString& text) {
    return Place(new QPushButton(text, &dialog), name, geometry, 0);
}

bool SwallowEscape(QKeyEvent* event) {
    // A caller must not hand the event on to QDialog after true, since its own key handler would
    // reject the dialog.
    if (!event->matches(QKeySequence::Cancel))
        return false;
    event->accept();
    return true;
}

} // namespace ormasto
