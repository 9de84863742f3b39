// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <exception>
#include <functional>

namespace ormasto {

class AnalysisWindow;
class Session;

/* Keeps the analysis window showing the session's network and last run while the window is
   open: it follows the session's signals, and fills the window when it opens. The window itself
   is only told plain values. An analysis that fails goes to `report`, so that the command whose
   change it follows is not broken off. */
class AnalysisFeed : public QObject {
    Q_OBJECT

public:
    using Report = std::function<void(const std::exception_ptr&)>;

    AnalysisFeed(AnalysisWindow& view, const Session& session, Report report);

    /* Shows the window and brings it to the front, up to date. */
    void Open();
    /* Opens the window, up to date, when it was open as the program last ended. */
    void Restore();
    /* The line about the neuron that "Ein Schritt" updated last, open or not; empty: none. */
    void ShowLastStep(const QString& line);

private:
    /* Fill, but nothing while the window is closed. */
    void Show(bool run);
    /* The network's analysis, and the last run too where `run`. */
    void Fill(bool run);

    AnalysisWindow& View;
    const Session& Source;
    Report Failed;
};

} // namespace ormasto
