// SPDX-License-Identifier: GPL-3.0-or-later
// The replay window on the largest recording: 1000 x 1000 neurons with 10 learned patterns run
// at T = 2 until 10^7 flips are recorded, then positions drawn at random shown one after the
// other as the timeline shows them (the state replayed, the grid painted, the energy and the
// nearest pattern computed), and a second of playing at the highest speed.
#include "bench/Timing.h"
#include "model/Netz.h"
#include "model/Recording.h"
#include "platform/Random.h"
#include "ui/replay/ReplayWindow.h"
#include "ui/session/RunSummary.h"
#include "ui/session/Session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace ormasto;

constexpr int Side = 1000;

// The state serves as scratch space: each pattern is drawn into it and then stored under k, and
// learning follows once all ten are in place. The caller's generator is advanced here and used
// again for the run and the probe positions, so adding or reordering draws changes everything
// after them.
std::unique_ptr<Net> Learned(SeededRandom& random) {
    auto net = std::make_unique<Net>(Side, Side);
    net->InitPatterns(10);
    for (int k = 0; k <= net->PatternHigh(); ++k) {
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                net->SetNeuron(x, y, random.Below(2) ? 1 : -1);
        net->StorePattern(k);
    }
    net->LearnWeights();
    // Without this redraw the run would start from the last stored pattern, number 9, which the
    // state still holds.
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            net->SetNeuron(x, y, random.Below(2) ? 1 : -1);
    return net;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    SeededRandom random(1);
    Session session;
    session.Replace(Learned(random), 2);
    Net& net = session.Network();
    // Copied before the run, which overwrites the state that the recording has to start from.
    std::vector<int> start(static_cast<std::size_t>(net.NeuronCount()));
    for (int i = 0; i < net.NeuronCount(); ++i)
        start[i] = net.GetNeuron(net.IndexToX(i), net.IndexToY(i));
    auto recording = std::make_shared<Recording>(start);
    RunControl control;
    control.Record = recording.get();
    // These are updates, not flips: an update may leave its neuron as it was, so the count
    // recorded is lower and is printed from End().
    net.RunAtTemperature(2, 21'000'000, control, random);
    recording->Compact();
    RunSummary run;
    run.Recorded = recording;
    // The window is given only the session, so the recording has to be kept there before the
    // window opens.
    session.KeepRun(std::move(run));

    ReplayWindow replay(session, nullptr);
    replay.Open();
    (void)QTest::qWaitForWindowExposed(&replay);
    std::vector<double> times;
    for (int probe = 0; probe < 40; ++probe) {
        // The + 1 lets both ends be drawn: with End() at 10, the remainder runs from 0 to 10.
        const auto k =
            static_cast<std::int64_t>(random.Bits() % static_cast<std::uint64_t>(replay.End() + 1));
        const auto began = Clock::now();
        replay.SetPosition(k);
        // Handled inside the timed span, so that repaints queued by SetPosition count too.
        QCoreApplication::processEvents();
        times.push_back(Seconds(Clock::now() - began));
    }
    std::printf("replay window, %d x %d, %lld flips recorded: a position shown (state, grid, "
                "energy, nearest pattern) in %.1f ms median, %.1f ms the slowest of 40 (target "
                "< 100 ms)\n",
                Side, Side, static_cast<long long>(replay.End()), Median(times) * 1e3,
                *std::max_element(times.begin(), times.end()) * 1e3);

    // Starting from 0 makes the final position equal the number of flips shown.
    replay.SetPosition(0);
    replay.SetSpeed(ReplayWindow::MostSpeed);
    replay.Play();
    QElapsedTimer clock;
    clock.start();
    // Playback needs the event loop to advance; the 50 ms limit brings control back to check the
    // clock.
    while (clock.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    replay.Pause();
    std::printf("playing at %d flips a second for 1 s: %lld flips shown (%d steps a second)\n",
                ReplayWindow::MostSpeed, static_cast<long long>(replay.Position()),
                ReplayWindow::FrameRate);
}
