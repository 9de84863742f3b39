// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/session/UndoHistory.h"

#include "model/Netz.h"
#include "model/Recording.h"
#include "platform/Memory.h"
#include "ui/session/RunSummary.h"
#include "ui/session/Session.h"

#include <QUndoStack>

#include <new>
#include <optional>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ormasto {

namespace {

/* One step: its name and the states before and after it. The window restores the states;
   undo() and redo() only follow the stack's index, which the stack calls them for. */
class Step : public QUndoCommand {
public:
    Step(const QString& name, std::shared_ptr<const WindowState> before,
         std::shared_ptr<const WindowState> after)
        : QUndoCommand(name), Before(std::move(before)), After(std::move(after)) {}

    void undo() override {}
    void redo() override {}

    const std::shared_ptr<const WindowState> Before;
    const std::shared_ptr<const WindowState> After;
};

const Step& StepAt(const QUndoStack& stack, int index) {
    return *static_cast<const Step*>(stack.command(index));
}

std::uint64_t TraceBytes(const Trace& trace) {
    std::uint64_t bytes = (trace.Flips.size() + trace.Energy.size()) * sizeof(double);
    for (const std::vector<double>& overlaps : trace.Overlaps)
        bytes += sizeof(overlaps) + overlaps.size() * sizeof(double);
    return bytes;
}

/* The step's name as its menu item says it, without the dots that promise a dialog. */
QString StepName(QString name) {
    if (name.endsWith(QStringLiteral(" ...")))
        name.chop(4);
    return name;
}

} // namespace

UndoHistory::UndoHistory(Session& session, std::function<QStringList()> panels, QObject* parent,
                         std::uint64_t mostBytes)
    : QObject(parent), Source(session), Panels(std::move(panels)), Budget(mostBytes),
      Steps(new QUndoStack(this)) {
    const auto count = [this] { ++Revision; };
    connect(&session, &Session::NetworkReplaced, this, count);
    connect(&session, &Session::StateChanged, this, count);
    connect(&session, &Session::RunKept, this, count);
}

UndoHistory::~UndoHistory() = default;

std::uint64_t UndoHistory::BytesOf(const Net& net) {
    const std::uint64_t n = static_cast<std::uint64_t>(net.NeuronCount());
    const std::uint64_t patterns = static_cast<std::uint64_t>(net.PatternHigh() + 1);
    return sizeof(Net) + n * (sizeof(int) + 2 * sizeof(double)) +
           patterns * (sizeof(std::vector<int>) + n * sizeof(int)) + net.GetCoupling().Bytes();
}

std::unique_ptr<Net> WindowState::MakeNet() const {
    RequireMemory(ContentBytes);
    auto net = std::make_unique<Net>(*Content);
    const int columns = net->HighX() + 1;
    for (std::size_t i = 0; i < State.size(); ++i) {
        const int x = static_cast<int>(i % columns);
        const int y = static_cast<int>(i / columns);
        if (net->GetNeuron(x, y) != State[i])
            net->SetNeuron(x, y, State[i]);
    }
    return net;
}

std::shared_ptr<const WindowState> UndoHistory::Take() const {
    const Net* net = Source.Find();
    if (!net)
        return nullptr;
    const RunSummary* run = Source.LastRun();
    // Where only the state has changed since the latest state, that one's copy of the rest
    // serves this one too: a click on a large grid then costs a byte a neuron.
    const bool shared = Latest && Latest->Content->ContentStamp() == net->ContentStamp();
    const std::uint64_t n = static_cast<std::uint64_t>(net->NeuronCount());
    const std::uint64_t own = sizeof(WindowState) + (shared ? n : 0) +
                              (run ? sizeof(RunSummary) + TraceBytes(run->Points) : 0);
    // A run's recording (up to 10^7 flips) is held with the state, shared with the states after
    // it until the next run.
    const bool newRecording =
        run && run->Recorded && !(Latest && Latest->Run && Latest->Run->Recorded == run->Recorded);
    const std::uint64_t recording = newRecording ? run->Recorded->Bytes() : 0;
    const std::uint64_t content = shared ? Latest->ContentBytes : BytesOf(*net);
    if (own + recording + (shared ? 0 : content) > Budget)
        return nullptr;
    try {
        // A copy that the system grants but cannot back would end the program, not fail here.
        RequireMemory(own + (shared ? 0 : content));
        auto state = std::make_shared<WindowState>();
        if (shared) {
            state->Content = Latest->Content;
            state->State.reserve(n);
            for (int y = 0; y <= net->HighY(); ++y)
                for (int x = 0; x <= net->HighX(); ++x)
                    state->State.push_back(static_cast<signed char>(net->GetNeuron(x, y)));
        } else {
            state->Content = std::make_shared<const Net>(*net);
        }
        state->FieldSize = Source.FieldSize();
        if (run)
            state->Run = std::make_shared<const RunSummary>(*run);
        state->Panels = Panels();
        if (MarkSource)
            state->Mark = MarkSource();
        state->ContentBytes = content;
        state->OwnBytes = own;
        return state;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool UndoHistory::Moved() const {
    const Net* net = Source.Find();
    if (!net)
        return false;
    return !Latest || Revision != LatestRevision ||
           net->ContentStamp() != Latest->Content->ContentStamp();
}

void UndoHistory::Begin() noexcept {
    if (Depth++ > 0)
        return;
    BeginRevision = Revision;
    const Net* net = Source.Find();
    BeginStamp = net ? std::optional(net->ContentStamp()) : std::nullopt;
    if (!Moved())
        return;
    // The network changed outside any command, or its state could not be held before: the
    // step starts from the state as it is now.
    try {
        Latest = Take();
    } catch (...) {
        Latest.reset();
    }
    LatestRevision = Revision;
}

void UndoHistory::End(const QString& name) noexcept {
    if (--Depth > 0)
        return;
    const Net* net = Source.Find();
    const std::optional<std::uint64_t> stamp =
        net ? std::optional(net->ContentStamp()) : std::nullopt;
    if (Revision == BeginRevision && stamp == BeginStamp)
        return;
    const QString step = StepName(name);
    try {
        std::shared_ptr<const WindowState> after = Take();
        std::shared_ptr<const WindowState> before = std::exchange(Latest, after);
        if (!after)
            CutAt(step);
        else if (before)
            Push(step, std::move(before), std::move(after));
    } catch (...) {
        // Only the history's own bookkeeping can fail here; the step stays done.
        Latest.reset();
        CutAt(step);
    }
    LatestRevision = Revision;
}

void UndoHistory::Push(const QString& name, std::shared_ptr<const WindowState> before,
                       std::shared_ptr<const WindowState> after) {
    Steps->push(new Step(name, std::move(before), std::move(after)));
    while (Steps->count() > 1 && HeldBytes() > Budget)
        DropOldest();
    // Its states before and after, each within the budget, may not be held together.
    if (HeldBytes() > Budget)
        CutAt(name);
}

void UndoHistory::DropOldest() {
    // A stack drops its oldest steps only by its undo limit, which is fixed once it holds any:
    // it is rebuilt from the others, whose undo() and redo() change nothing.
    std::vector<
        std::tuple<QString, std::shared_ptr<const WindowState>, std::shared_ptr<const WindowState>>>
        kept;
    for (int i = 1; i < Steps->count(); ++i) {
        const Step& step = StepAt(*Steps, i);
        kept.emplace_back(step.text(), step.Before, step.After);
    }
    const int index = Steps->index() - 1;
    Steps->clear();
    for (auto& [name, before, after] : kept)
        Steps->push(new Step(name, std::move(before), std::move(after)));
    Steps->setIndex(index);
}

void UndoHistory::CutAt(const QString& name) {
    Steps->clear();
    Cut = QStringLiteral("Vor „%1“ lässt sich nichts rückgängig machen: Der Schritt war zu groß "
                         "für den Verlauf.")
              .arg(name);
    emit CutChanged();
}

std::uint64_t UndoHistory::HeldBytes() const {
    // What states share counts once: a step's before is mostly its predecessor's after, and
    // states of the same rest share its copy.
    std::unordered_set<const void*> held;
    std::uint64_t bytes = 0;
    const auto count = [&held, &bytes](const std::shared_ptr<const WindowState>& state) {
        if (!state || !held.insert(state.get()).second)
            return;
        bytes += state->OwnBytes;
        if (held.insert(state->Content.get()).second)
            bytes += state->ContentBytes;
        const Recording* recording = state->Run ? state->Run->Recorded.get() : nullptr;
        if (recording && held.insert(recording).second)
            bytes += recording->Bytes();
    };
    for (int i = 0; i < Steps->count(); ++i) {
        count(StepAt(*Steps, i).Before);
        count(StepAt(*Steps, i).After);
    }
    count(Latest);
    return bytes;
}

const WindowState* UndoHistory::UndoTarget() const {
    return Steps->canUndo() ? StepAt(*Steps, Steps->index() - 1).Before.get() : nullptr;
}

const WindowState* UndoHistory::RedoTarget() const {
    return Steps->canRedo() ? StepAt(*Steps, Steps->index()).After.get() : nullptr;
}

void UndoHistory::Undone() {
    const Step& step = StepAt(*Steps, Steps->index() - 1);
    Latest = step.Before;
    Steps->undo();
    LatestRevision = Revision;
}

void UndoHistory::Redone() {
    const Step& step = StepAt(*Steps, Steps->index());
    Latest = step.After;
    Steps->redo();
    LatestRevision = Revision;
}

} // namespace ormasto
