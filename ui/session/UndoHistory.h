// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QUndoStack;

namespace ormasto {

class Net;
class Session;
struct RunSummary;

/* The neuron that "Ein Schritt" updated, by its index, and whether it flipped; marked on the grid
   until the next command or click. */
struct StepMark {
    int Neuron = 0;
    bool Flipped = false;
    bool operator==(const StepMark&) const = default;
};

/* What a step of the history returns the window to: the network as it was, the field size of
   its grid, its last run, the five panels' texts and the neuron marked. Never changed once taken.
   States whose networks differ in the neurons' states alone share one copy of the rest. */
struct WindowState {
    /* The network, or one of the same patterns, weights, thresholds and step factor whose state
       State gives; never null. */
    std::shared_ptr<const Net> Content;
    std::vector<signed char> State; // by neuron index; empty: Content's own
    int FieldSize = 0;
    std::shared_ptr<const RunSummary> Run; // null: the network had made no run
    QStringList Panels;
    std::optional<StepMark> Mark;
    std::uint64_t ContentBytes = 0; // Content's, as UndoHistory::BytesOf counts them
    std::uint64_t OwnBytes = 0;     // the rest, held by this state alone

    /* The network as it was. Throws std::bad_alloc where the memory for it cannot be had. */
    std::unique_ptr<Net> MakeNet() const;
};

/* The undo history of the window's network: every command and click that changes the session's
   network between Begin and End becomes one step, named by the command, holding the window's
   state before and after it. The network's changes are known from the session's signals and
   from its content stamp (Net::ContentStamp), which the step factor changes without a signal.

   The states together hold at most MostBytes (or the bytes given); beyond that the oldest steps are
   dropped first. A state that cannot be held (beyond MostBytes or the memory there is) does not
   stop its step, but the history then starts anew after it, and CutText() says so. The history
   starts with the first network: the window without one is no state to return to.

   The window restores a state itself before it calls Undone() or Redone(), so that a restore
   that fails leaves the window and the history as they were. Nothing here draws from any
   generator. */
class UndoHistory : public QObject {
    Q_OBJECT

public:
    /* 512 MB: some 500 steps of a network of 100 x 100 neurons with 20 patterns learned by the
       Hebb rule, however they change it, and still little beside the memory of the machines the
       program runs on. */
    static constexpr std::uint64_t MostBytes = std::uint64_t{512} << 20;

    /* panels: the five panels' texts as the window shows them now; mostBytes: what the states
       may hold together. */
    UndoHistory(Session& session, std::function<QStringList()> panels, QObject* parent = nullptr,
                std::uint64_t mostBytes = MostBytes);
    ~UndoHistory() override;

    QUndoStack& Stack() const { return *Steps; }
    /* Where the states take the neuron marked from; none marked without it. */
    void SetMarkSource(std::function<std::optional<StepMark>()> source) {
        MarkSource = std::move(source);
    }

    /* Marks a command's start and end; a command begun inside another belongs to the outer
       one. Neither throws. */
    void Begin() noexcept;
    void End(const QString& name) noexcept;

    /* The state that undoing or redoing the next step restores; nullptr where there is none. */
    const WindowState* UndoTarget() const;
    const WindowState* RedoTarget() const;
    /* The window shows UndoTarget() (RedoTarget()) now: the history moves one step. */
    void Undone();
    void Redone();

    /* Why the history cannot go back further than it does; empty while nothing was cut. */
    QString CutText() const { return Cut; }
    /* The bytes that the states of the history hold now, at most the budget. */
    std::uint64_t HeldBytes() const;

    /* What a copy of this network holds, by the sizes of its parts. */
    static std::uint64_t BytesOf(const Net& net);

signals:
    /* The history was cut: CutText() is new. */
    void CutChanged();

private:
    /* The window's state now; null where there is no network or its state cannot be held. */
    std::shared_ptr<const WindowState> Take() const;
    /* The network changed since Latest was taken. */
    bool Moved() const;
    void Push(const QString& name, std::shared_ptr<const WindowState> before,
              std::shared_ptr<const WindowState> after);
    void DropOldest();
    void CutAt(const QString& name);

    Session& Source;
    std::function<QStringList()> Panels;
    std::function<std::optional<StepMark>()> MarkSource;
    std::uint64_t Budget;
    QUndoStack* Steps;
    int Depth = 0;
    std::uint64_t Revision = 0; // counts the session's signals
    // Where the outermost command began: a step is made only where either changed.
    std::uint64_t BeginRevision = 0;
    std::optional<std::uint64_t> BeginStamp;
    // The state the window shows as of LatestRevision: the start of the next step.
    std::shared_ptr<const WindowState> Latest;
    std::uint64_t LatestRevision = 0;
    QString Cut;
};

} // namespace ormasto
