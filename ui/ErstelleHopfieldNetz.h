// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ormasto {

/* The create-network dialog: columns x rows and the field size. "Erstelle" writes each value
   through its reference as soon as it is read and ends with Accepted; a field that cannot be
   read shows the message and keeps the dialog open. */
class TErstelleHopfieldNetzGUI : public QDialog {
public:
    TErstelleHopfieldNetzGUI(int& x, int& y, int& fieldSize, QWidget* owner);

    QLabel* Neuronenmatrix;
    QLineEdit* xEdit;
    QLabel* Label1;
    QLineEdit* yEdit;
    QLabel* Label2;
    QLineEdit* FeldgroesseEdit;
    QPushButton* ErstelleButton;
    QPushButton* AbbrechenButton;

    int& TargetX;
    int& TargetY;
    int& TargetFieldSize;

    void ErstelleButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/* The dialog of the running "Erstelle Hopfield Netz ..." command; nullptr otherwise. */
extern TErstelleHopfieldNetzGUI* ErstelleHopfieldNetzGUI;

} // namespace ormasto
