// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Session.h"

#include "model/Netz.h"
#include "ui/AnalysisWindow.h"

#include <stdexcept>

namespace ormasto {

Session::Session(QObject* parent) : QObject(parent) {}

Session::~Session() = default;

Net& Session::Network() {
    if (!Held)
        throw std::logic_error("no network yet");
    return *Held;
}

// Drops the kept run along with the old network. The signal comes last, so directly connected
// slots already find the new network, size and empty run.
void Session::Replace(std::unique_ptr<Net> net, int fieldSize) {
    Held = std::move(net);
    Size = fieldSize;
    Run.reset();
    emit NetworkReplaced();
}

// Unlike Replace, this installs a run together with its network; a null run leaves none kept.
void Session::Restore(std::unique_ptr<Net> net, int fieldSize, std::unique_ptr<RunSummary> run) {
    Held = std::move(net);
    Size = fieldSize;
    Run = std::move(run);
    emit NetworkReplaced();
}

void Session::KeepRun(RunSummary run) {
    Run = std::make_unique<RunSummary>(std::move(run));
    emit RunKept();
}

void Session::Changed() {
    emit StateChanged();
}

} // namespace ormasto
