// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Netz.h"
#include "ui/widgets/ShowMessage.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace ormasto {
namespace {

/* The weight text of a side x side grid that learned two patterns: (side * side)^2 items. */
QString WeightTextOf(int side) {
    Net net(side, side);
    net.InitPatterns(2);
    // Marks neurons 0, 3, 6 and so on by running index, which IndexToX and IndexToY turn into a
    // cell.
    for (int i = 0; i < net.NeuronCount(); i += 3)
        net.SetNeuron(net.IndexToX(i), net.IndexToY(i), 1);
    net.StorePattern(0);
    // Column and row count from 1 here, so this flips cell (0, 0) and the second pattern differs
    // from the first in that one neuron.
    net.ToggleNeuron(1, 1);
    net.StorePattern(1);
    net.LearnWeights();
    return QString::fromStdString(net.WeightText());
}

/* From the call until the box is painted with its text, then scrolling to the last line. */
void ShowWeightText(benchmark::State& state) {
    const QString text = WeightTextOf(int(state.range(0)));
    double scrollSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        qint64 shown = 0;
        QTimer poll;
        poll.setInterval(0);
        // ShowMessage blocks in the box's own event loop, so the measuring has to run from a timer
        // that was connected and started before the call.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Timeouts that come before the box is up leave the timer running, and the next one
            // looks again.
            if (!box || !box->isVisible())
                return;
            poll.stop();
            // repaint() paints at once instead of queueing an update, so the time read next
            // includes the painting.
            box->repaint();
            shown = timer.nsecsElapsed();
            QElapsedTimer scroll;
            scroll.start();
            if (auto* view = box->findChild<QPlainTextEdit*>()) {
                view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
                view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
                view->viewport()->repaint();
            }
            scrollSeconds += scroll.nsecsElapsed() / 1e9;
            // Closes the box, which lets the blocked ShowMessage return and the iteration end.
            box->accept();
        });
        poll.start();
        timer.start();
        ShowMessage(text);
        // Reports the time to the first painting alone; the scrolling is summed separately and
        // averaged over the iterations below.
        state.SetIterationTime(shown / 1e9);
    }
    state.counters["items"] = double(text.count(u' '));
    state.counters["scroll_to_end_ms"] =
        benchmark::Counter(scrollSeconds * 1e3 / double(state.iterations()));
}

BENCHMARK(ShowWeightText)
    ->ArgName("side")
    ->Arg(10)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
} // namespace ormasto

int main(int argc, char** argv) {
    // Comes before benchmark::Initialize, so Qt takes its own options out of argc and argv first.
    // The widgets also need the application object to exist.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
