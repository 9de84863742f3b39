// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "model/Rule.h"
#include "platform/NumberText.h"
#include "ui/analysis/AnalysisWindow.h"

#include <QComboBox>

namespace ormasto {
namespace {

// Run with LC_ALL=de_DE.UTF-8: the decimal separator is the comma.
using GermanCommands = CommandTest;

// Covers a comma inside, before and after the digits, then a dot, which must be refused without
// changing a threshold.
TEST_F(GermanCommands, ThresholdsAreReadAndShownWithTheComma) {
    // Stops at once under another locale, where the texts below would be read differently.
    ASSERT_EQ(DecimalSeparator(), U',');
    Create(4, 3);
    Run("SetzeSchwellwertfralleNeuronen1", {Type("0,5")});
    EXPECT_EQ(Panel(4), "Schw.f.a.N: 0,5");
    // 4 × 3 gives the neurons 0 to 11, so this is the last one: the value reached the whole
    // network.
    EXPECT_EQ(net()->Threshold(11), 0.5);
    Run("SetzeSchwellwertfralleNeuronen1", {Type(",25")});
    EXPECT_EQ(Panel(4), "Schw.f.a.N: 0,25");
    // Leaves each threshold at 5, the value against which the last two checks are made.
    Run("SetzeSchwellwertfralleNeuronen1", {Type("5,")});
    EXPECT_EQ(Panel(4), "Schw.f.a.N: 5");

    // One list for both commands: the refusal of "0.5" comes first, the confirmation for neuron 3
    // second.
    QStringList messages;
    Run("SetzeSchwellwertfralleNeuronen1", {Type("0.5"), Note(messages)});
    Run("SetzeSchwellwertfreinNeuron1", {Fill({"3", "0,5"}), Note(messages)});
    EXPECT_EQ(messages, (QStringList{ErrorReport, "Neuron Nr.: 3 Wert: 0,5"}));
    EXPECT_EQ(net()->Threshold(3), 0.5);
    // Neuron 2 still has the 5 from above, so neither the refused "0.5" nor the change of neuron 3
    // touched it.
    EXPECT_EQ(net()->Threshold(2), 5.0);
}

// No cell is clicked, so pattern 0 is stored from the untouched state, and the distance to it
// afterwards is the number of flipped neurons.
TEST_F(GermanCommands, TheDistortedShareAndTheAnalysisUseTheComma) {
    Create(10, 10, 10);
    Run("InitialisereFundamentalmuster1", {Type("1")});
    Run("SetzealsFundamentalmuster1", {Type("0")});
    // Opened before the distortion, so the text read below has followed the change by itself.
    Run("Analyseanzeigen1");
    QStringList messages;
    Run("Zustandstren1", {Type("12.5"), Note(messages)});
    EXPECT_EQ(messages, QStringList{ErrorReport});
    Run("Zustandstren1", {Type("12,5")});
    // 13 of the 100 neurons flipped: the overlap with the all-inactive pattern is 74.
    const QStringList lines =
        window->findChild<AnalysisWindow*>()->Text().split('\n', Qt::SkipEmptyParts);
    // Guards the access to lines[3], the fourth line once empty ones are skipped.
    ASSERT_GE(lines.size(), 4);
    // With 13 of 100 flipped, m = 100 − 2·13 = 74, hence m/N = 0,74, and the distance to the
    // inverse is 100 − 13 = 87.
    EXPECT_EQ(lines[3], "Muster 0: m/N 0,74, Abstand 13, Abstand zur Inversen 87, am nächsten: ja");
}

/* The exponential kind chosen in the dialog "Lernregel", beta typed, then "Lernen". */
ModalDriver::Step Exponential(QString sharpness, bool* stayedOpen = nullptr) {
    // Captures by value because the step runs after this function has returned. Of stayedOpen only
    // the pointer is copied, so the caller's bool must live until Run is done.
    return [=](QWidget* dialog) {
        dialog->findChild<QComboBox*>("RuleBox")->setCurrentIndex(
            static_cast<int>(RuleKind::DenseExponential));
        auto* edit = dialog->findChild<QLineEdit*>("SharpnessEdit");
        edit->setFocus();
        // The typed text replaces the whole preset value instead of being added to it.
        edit->selectAll();
        TypeText(dialog, sharpness);
        QTest::mouseClick(dialog->findChild<QPushButton*>("LernenButton"), Qt::LeftButton);
        // Only for input that is to be refused: the dialog remains open then, so its visibility is
        // recorded and it is cancelled to let the command end.
        if (stayedOpen) {
            *stayedOpen = dialog->isVisible();
            QTest::mouseClick(dialog->findChild<QPushButton*>("AbbrechenButton"), Qt::LeftButton);
        }
    };
}

// Follows beta from the dialog into the learned rule, the analysis and the message about the
// weights, after a first try with a dot that must change nothing.
TEST_F(GermanCommands, TheSharpnessIsReadAndShownWithTheComma) {
    Create(5, 4, 20);
    Run("InitialisereFundamentalmuster1", {Type("1")});
    QStringList messages;
    bool stayedOpen = false;
    Run("LerneGewichtenachRegel1", {Exponential("1.5", &stayedOpen), Note(messages)});
    EXPECT_EQ(messages, QStringList{InvalidValues});
    EXPECT_TRUE(stayedOpen);
    // The optional equals the value only if it is set, so this also fails if the refused input had
    // removed the rule.
    EXPECT_EQ(net()->LearnedRule(), LearningRule{});

    Run("LerneGewichtenachRegel1", {Exponential("1,5")});
    ASSERT_TRUE(net()->LearnedRule().has_value());
    EXPECT_EQ(net()->LearnedRule()->Sharpness, 1.5);
    Run("Analyseanzeigen1");
    EXPECT_EQ(window->findChild<AnalysisWindow*>()->Text().split('\n').front(),
              "Regel: Dichtes Gedächtnis (exponentiell), β = 1,5");
    Run("ZeigeGewichtsmatrixw1", {Note(messages)});
    // The list still holds the refusal from the first try, so only the last entry belongs to this
    // command.
    EXPECT_EQ(messages.last(), "Ein dichtes Gedächtnis hat keine paarweisen Gewichte. Seine "
                               "Energie ist E = −Σ F(m), F(x) = (N/β)·exp(β·(x − N)/N) mit "
                               "β = 1,5.");
}

} // namespace
} // namespace ormasto
