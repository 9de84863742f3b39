// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "platform/NumberText.h"
#include "ui/AnalysisWindow.h"

namespace ormasto {
namespace {

// Run with LC_ALL=de_DE.UTF-8: the decimal separator is the comma.
using GermanCommands = CommandTest;

TEST_F(GermanCommands, ThresholdsAreReadAndShownWithTheComma) {
    ASSERT_EQ(DecimalSeparator(), U',');
    Create(4, 3);
    Run("SetzeSchwellwertfralleNeuronen1", {Type("0,5")});
    EXPECT_EQ(Panel(4), "Schw.f.a.N: 0,5");
    EXPECT_EQ(net()->Threshold(11), 0.5);
    Run("SetzeSchwellwertfralleNeuronen1", {Type(",25")});
    EXPECT_EQ(Panel(4), "Schw.f.a.N: 0,25");
    Run("SetzeSchwellwertfralleNeuronen1", {Type("5,")});
    EXPECT_EQ(Panel(4), "Schw.f.a.N: 5");

    QStringList messages;
    Run("SetzeSchwellwertfralleNeuronen1", {Type("0.5"), Note(messages)});
    Run("SetzeSchwellwertfreinNeuron1", {Fill({"3", "0,5"}), Note(messages)});
    EXPECT_EQ(messages, (QStringList{ErrorReport, "Neuron Nr.: 3 Wert: 0,5"}));
    EXPECT_EQ(net()->Threshold(3), 0.5);
    EXPECT_EQ(net()->Threshold(2), 5.0);
}

TEST_F(GermanCommands, TheDistortedShareAndTheAnalysisUseTheComma) {
    Create(10, 10, 10);
    Run("InitialisereFundamentalmuster1", {Type("1")});
    Run("SetzealsFundamentalmuster1", {Type("0")});
    Run("Analyseanzeigen1");
    QStringList messages;
    Run("Zustandstren1", {Type("12.5"), Note(messages)});
    EXPECT_EQ(messages, QStringList{ErrorReport});
    Run("Zustandstren1", {Type("12,5")});
    // 13 of the 100 neurons flipped: the overlap with the all-inactive pattern is 74.
    const QStringList lines =
        window->findChild<AnalysisWindow*>()->Text().split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[3], "Muster 0: m/N 0,74, Abstand 13, Abstand zur Inversen 87, am nächsten: ja");
}

} // namespace
} // namespace ormasto
