// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/RuleDialog.h"

#include "model/RuleTable.h"
#include "platform/NumberText.h"
#include "ui/widgets/ShowMessage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace ormasto {

namespace {

// Lets the user pick a learning rule and edit the one parameter that the rule may have. The rule
// table drives everything: it fills the combo box, yields a label and field for each entry with a
// parameter, and is indexed again by the box's current row. Choosing a row enables the matching
// field, and confirming reads that field into a copy of the rule, which replaces the stored one
// only if the value is valid.
QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The object name matters: FieldOf finds a parameter's field by it.
QLineEdit* MakeEdit(QWidget* owner, const QString& name, const QString& text) {
    auto* edit = new QLineEdit(text, owner);
    edit->setObjectName(name);
    return edit;
}

/* The label before a field, whose mnemonic moves there; assistive technology names the field by
   the label's words, which a combo box would not take from its buddy. */
QLabel* MakeLabel(QWidget* owner, const QString& name, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, owner);
    label->setObjectName(name);
    label->setBuddy(buddy);
    // The text has to end in one closing character, which is cut off with the mnemonic sign:
    // "&Regel:" becomes "Regel".
    buddy->setAccessibleName(QString(text).remove(QLatin1Char('&')).chopped(1));
    return label;
}

} // namespace

RuleDialog::RuleDialog(QWidget* owner, const LearningRule& last, int neurons)
    : QDialog(owner), Chosen(last) {
    setObjectName(QStringLiteral("RuleDialog"));
    setWindowTitle(QStringLiteral("Lernregel"));

    RuleBox = new QComboBox(this);
    RuleBox->setObjectName(QStringLiteral("RuleBox"));
    // Rows are added in table order without gaps, so a row's index is also its index in
    // RuleTable(). ShowKind and ReadFields depend on that.
    for (const RuleEntry& entry : RuleTable()) {
        RuleBox->addItem(QString::fromUtf8(entry.Caption));
        if (entry.Kind == last.Kind)
            RuleBox->setCurrentIndex(RuleBox->count() - 1);
    }
    auto* form = new QFormLayout();
    form->addRow(MakeLabel(this, QStringLiteral("RuleLabel"), QStringLiteral("&Regel:"), RuleBox),
                 RuleBox);
    for (const RuleEntry& entry : RuleTable()) {
        const RuleParameter* parameter = entry.Parameter;
        if (parameter == nullptr)
            continue;
        // The value comes from the last rule even if that rule is of another kind, so each field
        // opens with a usable number.
        const double value = parameter->ValueOf(last, neurons);
        // Text given at construction does not count as an edit, so isModified() stays false until
        // the user types. ReadFields relies on this.
        QLineEdit* edit = MakeEdit(
            this, QString::fromLatin1(parameter->Field) + QStringLiteral("Edit"),
            Text(parameter->Whole ? IntToStr(static_cast<int>(value)) : FloatToStr(value)));
        QLabel* label = MakeLabel(
            this, QString::fromLatin1(parameter->Field) + QStringLiteral("Label"),
            QStringLiteral("&") + QString::fromUtf8(parameter->Label) + QLatin1Char(':'), edit);
        form->addRow(label, edit);
        Parameters.push_back({label, edit});
    }

    LernenButton = new QPushButton(QStringLiteral("Lernen"), this);
    LernenButton->setObjectName(QStringLiteral("LernenButton"));
    LernenButton->setDefault(true);
    AbbrechenButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    AbbrechenButton->setObjectName(QStringLiteral("AbbrechenButton"));
    // Without this the button would become the default one while it has the focus, and Enter would
    // cancel instead of learn.
    AbbrechenButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(LernenButton);
    buttons->addWidget(AbbrechenButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Chains the focus from the box through the parameter fields, however many the table yields,
    // to the buttons.
    QWidget* before = RuleBox;
    for (const auto& [label, edit] : Parameters) {
        setTabOrder(before, edit);
        before = edit;
    }
    setTabOrder(before, LernenButton);
    setTabOrder(LernenButton, AbbrechenButton);

    // Connected after the box is filled, so adding rows triggers nothing; the direct call to
    // ShowKind below sets the first state.
    connect(RuleBox, &QComboBox::currentIndexChanged, this, &RuleDialog::ShowKind);
    connect(LernenButton, &QPushButton::clicked, this, &RuleDialog::LernenClick);
    connect(AbbrechenButton, &QPushButton::clicked, this, &QDialog::reject);
    ShowKind();
    RuleBox->setFocus();
}

// Fields of other kinds are disabled but keep their text, so switching back shows what was typed.
// A kind without a parameter disables them all.
void RuleDialog::ShowKind() {
    const RuleParameter* used = RuleTable()[RuleBox->currentIndex()].Parameter;
    for (const auto& [label, edit] : Parameters) {
        const bool on = used != nullptr && edit == FieldOf(*used);
        label->setEnabled(on);
        edit->setEnabled(on);
    }
}

QLineEdit* RuleDialog::FieldOf(const RuleParameter& parameter) const {
    return findChild<QLineEdit*>(QString::fromLatin1(parameter.Field) + QStringLiteral("Edit"));
}

// Starts from the stored rule, so parameters that the chosen kind does not use keep their earlier
// values. With a stored sharpness of 0 shown as 100 for 100 neurons, an untouched field leaves 0
// in the rule, while typing 100 stores a fixed 100.
std::optional<LearningRule> RuleDialog::ReadFields() const {
    const RuleEntry& entry = RuleTable()[RuleBox->currentIndex()];
    LearningRule rule = Chosen;
    rule.Kind = entry.Kind;
    if (const RuleParameter* parameter = entry.Parameter) {
        const QLineEdit* edit = FieldOf(*parameter);
        // Left as it was, a parameter that stands for N keeps following the network's size.
        if (!parameter->ZeroIsN || edit->isModified()) {
            const std::optional<double> value = parameter->ReadField(edit->text().toStdString());
            if (!value)
                return std::nullopt;
            parameter->Set(rule, *value);
        }
    }
    return rule;
}

// Chosen changes only after a complete read, so Rule() still gives the earlier rule after a
// rejected value or a cancel.
void RuleDialog::LernenClick() {
    const std::optional<LearningRule> rule = ReadFields();
    if (!rule) {
        ShowMessage(QStringLiteral("Es wurden keine gültigen Werte eingetragen!"));
        return;
    }
    Chosen = *rule;
    accept();
}

} // namespace ormasto
