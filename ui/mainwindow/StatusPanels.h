// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStatusBar>
#include <QStringList>

#include <array>
#include <initializer_list>

class QLabel;

namespace ormasto {

class Net;

/* The panels of the status bar, in their order. */
enum class Panel { Neurons, Patterns, StepFactor, FieldSize, Threshold };

/* The main window's status bar: five panels of fixed width, "Panel0" to "Panel4", each with its
   text at start ("Neuronen -", ...) until a command writes it. */
class StatusPanels : public QStatusBar {
    Q_OBJECT

public:
    StatusPanels(QWidget* parent, int height);

    /* Writes the panels from net shown at fieldSize, as the command that sets each one writes
       it; the threshold panel names the one threshold of all neurons, or has its text at start
       where they differ. asOpened: as opening a file writes them, the pattern panel of a
       network without patterns with its text at start. */
    void Show(std::initializer_list<Panel> panels, const Net& net, int fieldSize,
              bool asOpened = false);

    /* The five panels' texts in their order, and the same written back. */
    QStringList Texts() const;
    void ShowTexts(const QStringList& texts);

private:
    void Write(Panel panel, const QString& text);

    std::array<QLabel*, 5> Labels{};
};

} // namespace ormasto
