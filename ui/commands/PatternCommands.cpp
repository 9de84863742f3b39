// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/commands/PatternCommands.h"

#include "import/Letters.h"
#include "lab/Analysis.h"
#include "lab/RandomPatterns.h"
#include "model/Netz.h"
#include "ui/session/Session.h"
#include "ui/widgets/BackgroundWork.h"
#include "ui/widgets/ShowMessage.h"

#include <functional>
#include <utility>
#include <vector>

namespace ormasto {

namespace {

using Patterns = std::vector<std::vector<int>>;

/* Replaces the session's patterns by those that make draws for its network in the background;
   then, where set, sees to the network before the session tells of it. */
bool Replace(BackgroundWork& work, Session& session,
             const std::function<Patterns(const Net& net, const std::atomic<bool>& cancel)>& make,
             const std::function<void(const Net& net)>& then = {}) {
    bool replaced = false;
    session.Change({.Patterns = true}, [&](Net& net) {
        Patterns patterns;
        if (!work.Run(QStringLiteral("Erstelle Fundamentalmuster ..."), 0,
                      [&](WorkControl& control) { patterns = make(net, control.Cancel); }))
            return false;
        net.ReplacePatterns(std::move(patterns));
        if (then)
            then(net);
        return replaced = true;
    });
    return replaced;
}

} // namespace

bool ReplaceByLetters(BackgroundWork& work, Session& session, const QString& text) {
    try {
        return Replace(
            work, session,
            [&text](const Net& net, const std::atomic<bool>& cancel) {
                return LetterPatterns(text, net.HighX() + 1, net.HighY() + 1, &cancel);
            },
            [&](const Net& net) { session.NameLetters(Graphemes(text), PackPatterns(net)); });
    } catch (const LetterError& error) {
        ShowMessage(QString::fromStdString(error.what()));
        return false;
    }
}

bool ReplaceByRandom(BackgroundWork& work, Session& session, int count) {
    session.RequireNetwork(); // without a network the lab's generator is not yet seeded
    SeededRandom& random = session.LabRandom();
    return Replace(work, session, [&](const Net& net, const std::atomic<bool>& cancel) {
        return RandomPatterns(count, net.NeuronCount(), random, &cancel);
    });
}

std::vector<std::vector<int>> CopiedPatterns(const Net* net) {
    std::vector<std::vector<int>> stored;
    for (int k = 0; net && k <= net->PatternHigh(); ++k) {
        std::vector<int>& pattern = stored.emplace_back();
        pattern.reserve(net->NeuronCount());
        for (int y = 0; y <= net->HighY(); ++y)
            for (int x = 0; x <= net->HighX(); ++x)
                pattern.push_back(net->PatternValue(k, x, y));
    }
    return stored;
}

} // namespace ormasto
