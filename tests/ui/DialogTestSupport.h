// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/ui/ModalDriver.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

namespace ormasto {

/* The values a dialog has read; -7 marks "not read". */
struct Targets {
    int x = -7;
    int y = -7;
    int fieldSize = -7;
    int number = -7;
    double threshold = -7;
    bool operator==(const Targets&) const = default;
    friend void PrintTo(const Targets& t, std::ostream* os) {
        *os << "x " << t.x << ", y " << t.y << ", field size " << t.fieldSize << ", number "
            << t.number << ", threshold " << t.threshold;
    }
};

/* A dialog that copies into targets, when it ends, what it has read: the values of the last
   reading, the fields read before a failing one included. */
using DialogMaker = std::unique_ptr<QDialog> (*)(Targets&, QWidget* owner);
std::unique_ptr<QDialog> MakeErstelle(Targets& targets, QWidget* owner);
std::unique_ptr<QDialog> MakeSchwellwert(Targets& targets, QWidget* owner);

/* Fills the dialog's edits in their order of creation. */
void FillEdits(QDialog& dialog, const QStringList& texts);
/* The texts of the dialog's edits in their order of creation. */
QStringList EditTexts(QDialog& dialog);

struct Outcome {
    int result = -1;
    QStringList messages;    // the texts of the message boxes shown meanwhile
    bool stayedOpen = false; // still open after act; then "Abbrechen" closed it
};

/* Runs the dialog modally and does act in it; message boxes that act opens are noted and
   confirmed. */
Outcome Answer(QDialog& dialog, const std::function<void()>& act);

/* One reading of the dialog's fields by its default button, reached with Enter. */
struct ReadingCase {
    const char* name;
    DialogMaker make;
    QStringList texts;
    bool accepted;
    Targets expected;
    bool regionalSeparator = false; // else '.'
    friend void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }
};

class ReadingTest : public testing::TestWithParam<ReadingCase> {};

std::string ReadingName(const testing::TestParamInfo<ReadingTest::ParamType>& info);

} // namespace ormasto
