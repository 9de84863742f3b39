// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace ormasto {

class FittedGrid;
class Recording;
class Session;
class StateLooker;

/* "Ablauf": the session's last run replayed flip by flip on a grid of its own, in the main
   grid's colours and at most its field size, smaller to fit the window. Position k shows the
   state after the first k flips, with the update (or sweep) of the k-th flip, the energy and
   the overlap with the nearest pattern of that state under the network's weights, thresholds
   and patterns as they were when the window first showed the run. It only reads the recording and
   the network: the main window's grid and network never change by it. Playing steps by a timer, so
   the window stays responsive. */
class ReplayWindow : public QWidget {
    Q_OBJECT

public:
    ReplayWindow(Session& session, QWidget* owner);
    ~ReplayWindow() override;

    static constexpr int LeastSpeed = 1;      // flips per second
    static constexpr int MostSpeed = 100'000; // flips per second
    static constexpr int FrameRate = 25;      // steps per second while playing

    /* Shows the window and brings it to the front. */
    void Open();

    /* The position shown, 0 <= Position() <= End(); End() is 0 without a recording. */
    std::int64_t Position() const { return At; }
    std::int64_t End() const;
    bool HasRecording() const { return Shown != nullptr; }
    /* Shows position k, taken into 0..End(). */
    void SetPosition(std::int64_t k);
    bool Playing() const;
    /* Plays from the position shown, or from the start when that is the end. */
    void Play();
    void Pause();
    int Speed() const;
    /* Taken into LeastSpeed..MostSpeed. */
    void SetSpeed(int flipsPerSecond);
    /* The state shown, by neuron index; empty without a recording. */
    const std::vector<int>& State() const { return Replayed; }
    /* Every line the window shows, each ended by "\n" (Ctrl+C copies it). */
    QString Text() const;

signals:
    /* The position shown in flips while the window is open; -1 when there is no recording to
       show, or once the window is closed. */
    void PositionShown(std::int64_t flips);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Follow();
    void ShowPosition();
    void Tick();
    void TogglePlay();
    void Step(std::int64_t by);
    void Look();
    void FitToGrid();

    Session& Current;
    std::shared_ptr<const Recording> Shown;
    std::vector<int> Replayed;
    /* The network as the window first showed the run, for the energy and the overlaps; none
       where its weights are too large to copy. */
    std::unique_ptr<StateLooker> Looker;
    bool LookerTried = false;
    bool Sized = false; // fitted to the first grid it showed
    std::int64_t At = 0;
    double Owed = 0; // flips of the timer's steps not yet made, below 1

    QLabel* Empty = nullptr;
    QLabel* CutNote = nullptr;
    FittedGrid* Grid = nullptr;
    QSlider* Timeline = nullptr;
    QPushButton* PlayButton = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* ForwardButton = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* EndButton = nullptr;
    QSpinBox* SpeedBox = nullptr;
    QLabel* UpdateLabel = nullptr;
    QLabel* FlipLabel = nullptr;
    QLabel* EnergyLabel = nullptr;
    QLabel* OverlapLabel = nullptr;
    QWidget* Controls = nullptr;
    QTimer* Player = nullptr;
};

} // namespace ormasto
