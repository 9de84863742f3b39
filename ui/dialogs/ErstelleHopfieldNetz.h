// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/FormDialog.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ormasto {

/* The create-network dialog: columns x rows and the field size. "Erstelle" reads the fields in
   that order, keeping each value as soon as it is read, and ends with Accepted; a field that
   cannot be read shows the message and keeps the dialog open. */
class TErstelleHopfieldNetzGUI : public FormDialog {
    Q_OBJECT

public:
    explicit TErstelleHopfieldNetzGUI(QWidget* owner);

    /* The values as "Erstelle" last read them; none until their field has been read. All three
       are there once the dialog has ended with Accepted. */
    std::optional<int> X() const { return TargetX; }
    std::optional<int> Y() const { return TargetY; }
    std::optional<int> FieldSize() const { return TargetFieldSize; }

private:
    void ReadFields() override;

    QLabel* Neuronenmatrix;
    QLineEdit* xEdit;
    QLabel* Label1;
    QLineEdit* yEdit;
    QLabel* Label2;
    QLineEdit* FeldgroesseEdit;
    QPushButton* ErstelleButton;
    QPushButton* AbbrechenButton;

    std::optional<int> TargetX;
    std::optional<int> TargetY;
    std::optional<int> TargetFieldSize;
};

} // namespace ormasto
