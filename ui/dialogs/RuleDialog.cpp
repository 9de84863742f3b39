// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/RuleDialog.h"

#include "platform/NumberText.h"
#include "ui/widgets/ShowMessage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace ormasto {

namespace {

struct KindEntry {
    RuleKind Kind;
    const char* Caption;
};

const KindEntry Kinds[] = {
    {RuleKind::Hebb, "Hebb"},
    {RuleKind::PseudoInverse, "Pseudoinverse"},
    {RuleKind::Storkey, "Storkey"},
    {RuleKind::DensePolynomial, "Dichtes Gedächtnis (Polynom)"},
    {RuleKind::DenseExponential, "Dichtes Gedächtnis (exponentiell)"},
};

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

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
    for (const KindEntry& entry : Kinds) {
        RuleBox->addItem(QString::fromUtf8(entry.Caption), static_cast<int>(entry.Kind));
        if (entry.Kind == last.Kind)
            RuleBox->setCurrentIndex(RuleBox->count() - 1);
    }
    DegreeEdit = MakeEdit(this, QStringLiteral("DegreeEdit"), Text(IntToStr(last.Degree)));
    SharpnessEdit = MakeEdit(this, QStringLiteral("SharpnessEdit"),
                             Text(FloatToStr(last.Sharpness > 0 ? last.Sharpness : neurons)));

    auto* form = new QFormLayout();
    form->addRow(MakeLabel(this, QStringLiteral("RuleLabel"), QStringLiteral("&Regel:"), RuleBox),
                 RuleBox);
    DegreeLabel =
        MakeLabel(this, QStringLiteral("DegreeLabel"), QStringLiteral("&Grad n:"), DegreeEdit);
    form->addRow(DegreeLabel, DegreeEdit);
    SharpnessLabel = MakeLabel(this, QStringLiteral("SharpnessLabel"),
                               QStringLiteral("&Schärfe β:"), SharpnessEdit);
    form->addRow(SharpnessLabel, SharpnessEdit);

    LernenButton = new QPushButton(QStringLiteral("Lernen"), this);
    LernenButton->setObjectName(QStringLiteral("LernenButton"));
    LernenButton->setDefault(true);
    AbbrechenButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    AbbrechenButton->setObjectName(QStringLiteral("AbbrechenButton"));
    AbbrechenButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(LernenButton);
    buttons->addWidget(AbbrechenButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(RuleBox, DegreeEdit);
    setTabOrder(DegreeEdit, SharpnessEdit);
    setTabOrder(SharpnessEdit, LernenButton);
    setTabOrder(LernenButton, AbbrechenButton);

    connect(RuleBox, &QComboBox::currentIndexChanged, this, &RuleDialog::ShowKind);
    connect(LernenButton, &QPushButton::clicked, this, &RuleDialog::LernenClick);
    connect(AbbrechenButton, &QPushButton::clicked, this, &QDialog::reject);
    ShowKind();
    RuleBox->setFocus();
}

void RuleDialog::ShowKind() {
    const auto kind = static_cast<RuleKind>(RuleBox->currentData().toInt());
    const bool polynomial = kind == RuleKind::DensePolynomial;
    const bool exponential = kind == RuleKind::DenseExponential;
    DegreeLabel->setEnabled(polynomial);
    DegreeEdit->setEnabled(polynomial);
    SharpnessLabel->setEnabled(exponential);
    SharpnessEdit->setEnabled(exponential);
}

std::optional<LearningRule> RuleDialog::ReadFields() const {
    LearningRule rule = Chosen;
    rule.Kind = static_cast<RuleKind>(RuleBox->currentData().toInt());
    try {
        if (rule.Kind == RuleKind::DensePolynomial) {
            rule.Degree = StrToInt(DegreeEdit->text().toStdString());
            if (rule.Degree < LowestDegree || rule.Degree > HighestDegree)
                return std::nullopt;
        }
        // Left as it was, the sharpness keeps following the network's size.
        if (rule.Kind == RuleKind::DenseExponential && SharpnessEdit->isModified()) {
            rule.Sharpness = StrToFloat(SharpnessEdit->text().toStdString());
            if (!std::isfinite(rule.Sharpness) || rule.Sharpness <= 0)
                return std::nullopt;
        }
    } catch (const ConvertError&) {
        return std::nullopt;
    }
    return rule;
}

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
