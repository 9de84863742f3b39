// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/StatusPanels.h"

#include "model/Netz.h"
#include "platform/NumberText.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <bit>
#include <cstdint>
#include <optional>

namespace ormasto {

namespace {

// Fills a status bar of fixed-width labels with short readings of a network. The constructor makes
// the labels with their start texts; Show builds a text for each requested panel and hands it to
// Write, which finds the label by the panel's number, and the label then decides whether it needs
// a tooltip. Texts and ShowTexts carry the strings out and back without consulting a network. The
// panel order, the start texts, the widths and Labels are all indexed by the same number, so they
// must change together.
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
    // Comparing bits, not values, keeps 0.0 and -0.0 apart, and lets NaNs of the same bit pattern
    // count as equal.
    const auto bits = std::bit_cast<std::uint64_t>(net.Threshold(0));
    for (int i = 1; i < net.NeuronCount(); ++i)
        if (std::bit_cast<std::uint64_t>(net.Threshold(i)) != bits)
            return std::nullopt;
    return net.Threshold(0);
}

/* A panel of fixed width: a text wider than the panel is drawn cut with "…", and the whole text
   is its tooltip; text() and what assistive technology reads stay the whole text. */
class PanelLabel : public QLabel {
public:
    using QLabel::QLabel;

    void Write(const QString& text) {
        setText(text);
        // Fits() measures text(), so the new text has to be set before this.
        setToolTip(Fits() ? QString() : text);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        setToolTip(Fits() ? QString() : text());
    }

    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        // A new font changes the text's width while the panel keeps its own, so no resize need
        // follow to renew the tooltip.
        if (event->type() == QEvent::FontChange)
            setToolTip(Fits() ? QString() : text());
    }

    // QLabel's own painting is left out because it would draw the uncut text; the shortened string
    // exists only here, so text() is untouched.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect area = TextArea();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area,
                              QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                              isEnabled(), shown, foregroundRole());
    }

private:
    // Painting and Fits() share this rectangle, so the tooltip goes by the same width as the cut.
    QRect TextArea() const {
        return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    }

    bool Fits() const { return fontMetrics().horizontalAdvance(text()) <= TextArea().width(); }
};

} // namespace

StatusPanels::StatusPanels(QWidget* parent, int height) : QStatusBar(parent) {
    setObjectName(QStringLiteral("myStatusBar"));
    setSizeGripEnabled(false);
    setFixedHeight(height);
    const std::array<int, 5> widths{100, 120, 160, 80, 80};
    for (std::size_t i = 0; i < Labels.size(); ++i) {
        auto* label = new PanelLabel(this);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        label->setFixedWidth(widths[i]);
        // Written after the width is fixed, since the tooltip depends on it.
        label->Write(StartText(static_cast<Panel>(i)));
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
            // A highest index of 4 gives "Fund.Muster: 0 - 4"; without patterns and with asOpened,
            // the start text "Fundamentalmuster -" stands instead.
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
            // This tests whether a common value exists, so a shared threshold of 0 is still shown
            // as a number.
            text = threshold ? QStringLiteral("Schw.f.a.N: ") +
                                   QString::fromStdString(FloatToStr(*threshold))
                             : StartText(panel);
            break;
        }
        }
        Write(panel, text);
    }
}

void StatusPanels::Write(Panel panel, const QString& text) {
    // The cast holds because the constructor stores nothing but PanelLabel objects.
    // QLabel::setText is not virtual, so calling it through Labels would leave the tooltip stale.
    static_cast<PanelLabel*>(Labels.at(static_cast<std::size_t>(panel)))->Write(text);
}

QStringList StatusPanels::Texts() const {
    QStringList texts;
    for (const QLabel* label : Labels)
        texts << label->text();
    return texts;
}

void StatusPanels::ShowTexts(const QStringList& texts) {
    // A shorter list leaves the remaining panels as they are, and surplus texts are ignored: three
    // texts write panels 0 to 2.
    for (std::size_t i = 0; i < Labels.size() && i < static_cast<std::size_t>(texts.size()); ++i)
        Write(static_cast<Panel>(i), texts[static_cast<qsizetype>(i)]);
}

} // namespace ormasto
