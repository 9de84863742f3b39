// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/NetCommands.h"

#include "model/Learning.h"
#include "model/Netz.h"
#include "ui/AnalysisWindow.h"
#include "ui/BackgroundWork.h"
#include "ui/Session.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

namespace ormasto {

// Carries out learning and the two kinds of propagation through BackgroundWork and hands the
// outcome to the session. The work reaches the network and local results by reference, and the
// code after Run reads those results, so they must outlive the work. Learning ends in Changed or
// Replace, a run in KeepRun.
void LearnInBackground(BackgroundWork& work, Session& session, const LearningRule& rule) {
    Net& net = session.Network();
    const QString label = QStringLiteral("Lerne Gewichte ...");
    // In place there is no copy to fall back on, so this work cannot be cancelled, and the session
    // is told of the change by hand.
    if (WhereToLearn(net) == LearningPlace::InPlace) {
        work.Run(
            label, 0, [&net, &rule](WorkControl&) { net.LearnWeights(rule); },
            BackgroundWork::Cancelling::NotAllowed);
        session.Changed();
        return;
    }
    std::unique_ptr<Net> learned;
    const bool done = work.Run(label, 0, [&net, &rule, &learned](WorkControl& control) {
        // Copying belongs to the work because the weights can be large; a cancel during the copy
        // is noticed right after it.
        auto copy = std::make_unique<Net>(net);
        if (control.Cancel)
            return;
        // When LearnWeights returns false, learned stays null and the session keeps its network.
        if (copy->LearnWeights(rule, &control.Cancel))
            learned = std::move(copy);
    });
    if (done && learned)
        session.Replace(std::move(learned), session.FieldSize());
}

void RunInBackground(BackgroundWork& work, Session& session, const QString& label, RunLength length,
                     NeuronDraw draw) {
    Net& net = session.Network();
    TracedRun run;
    // MostUpdates is the upper end of the progress; a run may stop earlier.
    work.Run(label, MostUpdates(net, length), [&](WorkControl& control) {
        RunControl watch;
        watch.Cancel = &control.Cancel;
        watch.Progress = [&control](std::int64_t done) { control.Done = done; };
        watch.Draw = std::move(draw);
        run = RunTraced(net, length, watch);
        control.Done = run.Updates;
    });
    const auto kind = length == RunLength::UntilStable ? RunSummary::Kind::UntilStable
                                                       : RunSummary::Kind::Propagate;
    // A cancelled run is kept too, with the counts it reached.
    session.KeepRun({kind, run.Updates, run.Flips, run.SettledAfter, run.Stable, run.Cancelled,
                     std::move(run.Points)});
}

void RunAtTemperatureInBackground(BackgroundWork& work, Session& session, double t,
                                  SeededRandom& random) {
    Net& net = session.Network();
    // The negated comparison also catches NaN, which a plain t < 0 would let through; it fails
    // before any work starts.
    if (!(t >= 0) || std::isinf(t))
        throw std::invalid_argument("a temperature must be finite and >= 0");
    TracedRun run;
    work.Run(QStringLiteral("Propagiere bei Temperatur ..."), net.StepCount(),
             [&](WorkControl& control) {
                 RunControl watch;
                 watch.Cancel = &control.Cancel;
                 watch.Progress = [&control](std::int64_t done) { control.Done = done; };
                 run = RunTracedAtTemperature(net, t, watch, random);
                 control.Done = run.Updates;
             });
    // SettledAfter and Stable are left at their defaults, as this kind of run does not fill them
    // in.
    RunSummary summary;
    summary.Command = RunSummary::Kind::AtTemperature;
    summary.Updates = run.Updates;
    summary.Flips = run.Flips;
    summary.Cancelled = run.Cancelled;
    summary.Points = std::move(run.Points);
    summary.Temperature = t;
    session.KeepRun(std::move(summary));
}

} // namespace ormasto
