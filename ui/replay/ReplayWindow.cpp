// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/replay/ReplayWindow.h"

#include "lab/StateLook.h"
#include "model/Netz.h"
#include "model/Recording.h"
#include "ui/session/RunSummary.h"
#include "ui/session/Session.h"
#include "ui/widgets/GridImage.h"
#include "ui/widgets/Numbers.h"
#include "ui/widgets/WindowPlace.h"
#include "ui/widgets/WindowRole.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

namespace ormasto {

namespace {

/* The largest weights the window copies for the energies of the replayed states. */
constexpr std::uint64_t CopiedBytes = std::uint64_t{256} << 20;

} // namespace

/* A GridImage fitted into the widget at its top-left corner: at the largest field size that
   fits, but no larger than the main grid's; where even 2 pixels a cell do not fit, the grid of
   2 pixels a cell is drawn scaled down to fit. */
class FittedGrid : public QWidget {
public:
    // The image is a child widget that shows itself while the cells are large enough; otherwise it
    // is hidden and serves only as the source for paintEvent. Being a child, it is deleted with
    // this widget.
    explicit FittedGrid(QWidget* parent) : QWidget(parent), Image(new GridImage(this)) {
        Image->setObjectName(QStringLiteral("ReplayGrid"));
        setObjectName(QStringLiteral("ReplayArea"));
        setMinimumSize(120, 120);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void SetGrid(int columns, int rows, int mostFieldSize) {
        Columns = columns;
        Rows = rows;
        Most = std::max(mostFieldSize, 2);
        // The old state belongs to the old dimensions; clearing it keeps PaintSurface from drawing
        // until Paint brings a new one.
        Painted.clear();
        Fit(true);
    }
    /* state by neuron index, Columns * Rows of them. */
    void Paint(const std::vector<int>& state) {
        // The copy is kept so that Fit can redraw after a resize without asking the window for the
        // state again.
        Painted = state;
        PaintSurface();
    }
    const GridImage& Surface() const { return *Image; }
    bool Scaled() const { return Shrunk; }

protected:
    void resizeEvent(QResizeEvent*) override { Fit(false); }
    void paintEvent(QPaintEvent*) override {
        if (!Shrunk || Image->Surface().isNull())
            return;
        QPainter painter(this);
        // The aspect ratio is kept: a surface of 1000 x 500 in a widget of 300 x 300 is drawn as
        // 300 x 150.
        const QSize fitted = Image->Surface().size().scaled(size(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), fitted), Image->Surface());
    }

private:
    // Takes the smallest of the width per column, the height per row and Most. With 10 x 10 cells
    // in 255 x 180 pixels and Most at 20, that is min(25, 18, 20) = 18. With 200 columns in 300
    // pixels it is 1, so the surface is made at 2 pixels a cell and Shrunk is set. Empty
    // dimensions give 0 before any division.
    void Fit(bool anew) {
        const int fitting =
            Columns < 1 || Rows < 1 ? 0 : std::min({width() / Columns, height() / Rows, Most});
        Shrunk = fitting < 2;
        const int fs = std::max(fitting, 2);
        // Most resizes leave the whole-pixel cell size as it was, and then the surface is kept; a
        // new surface has to be painted again from Painted.
        if (anew || fs != Image->FieldSize()) {
            try {
                Image->SetGrid(Columns, Rows, fs);
            } catch (const std::exception&) {
                // Beyond what a surface can hold: nothing is drawn, the labels still tell.
                Image->SetGrid(0, 0, 0);
            }
            PaintSurface();
        }
        Image->move(0, 0);
        Image->setVisible(!Shrunk);
        update();
    }
    void PaintSurface() {
        // Between SetGrid and the first Paint there is no state, and after a failed SetGrid the
        // sizes disagree; the cell lookup below must not run in either case.
        if (Painted.size() != static_cast<std::size_t>(Image->Columns()) * Image->Rows() ||
            Painted.empty())
            return;
        // Neurons are numbered row by row: with 10 columns, cell (3, 2) is neuron 23.
        Image->PaintCells([this](int x, int y) { return Painted[x + y * Columns]; });
        // The hidden image cannot show the change itself, so this widget has to repaint its scaled
        // copy.
        if (Shrunk)
            update();
    }

    GridImage* Image;
    int Columns = 0;
    int Rows = 0;
    int Most = 2;
    bool Shrunk = false;
    std::vector<int> Painted;
};

ReplayWindow::ReplayWindow(Session& session, QWidget* owner)
    : QWidget(owner, Qt::Window), Current(session) {
    setObjectName(QStringLiteral("ReplayWindow"));
    setWindowTitle(QStringLiteral("Ablauf"));
    AnnounceAsWindow(*this);
    // The keys of the player go to the window, not to a button or the slider.
    setFocusPolicy(Qt::StrongFocus);

    Empty = new QLabel(QStringLiteral("Noch kein Lauf aufgezeichnet."), this);
    Empty->setObjectName(QStringLiteral("Empty"));
    Empty->setAlignment(Qt::AlignCenter);
    Grid = new FittedGrid(this);

    Controls = new QWidget(this);
    Controls->setObjectName(QStringLiteral("Controls"));
    CutNote = new QLabel(Controls);
    CutNote->setObjectName(QStringLiteral("CutNote"));
    CutNote->setWordWrap(true);
    Timeline = new QSlider(Qt::Horizontal, Controls);
    Timeline->setObjectName(QStringLiteral("Timeline"));
    Timeline->setFocusPolicy(Qt::NoFocus);
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, Controls);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    PlayButton = button("PlayButton", QStringLiteral("Abspielen"));
    BackButton = button("BackButton", QStringLiteral("Schritt zurück"));
    ForwardButton = button("ForwardButton", QStringLiteral("Schritt vor"));
    StartButton = button("StartButton", QStringLiteral("Anfang"));
    EndButton = button("EndButton", QStringLiteral("Ende"));
    SpeedBox = new QSpinBox(Controls);
    SpeedBox->setObjectName(QStringLiteral("SpeedBox"));
    SpeedBox->setRange(LeastSpeed, MostSpeed);
    SpeedBox->setValue(20);
    SpeedBox->setSuffix(QStringLiteral(" Umschaltungen/s"));
    // A click lets the user type a speed, but the Tab key does not stop here, so the player's keys
    // normally stay with the window.
    SpeedBox->setFocusPolicy(Qt::ClickFocus);
    auto* speedLabel = new QLabel(QStringLiteral("Geschwindigkeit:"), Controls);
    speedLabel->setBuddy(SpeedBox);
    const auto label = [this](const char* name) {
        auto* l = new QLabel(Controls);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    UpdateLabel = label("UpdateLabel");
    FlipLabel = label("FlipLabel");
    EnergyLabel = label("EnergyLabel");
    OverlapLabel = label("OverlapLabel");

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {StartButton, BackButton, PlayButton, ForwardButton, EndButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* speed = new QHBoxLayout;
    speed->addWidget(speedLabel);
    speed->addWidget(SpeedBox);
    speed->addStretch(1);
    auto* controls = new QVBoxLayout(Controls);
    controls->addWidget(CutNote);
    controls->addWidget(Timeline);
    controls->addLayout(buttons);
    controls->addLayout(speed);
    for (QLabel* l : {UpdateLabel, FlipLabel, EnergyLabel, OverlapLabel})
        controls->addWidget(l);
    // The grid at the window's top-left corner, as in the main window.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The notice and the grid take the same stretch because Follow makes just one of them visible
    // at a time.
    layout->addWidget(Empty, 1);
    layout->addWidget(Grid, 1);
    layout->addWidget(Controls);

    Player = new QTimer(this);
    // 1000 / 25 gives a tick every 40 ms.
    Player->setInterval(1000 / FrameRate);
    connect(Player, &QTimer::timeout, this, &ReplayWindow::Tick);
    connect(Timeline, &QSlider::valueChanged, this, [this](int k) {
        // ShowPosition moves the slider itself, which sends this signal back with k equal to At;
        // the test ends that circle, so only a differing value sets the position.
        if (k != At)
            SetPosition(k);
    });
    connect(PlayButton, &QPushButton::clicked, this, &ReplayWindow::TogglePlay);
    connect(BackButton, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(ForwardButton, &QPushButton::clicked, this, [this] { Step(1); });
    // Unlike the step buttons, this and the end button do not pause: playback goes on from the
    // start, or stops at the next tick when at the end.
    connect(StartButton, &QPushButton::clicked, this, [this] { SetPosition(0); });
    connect(EndButton, &QPushButton::clicked, this, [this] { SetPosition(End()); });
    connect(&Current, &Session::RunKept, this, &ReplayWindow::Follow);
    connect(&Current, &Session::NetworkReplaced, this, &ReplayWindow::Follow);

    resize(520, 360);
    // Follow uses the timer, the labels and the grid, so it runs after all of them exist. It also
    // picks up a run kept before the window was made.
    Follow();
}

// Defined here, where StateLooker is a complete type, as the unique_ptr needs to delete it; the
// header only declares that class.
ReplayWindow::~ReplayWindow() = default;

void ReplayWindow::Open() {
    // Sized stays false until there is a recording to fit to, and afterwards the window keeps
    // whatever size the user gave it.
    if (Shown && !Sized) {
        Sized = true;
        FitToGrid();
    }
    if (const QWidget* owner = parentWidget()) {
        OpenBeside(*this, *owner, !testAttribute(Qt::WA_Moved));
    } else {
        show();
        raise();
        activateWindow();
    }
    // While the window is hidden, ShowPosition leaves out the energy, the overlap and the signal;
    // this call catches up on them.
    ShowPosition();
}

// Stops the timer so that nothing plays unseen, and tells listeners that no position is shown any
// more.
void ReplayWindow::hideEvent(QHideEvent* event) {
    Pause();
    emit PositionShown(-1);
    QWidget::hideEvent(event);
}

void ReplayWindow::FitToGrid() {
    const Net* net = Current.Find();
    if (!net)
        return;
    // The grid at the main grid's field size where the screen has room for it.
    const std::int64_t fs = std::max(Current.FieldSize(), 2);
    // Used where no screen is known; otherwise nine tenths of the free area, so 1920 x 1080 gives
    // 1728 x 972.
    QSize room(1600, 1000);
    if (const QScreen* screen = this->screen())
        room = screen->availableGeometry().size() * 9 / 10;
    const QSize controls = Controls->sizeHint();
    // Multiplies in 64 bits and limits before narrowing, so a large grid cannot overflow int. 50
    // cells of 10 pixels give 500; 100 cells of 20 pixels are cut to a room of 1728.
    const auto side = [](std::int64_t cells, std::int64_t fs, int most) {
        return static_cast<int>(std::min<std::int64_t>(cells * fs, most));
    };
    const int width = std::max(side(net->HighX() + 1, fs, room.width()), controls.width());
    const int height = side(net->HighY() + 1, fs, room.height() - controls.height());
    // The 120 matches the grid widget's minimum height. The controls are added after that, since
    // their height was taken off the room above.
    resize(std::min(width, room.width()), std::max(height, 120) + controls.height());
}

std::int64_t ReplayWindow::End() const {
    return Shown ? Shown->Flips() : 0;
}

// Runs when a run is kept or the network is replaced, and sets the window up anew from the
// session's current state.
void ReplayWindow::Follow() {
    Pause();
    const RunSummary* run = Current.LastRun();
    const Net* net = Current.Find();
    Shown = run ? run->Recorded : nullptr;
    // The states are drawn on the present network's grid, so a recording with another number of
    // neurons cannot be shown and is let go.
    if (Shown && (!net || net->NeuronCount() != Shown->NeuronCount()))
        Shown.reset();
    // The copy belonged to the previous run. Look makes a new one when it is first needed.
    Looker.reset();
    LookerTried = false;
    At = 0;
    Empty->setVisible(!Shown);
    Grid->setVisible(Shown != nullptr);
    Controls->setVisible(Shown != nullptr);
    if (Shown) {
        Grid->SetGrid(net->HighX() + 1, net->HighY() + 1, Current.FieldSize());
        Timeline->setRange(0, static_cast<int>(Shown->Flips()));
        CutNote->setText(
            QStringLiteral("Der Lauf war länger: aufgezeichnet sind nur seine ersten %1 "
                           "Umschaltungen.")
                .arg(Shown->Flips()));
        CutNote->setVisible(Shown->Cut());
    }
    ShowPosition();
}

void ReplayWindow::SetPosition(std::int64_t k) {
    if (!Shown)
        return;
    // Callers may overshoot: a step back from 0 asks for -1 and stays at 0, and a tick near the
    // end may ask for more flips than remain.
    At = std::clamp<std::int64_t>(k, 0, End());
    ShowPosition();
}

void ReplayWindow::Step(std::int64_t by) {
    Pause();
    SetPosition(At + by);
}

void ReplayWindow::ShowPosition() {
    // Without a recording State() must be empty, and a visible window reports -1; a hidden one has
    // already done so in hideEvent.
    if (!Shown) {
        Replayed.clear();
        if (isVisible())
            emit PositionShown(-1);
        return;
    }
    // Replayed is filled first because the grid and Look both read it.
    Shown->StateAt(At, Replayed);
    Grid->Paint(Replayed);
    if (Timeline->value() != At)
        Timeline->setValue(static_cast<int>(At));
    const QString unit =
        Shown->BySweeps() ? QStringLiteral("Durchlauf") : QStringLiteral("Schritt");
    UpdateLabel->setText(
        QStringLiteral("%1: %2 von %3").arg(unit).arg(Shown->UpdateAt(At)).arg(Shown->Updates()));
    FlipLabel->setText(QStringLiteral("Umschaltungen: %1 von %2").arg(At).arg(End()));
    // The weights are copied and the energy worked out only for a window on screen, so following
    // runs while hidden stays cheap.
    if (isVisible()) {
        Look();
        emit PositionShown(At);
    }
}

void ReplayWindow::Look() {
    // One attempt for each run: after a refusal or a failed allocation the flag stays set, so
    // playback does not try the large copy again at every position.
    if (!LookerTried) {
        LookerTried = true;
        const Net* net = Current.Find();
        // The limit is 256 * 1048576 = 268435456 bytes, and weights of exactly that size are still
        // copied.
        if (net && net->GetCoupling().Bytes() <= CopiedBytes) {
            try {
                Looker = std::make_unique<StateLooker>(*net);
            } catch (const std::bad_alloc&) {
                Looker.reset();
            }
        }
    }
    if (!Looker) {
        EnergyLabel->setText(QStringLiteral("Energie: nicht berechnet (die Gewichte sind zu "
                                            "groß für eine Kopie)"));
        OverlapLabel->clear();
        return;
    }
    const StateLook look = Looker->Look(Replayed);
    EnergyLabel->setText(QStringLiteral("Energie: ") + Real(look.Energy));
    // A negative index means there is no pattern to compare with; otherwise the inverse flag
    // chooses the wording.
    if (look.Nearest < 0)
        OverlapLabel->setText(QStringLiteral("Nächstes Muster: keine Fundamentalmuster"));
    else
        OverlapLabel->setText(QStringLiteral("Nächstes Muster: %1 %2, Überlappung m/N %3")
                                  .arg(look.NearestInverse ? QStringLiteral("Inverse von Muster")
                                                           : QStringLiteral("Muster"))
                                  .arg(look.Nearest)
                                  .arg(Real(look.Share)));
}

bool ReplayWindow::Playing() const {
    return Player->isActive();
}

void ReplayWindow::Play() {
    // A run without flips has a single position, so there is nothing to play.
    if (!Shown || End() == 0)
        return;
    if (At == End())
        SetPosition(0);
    // A fraction left from earlier playback would make the first flip come too soon.
    Owed = 0;
    Player->start();
    PlayButton->setText(QStringLiteral("Anhalten"));
}

// May be called when nothing plays; stopping an idle timer does nothing, so Follow, Step and
// hideEvent call it without asking.
void ReplayWindow::Pause() {
    Player->stop();
    PlayButton->setText(QStringLiteral("Abspielen"));
}

void ReplayWindow::TogglePlay() {
    if (Playing())
        Pause();
    else
        Play();
}

// Turns the speed into whole flips and carries the fraction over. At 20 flips per second each tick
// adds 20 / 25 = 0.8: the first tick moves nothing, the next four move one flip each, so five
// ticks make four flips. At 100000 a single tick moves 4000. Reading the speed each time lets a
// change act during playback.
void ReplayWindow::Tick() {
    Owed += static_cast<double>(Speed()) / FrameRate;
    const auto steps = static_cast<std::int64_t>(std::floor(Owed));
    Owed -= static_cast<double>(steps);
    if (steps > 0)
        SetPosition(At + steps);
    // Checked after the move, so the last state is shown before playback stops; it also catches a
    // jump to the end by slider or button.
    if (At >= End())
        Pause();
}

int ReplayWindow::Speed() const {
    return SpeedBox->value();
}

void ReplayWindow::SetSpeed(int flipsPerSecond) {
    SpeedBox->setValue(std::clamp(flipsPerSecond, LeastSpeed, MostSpeed));
}

QString ReplayWindow::Text() const {
    if (!Shown)
        return Empty->text() + QLatin1Char('\n');
    QString text;
    // The recording is asked, not the label, because Follow fills the note's text even for a run
    // that was not cut.
    if (Shown->Cut())
        text += CutNote->text() + QLatin1Char('\n');
    // The overlap line is empty when no weights were copied, and is then left out instead of
    // giving a blank line.
    for (const QLabel* l : {UpdateLabel, FlipLabel, EnergyLabel, OverlapLabel})
        if (!l->text().isEmpty())
            text += l->text() + QLatin1Char('\n');
    return text;
}

// Left and Right pause through Step, while Home and End only move the position. Keys not used here
// go on to QWidget, so they keep their usual handling.
void ReplayWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(Text());
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        TogglePlay();
        return;
    case Qt::Key_Left:
        Step(-1);
        return;
    case Qt::Key_Right:
        Step(1);
        return;
    case Qt::Key_Home:
        SetPosition(0);
        return;
    case Qt::Key_End:
        SetPosition(End());
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace ormasto
