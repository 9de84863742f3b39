// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/ErstelleHopfieldNetz.h"

#include "platform/NumberText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ormasto {

// Builds the form that asks for the size of a new network and turns its texts into numbers. The
// constructor places the fields and registers the two buttons with the base class, and ReadFields,
// an override of the base class's hook, fills the three optional values that the getters return.
TErstelleHopfieldNetzGUI::TErstelleHopfieldNetzGUI(QWidget* owner)
    : FormDialog(owner, QStringLiteral("ErstelleHopfieldNetzGUI"),
                 QStringLiteral("Erstelle Hopfield Netz"), QSize(181, 131)) {
    Neuronenmatrix = MakeLabel(QStringLiteral("Neuronenmatrix"), QRect(32, 16, 116, 20),
                               QStringLiteral("Neuronenmatrix:"), 16);
    xEdit = MakeEdit(QStringLiteral("xEdit"), QRect(32, 40, 41, 21));
    Label1 = MakeLabel(QStringLiteral("Label1"), QRect(80, 40, 7, 20), QStringLiteral("x"), 16);
    yEdit = MakeEdit(QStringLiteral("yEdit"), QRect(96, 40, 49, 21));
    Label2 =
        MakeLabel(QStringLiteral("Label2"), QRect(40, 72, 50, 13), QStringLiteral("Feldgröße:"));
    FeldgroesseEdit =
        MakeEdit(QStringLiteral("FeldgroesseEdit"), QRect(96, 72, 33, 15), QStringLiteral("50"), 8);
    ErstelleButton = MakeButton(QStringLiteral("ErstelleButton"), QRect(8, 96, 75, 25),
                                QStringLiteral("Erstelle"));
    AbbrechenButton = MakeButton(QStringLiteral("AbbrechenButton"), QRect(96, 96, 75, 25),
                                 QStringLiteral("Abbrechen"));

    SetButtons(ErstelleButton, AbbrechenButton);
    // The tab order differs from the layout: the field size comes last, behind both buttons. It is
    // preset to 50, so typing x and y is enough.
    setTabOrder(xEdit, yEdit);
    setTabOrder(yEdit, ErstelleButton);
    setTabOrder(ErstelleButton, AbbrechenButton);
    setTabOrder(AbbrechenButton, FeldgroesseEdit);
    xEdit->setFocus();
}

// Each assignment stands on its own: with 10 in xEdit and an unreadable yEdit, TargetX is already
// 10 while TargetY and TargetFieldSize keep what they had.
void TErstelleHopfieldNetzGUI::ReadFields() {
    TargetX = StrToInt(xEdit->text().toStdString());
    TargetY = StrToInt(yEdit->text().toStdString());
    TargetFieldSize = StrToInt(FeldgroesseEdit->text().toStdString());
}

} // namespace ormasto
