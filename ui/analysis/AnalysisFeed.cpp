// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/AnalysisFeed.h"

#include "lab/Analysis.h"
#include "model/Netz.h"
#include "ui/analysis/AnalysisWindow.h"
#include "ui/session/Session.h"

#include <utility>

namespace ormasto {

AnalysisFeed::AnalysisFeed(AnalysisWindow& view, const Session& session, Report report)
    : QObject(&view), View(view), Source(session), Failed(std::move(report)) {
    connect(&session, &Session::NetworkReplaced, this, [this] { Show(true); });
    connect(&session, &Session::StateChanged, this, [this] { Show(false); });
    connect(&session, &Session::RunKept, this, [this] { Show(true); });
}

void AnalysisFeed::Open() {
    // Filled before it is shown, so that it is placed at the size its content takes rather
    // than growing once it stands on the screen.
    Fill(true);
    View.Open();
}

void AnalysisFeed::Restore() {
    View.RestoreFromSettings();
    Show(true);
}

void AnalysisFeed::ShowLastStep(const QString& line) {
    View.ShowLastStep(line);
}

void AnalysisFeed::Show(bool run) {
    // The chart of a run is rebuilt only when the run is new or the window opens.
    if (View.isVisible())
        Fill(run);
}

void AnalysisFeed::Fill(bool run) {
    try {
        if (const Net* net = Source.Find()) {
            // First, so that the table's new rows get their pictures as they come.
            PatternBits patterns = PackPatterns(*net);
            QStringList names = Source.LetterNames(patterns);
            View.ShowPatterns(patterns, std::move(names));
            View.ShowAnalysis(Analyse(*net),
                              QString::fromStdString(net->GetCoupling().Description()));
        } else
            View.ShowNoNetwork();
        if (run)
            View.ShowRun(Source.LastRun());
    } catch (...) {
        Failed(std::current_exception());
    }
}

} // namespace ormasto
