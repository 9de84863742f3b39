// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ormasto {

/* The skeleton of the fixed-layout input dialogs: a fixed client size, a caption bar with only
   the close box, the dialog font, controls at their place, and a default button that reads the
   fields. The dialog stays open on Escape: only the cancel button and the close box cancel
   it. */
class FormDialog : public QDialog {
    Q_OBJECT

protected:
    FormDialog(QWidget* owner, const QString& name, const QString& caption, QSize clientSize);

    /* Controls at their place in the client area; a character height of 0 keeps the dialog
       font. */
    QLabel* MakeLabel(const QString& name, const QRect& geometry, const QString& text,
                      int characterHeight = 0);
    QLineEdit* MakeEdit(const QString& name, const QRect& geometry, const QString& text = {},
                        int characterHeight = 0);
    QPushButton* MakeButton(const QString& name, const QRect& geometry, const QString& text);

    /* read becomes the default button, which calls ReadFields and ends the dialog with
       Accepted; cancel ends it with Rejected. */
    void SetButtons(QPushButton* read, QPushButton* cancel);

    /* Reads the fields in their order, keeping each value as soon as it is read; throws
       ConvertError at the first that cannot be read, which then shows the message and keeps
       the dialog open. */
    virtual void ReadFields() = 0;

    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadButtonClick();
};

} // namespace ormasto
