// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace ormasto {

/* The fields of the experiments' dialogs, each named for the tests and for assistive
   technology. */

/* A spin box from low to high holding value, brought into that range. */
QSpinBox* MakeBox(QWidget* owner, const QString& name, int low, int high, int value);
QLineEdit* MakeEdit(QWidget* owner, const QString& name, const QString& text);
/* A button that Return does not press unless it is made the default. */
QPushButton* MakeButton(QWidget* owner, const QString& name, const QString& text);
/* "from bis to Schrittweite step" in one row. */
QHBoxLayout* RangeRow(QWidget* owner, QWidget* from, QWidget* to, QWidget* step);

/* The experiments' row of "Starten" (the default button), "Tabelle speichern ..." (disabled until
   there is a table) and, apart from them, "Schließen", which closes owner. */
struct ExperimentButtons {
    QPushButton* Start = nullptr;
    QPushButton* Save = nullptr;
    QHBoxLayout* Row = nullptr;
};
ExperimentButtons MakeExperimentButtons(QDialog* owner);

/* The experiments' wrapped line on what was run, "Noch kein Experiment." before the first. */
QLabel* MakeExperimentStatus(QWidget* owner);

/* The seed typed in edit, a whole number from 0 to 2^64 - 1, or one drawn from the clock when
   it is empty; throws ConvertError for anything else. */
std::uint64_t ReadSeed(const QLineEdit& edit);
/* Runs read, which reads and checks a dialog's setup; false, with the message box the user
   reads, where it throws ConvertError ("Es wurden keine gültigen Werte eingetragen!") or
   std::invalid_argument (its own German text). */
bool ReadOrSay(const std::function<void()>& read);

/* Asks where to save a table as CSV, offering suggested; empty when the user cancels. */
QString AskTableFile(QWidget* owner, const QString& suggested);
/* Writes what csv gives to fileName atomically; false, with a message box, where that fails or
   csv throws std::logic_error for rows it cannot describe (the file is then as it was). */
bool SaveTableFile(const QString& fileName, const std::function<std::string()>& csv);

} // namespace ormasto
