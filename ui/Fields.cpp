// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace ormasto {

// Creates the input widgets for the experiments' dialogs with their object names set, and lays
// three of them out as a range row.
QSpinBox* MakeBox(QWidget* owner, const QString& name, int low, int high, int value) {
    auto* box = new QSpinBox(owner);
    box->setObjectName(name);
    box->setRange(low, high);
    // std::clamp requires low <= high; 250 in a box from 1 to 100 becomes 100.
    box->setValue(std::clamp(value, low, high));
    return box;
}

QLineEdit* MakeEdit(QWidget* owner, const QString& name, const QString& text) {
    auto* edit = new QLineEdit(text, owner);
    edit->setObjectName(name);
    return edit;
}

QPushButton* MakeButton(QWidget* owner, const QString& name, const QString& text) {
    auto* button = new QPushButton(text, owner);
    button->setObjectName(name);
    // Inside a QDialog push buttons start as auto-default, and Return in a field could press one.
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout* RangeRow(QWidget* owner, QWidget* from, QWidget* to, QWidget* step) {
    // The layout has no parent yet: the caller must add it to another layout or to a widget.
    auto* range = new QHBoxLayout();
    range->addWidget(from);
    range->addWidget(new QLabel(QStringLiteral("bis"), owner));
    range->addWidget(to);
    range->addWidget(new QLabel(QStringLiteral("Schrittweite"), owner));
    range->addWidget(step);
    range->addStretch();
    return range;
}

} // namespace ormasto
