// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "model/Rule.h"
#include "platform/NumberText.h"
#include "ui/analysis/AnalysisWindow.h"

#include <QAccessible>
#include <QComboBox>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace ormasto {
namespace {

// Tests the dialog that chooses a learning rule and what follows from it in the network, the
// analysis window and the display of the weights. Prepared() sets up a network of 20 neurons
// learnt by Hebb; Run() then gets the steps to perform on the dialogs a command opens, in the
// order in which they appear. Where nothing may change, a test compares the state and the address
// of the coupling before and after. The captions stand in the order of the RuleKind values, as the
// tests use a kind as its index in the box.
const QStringList KindCaptions{"Hebb", "Pseudoinverse", "Storkey", "Dichtes Gedächtnis (Polynom)",
                               "Dichtes Gedächtnis (exponentiell)"};

// This and the next helpers find the fields by object name, which ties the tests to the names set
// in the dialog.
QComboBox* RuleBox(QWidget* dialog) {
    return dialog->findChild<QComboBox*>("RuleBox");
}
QLineEdit* DegreeEdit(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>("DegreeEdit");
}
QLineEdit* SharpnessEdit(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>("SharpnessEdit");
}
QPushButton* Button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(name);
}

/* Types over the whole text of the field, as a user would. */
void TypeInto(QWidget* dialog, QLineEdit* edit, const QString& text) {
    // The keys go by way of the dialog and not straight to the field, so the field needs the focus
    // first.
    edit->setFocus();
    edit->selectAll();
    // Deletes before typing, so that an empty `text` really empties the field; typing nothing over
    // a selection would leave the old value.
    PressKey(dialog, Qt::Key_Delete);
    TypeText(dialog, text);
}

/* What a user does in the dialog "Lernregel": a kind chosen, the fields typed where given. */
struct Choice {
    // Not explicit, so the tables can write {RuleKind::Storkey} or {RuleKind::DenseExponential,
    // {}, "2.5"} where a Choice is wanted.
    Choice(RuleKind kind, std::optional<QString> degree = {}, std::optional<QString> sharpness = {})
        : Kind(kind), Degree(std::move(degree)), Sharpness(std::move(sharpness)) {}
    RuleKind Kind;
    // Without a value the field keeps what the dialog put there, whereas an empty string clears
    // it. The cases of empty input depend on this difference.
    std::optional<QString> Degree;
    std::optional<QString> Sharpness;
};

void Fill(QWidget* dialog, const Choice& choice) {
    // Makes sure that the step has met the rule dialog and not some message box.
    EXPECT_EQ(dialog->windowTitle(), "Lernregel");
    // The kind comes before the typing, because it decides which field is enabled, and a disabled
    // field takes no focus.
    RuleBox(dialog)->setCurrentIndex(static_cast<int>(choice.Kind));
    if (choice.Degree)
        TypeInto(dialog, DegreeEdit(dialog), *choice.Degree);
    if (choice.Sharpness)
        TypeInto(dialog, SharpnessEdit(dialog), *choice.Sharpness);
}

/* Fills the dialog and presses Enter, which is "Lernen". */
ModalDriver::Step Learn(Choice choice) {
    // Copies the choice into the step, which runs after this function has returned and its
    // parameter is gone.
    return [=](QWidget* dialog) {
        Fill(dialog, choice);
        PressKey(dialog, Qt::Key_Return);
    };
}

class RuleCommands : public CommandTest {
protected:
    /* A 5 x 4 network with two patterns stored and learnt by Hebb, in a state of its own. */
    void Prepared() {
        Create(5, 4, 20);
        Run("InitialisereFundamentalmuster1", {Type("2")});
        // Nothing clears the state between the clicks, so pattern 1 is pattern 0 with one more
        // cell clicked. The click after the learning takes the state away from both patterns.
        ClickCell(0, 0);
        ClickCell(4, 3);
        Run("SetzealsFundamentalmuster1", {Type("0")});
        ClickCell(2, 1);
        Run("SetzealsFundamentalmuster1", {Type("1")});
        Run("LerneGewichteausFundamentalmustern1");
        ClickCell(1, 1);
    }

    /* The dialog's fields as it opens: the kind's caption, the degree and the sharpness. */
    QStringList Opened() {
        QStringList shown;
        // The dialog is modal, so the step has run by the time Run() returns, and it may write to
        // the local list.
        Run("LerneGewichtenachRegel1", {[&shown](QWidget* dialog) {
                shown << RuleBox(dialog)->currentText() << DegreeEdit(dialog)->text()
                      << SharpnessEdit(dialog)->text();
                // Leaves by "Abbrechen", so that looking at the fields does not change the choice
                // the dialog remembers.
                QTest::mouseClick(Button(dialog, "AbbrechenButton"), Qt::LeftButton);
            }});
        return shown;
    }

    QStringList Panels() const {
        QStringList panels;
        for (int i = 0; i < 5; ++i)
            panels << Panel(i);
        return panels;
    }

    // The rule stands on the first line of the analysis text. The analysis window has to be open,
    // since the search result is used directly.
    QString RuleLine() const {
        return window->findChild<AnalysisWindow*>()->Text().split('\n').front();
    }
};

TEST_F(RuleCommands, TheDialogOffersTheFiveKindsInReadingOrder) {
    Prepared();
    Run("LerneGewichtenachRegel1", {[](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Lernregel");
            QComboBox* box = RuleBox(dialog);
            QStringList captions;
            for (int i = 0; i < box->count(); ++i)
                captions << box->itemText(i);
            EXPECT_EQ(captions, KindCaptions);
            EXPECT_EQ(box->currentText(), "Hebb");
            EXPECT_EQ(DegreeEdit(dialog)->text(), "3");
            EXPECT_EQ(SharpnessEdit(dialog)->text(), "20") << "beta defaults to N";
            EXPECT_EQ(Button(dialog, "LernenButton")->text(), "Lernen");
            EXPECT_EQ(Button(dialog, "AbbrechenButton")->text(), "Abbrechen");
            // Learn() depends on this: it presses Enter and expects the default button to act.
            EXPECT_TRUE(Button(dialog, "LernenButton")->isDefault());

            // Each label names its field, for the mnemonic and for assistive technology.
            const std::pair<const char*, QWidget*> labels[] = {
                {"RuleLabel", box},
                {"DegreeLabel", DegreeEdit(dialog)},
                {"SharpnessLabel", SharpnessEdit(dialog)}};
            const QString texts[] = {"&Regel:", "&Grad n:", "&Schärfe β:"};
            // The accessible names lack the "&" of the mnemonic and the closing colon of the label
            // texts.
            const QString names[] = {"Regel", "Grad n", "Schärfe β"};
            for (int i = 0; i < 3; ++i) {
                auto* label = dialog->findChild<QLabel*>(labels[i].first);
                ASSERT_NE(label, nullptr) << labels[i].first;
                EXPECT_EQ(label->text(), texts[i]);
                // The buddy is the field that gets the focus when the label's mnemonic is pressed.
                EXPECT_EQ(label->buddy(), labels[i].second);
                QAccessibleInterface* field =
                    QAccessible::queryAccessibleInterface(labels[i].second);
                bool labelled = false;
                // A field may have several relations, so the search accepts the label at whichever
                // place it stands.
                for (const auto& [other, relation] : field->relations(QAccessible::Label))
                    labelled = labelled || other->object() == label;
                EXPECT_TRUE(labelled) << labels[i].first;
                // A combo box is named by its current item under AT-SPI; the fields by their
                // labels.
                if (i > 0) {
                    EXPECT_EQ(field->text(QAccessible::Name), names[i]);
                }
            }

            // Tab goes in reading order through the fields that the kind uses, then the buttons.
            EXPECT_EQ(dialog->focusWidget(), box);
            for (RuleKind kind : {RuleKind::DensePolynomial, RuleKind::DenseExponential}) {
                box->setCurrentIndex(static_cast<int>(kind));
                // Starts each round from the box, wherever the focus was left.
                box->setFocus();
                QWidget* field =
                    kind == RuleKind::DensePolynomial ? DegreeEdit(dialog) : SharpnessEdit(dialog);
                // For the polynomial kind the way is degree, "Lernen", "Abbrechen" and back to the
                // box; the sharpness field is disabled, so Tab skips it. The casts give the list a
                // single element type.
                for (QWidget* next : {field, static_cast<QWidget*>(Button(dialog, "LernenButton")),
                                      static_cast<QWidget*>(Button(dialog, "AbbrechenButton")),
                                      static_cast<QWidget*>(box)}) {
                    PressKey(dialog, Qt::Key_Tab);
                    EXPECT_EQ(dialog->focusWidget(), next) << next->objectName().toStdString();
                }
            }
            // Ends the modal dialog; Run() could not return while it stays open.
            PressKey(dialog, Qt::Key_Escape);
        }});
}

struct KindFields {
    RuleKind Kind;
    bool Degree;
    bool Sharpness;
    // Found by googletest when it prints a parameter; without it the message would show the raw
    // bytes of the struct.
    friend void PrintTo(const KindFields& k, std::ostream* os) { *os << static_cast<int>(k.Kind); }
};

class FieldsByKind : public RuleCommands, public testing::WithParamInterface<KindFields> {};

TEST_P(FieldsByKind, AreEnabledOnlyWhereTheKindUsesThem) {
    Prepared();
    const KindFields kind = GetParam();
    Run("LerneGewichtenachRegel1", {[kind](QWidget* dialog) {
            // Reached from the other end, so that each change of the kind is seen.
            RuleBox(dialog)->setCurrentIndex(kind.Kind == RuleKind::DenseExponential ? 0 : 4);
            // Hebb is already selected when the dialog opens, so without the detour over index 4
            // this call would change nothing and send no signal. The exponential kind is index 4
            // itself and therefore comes from 0.
            RuleBox(dialog)->setCurrentIndex(static_cast<int>(kind.Kind));
            EXPECT_EQ(DegreeEdit(dialog)->isEnabled(), kind.Degree);
            EXPECT_EQ(dialog->findChild<QLabel*>("DegreeLabel")->isEnabled(), kind.Degree);
            EXPECT_EQ(SharpnessEdit(dialog)->isEnabled(), kind.Sharpness);
            EXPECT_EQ(dialog->findChild<QLabel*>("SharpnessLabel")->isEnabled(), kind.Sharpness);
            QTest::mouseClick(Button(dialog, "AbbrechenButton"), Qt::LeftButton);
        }});
}

INSTANTIATE_TEST_SUITE_P(Kinds, FieldsByKind,
                         testing::Values(KindFields{RuleKind::Hebb, false, false},
                                         KindFields{RuleKind::PseudoInverse, false, false},
                                         KindFields{RuleKind::Storkey, false, false},
                                         KindFields{RuleKind::DensePolynomial, true, false},
                                         KindFields{RuleKind::DenseExponential, false, true}));

struct BadInput {
    const char* Name;
    Choice Typed;
    friend void PrintTo(const BadInput& b, std::ostream* os) { *os << b.Name; }
};

class BadRuleInput : public RuleCommands, public testing::WithParamInterface<BadInput> {};

/* "Lernen" on the value: the message, the dialog still open with what was typed; then
   "Abbrechen", and nothing has changed. */
TEST_P(BadRuleInput, ShowsTheMessageKeepsTheDialogOpenAndChangesNothing) {
    Prepared();
    const Snapshot before = Take();
    // Kept as an address, so that replacing the coupling by one of equal content would be noticed
    // too.
    const Coupling* coupling = &net()->GetCoupling();
    const Choice typed = GetParam().Typed;
    QStringList messages;
    bool stayedOpen = false;
    Run("LerneGewichtenachRegel1",
        {[&](QWidget* dialog) {
             Fill(dialog, typed);
             // The message box opens during this click and is taken by the second step, Note().
             // The lines below run once it is closed, so they see the dialog as the user finds it
             // again.
             QTest::mouseClick(Button(dialog, "LernenButton"), Qt::LeftButton);
             stayedOpen = dialog->isVisible();
             EXPECT_EQ(RuleBox(dialog)->currentIndex(), static_cast<int>(typed.Kind));
             // Just the field that was typed into is compared; the other one has no expected text
             // here.
             if (typed.Degree) {
                 EXPECT_EQ(DegreeEdit(dialog)->text(), *typed.Degree);
             }
             if (typed.Sharpness) {
                 EXPECT_EQ(SharpnessEdit(dialog)->text(), *typed.Sharpness);
             }
             QTest::mouseClick(Button(dialog, "AbbrechenButton"), Qt::LeftButton);
         },
         Note(messages)});
    // A single entry also shows that the message came once.
    EXPECT_EQ(messages, QStringList{InvalidValues});
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(&net()->GetCoupling(), coupling);
}

// Degrees 1 and 11 lie just outside 2 to 10, the limits the tests of extremes learn with. The
// sharpness has to be a finite number above 0: 1E400 is beyond a double, whose largest value is
// about 1.8E308.
INSTANTIATE_TEST_SUITE_P(
    Values, BadRuleInput,
    testing::Values(BadInput{"DegreeOne", {RuleKind::DensePolynomial, "1", {}}},
                    BadInput{"DegreeEleven", {RuleKind::DensePolynomial, "11", {}}},
                    BadInput{"DegreeNoNumber", {RuleKind::DensePolynomial, "abc", {}}},
                    BadInput{"DegreeEmpty", {RuleKind::DensePolynomial, "", {}}},
                    BadInput{"DegreeReal", {RuleKind::DensePolynomial, "3.5", {}}},
                    BadInput{"SharpnessZero", {RuleKind::DenseExponential, {}, "0"}},
                    BadInput{"SharpnessNegative", {RuleKind::DenseExponential, {}, "-1"}},
                    BadInput{"SharpnessEmpty", {RuleKind::DenseExponential, {}, ""}},
                    BadInput{"SharpnessNoNumber", {RuleKind::DenseExponential, {}, "abc"}},
                    BadInput{"SharpnessBeyondDoubles", {RuleKind::DenseExponential, {}, "1E400"}},
                    BadInput{"SharpnessNotANumber", {RuleKind::DenseExponential, {}, "NAN"}}),
    [](const auto& info) { return std::string(info.param.Name); });

struct Cancel {
    const char* Name;
    std::function<void(QWidget*)> How;
    friend void PrintTo(const Cancel& c, std::ostream* os) { *os << c.Name; }
};

class CancelledRule : public RuleCommands, public testing::WithParamInterface<Cancel> {};

TEST_P(CancelledRule, ChangesNothingAndShowsNothing) {
    Prepared();
    const Snapshot before = Take();
    const Coupling* coupling = &net()->GetCoupling();
    Run("LerneGewichtenachRegel1", {[](QWidget* dialog) {
            // Changes both the kind and the degree first, so that a cancelled dialog that kept its
            // values would show them when opened again.
            Fill(dialog, {RuleKind::DensePolynomial, "4", {}});
            // GetParam() is static, so the lambda needs no capture to reach it.
            GetParam().How(dialog);
        }});
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(&net()->GetCoupling(), coupling);
    EXPECT_EQ(Opened(), (QStringList{"Hebb", "3", "20"})) << "a cancelled choice is not kept";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CancelledRule,
    testing::Values(Cancel{"Abbrechen",
                           [](QWidget* dialog) {
                               QTest::mouseClick(Button(dialog, "AbbrechenButton"), Qt::LeftButton);
                           }},
                    Cancel{"Escape", [](QWidget* dialog) { PressKey(dialog, Qt::Key_Escape); }},
                    Cancel{"CloseBox", [](QWidget* dialog) { dialog->close(); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RuleCommands, WithoutANetworkOrPatternsGivesTheErrorReportWithoutTheDialog) {
    // The one step expects the error report, so a rule dialog opening first would fail the test.
    Run("LerneGewichtenachRegel1", {ExpectMessage(ErrorReport)});
    EXPECT_EQ(net(), nullptr);
    Create(5, 4, 20);
    const Snapshot before = Take();
    // A network exists now but holds no patterns, which has to be refused in the same way.
    Run("LerneGewichtenachRegel1", {ExpectMessage(ErrorReport)});
    EXPECT_EQ(Take(), before);
}

struct Learnt {
    const char* Name;
    Choice Typed;
    // An empty value is itself what LearnedRule() is compared with, so it has to be empty for
    // Storkey and filled for the other kinds.
    std::optional<LearningRule> Rule; // none: Storkey's weights are explicit ones
    const char* Line;                 // of the analysis window
    friend void PrintTo(const Learnt& l, std::ostream* os) { *os << l.Name; }
};

class LearntByRule : public RuleCommands, public testing::WithParamInterface<Learnt> {};

TEST_P(LearntByRule, MakesTheCouplingOfTheRuleAndTheAnalysisNamesIt) {
    Prepared();
    Trigger("Analyseanzeigen1");
    EXPECT_EQ(RuleLine(), "Regel: Hebb");
    const Learnt learnt = GetParam();
    // Patterns changed after the first learning: the rule learns the ones held now.
    ClickCell(3, 3);
    Run("SetzealsFundamentalmuster1", {Type("1")});
    const std::string state = net()->StateText();
    const QStringList panels = Panels();
    // Copied after the pattern was changed and before the command learns. Learning by the rule
    // directly on the copy gives the weights the command has to arrive at.
    Net direct = *net();
    Run("LerneGewichtenachRegel1", {Learn(learnt.Typed)});
    EXPECT_EQ(net()->LearnedRule(), learnt.Rule);
    EXPECT_EQ(net()->GetCoupling().Description(), learnt.Line);
    // Storkey has no rule in the table, so it is supplied here; otherwise the copy would have
    // nothing to learn by.
    direct.LearnWeights(learnt.Rule.value_or(LearningRule{RuleKind::Storkey, 3, 0}));
    // A dense memory has no pairwise weights to write out, so the weight texts are compared for
    // Hebb, the pseudoinverse and Storkey alone.
    if (net()->GetCoupling().Pairwise()) {
        EXPECT_EQ(net()->WeightText(), direct.WeightText());
    }
    if (learnt.Rule) {
        // The network holds the patterns it learnt apart from those stored now. Pattern 1 is the
        // one stored anew after the first learning, so an outdated copy would show in it.
        ASSERT_EQ(net()->LearnedPatternCount(), 2);
        for (int i = 0; i < net()->NeuronCount(); ++i)
            ASSERT_EQ(net()->LearnedPatternValue(1, i), net()->PatternValue(1, i % 5, i / 5)) << i;
    }
    EXPECT_EQ(RuleLine(), QString("Regel: ") + learnt.Line);
    // Learning changes the coupling but neither the state, the grid nor the panels.
    EXPECT_EQ(net()->StateText(), state);
    ExpectGridShowsState();
    EXPECT_EQ(Panels(), panels);
}

// Parts of the rule that a kind does not use keep their defaults, 3 and 0. The degree " 10" shows
// that a leading blank is accepted. A sharpness of 0 is displayed as the number of neurons, here β
// = 20, while a typed 2.5 is stored and shown as it is.
INSTANTIATE_TEST_SUITE_P(
    Rules, LearntByRule,
    testing::Values(Learnt{"Hebb", {RuleKind::Hebb}, LearningRule{RuleKind::Hebb, 3, 0}, "Hebb"},
                    Learnt{"PseudoInverse",
                           {RuleKind::PseudoInverse},
                           LearningRule{RuleKind::PseudoInverse, 3, 0},
                           "Pseudoinverse"},
                    Learnt{"Storkey", {RuleKind::Storkey}, std::nullopt, "Storkey"},
                    Learnt{"PolynomialOfDefaultDegree",
                           {RuleKind::DensePolynomial},
                           LearningRule{RuleKind::DensePolynomial, 3, 0},
                           "Dichtes Gedächtnis (Polynom), n = 3"},
                    Learnt{"PolynomialOfDegreeTen",
                           {RuleKind::DensePolynomial, " 10"},
                           LearningRule{RuleKind::DensePolynomial, 10, 0},
                           "Dichtes Gedächtnis (Polynom), n = 10"},
                    Learnt{"ExponentialOfTheNetworksSize",
                           {RuleKind::DenseExponential},
                           LearningRule{RuleKind::DenseExponential, 3, 0},
                           "Dichtes Gedächtnis (exponentiell), β = 20"},
                    Learnt{"ExponentialTyped",
                           {RuleKind::DenseExponential, {}, "2.5"},
                           LearningRule{RuleKind::DenseExponential, 3, 2.5},
                           "Dichtes Gedächtnis (exponentiell), β = 2.5"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RuleCommands, TheDialogOpensOnTheLastChoiceAndBetaFollowsTheSizeUntilTyped) {
    Prepared();
    EXPECT_EQ(Opened(), (QStringList{"Hebb", "3", "20"}));
    Run("LerneGewichtenachRegel1", {Learn({RuleKind::DensePolynomial, "5", {}})});
    // The degree typed is remembered, while the untouched sharpness still shows the 5 * 4 = 20
    // neurons.
    EXPECT_EQ(Opened(), (QStringList{"Dichtes Gedächtnis (Polynom)", "5", "20"}));

    // An untouched beta is the size of whichever network the dialog opens on.
    Run("LerneGewichtenachRegel1", {Learn({RuleKind::DenseExponential})});
    Create(10, 10, 10);
    Run("InitialisereFundamentalmuster1", {Type("1")});
    // 10 * 10 neurons make β = 100. The degree 5 is still there, although the exponential kind
    // chosen last does not use it.
    EXPECT_EQ(Opened(), (QStringList{"Dichtes Gedächtnis (exponentiell)", "5", "100"}));
    Run("LerneGewichtenachRegel1", {Learn({RuleKind::DenseExponential})});
    EXPECT_EQ(net()->LearnedRule()->Sharpness, 0) << "0 stands for N";

    // A typed one stays, whatever the size.
    Run("LerneGewichtenachRegel1", {Learn({RuleKind::DenseExponential, {}, "7.5"})});
    Create(5, 4, 20);
    Run("InitialisereFundamentalmuster1", {Type("1")});
    EXPECT_EQ(Opened(), (QStringList{"Dichtes Gedächtnis (exponentiell)", "5", "7.5"}));
    // Nothing is typed this time, so the 7.5 can come from nowhere but the remembered choice.
    Run("LerneGewichtenachRegel1", {Learn({RuleKind::DenseExponential})});
    EXPECT_EQ(net()->LearnedRule()->Sharpness, 7.5);
}

TEST_F(RuleCommands, TheAnalysisNamesTheRuleOfEveryNetworkItShows) {
    Trigger("Analyseanzeigen1");
    EXPECT_EQ(RuleLine(), "Kein Netz vorhanden.") << "no rule without a network";
    Prepared();
    EXPECT_EQ(RuleLine(), "Regel: Hebb");
    // A weight set by hand no longer follows from the rule, so the network stops naming Hebb.
    net()->SetWeight(0, 1, 0.5);
    // The weight went straight into the network, past the window. A click follows, after which the
    // analysis has to show the new description.
    ClickCell(2, 2);
    EXPECT_EQ(RuleLine(), "Regel: Explizite Gewichte");
    Run("LerneGewichtenachRegel1", {Learn({RuleKind::Hebb})});
    EXPECT_EQ(RuleLine(), "Regel: Hebb");
    // A network that has learnt nothing yet goes by Hebb, so the explicit weights of the old one
    // leave no trace.
    Create(2, 2, 20);
    EXPECT_EQ(RuleLine(), "Regel: Hebb");
}

class ExtremeRule : public RuleCommands, public testing::WithParamInterface<const char*> {};

/* What the dialog lets through, at its extremes, learns and runs: every neuron +1 or -1, the
   analysis a number. */
TEST_P(ExtremeRule, LearnsAndRunsWithTheAnalysisOpen) {
    Prepared();
    Trigger("Analyseanzeigen1");
    const QString typed = GetParam();
    // A leading "n" marks a degree: "n10" chooses the polynomial kind with degree 10, while
    // "1E300" goes into the sharpness field of the exponential kind.
    Run("LerneGewichtenachRegel1",
        {Learn(typed.startsWith('n') ? Choice{RuleKind::DensePolynomial, typed.mid(1)}
                                     : Choice{RuleKind::DenseExponential, {}, typed})});
    // Makes sure that a dense memory was learnt; on the earlier Hebb weights the rest would pass
    // without testing the extreme value.
    ASSERT_FALSE(net()->GetCoupling().Pairwise());
    Run("Propagiere1");
    Run("Propagierebisstabil1");
    for (int i = 0; i < net()->NeuronCount(); ++i)
        ASSERT_EQ(std::abs(net()->GetNeuron(i % 5, i / 5)), 1) << i;
    // The rule is on the first line and the energy on the second, hence at least two lines.
    const QStringList lines = window->findChild<AnalysisWindow*>()->Text().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("Energie: ")) << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains("nan", Qt::CaseInsensitive)) << lines[1].toStdString();
}

// The sharpness values strain F(x) = (N/β)·exp(β·(x − N)/N) at both ends. With N = 20 and β =
// 1E-300 the factor is 2E301, still within a double. With β = 1.7E308 and x = -20 the exponent is
// -2β = -3.4E308, beyond a double, so an unlucky order of operations could end in NaN.
INSTANTIATE_TEST_SUITE_P(Values, ExtremeRule,
                         testing::Values("n2", "n10", "1E-300", "1E300", "1.7E308"));

TEST_F(RuleCommands, LerneGewichteAusFundamentalmusternLearnsHebbWhateverWasChosen) {
    Prepared();
    Run("LerneGewichtenachRegel1", {Learn({RuleKind::DensePolynomial})});
    Run("LerneGewichteausFundamentalmustern1");
    // A default LearningRule is the one of Hebb.
    EXPECT_EQ(net()->LearnedRule(), LearningRule{});
    // The command without a dialog leaves the remembered choice alone, so the dialog still opens
    // on the polynomial kind.
    EXPECT_EQ(Opened().front(), "Dichtes Gedächtnis (Polynom)");
}

struct Dense {
    const char* Name;
    Choice Typed;
    const char* Message;
    friend void PrintTo(const Dense& d, std::ostream* os) { *os << d.Name; }
};

class DenseWeights : public RuleCommands, public testing::WithParamInterface<Dense> {};

TEST_P(DenseWeights, SayThereAreNoneAndGiveTheEnergyAndChangeNothing) {
    Prepared();
    Run("LerneGewichtenachRegel1", {Learn(GetParam().Typed)});
    // The command takes another path for pairwise weights, so the test first makes sure that it
    // has a dense memory.
    ASSERT_FALSE(net()->GetCoupling().Pairwise());
    const Coupling* coupling = &net()->GetCoupling();
    const std::string state = net()->StateText();
    const QImage surface = image->Surface();
    QStringList messages;
    Run("ZeigeGewichtsmatrixw1", {Note(messages)});
    // The expected texts hold characters such as Σ and β, so their bytes are read as UTF-8.
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(GetParam().Message)});
    EXPECT_EQ(&net()->GetCoupling(), coupling);
    EXPECT_EQ(net()->StateText(), state);
    EXPECT_EQ(image->Surface(), surface);
}

// The polynomial energy follows x^n / (n·N^(n−1)): degree 3 gives 3·N^2, and degree 2 gives 2·N,
// with the exponent 1 left out. In the exponential one β is written as a number even when it was
// left at the network's size, here 20.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DenseWeights,
    testing::Values(Dense{"PolynomialOfDegreeThree",
                          {RuleKind::DensePolynomial},
                          "Ein dichtes Gedächtnis hat keine paarweisen Gewichte. Seine Energie ist "
                          "E = −Σ F(m), F(x) = x^3 / (3·N^2)."},
                    Dense{"PolynomialOfDegreeTwo",
                          {RuleKind::DensePolynomial, "2"},
                          "Ein dichtes Gedächtnis hat keine paarweisen Gewichte. Seine Energie ist "
                          "E = −Σ F(m), F(x) = x^2 / (2·N)."},
                    Dense{"ExponentialOfTheNetworksSize",
                          {RuleKind::DenseExponential},
                          "Ein dichtes Gedächtnis hat keine paarweisen Gewichte. Seine Energie ist "
                          "E = −Σ F(m), F(x) = (N/β)·exp(β·(x − N)/N) mit β = 20."},
                    Dense{"ExponentialTyped",
                          {RuleKind::DenseExponential, {}, "0.25"},
                          "Ein dichtes Gedächtnis hat keine paarweisen Gewichte. Seine Energie ist "
                          "E = −Σ F(m), F(x) = (N/β)·exp(β·(x − N)/N) mit β = 0.25."}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RuleCommands, PairwiseKindsShowTheirWeights) {
    Prepared();
    // The kinds are learnt one after the other on the same network, so each has to replace the
    // weights of the one before.
    for (RuleKind kind : {RuleKind::Hebb, RuleKind::PseudoInverse, RuleKind::Storkey}) {
        Run("LerneGewichtenachRegel1", {Learn({kind})});
        QStringList messages;
        Run("ZeigeGewichtsmatrixw1", {Note(messages)});
        EXPECT_EQ(messages, QStringList{Shown(net()->WeightText())}) << static_cast<int>(kind);
    }
}

TEST_F(RuleCommands, StorkeyBeyondTheMemoryGivesTheErrorReportAndChangesNothing) {
    // A million neurons fit easily; Storkey's N^2 reals, 8 TB, do not.
    Create(1000, 1000, 0);
    Run("InitialisereFundamentalmuster1", {Type("2")});
    // Sets one neuron before the state is stored as pattern 1.
    net()->SetNeuron(0, 0, 1);
    Run("SetzealsFundamentalmuster1", {Type("1")});
    // The network and its coupling are both watched by address, since a failed learning may
    // replace neither.
    const Net* before = net();
    const Coupling* coupling = &net()->GetCoupling();
    const std::string state = net()->StateText();
    // The dialog accepts the choice, and the failure comes afterwards, during the learning, as a
    // message of its own; hence two steps. To pass, the learning has to obtain its memory before
    // it touches the network.
    Run("LerneGewichtenachRegel1", {Learn({RuleKind::Storkey}), ExpectMessage(ErrorReport)});
    EXPECT_EQ(net(), before);
    EXPECT_EQ(&net()->GetCoupling(), coupling);
    // The network has not learnt before, so it still has to name the default rule and not
    // Storkey's explicit weights.
    EXPECT_EQ(net()->LearnedRule(), LearningRule{});
    EXPECT_EQ(net()->StateText(), state);
}

} // namespace
} // namespace ormasto
