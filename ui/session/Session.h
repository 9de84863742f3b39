// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Analysis.h"

#include <QObject>
#include <QPoint>
#include <QStringList>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace ormasto {

class Net;
struct RunSummary;

/* What a change of the network touched, for the views that show only a part of it. */
struct Touched {
    bool State = false;      // the neurons' states, any of them
    bool Patterns = false;   // how many patterns there are
    bool Threshold = false;  // the threshold of every neuron at once
    bool StepFactor = false; // the step factor
    /* The cell, counted from 0, whose neuron alone has flipped; State is false then. */
    std::optional<QPoint> Flipped{};
};

/* The network the window works on, the field size its grid is shown at, and its last run.
   Every change of the network goes through here (Change, ToggleNeuron, Replace, Restore,
   KeepRun), so that the views that follow the network (the grid, the panels, the analysis window,
   the undo history) learn it from the signals rather than from every command. Signals come on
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
    /* Throws as Network() does: for a command that must fail before it draws or asks. */
    void RequireNetwork() const;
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
    /* Changes the network by edit(net) and then tells of it (StateChanged(touched)). An edit
       that returns false has changed nothing and is not told, nor one that throws. Throws
       std::logic_error while there is no network, before edit runs. */
    template <class Edit> void Change(const Touched& touched, Edit&& edit);
    /* Flips the neuron of cell (x, y), counted from 0, and tells of it. */
    void ToggleNeuron(int x, int y);
    /* Tells that the current network's state, patterns, weights or thresholds have changed. */
    void Changed(const Touched& touched = {});

    /* The patterns that "Buchstaben als Muster ..." has just made, as made, with their letters,
       one per pattern. */
    void NameLetters(QStringList letters, PatternBits patterns);
    /* One name per pattern of patterns: pattern k's letter while it is still the pattern drawn for
       that letter (in whatever network), else empty. */
    QStringList LetterNames(const PatternBits& patterns) const;

signals:
    void NetworkReplaced();
    void StateChanged(const ormasto::Touched& touched);
    /* A run was kept: LastRun() and the network's state are new. */
    void RunKept();

private:
    std::unique_ptr<Net> Held;
    int Size = 0;
    std::unique_ptr<RunSummary> Run;
    QStringList Letters;
    PatternBits Drawn; // the letters' patterns
};

template <class Edit> void Session::Change(const Touched& touched, Edit&& edit) {
    Net& net = Network();
    if constexpr (std::is_void_v<std::invoke_result_t<Edit, Net&>>)
        std::forward<Edit>(edit)(net);
    else if (!std::forward<Edit>(edit)(net))
        return;
    Changed(touched);
}

} // namespace ormasto
