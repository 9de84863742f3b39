// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Analysis.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace ormasto {

class Net;
struct RunSummary;

/* The network the window works on, the field size its grid is shown at, and its last run.
   Whoever changes the network says so here, so that a view that follows the network (the
   analysis window) learns it from the signals rather than from every command. Signals come on
   the user-interface thread, never while background work owns the network. */
class Session : public QObject {
    Q_OBJECT

public:
    explicit Session(QObject* parent = nullptr);
    ~Session() override;

    /* nullptr while there is no network yet. */
    const Net* Find() const { return Held.get(); }
    Net* Find() { return Held.get(); }
    /* The network; throws std::logic_error while there is none. */
    Net& Network();
    /* 0 before the first network; may be below 1, for a grid without cells. */
    int FieldSize() const { return Size; }
    /* The last run of the current network; nullptr when it has made none. */
    const RunSummary* LastRun() const { return Run.get(); }

    /* Makes net the current network, shown at fieldSize; the last run goes with the old one. */
    void Replace(std::unique_ptr<Net> net, int fieldSize);
    /* Makes net the current network again, as it was with its last run (none: nullptr), as
       undo returns to it. */
    void Restore(std::unique_ptr<Net> net, int fieldSize, std::unique_ptr<RunSummary> run);
    /* Keeps the run that the current network has just made, which has changed its state. */
    void KeepRun(RunSummary run);
    /* Tells that the current network's state, patterns, weights or thresholds have changed. */
    void Changed();

    /* The patterns that "Buchstaben als Muster ..." has just made, as made, with their letters,
       one per pattern. */
    void NameLetters(QStringList letters, PatternBits patterns);
    /* One name per pattern of patterns: pattern k's letter while it is still the pattern drawn for
       that letter (in whatever network), else empty. */
    QStringList LetterNames(const PatternBits& patterns) const;

signals:
    void NetworkReplaced();
    void StateChanged();
    /* A run was kept: LastRun() and the network's state are new. */
    void RunKept();

private:
    std::unique_ptr<Net> Held;
    int Size = 0;
    std::unique_ptr<RunSummary> Run;
    QStringList Letters;
    PatternBits Drawn; // the letters' patterns
};

} // namespace ormasto
