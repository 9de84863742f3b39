// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Rule.h"

#include <QDialog>

#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ormasto {

struct RuleParameter;

/* "Lernregel": the rule to learn by, with the degree n of the polynomial dense memory and the
   sharpness β of the exponential one, each field enabled only for its kind. "Lernen" (Enter)
   reads the fields that the chosen kind uses and ends with Accepted; a value that cannot be
   read or lies out of range shows the message and keeps the dialog open. "Abbrechen" (Escape)
   ends it with Rejected. */
class RuleDialog : public QDialog {
    Q_OBJECT

public:
    /* Opens on `last`, the rule chosen before. A sharpness of 0 stands for the network's size
       and is shown as `neurons`. */
    RuleDialog(QWidget* owner, const LearningRule& last, int neurons);

    /* The rule as "Lernen" read it: `last` until then. The sharpness stays as it was (0: the
       network's size) unless the user typed one. */
    LearningRule Rule() const { return Chosen; }

private:
    void ShowKind();
    void LernenClick();
    /* The chosen kind with the degree and the sharpness where it uses them; none where one of
       those is unreadable or out of range. */
    std::optional<LearningRule> ReadFields() const;
    /* The field of the parameter, by its object name. */
    QLineEdit* FieldOf(const RuleParameter& parameter) const;

    QComboBox* RuleBox;
    // The label and field of each rule's parameter, in the rule table's order.
    std::vector<std::pair<QLabel*, QLineEdit*>> Parameters;
    QPushButton* LernenButton;
    QPushButton* AbbrechenButton;

    LearningRule Chosen;
};

} // namespace ormasto
