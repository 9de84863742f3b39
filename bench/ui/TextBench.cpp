// SPDX-License-Identifier: GPL-3.0-or-later
// "Zeige Gewichtsmatrix w" as the user runs it, on grids of 32 x 32 (about a million items),
// 100 x 100 (10^8 items, about a gigabyte of text) and 200 x 200 (far beyond the memory the
// box would need): the time until the box is painted, or until the error report is, and which
// of the two it was. The network is made, given two patterns and learned through the menu.
#include "bench/ui/MenuDriver.h"
#include "ui/mainwindow/OrmastoApplication.h"
#include "ui/mainwindow/QIVRA.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace ormasto {
namespace {

void Type(QWidget* box, const char* edit, const QString& text) {
    box->findChild<QLineEdit*>(edit)->setText(text);
}

/* A side x side network of 1-pixel cells with two patterns, learned. */
std::unique_ptr<TZOLTEGUI> LearnedWindow(int side) {
    auto window = std::make_unique<TZOLTEGUI>();
    window->show();
    Run(*window, "ErstelleHopfieldNetz1", [side](QWidget* dialog) {
        Type(dialog, "xEdit", QString::number(side));
        Type(dialog, "yEdit", QString::number(side));
        Type(dialog, "FeldgroesseEdit", "1");
        dialog->findChild<QPushButton*>("ErstelleButton")->click();
    });
    Run(*window, "InitialisereFundamentalmuster1", [](QWidget* box) {
        box->findChild<QLineEdit*>()->setText("2");
        QMetaObject::invokeMethod(box, "accept");
    });
    window->findChild<QAction*>("LerneGewichteausFundamentalmustern1")->trigger();
    return window;
}

void ZeigeGewichtsmatrixw(benchmark::State& state) {
    const auto window = LearnedWindow(int(state.range(0)));
    bool opened = false;
    qsizetype characters = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        qint64 painted = 0;
        timer.start();
        Run(*window, "ZeigeGewichtsmatrixw1", [&](QWidget* box) {
            box->repaint();
            painted = timer.nsecsElapsed();
            // Long texts get the plain-text view, the error report a label.
            const auto* view = box->findChild<QPlainTextEdit*>("MessageText");
            opened = view != nullptr;
            characters = opened ? view->document()->characterCount() : 0;
            QMetaObject::invokeMethod(box, "accept");
        });
        state.SetIterationTime(double(painted) / 1e9);
    }
    state.SetLabel(opened ? "box opened" : "error report");
    state.counters["characters"] = double(characters);
}

BENCHMARK(ZeigeGewichtsmatrixw)
    ->ArgName("side")
    ->Arg(32)
    ->Arg(100)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
} // namespace ormasto

int main(int argc, char** argv) {
    ormasto::OrmastoApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
