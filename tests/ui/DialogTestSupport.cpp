// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogTestSupport.h"

#include "platform/NumberText.h"
#include "ui/ErstelleHopfieldNetz.h"
#include "ui/SchwellwertSetzenGUI.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

namespace ormasto {

std::unique_ptr<QDialog> MakeErstelle(Targets& targets, QWidget* owner) {
    return std::make_unique<TErstelleHopfieldNetzGUI>(targets.x, targets.y, targets.fieldSize,
                                                      owner);
}

std::unique_ptr<QDialog> MakeSchwellwert(Targets& targets, QWidget* owner) {
    return std::make_unique<TSchwellwertsetzen>(targets.number, targets.threshold, owner);
}

void FillEdits(QDialog& dialog, const QStringList& texts) {
    const auto edits = dialog.findChildren<QLineEdit*>();
    for (qsizetype i = 0; i < texts.size() && i < edits.size(); ++i)
        edits[i]->setText(texts[i]);
}

static QStringList EditTexts(QDialog& dialog) {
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

TEST_P(ReadingTest, DefaultButtonWritesWhatItReadsAndStopsAtAnUnreadableField) {
    const ReadingCase& reading = GetParam();
    if (reading.regionalSeparator) {
        const QString point = QLocale::system().decimalPoint();
        ASSERT_EQ(point, ",") << "run with LC_ALL=de_DE.UTF-8";
        SetDecimalSeparator(point.front().unicode());
    } else {
        SetDecimalSeparator(U'.');
    }
    Targets targets;
    auto dialog = reading.make(targets, nullptr);
    QStringList textsAfter;
    const Outcome outcome = Answer(*dialog, [&] {
        FillEdits(*dialog, reading.texts);
        PressKey(dialog.get(), Qt::Key_Return);
        textsAfter = EditTexts(*dialog).mid(0, reading.texts.size());
    });
    if (reading.accepted) {
        EXPECT_EQ(outcome.result, QDialog::Accepted);
        EXPECT_TRUE(outcome.messages.isEmpty());
    } else {
        EXPECT_TRUE(outcome.stayedOpen);
        EXPECT_EQ(outcome.messages,
                  QStringList{QStringLiteral("Es wurden keine gültigen Werte eingetragen!")});
        EXPECT_EQ(textsAfter, reading.texts);
        EXPECT_EQ(outcome.result, QDialog::Rejected);
    }
    EXPECT_EQ(targets, reading.expected);
}

} // namespace ormasto
