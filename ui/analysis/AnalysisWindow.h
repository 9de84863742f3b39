// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Analysis.h"
#include "ui/session/RunSummary.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QTableWidget;
class QValueAxis;

namespace ormasto {

class SimilarityMap;
class WrappingLegend;

/* The analysis of the current network in a tool window of its own beside the main window: the
   rule its weights were made by, the energy, every pattern's overlap and Hamming distances with the
   nearest marked, the stability verdict, the last run's counts and a chart of the energy and the
   overlaps over that run. Each pattern's row shows the pattern as a small picture, and a double
   click on the row asks for that pattern in the grid (PatternChosen); below the table the window
   names what the state is and shows how much the patterns resemble each other. It is only told
   plain values and never reads a network itself. It remembers whether it was open and where it
   stood (QSettings), and Ctrl+C copies what it shows as text. */
class AnalysisWindow : public QWidget {
    Q_OBJECT

public:
    explicit AnalysisWindow(QWidget* owner);
    ~AnalysisWindow() override;

    void ShowNoNetwork();
    /* rule: how the weights were made, the kind and its parameters (Coupling::Description). */
    void ShowAnalysis(const Analysis& analysis, const QString& rule);
    /* The patterns held now: their pictures and their similarity are made anew only when they
       differ from those shown. names: by pattern, the letter it was drawn for or empty; the
       chart's legend adds it to the pattern's number. */
    void ShowPatterns(const PatternBits& patterns, QStringList names);
    /* The last run of the network shown; nullptr: none yet. */
    void ShowRun(const RunSummary* run);
    /* The line about the neuron that "Ein Schritt" updated last; empty: none. */
    void ShowLastStep(const QString& line);
    /* A vertical line on the chart at that many flips, where the replay stands; -1: none. */
    void MarkFlip(std::int64_t flips);

    /* Every line the window shows, the table's rows included, each ended by "\n". */
    QString Text() const;
    /* The line about the last run. */
    static QString RunText(const RunSummary* run);

    /* Shows the window and brings it to the front: the first time where it stood when it was
       last moved (in this or an earlier run of the program), else beside its owner. */
    void Open();
    /* Opens the window when it was open as the program last ended. */
    void RestoreFromSettings();

    /* The overlaps drawn are at most this many: the first patterns and the nearest one. */
    static constexpr int ChartedPatterns = 10;
    /* The longer side of a pattern's picture inside its frame, in pixels. */
    static constexpr int ThumbnailSide = 32;

signals:
    /* A double click on pattern k's row. */
    void PatternChosen(int k);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SaveGeometry() const;
    void ClearChart();
    /* The columns as wide as their texts, the last filling the table. */
    void FitColumns();
    /* "Muster k", with its letter where it has one: "Muster 0 (H)". */
    QString PatternName(int k) const;
    /* Pattern k's picture on its row, where both exist. */
    void ShowThumbnail(int k);

    QLabel* Rule = nullptr;
    QLabel* Energy = nullptr;
    QLabel* Stability = nullptr;
    QTableWidget* Patterns = nullptr;
    QLabel* NoPatterns = nullptr;
    QLabel* StateNaming = nullptr;
    QWidget* SimilarityBox = nullptr;
    SimilarityMap* Similarity = nullptr;
    QLabel* SimilarityLine = nullptr;
    QLabel* LastRun = nullptr;
    QLabel* LastStep = nullptr;
    QChartView* Chart = nullptr;
    WrappingLegend* Legend = nullptr; // of Chart
    QValueAxis* FlipAxis = nullptr;
    QValueAxis* EnergyAxis = nullptr;
    QValueAxis* OverlapAxis = nullptr;
    PatternBits Pictured;            // the patterns that Thumbnails and Similarity show
    QStringList Names;               // by pattern, its letter or empty
    std::vector<QPixmap> Thumbnails; // by pattern
    QLineSeries* Marker = nullptr;   // MarkFlip's line, owned by the chart
    std::int64_t Marked = -1;
    bool HasNetwork = false;
    bool Placed = false; // by the settings or beside the owner, once
};

} // namespace ormasto
