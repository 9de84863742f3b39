// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/commands/PatternCommands.h"

#include "import/Letters.h"
#include "lab/RandomPatterns.h"
#include "model/Netz.h"
#include "ui/widgets/BackgroundWork.h"
#include "ui/widgets/ShowMessage.h"

#include <functional>
#include <utility>
#include <vector>

namespace ormasto {

namespace {

using Patterns = std::vector<std::vector<int>>;

// Builds new patterns in the background and swaps them in for those of the network. Both entry
// points pass their maker through this helper, which hands it the cancel flag and collects the
// result in a local list. The network is changed once, after the work has ended, so a cancelled or
// failed run leaves the old patterns in place.
bool Replace(BackgroundWork& work, Net& net,
             const std::function<Patterns(const std::atomic<bool>& cancel)>& make) {
    Patterns patterns;
    if (!work.Run(QStringLiteral("Erstelle Fundamentalmuster ..."), 0,
                  [&make, &patterns](WorkControl& control) { patterns = make(control.Cancel); }))
        return false;
    net.ReplacePatterns(std::move(patterns));
    return true;
}

} // namespace

bool ReplaceByLetters(BackgroundWork& work, Net& net, const QString& text) {
    // HighX and HighY are highest indices: a HighX of 9 means 10 columns.
    const int columns = net.HighX() + 1;
    const int rows = net.HighY() + 1;
    try {
        return Replace(work, net, [&](const std::atomic<bool>& cancel) {
            return LetterPatterns(text, columns, rows, &cancel);
        });
    } catch (const LetterError& error) {
        // Only LetterError ends here, as a message and false; other exceptions pass on to the
        // caller.
        ShowMessage(QString::fromStdString(error.what()));
        return false;
    }
}

bool ReplaceByRandom(BackgroundWork& work, Net& net, int count, SeededRandom& random) {
    const int neurons = net.NeuronCount();
    return Replace(work, net, [&](const std::atomic<bool>& cancel) {
        return RandomPatterns(count, neurons, random, &cancel);
    });
}

} // namespace ormasto
