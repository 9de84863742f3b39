// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/session/Session.h"

#include "model/Netz.h"
#include "ui/session/RunSummary.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace ormasto {

// Holds the current network with its field size and last run, and announces changes by signals.
// Replace, Restore and KeepRun store first and emit last, so that a directly connected slot reads
// values that belong together. The letters outlive a change of network, since LetterNames checks
// them against the pattern bits.
Session::Session(QObject* parent) : QObject(parent) {}

Session::~Session() = default;

Net& Session::Network() {
    if (!Held)
        throw std::logic_error("no network yet");
    return *Held;
}

void Session::Replace(std::unique_ptr<Net> net, int fieldSize) {
    Held = std::move(net);
    Size = fieldSize;
    Run.reset();
    emit NetworkReplaced();
}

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

void Session::NameLetters(QStringList letters, PatternBits patterns) {
    Letters = std::move(letters);
    Drawn = std::move(patterns);
}

QStringList Session::LetterNames(const PatternBits& patterns) const {
    QStringList names;
    const bool sameGrid = patterns.Columns == Drawn.Columns && patterns.Rows == Drawn.Rows &&
                          patterns.Words == Drawn.Words;
    const auto words = static_cast<std::ptrdiff_t>(patterns.Words);
    for (int k = 0; k < patterns.Count(); ++k) {
        const auto first = k * words;
        // Patterns are compared by position: with Words = 2, pattern 3 is elements 6 and 7 of both
        // Bits. The grid and count checks come first, so that the comparison is skipped where
        // Drawn has no matching pattern k.
        const bool drawn =
            sameGrid && k < Drawn.Count() && k < Letters.size() &&
            std::equal(patterns.Bits.begin() + first, patterns.Bits.begin() + first + words,
                       Drawn.Bits.begin() + first);
        // An empty name still takes its place, so that index k stays the pattern's.
        names.append(drawn ? Letters[k] : QString());
    }
    return names;
}

} // namespace ormasto
