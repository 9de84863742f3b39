// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/commands/NetCommands.h"

#include "lab/Analysis.h"
#include "model/Learning.h"
#include "model/Netz.h"
#include "model/Recording.h"
#include "platform/NumberText.h"
#include "ui/session/RunSummary.h"
#include "ui/session/Session.h"
#include "ui/widgets/BackgroundWork.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace ormasto {

// Learns and runs the session's network through BackgroundWork and hands the outcome to the
// session. Learning ends in Replace or Changed. The three traced runs share one path: a Recording
// is made from the state before the run, a RunControl ties it and the work's cancel and progress
// to the run, and the compacted recording goes into a RunSummary for KeepRun. SetMixture works
// without the background, directly on the state.
void LearnInBackground(BackgroundWork& work, Session& session, const LearningRule& rule) {
    Net& net = session.Network();
    const QString label = QStringLiteral("Lerne Gewichte ...");
    if (WhereToLearn(net) == LearningPlace::InPlace) {
        work.Run(
            label, 0, [&net, &rule](WorkControl&) { net.LearnWeights(rule); },
            BackgroundWork::Cancelling::NotAllowed);
        session.Changed();
        return;
    }
    std::unique_ptr<Net> learned;
    // The work writes to locals by reference and they are read right after, here as in the runs
    // below, so this relies on Run returning only once the work has ended.
    const bool done = work.Run(label, 0, [&net, &rule, &learned](WorkControl& control) {
        auto copy = std::make_unique<Net>(net);
        // A cancel that came while the network was being copied ends the work before any learning.
        if (control.Cancel)
            return;
        // When learning is cut short, the unfinished copy dies with this lambda and learned stays
        // null, so nothing is replaced.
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
    // Made before the run starts, since the recorded flips only make sense from the state they
    // began at.
    auto recording = std::make_shared<Recording>(StateOf(net));
    work.Run(label, MostUpdates(net, length), [&](WorkControl& control) {
        RunControl watch;
        watch.Record = recording.get();
        watch.Cancel = &control.Cancel;
        watch.Progress = [&control](std::int64_t done) { control.Done = done; };
        watch.Draw = std::move(draw);
        run = RunTraced(net, length, watch);
        // Brings the progress to the run's final count, whatever the last report said.
        control.Done = run.Updates;
    });
    const auto kind = length == RunLength::UntilStable ? RunSummary::Kind::UntilStable
                                                       : RunSummary::Kind::Propagate;
    // Done after the run has stopped writing to the recording and before the session shares it.
    recording->Compact();
    RunSummary kept{kind,          run.Updates,          run.Flips, run.SettledAfter, run.Stable,
                    run.Cancelled, std::move(run.Points)};
    kept.Recorded = std::move(recording);
    session.KeepRun(std::move(kept));
}

void RunAtTemperatureInBackground(BackgroundWork& work, Session& session, double t,
                                  SeededRandom& random) {
    Net& net = session.Network();
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too; t < 0 would let it through. Zero is accepted.
    if (!(t >= 0) || std::isinf(t))
        throw std::invalid_argument("a temperature must be finite and >= 0");
    TracedRun run;
    auto recording = std::make_shared<Recording>(StateOf(net));
    work.Run(QStringLiteral("Propagiere bei Temperatur ..."), net.StepCount(),
             [&](WorkControl& control) {
                 RunControl watch;
                 watch.Record = recording.get();
                 watch.Cancel = &control.Cancel;
                 watch.Progress = [&control](std::int64_t done) { control.Done = done; };
                 run = RunTracedAtTemperature(net, t, watch, random);
                 control.Done = run.Updates;
             });
    RunSummary summary;
    summary.Command = RunSummary::Kind::AtTemperature;
    summary.Updates = run.Updates;
    summary.Flips = run.Flips;
    summary.Cancelled = run.Cancelled;
    summary.Points = std::move(run.Points);
    summary.Temperature = t;
    recording->Compact();
    summary.Recorded = std::move(recording);
    session.KeepRun(std::move(summary));
}

void SweepInBackground(BackgroundWork& work, Session& session) {
    Net& net = session.Network();
    RunSummary kept;
    kept.Command = RunSummary::Kind::Synchronous;
    auto recording = std::make_shared<Recording>(StateOf(net));
    work.Run(QStringLiteral("Propagiere synchron ..."), MostSweeps, [&](WorkControl& control) {
        // Built before the first sweep, because it takes the network's starting state and then
        // learns of changes only through the Flip callback below.
        TraceRecorder trace(net);
        RunControl watch;
        watch.Record = recording.get();
        watch.Cancel = &control.Cancel;
        watch.Progress = [&control](std::int64_t done) { control.Done = done; };
        watch.Flip = [&trace](int i, int s) { trace.Flip(i, s); };
        const SweepReport report = net.RunSynchronous(MostSweeps, watch);
        // A sweep updates every neuron once, so 3 sweeps over 100 neurons count as 300 updates.
        // The cast comes before the product, which is thus computed in 64 bits.
        kept.Updates = static_cast<std::int64_t>(report.Sweeps) * net.NeuronCount();
        kept.Flips = report.Flips;
        kept.Stable = report.End == SweepEnd::FixedPoint;
        kept.Cancelled = report.Cancelled;
        kept.Sweeps = report.Sweeps;
        kept.End = report.End;
        kept.Points = trace.Finish();
    });
    recording->Compact();
    kept.Recorded = std::move(recording);
    session.KeepRun(std::move(kept));
}

void SetMixture(Session& session, const std::string& numbers) {
    std::vector<int> patterns;
    std::size_t at = 0;
    while (at < numbers.size()) {
        // The last number has no blank after it, so find gives npos and min cuts that to the
        // length. "12 7" yields 12 from 0 to 2, then 7 from 3 to 4; at becomes 5 and the loop
        // ends. Doubled blanks give end == at and are skipped.
        const std::size_t end = std::min(numbers.find(' ', at), numbers.size());
        if (end > at)
            patterns.push_back(StrToInt(std::string_view(numbers).substr(at, end - at)));
        at = end + 1;
    }
    // Reached only when every number was converted, so a bad one throws with the state untouched.
    session.Network().SetMixture(patterns);
    session.Changed();
}

} // namespace ormasto
