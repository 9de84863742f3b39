// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/StatusPanels.h"

#include "model/Netz.h"
#include "platform/NumberText.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace ormasto {
namespace {

// Checks that a status panel too narrow for its text shortens only the drawing, while the label,
// the accessible name and Texts() keep it whole. The drawing is compared pixel by pixel with a
// plain label that shows the expected text. The tooltip carries the full text just while it is
// cut, and goes away when a shorter text fits again.
struct PanelCase {
    const char* name;
    int panel;
    QString text;
    bool cut;
    friend void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }
};

class PanelTextTest : public testing::TestWithParam<PanelCase> {};

/* The panel as it is drawn, beside a plain label of the same size showing the given text. */
bool DrawnAs(QLabel& panel, const QString& shown) {
    // Under the same parent the reference takes over the same inherited look, so that only the
    // text can make the images differ.
    QLabel reference(shown, panel.parentWidget());
    reference.setFont(panel.font());
    reference.setFixedSize(panel.size());
    reference.setAlignment(panel.alignment());
    return panel.grab().toImage() == reference.grab().toImage();
}

TEST_P(PanelTextTest, KeepsTheWholeTextAndCutsOnlyWhatIsDrawn) {
    const PanelCase& c = GetParam();
    StatusPanels panels(nullptr, 20);
    panels.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panels));
    // ShowTexts takes the texts of all panels, so the current ones are fetched and one is
    // replaced.
    QStringList texts = panels.Texts();
    texts[c.panel] = c.text;
    panels.ShowTexts(texts);
    auto* label = panels.findChild<QLabel*>(QStringLiteral("Panel%1").arg(c.panel));
    ASSERT_NE(label, nullptr);

    EXPECT_EQ(panels.Texts()[c.panel], c.text);
    EXPECT_EQ(label->text(), c.text);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Name), c.text);

    const QString elided =
        label->fontMetrics().elidedText(c.text, Qt::ElideRight, label->contentsRect().width());
    // Whether a text fits depends on the font in use. This confirms that the case really is of the
    // kind its `cut` says before the drawing is judged.
    EXPECT_EQ(elided != c.text, c.cut) << elided.toStdString();
    EXPECT_EQ(label->toolTip(), c.cut ? c.text : QString());
    EXPECT_TRUE(DrawnAs(*label, elided));
    if (c.cut) {
        EXPECT_TRUE(elided.endsWith(QStringLiteral("…")));
        // The counter-check: the uncut text must look different, or the comparison above would
        // prove nothing.
        EXPECT_FALSE(DrawnAs(*label, c.text));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelTextTest,
    testing::Values(PanelCase{"ShortThreshold", 4, QStringLiteral("Schw.f.a.N: 0"), false},
                    PanelCase{"LongThreshold", 4, QStringLiteral("Schw.f.a.N: -12,345"), true},
                    PanelCase{"VeryLongThreshold", 4,
                              QStringLiteral("Schw.f.a.N: -1,23456789012346E-300"), true},
                    PanelCase{"Neurons", 0, QStringLiteral("Neuronen: 100"), false},
                    PanelCase{"ManyNeurons", 0, QStringLiteral("Neuronen: 2147395600"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusPanels, ATextThatFitsAgainDropsTheTooltip) {
    StatusPanels panels(nullptr, 20);
    Net net(2, 2);
    net.SetAllThresholds(-12.345);
    // Only the threshold panel is named for the update, and it is the one found as "Panel4" below.
    panels.Show({Panel::Threshold}, net, 50);
    auto* label = panels.findChild<QLabel*>(QStringLiteral("Panel4"));
    EXPECT_EQ(label->text(),
              QStringLiteral("Schw.f.a.N: ") + QString::fromStdString(FloatToStr(-12.345)));
    // The tooltip equals the text only because this value is too long for the panel; that sets up
    // its removal below.
    EXPECT_EQ(label->toolTip(), label->text());
    net.SetAllThresholds(0);
    panels.Show({Panel::Threshold}, net, 50);
    EXPECT_EQ(label->text(), QStringLiteral("Schw.f.a.N: 0"));
    EXPECT_TRUE(label->toolTip().isEmpty());
}

} // namespace
} // namespace ormasto
