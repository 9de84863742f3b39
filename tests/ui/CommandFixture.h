// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/ui/WindowFixture.h"

#include <QLineEdit>
#include <QStringList>

#include <vector>

namespace ormasto {

/* A matrix text as a message box shows it, one line for each "\r\n". */
inline QString Shown(const std::string& text) {
    return QString::fromStdString(text).replace("\r\n", "\n");
}

/* Answers an input box: the text typed over the selected default, then Enter. */
inline ModalDriver::Step Type(QString text, QString* prompt = nullptr,
                              QString* defaultText = nullptr) {
    return [=](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), "Eingabe");
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        if (prompt)
            *prompt = box->findChild<QLabel*>()->text();
        if (defaultText)
            *defaultText = edit->text();
        PressKey(box, Qt::Key_Delete); // the default text is wholly selected
        TypeText(box, text);
        PressKey(box, Qt::Key_Return);
    };
}

/* Fills the create-network dialog and presses Enter. */
inline ModalDriver::Step Fill(QStringList texts) {
    return [=](QWidget* dialog) {
        const char* names[] = {"xEdit", "yEdit", "FeldgroesseEdit", "NrEdit", "SchwellwertEdit"};
        qsizetype next = 0;
        for (const char* name : names)
            if (auto* edit = dialog->findChild<QLineEdit*>(name); edit && next < texts.size())
                edit->setText(texts[next++]);
        PressKey(dialog, Qt::Key_Return);
    };
}

/* Notes the text of a message box and closes it. */
inline ModalDriver::Step Note(QStringList& messages) {
    return [&messages](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), "Ormasto");
        messages << MessageText(box);
        PressKey(box, Qt::Key_Return);
    };
}

class CommandTest : public WindowTest {
protected:
    /* Runs the command from its action, the boxes it opens answered by the steps in turn. */
    void Run(const char* name, std::vector<ModalDriver::Step> steps = {}) {
        const std::size_t count = steps.size();
        ModalDriver driver(std::move(steps));
        Trigger(name);
        EXPECT_TRUE(driver.Done()) << name << ": fewer boxes than the " << count << " expected";
        EXPECT_FALSE(driver.TimedOut()) << name << ": a box more than expected";
    }

    /* "Erstelle Hopfield Netz ..." through its dialog. */
    void Create(int x, int y, int fs = 50) {
        Run("ErstelleHopfieldNetz1",
            {Fill({QString::number(x), QString::number(y), QString::number(fs)})});
        ASSERT_NE(net(), nullptr);
    }

    /* Everything a command may change, to compare before and after. */
    struct Snapshot {
        const Net* net;
        std::string state;
        int patternHigh;
        std::string patterns;
        std::string weights;
        std::vector<double> thresholds;
        int stepFactor;
        QImage surface;
        QStringList panels;
        int fieldSize;
        bool operator==(const Snapshot&) const = default;
    };

    Snapshot Take() const {
        Snapshot s{
            net(), {}, -1, {}, {}, {}, 0, image->Surface(), {}, WindowAccess::FieldSize(*window)};
        if (net()) {
            s.state = net()->StateText();
            s.patternHigh = net()->PatternHigh();
            for (int k = 0; k <= s.patternHigh; ++k)
                s.patterns += net()->PatternText(k);
            s.weights = net()->WeightText();
            for (int i = 0; i < net()->NeuronCount(); ++i)
                s.thresholds.push_back(net()->Threshold(i));
            s.stepFactor = net()->GetStepFactor();
        }
        for (int i = 0; i < 5; ++i)
            s.panels << Panel(i);
        return s;
    }
};

} // namespace ormasto
