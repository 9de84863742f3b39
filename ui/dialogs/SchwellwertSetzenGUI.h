// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/FormDialog.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ormasto {

/* The single-threshold dialog: a neuron number (its index, counted from 0 row by row) and a
   threshold. "Setze" reads both fields in that order, keeping each value as soon as it is
   read, and ends with Accepted; a field that cannot be read shows the message and keeps the
   dialog open. */
class TSchwellwertsetzen : public FormDialog {
    Q_OBJECT

public:
    explicit TSchwellwertsetzen(QWidget* owner);

    /* The values as "Setze" last read them; none until their field has been read. Both are
       there once the dialog has ended with Accepted. */
    std::optional<int> Number() const { return TargetNumber; }
    std::optional<double> Threshold() const { return TargetThreshold; }

private:
    void ReadFields() override;

    QLabel* Label1;
    QLineEdit* NrEdit;
    QLabel* Label2;
    QLineEdit* SchwellwertEdit;
    QPushButton* SetzeButton;
    QPushButton* AbbrechenButton;

    std::optional<int> TargetNumber;
    std::optional<double> TargetThreshold;
};

} // namespace ormasto
