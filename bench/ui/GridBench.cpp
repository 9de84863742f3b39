// SPDX-License-Identifier: GPL-3.0-or-later
// The window with a million neurons: a grid of 1000 x 1000 cells of 2 pixels (a surface of
// 2000 x 2000, scrolled) that learned 10 random patterns. "Propagiere" at step factor 10 from
// pattern 0 with a tenth of its neurons flipped, as the menu runs it (the run and the repaint of
// the surface), then the parts: the repaint of the surface alone, the same cell by cell, and
// painting what the window shows of it on the screen.
#include "bench/ui/MenuDriver.h"
#include "model/Netz.h"
#include "ui/mainwindow/OrmastoApplication.h"
#include "ui/mainwindow/QIVRA.h"
#include "ui/session/Session.h"
#include "ui/widgets/GridImage.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace ormasto {

/* The network that the window keeps to itself. */
struct WindowAccess {
    static Net& CurrentNet(TZOLTEGUI& window) { return *window.Current->Find(); }
};

namespace {

constexpr int Side = 1000;
constexpr int Patterns = 10;

/* Handles events until the grid has been painted on the screen. */
void AwaitPaint(GridImage& image) {
    struct Recorder : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override {
            painted = painted || event->type() == QEvent::Paint;
            return false;
        }
    } recorder;
    image.installEventFilter(&recorder);
    while (!recorder.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The paint event is handled by now, the screen flushed with it.
    QCoreApplication::processEvents();
    image.removeEventFilter(&recorder);
}

/* The learned window, made once through the create dialog, with pattern 0 kept for the starts. */
struct Learned {
    std::unique_ptr<TZOLTEGUI> window = std::make_unique<TZOLTEGUI>();
    GridImage* image = nullptr;
    std::vector<int> flipped; // the neurons a start flips, a tenth of them

    Learned() {
        window->show();
        Run(*window, "ErstelleHopfieldNetz1", [](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("xEdit")->setText(QString::number(Side));
            dialog->findChild<QLineEdit*>("yEdit")->setText(QString::number(Side));
            dialog->findChild<QLineEdit*>("FeldgroesseEdit")->setText("2");
            dialog->findChild<QPushButton*>("ErstelleButton")->click();
        });
        image = window->findChild<GridImage*>("Image");
        Net& net = WindowAccess::CurrentNet(*window);
        net.InitPatterns(Patterns);
        std::mt19937 random(13);
        std::bernoulli_distribution active(0.5);
        for (int k = 0; k < Patterns; ++k) {
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x)
                    net.SetNeuron(x, y, active(random) ? 1 : -1);
            net.StorePattern(k);
        }
        window->findChild<QAction*>("LerneGewichteausFundamentalmustern1")->trigger();
        std::vector<int> order(net.NeuronCount());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        flipped.assign(order.begin(), order.begin() + net.NeuronCount() / 10);
    }

    Net& net() { return WindowAccess::CurrentNet(*window); }

    /* Pattern 0 with a tenth flipped, shown. */
    void Start() {
        net().RecallPattern(0);
        for (const int i : flipped)
            net().ToggleNeuron(net().IndexToX(i) + 1, net().IndexToY(i) + 1);
        window->AktMuster();
        AwaitPaint(*image);
    }

    /* The share of neurons that agree with pattern 0. */
    double Recall() {
        int same = 0;
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                same += net().GetNeuron(x, y) == net().PatternValue(0, x, y);
        return double(same) / net().NeuronCount();
    }
};

/* Made on first use; gone before the application object is. */
std::unique_ptr<Learned>& Made() {
    static std::unique_ptr<Learned> learned;
    return learned;
}

Learned& Window() {
    if (!Made())
        Made() = std::make_unique<Learned>();
    return *Made();
}

void Label(benchmark::State& state) {
    const QSize shown = Window().window->centralWidget()->size();
    state.SetLabel(QString("1000 x 1000 at 2 px, window shows %1 x %2")
                       .arg(shown.width())
                       .arg(shown.height())
                       .toStdString());
}

/* The menu command: the run of ten million updates and the repaint of the surface. */
void Propagiere(benchmark::State& state) {
    Learned& learned = Window();
    for (auto _ : state) {
        learned.Start();
        QElapsedTimer timer;
        timer.start();
        learned.window->findChild<QAction*>("Propagiere1")->trigger();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        AwaitPaint(*learned.image);
    }
    state.counters["recall"] = learned.Recall();
    Label(state);
}

/* AktMuster alone: every cell of the surface from the state, one repaint asked for. */
void AktMuster(benchmark::State& state) {
    Learned& learned = Window();
    learned.Start();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        learned.window->AktMuster();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        AwaitPaint(*learned.image);
    }
    Label(state);
}

/* The same through setzeFeld, a cell and a repaint request at a time. */
void SetzeFeldCellByCell(benchmark::State& state) {
    Learned& learned = Window();
    learned.Start();
    Net& net = learned.net();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int x = 0; x <= net.HighX(); ++x)
            for (int y = 0; y <= net.HighY(); ++y)
                learned.window->setzeFeld(x, y, net.GetNeuron(x, y));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        AwaitPaint(*learned.image);
    }
    Label(state);
}

/* From the repaint request until what the window shows of the surface is on the screen. */
void ScreenPaint(benchmark::State& state) {
    Learned& learned = Window();
    learned.Start();
    for (auto _ : state) {
        learned.window->AktMuster();
        QElapsedTimer timer;
        timer.start();
        AwaitPaint(*learned.image);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    Label(state);
}

BENCHMARK(Propagiere)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(AktMuster)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SetzeFeldCellByCell)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ScreenPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace ormasto

int main(int argc, char** argv) {
    ormasto::OrmastoApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ormasto::Made().reset();
}
