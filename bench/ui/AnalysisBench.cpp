// SPDX-License-Identifier: GPL-3.0-or-later
// A click on a 200 x 200 grid with 10 patterns learnt, through the main window, with the
// analysis window open and with it closed: the difference is what keeping it up to date costs.
// Everything is set up through the menu, the boxes answered as a user would.
#include "bench/Timing.h"
#include "ui/mainwindow/OrmastoApplication.h"
#include "ui/mainwindow/QIVRA.h"
#include "ui/widgets/GridImage.h"

#include <QAction>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace ormasto;

/* Runs the menu command, answering the first modal box it opens with `answer`. */
void Run(TZOLTEGUI& window, const char* name, std::function<void(QWidget*)> answer = {}) {
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible() || !answer)
            return;
        poll.stop();
        answer(box);
    });
    poll.start();
    window.findChild<QAction*>(name)->trigger();
}

std::function<void(QWidget*)> Type(const QString& text) {
    return [text](QWidget* box) {
        auto* input = qobject_cast<QInputDialog*>(box);
        input->setTextValue(text);
        input->accept();
    };
}

struct Click {
    double Handler = 0; // the press's handler, the analysis window's update included, in ms
    double Repaint = 0; // the repaint of what changed
};

/* The median times of a click on one of two cells in turn. */
Click MedianClick(TZOLTEGUI& window) {
    auto* image = window.findChild<GridImage*>("Image");
    std::vector<double> handler;
    std::vector<double> repaint;
    for (int click = 0; click < 400; ++click) {
        QElapsedTimer timer;
        timer.start();
        emit image->CellPressed(click % 2, 0);
        handler.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        QCoreApplication::processEvents();
        repaint.push_back(timer.nsecsElapsed() / 1e6);
    }
    return {Median(handler), Median(repaint)};
}

} // namespace

int main(int argc, char** argv) {
    OrmastoApplication application(argc, argv);
    // The analysis window's place goes to a folder of this run, never to the user's settings.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    TZOLTEGUI window;
    window.show();

    Run(window, "ErstelleHopfieldNetz1", [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("xEdit")->setText("200");
        dialog->findChild<QLineEdit*>("yEdit")->setText("200");
        dialog->findChild<QLineEdit*>("FeldgroesseEdit")->setText("3");
        dialog->findChild<QPushButton*>("ErstelleButton")->click();
    });
    constexpr int patterns = 10;
    Run(window, "InitialisereFundamentalmuster1", Type(QString::number(patterns)));
    // Each pattern half of the one before flipped: ten random patterns.
    for (int k = 0; k < patterns; ++k) {
        Run(window, "Zustandstren1", Type("50"));
        Run(window, "SetzealsFundamentalmuster1", Type(QString::number(k)));
    }
    Run(window, "LerneGewichteausFundamentalmustern1");
    Run(window, "ZeigeMustervonFundamentalmuster1", Type("0"));
    Run(window, "Zustandstren1", Type("10"));

    const Click closed = MedianClick(window);
    Run(window, "Analyseanzeigen1");
    QCoreApplication::processEvents();
    const Click open = MedianClick(window);
    std::printf("A click on 200 x 200, P = %d, through the window, with the analysis window "
                "closed: handler %.3f ms, repaint %.3f ms; open: handler %.3f ms, repaint %.3f "
                "ms; the window's update %.3f ms in all (target under 5 ms)\n",
                patterns, closed.Handler, closed.Repaint, open.Handler, open.Repaint,
                open.Handler + open.Repaint - closed.Handler - closed.Repaint);
    return 0;
}
