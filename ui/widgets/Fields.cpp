// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Fields.h"

#include "platform/NumberText.h"
#include "platform/Random.h"
#include "storage/AtomicFile.h"
#include "storage/NetFile.h"
#include "ui/widgets/ShowMessage.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <stdexcept>

namespace ormasto {

// Makes the named fields, rows and buttons of the experiment dialogs, and handles reading their
// input and saving their table. Widgets get the owner as their Qt parent, while the rows come back
// as layouts that the caller still has to install. Readers such as ReadSeed report bad input by
// throwing; run inside ReadOrSay, they end in a message box and a plain false. SaveTableFile
// treats failures of writing in the same way.
QSpinBox* MakeBox(QWidget* owner, const QString& name, int low, int high, int value) {
    auto* box = new QSpinBox(owner);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(std::clamp(value, low, high));
    return box;
}

QLineEdit* MakeEdit(QWidget* owner, const QString& name, const QString& text) {
    auto* edit = new QLineEdit(text, owner);
    edit->setObjectName(name);
    return edit;
}

QPushButton* MakeButton(QWidget* owner, const QString& name, const QString& text) {
    auto* button = new QPushButton(text, owner);
    button->setObjectName(name);
    // Buttons in a QDialog are auto-default from the start, and the focused one would take Return
    // away from the default button.
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout* RangeRow(QWidget* owner, QWidget* from, QWidget* to, QWidget* step) {
    auto* range = new QHBoxLayout();
    range->addWidget(from);
    range->addWidget(new QLabel(QStringLiteral("bis"), owner));
    range->addWidget(to);
    range->addWidget(new QLabel(QStringLiteral("Schrittweite"), owner));
    range->addWidget(step);
    // The stretch takes up the spare width, so the fields stay together at the left.
    range->addStretch();
    return range;
}

ExperimentButtons MakeExperimentButtons(QDialog* owner) {
    ExperimentButtons buttons;
    buttons.Start = MakeButton(owner, QStringLiteral("StartButton"), QStringLiteral("Starten"));
    buttons.Start->setDefault(true);
    buttons.Save =
        MakeButton(owner, QStringLiteral("SaveButton"), QStringLiteral("Tabelle speichern ..."));
    buttons.Save->setEnabled(false);
    QPushButton* close =
        MakeButton(owner, QStringLiteral("CloseButton"), QStringLiteral("Schließen"));
    // The close button is not part of the returned struct, so it is connected here; Start and Save
    // are left to the caller.
    QObject::connect(close, &QPushButton::clicked, owner, &QDialog::reject);
    buttons.Row = new QHBoxLayout();
    buttons.Row->addWidget(buttons.Start);
    buttons.Row->addWidget(buttons.Save);
    buttons.Row->addStretch();
    buttons.Row->addWidget(close);
    return buttons;
}

QLabel* MakeExperimentStatus(QWidget* owner) {
    auto* status = new QLabel(QStringLiteral("Noch kein Experiment."), owner);
    status->setObjectName(QStringLiteral("Status"));
    status->setWordWrap(true);
    return status;
}

std::uint64_t ReadSeed(const QLineEdit& edit) {
    const QString seed = edit.text().trimmed();
    if (seed.isEmpty())
        return SeededRandom::FromClock().Seed();
    bool read = false;
    const std::uint64_t value = seed.toULongLong(&read, 10);
    // A failed conversion also gives 0, so only the flag tells it from a typed 0. Text such as 12a
    // and numbers beyond 64 bits end here.
    if (!read)
        throw ConvertError("no seed");
    return value;
}

bool ReadOrSay(const std::function<void()>& read) {
    try {
        // Whatever read stored before it threw stays stored, and exceptions of other types pass on
        // to the caller.
        read();
        return true;
    } catch (const ConvertError&) {
        ShowMessage(QStringLiteral("Es wurden keine gültigen Werte eingetragen!"));
    } catch (const std::invalid_argument& error) {
        ShowMessage(QString::fromStdString(error.what()));
    }
    return false;
}

QString AskTableFile(QWidget* owner, const QString& suggested) {
    // The filter only narrows the list of files: a name typed without .csv comes back without it.
    return QFileDialog::getSaveFileName(owner, QStringLiteral("Tabelle speichern"), suggested,
                                        QStringLiteral("CSV-Dateien (*.csv)"), nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

bool SaveTableFile(const QString& fileName, const std::function<std::string()>& csv) {
    try {
        // The text is complete before the writing begins, so an exception from csv leaves the file
        // untouched.
        WriteFileAtomically(fileName, csv());
        return true;
    } catch (const StorageError&) {
    } catch (const std::logic_error&) {
        // Rows that their setup does not describe: nothing is written.
    }
    ShowMessage(QStringLiteral("Die Tabelle konnte nicht gespeichert werden:\n") + fileName);
    return false;
}

} // namespace ormasto
