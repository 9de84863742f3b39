// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/DialogTestSupport.h"

#include "ui/dialogs/ErstelleHopfieldNetz.h"
#include "ui/dialogs/SchwellwertSetzenGUI.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace ormasto {

namespace {

// Builds two dialogs for tests, fills and reads their edits, and runs them modally. Each maker
// hooks the finished signal, so that the values the dialog has read reach the caller's Targets
// through Take, which leaves a target as it was when there is no value. Answer gives a ModalDriver
// two steps, one acting in the dialog and one for a message box, before it enters exec.
template <class T> void Take(const std::optional<T>& value, T& target) {
    if (value)
        target = *value;
}

} // namespace

std::unique_ptr<QDialog> MakeErstelle(Targets& targets, QWidget* owner) {
    auto dialog = std::make_unique<TErstelleHopfieldNetzGUI>(owner);
    // The lambda holds targets by reference, so they must live until the dialog has finished.
    QObject::connect(dialog.get(), &QDialog::finished, [&targets, d = dialog.get()] {
        Take(d->X(), targets.x);
        Take(d->Y(), targets.y);
        Take(d->FieldSize(), targets.fieldSize);
    });
    return dialog;
}

std::unique_ptr<QDialog> MakeSchwellwert(Targets& targets, QWidget* owner) {
    auto dialog = std::make_unique<TSchwellwertsetzen>(owner);
    QObject::connect(dialog.get(), &QDialog::finished, [&targets, d = dialog.get()] {
        Take(d->Number(), targets.number);
        Take(d->Threshold(), targets.threshold);
    });
    return dialog;
}

void FillEdits(QDialog& dialog, const QStringList& texts) {
    const auto edits = dialog.findChildren<QLineEdit*>();
    // Stops at the shorter list: surplus texts are dropped, surplus edits keep their text.
    for (qsizetype i = 0; i < texts.size() && i < edits.size(); ++i)
        edits[i]->setText(texts[i]);
}

QStringList EditTexts(QDialog& dialog) {
    QStringList texts;
    for (const auto* edit : dialog.findChildren<QLineEdit*>())
        texts << edit->text();
    return texts;
}

Outcome Answer(QDialog& dialog, const std::function<void()>& act) {
    Outcome outcome;
    ModalDriver driver({
        [&](QWidget*) {
            act();
            // If act left the dialog open, it has to be cancelled here, or exec would not return.
            if (dialog.isVisible()) {
                outcome.stayedOpen = true;
                QTest::mouseClick(dialog.findChild<QPushButton*>("AbbrechenButton"),
                                  Qt::LeftButton);
            }
        },
        [&](QWidget* box) {
            outcome.messages << MessageText(box);
            PressKey(box, Qt::Key_Return);
        },
    });
    outcome.result = dialog.exec();
    EXPECT_FALSE(driver.TimedOut());
    return outcome;
}

std::string ReadingName(const testing::TestParamInfo<ReadingTest::ParamType>& info) {
    return info.param.name;
}

} // namespace ormasto
