// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/SchwellwertSetzenGUI.h"

#include "platform/NumberText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ormasto {

// Builds the form that asks for one neuron and its new threshold. The constructor lays out the two
// fields and registers the buttons with the base class; ReadFields overrides the base class's hook
// and stores the parsed numbers for the getters.
TSchwellwertsetzen::TSchwellwertsetzen(QWidget* owner)
    : FormDialog(owner, QStringLiteral("Schwellwertsetzen"),
                 QStringLiteral("Setze Schwellwert für ein Neuron"), QSize(220, 142)) {
    Label1 = MakeLabel(QStringLiteral("Label1"), QRect(32, 24, 76, 20),
                       QStringLiteral("Neuron Nr:"), 16);
    NrEdit = MakeEdit(QStringLiteral("NrEdit"), QRect(128, 24, 65, 21));
    Label2 = MakeLabel(QStringLiteral("Label2"), QRect(32, 64, 88, 20),
                       QStringLiteral("Schwellwert:"), 16);
    SchwellwertEdit = MakeEdit(QStringLiteral("SchwellwertEdit"), QRect(128, 64, 65, 21));
    SetzeButton =
        MakeButton(QStringLiteral("SetzeButton"), QRect(32, 104, 75, 25), QStringLiteral("Setze"));
    AbbrechenButton = MakeButton(QStringLiteral("AbbrechenButton"), QRect(120, 104, 75, 25),
                                 QStringLiteral("Abbrechen"));

    SetButtons(SetzeButton, AbbrechenButton);
    // Tab follows the layout from top to bottom, then the buttons.
    setTabOrder(NrEdit, SchwellwertEdit);
    setTabOrder(SchwellwertEdit, SetzeButton);
    setTabOrder(SetzeButton, AbbrechenButton);
    NrEdit->setFocus();
}

// The number is stored before the threshold is parsed: with 7 and an unreadable threshold,
// TargetNumber is 7 and TargetThreshold is unchanged. Whether the network has such a neuron is not
// checked here.
void TSchwellwertsetzen::ReadFields() {
    TargetNumber = StrToInt(NrEdit->text().toStdString());
    TargetThreshold = StrToFloat(SchwellwertEdit->text().toStdString());
}

} // namespace ormasto
