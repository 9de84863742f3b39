// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ormasto {

/* The single-threshold dialog: a neuron number (its index, counted from 0 row by row) and a
   threshold. "Setze" writes each value through its reference as soon as it is read and ends
   with Accepted; a field that cannot be read shows the message and keeps the dialog open. */
class TSchwellwertsetzen : public QDialog {
public:
    TSchwellwertsetzen(int& number, double& threshold, QWidget* owner);

    QLabel* Label1;
    QLineEdit* NrEdit;
    QLabel* Label2;
    QLineEdit* SchwellwertEdit;
    QPushButton* SetzeButton;
    QPushButton* AbbrechenButton;

    int& TargetNumber;
    double& TargetThreshold;

    void SetzeButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/* The dialog of the running "Setze Schwellwert für ein Neuron ..." command; nullptr otherwise. */
extern TSchwellwertsetzen* Schwellwertsetzen;

} // namespace ormasto
