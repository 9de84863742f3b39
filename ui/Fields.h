// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QHBoxLayout;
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

} // namespace ormasto
