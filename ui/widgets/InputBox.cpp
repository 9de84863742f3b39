// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/InputBox.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

namespace ormasto {

std::optional<QString> InputBox(const QString& title, const QString& prompt,
                                const QString& defaultText) {
    QInputDialog box;
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(title);
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(prompt);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Abbrechen"));

    // QInputDialog makes its label and line edit once the texts above are set.
    if (auto* label = box.findChild<QLabel*>()) {
        label->setWordWrap(true);
        // Without a width of its own a wrapping label shrinks the box to a sliver.
        label->setMinimumWidth(360);
    }
    if (auto* edit = box.findChild<QLineEdit*>()) {
        edit->setObjectName(QStringLiteral("InputEdit"));
        edit->setMaxLength(255);
    }
    box.setTextValue(defaultText);

    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    // The edit's limit counts UTF-16 units: a paste cut there can keep half of a character
    // beyond the first 65536, and half a character is none.
    const QString text = box.textValue();
    QString whole;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            whole += text[i];
            whole += text[++i];
        } else if (!text[i].isSurrogate()) {
            whole += text[i];
        }
    }
    return whole;
}

} // namespace ormasto
