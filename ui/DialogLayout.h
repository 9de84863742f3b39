// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ormasto {

/* Building blocks of the fixed-layout input dialogs. */

/* Fixed client size, a caption bar with only the close box, the dialog font. */
void SetUpDialog(QDialog& dialog, const QString& name, const QString& caption, QSize clientSize);

/* Controls at their place in the client area; a character height of 0 keeps the dialog font. */
QLabel* MakeLabel(QDialog& dialog, const QString& name, const QRect& geometry, const QString& text,
                  int characterHeight = 0);
QLineEdit* MakeEdit(QDialog& dialog, const QString& name, const QRect& geometry,
                    const QString& text = {}, int characterHeight = 0);
QPushButton* MakeButton(QDialog& dialog, const QString& name, const QRect& geometry,
                        const QString& text);

/* These dialogs stay open on Escape: only "Abbrechen" and the close box cancel them. True when
   the key was Escape and has been swallowed. */
bool SwallowEscape(QKeyEvent* event);

} // namespace ormasto
