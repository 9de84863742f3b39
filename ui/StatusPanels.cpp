// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StatusPanels.h"

#include "model/Netz.h"
#include "platform/NumberText.h"

#include <QLabel>

#include <bit>
#include <cstdint>
#include <optional>

namespace ormasto {

namespace {

// Keeps a status bar of fixed-width labels, each showing a value of the net or a start text that
// ends in "-". The constructor creates the labels in index order, and a Panel value cast to an
// index then picks both start text and label, so the enum, the texts and the widths must keep one
// order. Show rewrites just the panels it is given, while Texts and ShowTexts read out and put
// back the texts by position.
QString StartText(Panel panel) {
    const std::array<QString, 5> texts{
        QStringLiteral("Neuronen -"), QStringLiteral("Fundamentalmuster -"),
        QStringLiteral("Propagierungsschritte -"), QStringLiteral("Feldgröße -"),
        QStringLiteral("Schwellwert f.a. N. -")};
    return texts.at(static_cast<std::size_t>(panel));
}

QString Number(int value) {
    return QString::fromStdString(IntToStr(value));
}

/* The threshold of every neuron where all of them are the same double, bit for bit. */
std::optional<double> CommonThreshold(const Net& net) {
    // Comparing bits rather than values makes 0.0 and -0.0 differ and lets equal NaN patterns
    // match. Neuron 0 is the reference, so the net needs at least one neuron.
    const auto bits = std::bit_cast<std::uint64_t>(net.Threshold(0));
    for (int i = 1; i < net.NeuronCount(); ++i)
        if (std::bit_cast<std::uint64_t>(net.Threshold(i)) != bits)
            return std::nullopt;
    return net.Threshold(0);
}

} // namespace

StatusPanels::StatusPanels(QWidget* parent, int height) : QStatusBar(parent) {
    setObjectName(QStringLiteral("myStatusBar"));
    setSizeGripEnabled(false);
    setFixedHeight(height);
    const std::array<int, 5> widths{100, 120, 160, 80, 80};
    for (std::size_t i = 0; i < Labels.size(); ++i) {
        auto* label = new QLabel(StartText(static_cast<Panel>(i)), this);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        label->setFixedWidth(widths[i]);
        addWidget(label);
        Labels[i] = label;
    }
}

void StatusPanels::Show(std::initializer_list<Panel> panels, const Net& net, int fieldSize,
                        bool asOpened) {
    for (const Panel panel : panels) {
        QString text;
        switch (panel) {
        case Panel::Neurons:
            text = QStringLiteral("Neuronen: ") + Number(net.NeuronCount());
            break;
        case Panel::Patterns:
            // With a PatternHigh of 9 the text ends in "0 - 9". A negative one gives the start
            // text only where asOpened is set; otherwise the number itself is printed, as in "0 -
            // -1".
            text = asOpened && net.PatternHigh() < 0
                       ? StartText(panel)
                       : QStringLiteral("Fund.Muster: 0 - ") + Number(net.PatternHigh());
            break;
        case Panel::StepFactor:
            text = QStringLiteral("Prop.Schritte: ") + Number(net.GetStepFactor()) +
                   QStringLiteral(" * NA");
            break;
        case Panel::FieldSize:
            text = QStringLiteral("Feldgröße ") + Number(fieldSize);
            break;
        case Panel::Threshold: {
            const std::optional<double> threshold = CommonThreshold(net);
            text = threshold ? QStringLiteral("Schw.f.a.N: ") +
                                   QString::fromStdString(FloatToStr(*threshold))
                             : StartText(panel);
            break;
        }
        }
        Labels.at(static_cast<std::size_t>(panel))->setText(text);
    }
}

QStringList StatusPanels::Texts() const {
    QStringList texts;
    for (const QLabel* label : Labels)
        texts << label->text();
    return texts;
}

void StatusPanels::ShowTexts(const QStringList& texts) {
    // The shorter of the two lists sets the end: three texts change the first three labels and
    // leave the others as they are.
    for (std::size_t i = 0; i < Labels.size() && i < static_cast<std::size_t>(texts.size()); ++i)
        Labels[i]->setText(texts[static_cast<qsizetype>(i)]);
}

} // namespace ormasto
