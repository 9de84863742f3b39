// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SchwellwertSetzenGUI.h"

#include "platform/NumberText.h"
#include "ui/DialogLayout.h"
#include "ui/ShowMessage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ormasto {

// Label1 to AbbrechenButton are children of the dialog, so Qt deletes them with it and the raw
// pointers need no cleanup here.
TSchwellwertsetzen::TSchwellwertsetzen(QWidget* owner) : QDialog(owner) {
    SetUpDialog(*this, QStringLiteral("Schwellwertsetzen"),
                QStringLiteral("Setze Schwellwert für ein Neuron"), QSize(220, 142));
    Label1 = MakeLabel(*this, QStringLiteral("Label1"), QRect(32, 24, 76, 20),
                       QStringLiteral("Neuron Nr:"), 16);
    NrEdit = MakeEdit(*this, QStringLiteral("NrEdit"), QRect(128, 24, 65, 21));
    Label2 = MakeLabel(*this, QStringLiteral("Label2"), QRect(32, 64, 88, 20),
                       QStringLiteral("Schwellwert:"), 16);
    SchwellwertEdit = MakeEdit(*this, QStringLiteral("SchwellwertEdit"), QRect(128, 64, 65, 21));
    SetzeButton = MakeButton(*this, QStringLiteral("SetzeButton"), QRect(32, 104, 75, 25),
                             QStringLiteral("Setze"));
    AbbrechenButton = MakeButton(*this, QStringLiteral("AbbrechenButton"), QRect(120, 104, 75, 25),
                                 QStringLiteral("Abbrechen"));

    SetzeButton->setDefault(true);
    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(NrEdit, SchwellwertEdit);
    setTabOrder(SchwellwertEdit, SetzeButton);
    setTabOrder(SetzeButton, AbbrechenButton);
    NrEdit->setFocus();

    connect(SetzeButton, &QPushButton::clicked, this, &TSchwellwertsetzen::SetzeButtonClick);
    connect(AbbrechenButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The number is stored before the threshold is read: with "3" and "abc", TargetNumber is already 3
// when the message appears. The targets therefore form a valid pair only after Accepted. Only
// conversion is tested here, not whether the number fits a network.
void TSchwellwertsetzen::SetzeButtonClick() {
    try {
        TargetNumber = StrToInt(NrEdit->text().toStdString());
        TargetThreshold = StrToFloat(SchwellwertEdit->text().toStdString());
    } catch (const ConvertError&) {
        ShowMessage(QStringLiteral("Es wurden keine gültigen Werte eingetragen!"));
        return;
    }
    accept();
}

// QDialog's own handler closes the dialog on Escape and presses the default button on Return, so a
// key that SwallowEscape does not claim has to be passed on.
void TSchwellwertsetzen::keyPressEvent(QKeyEvent* event) {
    if (!SwallowEscape(event))
        QDialog::keyPressEvent(event);
}

} // namespace ormasto
