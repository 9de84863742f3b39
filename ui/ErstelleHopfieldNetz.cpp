// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ErstelleHopfieldNetz.h"

#include "platform/NumberText.h"
#include "ui/DialogLayout.h"
#include "ui/ShowMessage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ormasto {

// Asks for the size of a new network and turns the typed text into numbers. The constructor places
// the controls at fixed pixel positions and connects the buttons: "Erstelle" leads to
// ErstelleButtonClick, which accepts only once all three fields have been read, while "Abbrechen"
// rejects at once. Key presses pass through SwallowEscape first, because QDialog itself would
// close on Escape.
TErstelleHopfieldNetzGUI::TErstelleHopfieldNetzGUI(QWidget* owner) : QDialog(owner) {
    SetUpDialog(*this, QStringLiteral("ErstelleHopfieldNetzGUI"),
                QStringLiteral("Erstelle Hopfield Netz"), QSize(181, 131));
    Neuronenmatrix = MakeLabel(*this, QStringLiteral("Neuronenmatrix"), QRect(32, 16, 116, 20),
                               QStringLiteral("Neuronenmatrix:"), 16);
    xEdit = MakeEdit(*this, QStringLiteral("xEdit"), QRect(32, 40, 41, 21));
    Label1 =
        MakeLabel(*this, QStringLiteral("Label1"), QRect(80, 40, 7, 20), QStringLiteral("x"), 16);
    yEdit = MakeEdit(*this, QStringLiteral("yEdit"), QRect(96, 40, 49, 21));
    Label2 = MakeLabel(*this, QStringLiteral("Label2"), QRect(40, 72, 50, 13),
                       QStringLiteral("Feldgröße:"));
    FeldgroesseEdit = MakeEdit(*this, QStringLiteral("FeldgroesseEdit"), QRect(96, 72, 33, 15),
                               QStringLiteral("50"), 8);
    ErstelleButton = MakeButton(*this, QStringLiteral("ErstelleButton"), QRect(8, 96, 75, 25),
                                QStringLiteral("Erstelle"));
    AbbrechenButton = MakeButton(*this, QStringLiteral("AbbrechenButton"), QRect(96, 96, 75, 25),
                                 QStringLiteral("Abbrechen"));

    // Return in one of the fields presses this button.
    ErstelleButton->setDefault(true);
    // Each call puts its second widget right after its first, so the calls must follow the chain.
    // Tab goes from the rows straight to the buttons and reaches the preset field size last.
    setTabOrder(xEdit, yEdit);
    setTabOrder(yEdit, ErstelleButton);
    setTabOrder(ErstelleButton, AbbrechenButton);
    setTabOrder(AbbrechenButton, FeldgroesseEdit);
    xEdit->setFocus();

    connect(ErstelleButton, &QPushButton::clicked, this,
            &TErstelleHopfieldNetzGUI::ErstelleButtonClick);
    connect(AbbrechenButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TErstelleHopfieldNetzGUI::ErstelleButtonClick() {
    // The fields are read one after the other, so with "30" and "abc" the first target already
    // holds 30 when the second conversion throws. The targets count only after Accepted. No range
    // is checked here: zero or a negative number that StrToInt reads is accepted as well.
    try {
        TargetX = StrToInt(xEdit->text().toStdString());
        TargetY = StrToInt(yEdit->text().toStdString());
        TargetFieldSize = StrToInt(FeldgroesseEdit->text().toStdString());
    } catch (const ConvertError&) {
        ShowMessage(QStringLiteral("Es wurden keine gültigen Werte eingetragen!"));
        return;
    }
    accept();
}

void TErstelleHopfieldNetzGUI::keyPressEvent(QKeyEvent* event) {
    if (!SwallowEscape(event))
        QDialog::keyPressEvent(event);
}

} // namespace ormasto
