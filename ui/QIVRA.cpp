// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QIVRA.h"

#include "import/ImageGUI.h"
#include "import/PictureFile.h"
#include "lab/Analysis.h"
#include "lab/Dynamics.h"
#include "model/Netz.h"
#include "platform/Memory.h"
#include "platform/NumberText.h"
#include "platform/Random.h"
#include "storage/NetFileIO.h"
#include "ui/AnalysisWindow.h"
#include "ui/BackgroundWork.h"
#include "ui/CapacityDialog.h"
#include "ui/ErstelleHopfieldNetz.h"
#include "ui/GridArea.h"
#include "ui/GridImage.h"
#include "ui/InputBox.h"
#include "ui/NetFileCommands.h"
#include "ui/OpenPictureDialog.h"
#include "ui/OrmastoApplication.h"
#include "ui/PatternCommands.h"
#include "ui/SchwellwertSetzenGUI.h"
#include "ui/ShowMessage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QToolTip>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

namespace ormasto {

namespace {

// Runs the main window: it builds the grid, menus and status bar and carries out the commands on
// the one network in CurrentNet. Menu and grid signals pass through Reported, which turns an
// escaping exception into the error message and then refreshes the analysis window. A typical
// command asks for input, converts it and fetches the network through Network(), which throws when
// there is none. Lengthy work goes through Worker. Picture and network state are held apart, so a
// command that changes neurons must also repaint, mostly with AktMuster.
constexpr int StatusBarHeight = 17;
constexpr int StartWidth = 600;
constexpr int StartHeight = 300;

const QString InvalidValues = "Es wurden keine gültigen Werte eingetragen!";

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

/* The typed answer as UTF-8, as the number readers take it; nothing when the user cancelled. */
std::optional<std::string> Ask(const QString& prompt, const QString& defaultText) {
    const std::optional<QString> answer = InputBox("Eingabe", prompt, defaultText);
    if (!answer)
        return std::nullopt;
    return answer->toStdString();
}

} // namespace

// The worker has to exist before a command can run, since UpdateAnalysis, called after each
// reported handler, asks it whether it is busy. The analysis window is needed there as well.
TZOLTEGUI::TZOLTEGUI(QWidget* parent)
    : QMainWindow(parent), PictureForm(std::make_unique<TImageForm1>()) {
    setObjectName("ZOLTEGUI");
    setWindowTitle("QIVRA");
    // The small form font that the status panels' fixed widths were made for.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    Worker = new BackgroundWork(this);
    CreateImage();
    CreateMenu();
    CreateStatusBar();
    setAcceptDrops(true);
    move(123, 193);
    // The 300 pixels hold the grid area and the status bar. The menu bar comes on top, and its
    // height depends on the width because its entries can wrap.
    resize(StartWidth, menuBar()->heightForWidth(StartWidth) + StartHeight);
    // Under an application object of another class the cast gives null and the connection is left
    // out; errors from Reported still get their message.
    if (auto* application = qobject_cast<OrmastoApplication*>(QCoreApplication::instance()))
        connect(application, &OrmastoApplication::Exception, this,
                &TZOLTEGUI::ApplicationEvents1Exception);
    AnalysisView = new AnalysisWindow(this);
    // Once the event loop runs, so that the main window is in its place first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            AnalysisView->RestoreFromSettings();
            UpdateAnalysis();
        },
        Qt::QueuedConnection);
}

// Defined here because the unique_ptr members can be destroyed only where the types they point to
// are complete.
TZOLTEGUI::~TZOLTEGUI() = default;

TImageForm1& TZOLTEGUI::ImageForm1() {
    return *PictureForm;
}

TErstelleHopfieldNetzGUI* TZOLTEGUI::ErstelleHopfieldNetzGUI() const {
    return CreateDialog;
}

// Wraps a member handler in a callable with the same parameters, so that one template serves the
// menu items, the grid's press with its two coordinates and the file commands queued by Later.
template <class... Args> auto TZOLTEGUI::Reported(void (TZOLTEGUI::*handler)(Args...)) {
    // An error passing through Qt's signal and event dispatch would leak its locals and could
    // leave a menu half-closed; the report from notify() stays as the last resort.
    return [this, handler](Args... args) {
        try {
            (this->*handler)(args...);
        } catch (...) {
            ApplicationEvents1Exception(sender(), std::current_exception());
        }
        // Runs after a failed handler too, as that may have changed the network before it threw.
        UpdateAnalysis();
    };
}

void TZOLTEGUI::CreateImage() {
    auto* Client = new GridArea(this);
    Client->setObjectName("Client");
    Image = Client->Image();
    Image->setObjectName("Image");
    // eventFilter gets the image's tool tip events only through this.
    Image->installEventFilter(this);
    connect(Image, &GridImage::CellPressed, this, Reported(&TZOLTEGUI::ImageMouseDown));
    connect(Image, &GridImage::PressedWithoutCells, this, Reported(&TZOLTEGUI::NoCellPressed));
    setCentralWidget(Client);
}

// The item is found by its object name, whatever its caption says. The connection goes through
// Reported, so a handler may simply throw.
void TZOLTEGUI::AddItem(QMenu* menu, const char* name, const QString& caption,
                        void (TZOLTEGUI::*handler)()) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    connect(item, &QAction::triggered, this, Reported(handler));
}

void TZOLTEGUI::CreateMenu() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");

    QMenu* DESK1 = MainMenu1->addMenu("DESK");
    DESK1->setObjectName("DESK1");
    AddItem(DESK1, "ber1", "Über ...", &TZOLTEGUI::ber1Click);
    DESK1->addSeparator();
    AddItem(DESK1, "BILD1", "Lade Bild in Matrix ...", &TZOLTEGUI::BILD1Click);
    DESK1->addSeparator();
    AddItem(DESK1, "Ende1", "Ende", &TZOLTEGUI::Ende1Click);

    QMenu* Men1 = MainMenu1->addMenu("Init");
    Men1->setObjectName("Men1");
    AddItem(Men1, "ErstelleHopfieldNetz1", "Erstelle Hopfield Netz ...",
            &TZOLTEGUI::ErstelleHopfieldNetz1Click);
    AddItem(Men1, "InitialisereFundamentalmuster1", "Initialisere Fundamentalmuster ...",
            &TZOLTEGUI::InitialisereFundamentalmuster1Click);
    Men1->addSeparator();
    AddItem(Men1, "SetzeSchwellwertfralleNeuronen1", "Setze Schwellwert für alle Neuronen ...",
            &TZOLTEGUI::SetzeSchwellwertfralleNeuronen1Click);
    AddItem(Men1, "SetzeSchwellwertfreinNeuron1", "Setze Schwellwert für ein Neuron ...",
            &TZOLTEGUI::SetzeSchwellwertfreinNeuron1Click);

    QMenu* Daten1 = MainMenu1->addMenu("Daten");
    Daten1->setObjectName("Daten1");
    AddItem(Daten1, "SetzealsFundamentalmuster1", "Setze als Fundamentalmuster ...",
            &TZOLTEGUI::SetzealsFundamentalmuster1Click);
    AddItem(Daten1, "ZeigeMustervonFundamentalmuster1", "Zeige Muster von Fundamentalmuster ...",
            &TZOLTEGUI::ZeigeMustervonFundamentalmuster1Click);
    Daten1->addSeparator();
    AddItem(Daten1, "LerneGewichteausFundamentalmustern1", "Lerne Gewichte aus Fundamentalmustern",
            &TZOLTEGUI::LerneGewichteausFundamentalmustern1Click);
    AddItem(Daten1, "Propagiere1", "Propagiere", &TZOLTEGUI::Propagiere1Click);
    Daten1->addSeparator();
    AddItem(Daten1, "SetzePropagierungsschrittzahl1", "Setze Propagierungsschrittzahl ...",
            &TZOLTEGUI::SetzePropagierungsschrittzahl1Click);

    QMenu* Anzeige1 = MainMenu1->addMenu("Matrizen");
    Anzeige1->setObjectName("Anzeige1");
    AddItem(Anzeige1, "ZeigeMatrix1", "Zeige Matrix", &TZOLTEGUI::ZeigeMatrix1Click);
    AddItem(Anzeige1, "ZeigeMatrixvonFundamentalmuster1", "Zeige Matrix von Fundamentalmuster ...",
            &TZOLTEGUI::ZeigeMatrixvonFundamentalmuster1Click);
    Anzeige1->addSeparator();
    AddItem(Anzeige1, "ZeigeGewichtsmatrixw1", "Zeige Gewichtsmatrix w",
            &TZOLTEGUI::ZeigeGewichtsmatrixw1Click);

    // A disabled entry that serves as a divider in the bar. "Ein Schritt" after it is an action of
    // the bar itself, so one click performs a step without opening a menu.
    QAction* N5 = MainMenu1->addAction("----------");
    N5->setObjectName("N5");
    N5->setEnabled(false);
    QAction* N1Schritt1 = MainMenu1->addAction("Ein Schritt");
    N1Schritt1->setObjectName("N1Schritt1");
    connect(N1Schritt1, &QAction::triggered, this, Reported(&TZOLTEGUI::N1Schritt1Click));

    CreateExtrasMenu();
}

void TZOLTEGUI::CreateExtrasMenu() {
    QMenu* Extras1 = menuBar()->addMenu("Extras");
    Extras1->setObjectName("Extras1");
    AddItem(Extras1, "Netzspeichernunter1", "Netz speichern unter ...",
            &TZOLTEGUI::Netzspeichernunter1Click);
    AddItem(Extras1, "Netzffnen1", "Netz öffnen ...", &TZOLTEGUI::Netzffnen1Click);
    AddItem(Extras1, "ZustandalsBildspeichern1", "Zustand als Bild speichern ...",
            &TZOLTEGUI::ZustandalsBildspeichern1Click);
    Extras1->addSeparator();
    AddItem(Extras1, "Analyseanzeigen1", "Analyse anzeigen", &TZOLTEGUI::Analyseanzeigen1Click);
    AddItem(Extras1, "Zustandstren1", "Zustand stören ...", &TZOLTEGUI::Zustandstren1Click);
    AddItem(Extras1, "Propagierebisstabil1", "Propagiere bis stabil",
            &TZOLTEGUI::Propagierebisstabil1Click);
    AddItem(Extras1, "Kapazittsexperiment1", "Kapazitätsexperiment ...",
            &TZOLTEGUI::Kapazittsexperiment1Click);
    Extras1->addSeparator();
    AddItem(Extras1, "BuchstabenalsMuster1", QStringLiteral("Buchstaben als Muster ..."),
            &TZOLTEGUI::BuchstabenalsMuster1Click);
    AddItem(Extras1, "Zufallsmuster1", QStringLiteral("Zufallsmuster ..."),
            &TZOLTEGUI::Zufallsmuster1Click);
}

void TZOLTEGUI::CreateStatusBar() {
    auto* myStatusBar = new QStatusBar(this);
    myStatusBar->setObjectName("myStatusBar");
    myStatusBar->setSizeGripEnabled(false);
    myStatusBar->setFixedHeight(StatusBarHeight);
    // The order fixes the panel numbers that SetPanel's callers use: 0 neurons, 1 patterns, 2
    // steps, 3 field size, 4 common threshold. Texts and widths need an entry for each element of
    // Panels. The widths add up to 540 pixels, within the start width of 600.
    const std::array<QString, 5> texts{"Neuronen -", "Fundamentalmuster -",
                                       "Propagierungsschritte -", "Feldgröße -",
                                       "Schwellwert f.a. N. -"};
    const std::array<int, 5> widths{100, 120, 160, 80, 80};
    for (std::size_t i = 0; i < Panels.size(); ++i) {
        auto* panel = new QLabel(texts[i], myStatusBar);
        panel->setObjectName(QString("Panel%1").arg(i));
        panel->setFixedWidth(widths[i]);
        myStatusBar->addWidget(panel);
        Panels[i] = panel;
    }
    setStatusBar(myStatusBar);
}

// at() throws on a number without a panel instead of writing past the array.
void TZOLTEGUI::SetPanel(int panel, const QString& text) {
    Panels.at(panel)->setText(text);
}

// The commands' common test for a network: the exception leaves the handler and Reported shows the
// message. The reference is good only until CurrentNet is replaced.
Net& TZOLTEGUI::Network() {
    if (!CurrentNet)
        throw std::logic_error("no network yet");
    return *CurrentNet;
}

void TZOLTEGUI::MakeNet(int X, int Y) {
    // Everything that can fail comes first, so that a failure leaves network and grid as they
    // were; the cheap test of the size before the network's large allocation.
    GridImage::SurfaceSize(X, Y, FieldSize);
    // The new network is complete before ShowNet drops the old one, so for a moment both take up
    // memory.
    ShowNet(std::make_unique<Net>(X, Y));
}

void TZOLTEGUI::ShowNet(std::unique_ptr<Net> net) {
    // The step that can refuse the size comes first, while CurrentNet is still the old network.
    // HighX and HighY are the highest indices: 20 columns have HighX 19, hence the + 1.
    Image->SetGrid(net->HighX() + 1, net->HighY() + 1, FieldSize);
    // The old network is destroyed here, and references to it end. The window is fitted
    // afterwards, when the image already has the new grid's size.
    CurrentNet = std::move(net);
    FitToGrid(Image->size());
    SetPanel(0, "Neuronen: " + Text(IntToStr(CurrentNet->NeuronCount())));
    SetPanel(3, "Feldgröße " + Text(IntToStr(FieldSize)));
}

void TZOLTEGUI::FitToGrid(QSize grid) {
    // A window 600 pixels wide from frame to frame is the narrowest the grid gets. A grid that
    // does not fit the screen is scrolled in a window as large as the screen allows.
    const QSize frame = frameGeometry().size() - geometry().size();
    // With a frame 16 pixels wide in all, the inside may shrink to 584.
    const int narrowest = std::max(StartWidth - frame.width(), 0);
    const QRect screenArea = screen()->availableGeometry();
    const int chrome =
        menuBar()->heightForWidth(std::max(grid.width(), narrowest)) + StatusBarHeight;
    // What the screen leaves for the grid once frame, menu bar and status bar are taken off.
    const QSize room = screenArea.size() - frame - QSize(0, chrome);
    const QSize area = static_cast<GridArea*>(centralWidget())->SizeFor(grid, room);
    const int width = std::max(area.width(), narrowest);
    // The menu bar's height is asked again, since the final width can differ from the one assumed
    // above and the entries may wrap differently.
    resize(width, menuBar()->heightForWidth(width) + area.height() + StatusBarHeight);
    // Moved only as far as it takes to bring the whole window onto the screen.
    const QSize outer = size() + frame;
    // right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919 a window 700
    // wide at x 1500 moves to 1220. The outer max wins when the window is wider than the screen,
    // so its left edge stays visible.
    const int left =
        std::max(screenArea.left(), std::min(x(), screenArea.right() + 1 - outer.width()));
    const int top =
        std::max(screenArea.top(), std::min(y(), screenArea.bottom() + 1 - outer.height()));
    if (QPoint(left, top) != pos())
        move(left, top);
}

// Paints one cell without touching the network. A value other than -1 and 1 leaves the cell as it
// is.
void TZOLTEGUI::setzeFeld(int x, int y, int s) {
    if (s == -1 || s == 1)
        Image->PaintCell(x, y, s == 1);
}

// Brings the whole picture in line with the network's state; needed after each change of neurons
// that does not paint its own cells.
void TZOLTEGUI::AktMuster() {
    const Net& net = Network();
    Image->PaintCells([&net](int x, int y) { return net.GetNeuron(x, y); });
}

void TZOLTEGUI::ImageMouseDown(int x, int y) {
    // The old value comes from the picture, not from the network, so both must agree before a
    // click; otherwise the cell would be painted opposite to its neuron.
    const bool active = Image->IsActive(x, y);
    // The neuron first, counted from 1: when it fails the picture still shows the state.
    Network().ToggleNeuron(x + 1, y + 1);
    Image->PaintCell(x, y, !active);
}

// Throws so that a press on a grid without cells ends in the same message as a failed command.
void TZOLTEGUI::NoCellPressed() {
    throw std::domain_error("no cells at this field size");
}

bool TZOLTEGUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        ShowCellToolTip(help->pos(), help->globalPos());
        // The event is done with here, so the base class does not handle it again.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TZOLTEGUI::ShowCellToolTip(QPoint position, QPoint globalPosition) {
    const auto cell = Image->CellAt(position);
    // Without a network or outside the cells a tip still showing is taken away.
    if (!CurrentNet || !cell) {
        QToolTip::hideText();
        return;
    }
    // Numbers run row by row from 0: with 20 columns, x 3 and y 2 give 43. ImageMouseDown, by
    // contrast, passes coordinates counted from 1 to ToggleNeuron.
    const int number = cell->x() + cell->y() * Image->Columns();
    // The last argument ties the tip to the cell's interior: Qt hides it when the pointer leaves
    // that rectangle, and the next cell gets its own.
    QToolTip::showText(
        globalPosition,
        QString("Neuron Nr. %1 (x %2, y %3)").arg(number).arg(cell->x()).arg(cell->y()), Image,
        Image->CellInterior(cell->x(), cell->y()));
}

// Neither argument is looked at: whatever escaped, the message is the same. A command with
// something more precise to say must catch its own exception, as OpenNetFile does with
// StorageError.
void TZOLTEGUI::ApplicationEvents1Exception(QObject*, const std::exception_ptr&) {
    ShowMessage("Es ist ein Fehler aufgetreten: Haben Sie ein Netz initialisiert? Haben Sie "
                "*danach* Fundamentalmuster initialisiert?");
}

void TZOLTEGUI::ber1Click() {
    ShowMessage("Ormasto\n"
                "Simulation eines diskreten Hopfield-Netzes, dessen Neuronen ein Gitter bilden.\n"
                "Die Gewichte lernt das Netz nach der Hebb-Regel aus den Fundamentalmustern,\n"
                "geteilt durch die Anzahl der Neuronen.\n"
                "Propagiert wird asynchron: Schritt für Schritt wird ein zufällig gewähltes\n"
                "Neuron neu berechnet.\n"
                "Version " ORMASTO_VERSION);
}

void TZOLTEGUI::Ende1Click() {
    close();
}

void TZOLTEGUI::ErstelleHopfieldNetz1Click() {
    // The field size goes into FieldSize before MakeNet reads it; a failed creation restores it.
    const int fieldSize = FieldSize;
    try {
        TErstelleHopfieldNetzGUI dialog(this);
        CreateDialog = &dialog;
        // A cancelled dialog leaves both the field size and the network untouched.
        if (dialog.exec() == QDialog::Accepted) {
            FieldSize = dialog.FieldSize().value();
            MakeNet(dialog.X().value(), dialog.Y().value());
        }
    } catch (...) {
        FieldSize = fieldSize;
        ShowMessage(InvalidValues);
    }
}

void TZOLTEGUI::InitialisereFundamentalmuster1Click() {
    const auto answer = Ask("Wieviele Fundamentalmuster möchten Sie?", "");
    // Only a cancelled box ends here quietly; an empty answer goes on to StrToInt like other text.
    // The commands below that ask for a value work the same way.
    if (!answer)
        return;
    const int count = StrToInt(*answer);
    Net& net = Network();
    net.InitPatterns(count);
    // PatternHigh is the highest pattern number, counted from 0, so three patterns read "0 - 2".
    // The panel is written last, so a failed command leaves the old text.
    SetPanel(1, "Fund.Muster: 0 - " + Text(IntToStr(net.PatternHigh())));
}

void TZOLTEGUI::SetzeSchwellwertfralleNeuronen1Click() {
    const auto answer = Ask("Welchen Schwellwert sollen alle Neuronen annehmen?", "0");
    if (!answer)
        return;
    const double threshold = StrToFloat(*answer);
    Network().SetAllThresholds(threshold);
    SetPanel(4, "Schw.f.a.N: " + Text(FloatToStr(threshold)));
}

void TZOLTEGUI::SetzeSchwellwertfreinNeuron1Click() {
    try {
        TSchwellwertsetzen dialog(this);
        if (dialog.exec() == QDialog::Accepted) {
            const int number = dialog.Number().value();
            const double threshold = dialog.Threshold().value();
            // The values are echoed before they are set, so a missing network or a number the
            // network refuses shows the echo first and InvalidValues after it.
            ShowMessage("Neuron Nr.: " + Text(IntToStr(number)) +
                        " Wert: " + Text(FloatToStr(threshold)));
            Network().SetThreshold(number, threshold);
        }
    } catch (...) {
        ShowMessage(InvalidValues);
    }
}

void TZOLTEGUI::SetzealsFundamentalmuster1Click() {
    const auto answer =
        Ask("Als welches Fundamentalmuster soll das aktuelle Muster gesetzt werden? "
            "(Fund.Muster werden von 0 an gezählt!)",
            "");
    if (!answer)
        return;
    // Converted before the network is asked for: text that is no number fails without touching
    // anything.
    const int k = StrToInt(*answer);
    Network().StorePattern(k);
}

void TZOLTEGUI::ZeigeMustervonFundamentalmuster1Click() {
    const auto answer = Ask("Welches Fundamentalmuster möchten Sie sehen? (Fund.Muster werden von "
                            "0 an gezählt!)",
                            "");
    if (!answer)
        return;
    const int k = StrToInt(*answer);
    Net& net = Network();
    // A pattern number out of range fails at the first cell, before anything is painted.
    for (int x = 0; x <= net.HighX(); ++x)
        for (int y = 0; y <= net.HighY(); ++y)
            setzeFeld(x, y, net.PatternValue(k, x, y));
    // Until here only the picture has changed. Recalling the pattern makes it the network's state
    // too, so that later clicks and steps start from what is shown.
    net.RecallPattern(k);
}

void TZOLTEGUI::LerneGewichteausFundamentalmustern1Click() {
    Net& net = Network();
    // All or nothing: the learning goes into a copy, which replaces the network only when it
    // was not cancelled. Where the copy's weights do not fit, the network learns in place and
    // cannot be cancelled.
    const std::uint64_t copyBytes = WeightMatrix::BytesFor(net.NeuronCount());
    // Compares the weights of a second network with the memory free now; this decides between
    // learning in a copy and learning in place.
    if (copyBytes > AvailableMemory()) {
        Worker->Run(
            "Lerne Gewichte ...", 0, [&net](WorkControl&) { net.LearnWeights(); },
            BackgroundWork::Cancelling::NotAllowed);
        return;
    }
    std::unique_ptr<Net> learned;
    if (Worker->Run("Lerne Gewichte ...", 0, [&net, &learned](WorkControl& control) {
            // Made inside the work, as copying large weights takes time itself. A cancel during
            // the copy is seen right after it and leaves learned empty. The copy carries the
            // neurons' state along, so the grid needs no repaint once it takes over.
            auto copy = std::make_unique<Net>(net);
            if (control.Cancel)
                return;
            copy->LearnWeights();
            learned = std::move(copy);
        }))
        CurrentNet = std::move(learned);
}

void TZOLTEGUI::Propagiere1Click() {
    Net& net = Network();
    Randomize();
    // A negative step count becomes 0, so that the progress never gets a negative total.
    const std::int64_t total = std::max<std::int64_t>(net.StepCount(), 0);
    RunReport report;
    Trace points;
    // Cancelled, the run has stopped after an update; the grid shows the state it left. The
    // trace is begun in the work too: on explicit weights its start costs O(N^2).
    Worker->Run("Propagiere ...", total, [this, &net, &report, &points](WorkControl& control) {
        // The recorder must outlive Propagate, whose Flip callback refers to it, and Finish may be
        // called only after the last flip.
        TraceRecorder trace(net);
        RunControl run;
        run.Cancel = &control.Cancel;
        run.Progress = [&control](std::int64_t done) { control.Done = done; };
        run.Flip = [&trace](int i, int s) { trace.Flip(i, s); };
        run.Draw = RunDraw;
        report = net.Propagate(run);
        // Sets the progress to the exact count at the end, whatever the last Progress call
        // reported.
        control.Done = report.Updates;
        points = trace.Finish();
    });
    // The 0 and the false stand in the places of SettledAfter and Stable, which this run does not
    // determine; Propagierebisstabil1Click fills them from its report.
    KeepRun({RunSummary::Kind::Propagate, report.Updates, report.Flips, 0, false, report.Cancelled,
             std::move(points)});
    AktMuster();
}

void TZOLTEGUI::SetzePropagierungsschrittzahl1Click() {
    const auto answer = Ask("Wie viele Schritte sollen bei der Propagierung durchgeführt werden? "
                            "(Die Eingabe wird noch mit der Neuronenanzahl multipliziert.",
                            "10");
    if (!answer)
        return;
    const int factor = StrToInt(*answer);
    Net& net = Network();
    net.SetStepFactor(factor);
    // Shows the factor the network holds, read back after setting it, not the text that was typed.
    SetPanel(2, "Prop.Schritte: " + Text(IntToStr(net.GetStepFactor())) + " * NA");
}

std::optional<PreparedMessage>
TZOLTEGUI::BuildText(const std::function<std::string(const std::atomic<bool>& cancel)>& build) {
    std::optional<PreparedMessage> message;
    // The weight text stops at "Abbrechen"; the view's document, made by Qt, cannot be stopped.
    if (!Worker->Run("Erstelle Text ...", 0, [&build, &message](WorkControl& control) {
            // Both steps happen in the work: building the text and turning it into a message ready
            // to show. After a cancel the second is skipped, and the caller gets nothing and shows
            // nothing.
            const std::string text = build(control.Cancel);
            if (!control.Cancel)
                message.emplace(Text(text));
        }))
        return std::nullopt;
    return message;
}

void TZOLTEGUI::ZeigeMatrix1Click() {
    const Net& net = Network();
    if (auto message = BuildText([&net](const std::atomic<bool>&) { return net.StateText(); }))
        ShowMessage(std::move(*message));
}

void TZOLTEGUI::ZeigeMatrixvonFundamentalmuster1Click() {
    const auto answer = Ask("Welches Fundamentalmuster möchten Sie sehen?", "");
    if (!answer)
        return;
    const int k = StrToInt(*answer);
    const Net& net = Network();
    // The pattern number is tested only inside the work; a refusal there shows no box.
    if (auto message =
            BuildText([&net, k](const std::atomic<bool>&) { return net.PatternText(k); }))
        ShowMessage(std::move(*message));
}

void TZOLTEGUI::ZeigeGewichtsmatrixw1Click() {
    const Net& net = Network();
    // While the box opens the text is held as built, as a QString (two bytes a character) and
    // in the box's document (two more); a text beyond the memory fails here, not in an
    // out-of-memory kill.
    constexpr std::uint64_t BytesPerCharacter = 6;
    constexpr std::uint64_t Largest = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t characters = net.WeightTextSize();
    // Comparing with the quotient first keeps the product from wrapping around: 1000 characters
    // ask for 6000 bytes, while a count above Largest / 6 asks for Largest instead of a small
    // wrapped number.
    RequireMemory(characters > Largest / BytesPerCharacter ? Largest
                                                           : characters * BytesPerCharacter);
    if (auto message =
            BuildText([&net](const std::atomic<bool>& cancel) { return net.WeightText(&cancel); }))
        ShowMessage(std::move(*message));
}

void TZOLTEGUI::N1Schritt1Click() {
    Network().RandomStep();
    // The whole grid is repainted, as nothing here tells which neuron the step picked.
    AktMuster();
}

void TZOLTEGUI::BILD1Click() {
    // Made at the first use and kept from then on. A picture dropped before that reaches
    // ImportPicture with OPD still null, which is why the preview is asked for only if the dialog
    // exists.
    if (!OPD)
        OPD = new OpenPictureDialog(this);
    if (!OPD->Execute())
        return;
    const QString fileName = OPD->FileName();
    if (fileName.isEmpty())
        return;
    ImportPicture(fileName);
}

void TZOLTEGUI::ImportPicture(const QString& fileName) {
    // The preview's picture when the file is still the one it was read from.
    std::optional<QImage> picture = OPD ? OPD->PreviewPicture(fileName) : std::optional<QImage>();
    if (!picture) {
        const TImageForm1& form = *PictureForm;
        // A cancel shows itself in two ways, as false from Run or as ReadCancelled from the
        // reader. Both end the command before SetPicture, so the picture loaded earlier stays.
        try {
            if (!Worker->Run("Lade Bild ...", 0, [&](WorkControl& control) {
                    picture = form.Read(fileName, &control.Cancel);
                }))
                return;
        } catch (const ReadCancelled&) {
            return;
        }
    }
    PictureForm->SetPicture(std::move(*picture));
    // The network is asked first: without one the picture is loaded and the command fails.
    const int netHighX = Network().HighX();
    // Only the part that picture and grid share is taken over, from the top-left corner. With
    // highest indices 29 in the picture and 19 in the network, columns 0 to 19 are set; where the
    // picture is smaller, the neurons beyond it keep their state.
    const int mx = std::min(PictureForm->ImageHighX(), netHighX);
    const int netHighY = Network().HighY();
    const int my = std::min(PictureForm->ImageHighY(), netHighY);
    for (int x = 0; x <= mx; ++x)
        for (int y = 0; y <= my; ++y)
            CurrentNet->SetNeuron(x, y, PictureForm->PixelToState(x, y));
    AktMuster();
}

void TZOLTEGUI::Netzspeichernunter1Click() {
    // Asked before the file dialog, so that without a network the command fails at once instead of
    // after a name has been chosen.
    const Net& net = Network();
    const std::optional<QString> fileName = AskNetFileToSave(this);
    if (!fileName)
        return;
    const int fieldSize = FieldSize;
    try {
        // A large network's text takes a while; the work only reads the network.
        Worker->Run(
            "Speichere Netz ...", 0, [&](WorkControl&) { SaveNet(*fileName, net, fieldSize); },
            BackgroundWork::Cancelling::NotAllowed);
    } catch (const StorageError& error) {
        ShowMessage(Text(error.what()));
    }
}

void TZOLTEGUI::Netzffnen1Click() {
    if (const std::optional<QString> fileName = AskNetFileToOpen(this))
        OpenNetFile(*fileName);
}

void TZOLTEGUI::ZustandalsBildspeichern1Click() {
    const Net& net = Network();
    const std::optional<StatePictureFile> file = AskStatePictureToSave(this);
    if (!file)
        return;
    try {
        // The bitmap is made from the network's state, the PNG from the grid as drawn, at its
        // present field size.
        if (file->Kind == StatePicture::Bitmap)
            SavePicture(StateBitmap(net), file->FileName, "BMP");
        else
            SavePicture(Image->Surface(), file->FileName, "PNG");
    } catch (const StorageError& error) {
        ShowMessage(Text(error.what()));
    }
}

void TZOLTEGUI::OpenNetFile(const QString& fileName) {
    // What MakeNet takes: every field size (none below 1 shows a grid), and no side beyond what
    // can be shown.
    const GridLimits limits{GridImage::LargestSide, std::numeric_limits<int>::min()};
    OpenedNet opened;
    try {
        // Read and built apart from everything the window holds.
        Worker->Run(
            "Öffne Netz ...", 0, [&](WorkControl&) { opened = OpenNet(fileName, limits); },
            BackgroundWork::Cancelling::NotAllowed);
    } catch (const StorageError& error) {
        ShowMessage(Text(error.what()));
        return;
    }
    // Laid out as MakeNet lays out a network of its own, or nothing changes.
    const int fieldSize = FieldSize;
    // ShowNet reads FieldSize for both grid and panel, so it must be set beforehand. If the grid
    // refuses the size, the old value returns and the rethrown exception reaches Reported.
    FieldSize = opened.FieldSize;
    try {
        ShowNet(std::move(opened.Network));
    } catch (...) {
        FieldSize = fieldSize;
        throw;
    }
    // ShowNet only lays the grid out; the states read from the file are painted here.
    AktMuster();
    // The panels as the pattern, step-factor and threshold commands write them; the text at
    // start where the file holds no patterns or no one threshold for all.
    const Net& net = *CurrentNet;
    SetPanel(1, net.PatternHigh() < 0 ? QString("Fundamentalmuster -")
                                      : "Fund.Muster: 0 - " + Text(IntToStr(net.PatternHigh())));
    SetPanel(2, "Prop.Schritte: " + Text(IntToStr(net.GetStepFactor())) + " * NA");
    SetPanel(4, opened.CommonThreshold ? "Schw.f.a.N: " + Text(FloatToStr(*opened.CommonThreshold))
                                       : QString("Schwellwert f.a. N. -"));
}

void TZOLTEGUI::dragEnterEvent(QDragEnterEvent* event) {
    // Without this acceptance Qt delivers no drop, so the cursor already shows that a file cannot
    // be used.
    if (FileOfDrag(*event->mimeData()))
        event->acceptProposedAction();
}

void TZOLTEGUI::dropEvent(QDropEvent* event) {
    const std::optional<DraggedFile> file = FileOfDrag(*event->mimeData());
    if (!file)
        return;
    event->acceptProposedAction();
    // After the drop has ended, so that no message box opens while the drag source waits.
    Later(file->Kind == FileKind::NetFile ? &TZOLTEGUI::OpenNetFile : &TZOLTEGUI::ImportPicture,
          file->FileName);
}

void TZOLTEGUI::OpenNetFileLater(const QString& fileName) {
    Later(&TZOLTEGUI::OpenNetFile, fileName);
}

void TZOLTEGUI::Later(void (TZOLTEGUI::*command)(const QString&), const QString& fileName) {
    // The name is captured by value because the caller has returned by the time the queued call
    // runs. Reported is needed here as well, since no signal connection wraps this call. With the
    // window as context, Qt discards the call if the window is destroyed first.
    QMetaObject::invokeMethod(
        this, [work = Reported(command), fileName] { work(fileName); }, Qt::QueuedConnection);
}

SeededRandom& TZOLTEGUI::LabRandom() {
    // Seeded from the clock at the first use and then kept, so the Extras commands draw on from
    // one sequence and a reference handed to running work stays valid.
    if (!ExtrasRandom)
        ExtrasRandom = std::make_unique<SeededRandom>(SeededRandom::FromClock());
    return *ExtrasRandom;
}

void TZOLTEGUI::KeepRun(RunSummary run) {
    LastRun = std::make_unique<RunSummary>(std::move(run));
    // Kept only to compare addresses in UpdateAnalysis and never followed, as that network may be
    // gone by then.
    LastRunNet = CurrentNet.get();
    RunShown = false;
}

void TZOLTEGUI::UpdateAnalysis() {
    try {
        // The work owns the network while it runs; its handler updates the window afterwards.
        if (Worker->Busy())
            return;
        // A run belongs to the network it was made on. A replacement is built while the old
        // network still exists, so its address differs and the run is dropped here.
        if (LastRun && LastRunNet != CurrentNet.get()) {
            LastRun.reset();
            RunShown = false;
        }
        // A hidden window costs no analysis. Clearing RunShown makes the run appear again at the
        // next update after the window opens.
        if (!AnalysisView->isVisible()) {
            RunShown = false;
            return;
        }
        if (CurrentNet)
            AnalysisView->ShowAnalysis(Analyse(*CurrentNet));
        else
            AnalysisView->ShowNoNetwork();
        // The analysis is computed anew at each update, the run only handed over when it has
        // changed or the window was hidden. A null pointer tells the view that there is none.
        if (!RunShown) {
            AnalysisView->ShowRun(LastRun.get());
            RunShown = true;
        }
    } catch (...) {
        // Caught here because Reported calls this function outside its own try block, where an
        // exception would escape into Qt's dispatch.
        ApplicationEvents1Exception(AnalysisView, std::current_exception());
    }
}

void TZOLTEGUI::Analyseanzeigen1Click() {
    // Filling the window is left to the UpdateAnalysis that Reported calls after this handler.
    AnalysisView->Open();
}

void TZOLTEGUI::Zustandstren1Click() {
    const auto answer =
        Ask("Wie viel Prozent der Neuronen sollen umgeschaltet werden? (0 bis 100)", "10");
    if (!answer)
        return;
    const double percent = StrToFloat(*answer);
    Net& net = Network();
    Distort(net, percent, LabRandom());
    AktMuster();
}

void TZOLTEGUI::Propagierebisstabil1Click() {
    Net& net = Network();
    // The cap serves twice, as the limit for a run that does not settle and as the total of the
    // progress.
    const std::int64_t cap = DefaultUpdateCap(net);
    // Fetched before the work starts, so that the generator is already made when the work draws
    // from it.
    SeededRandom& random = LabRandom();
    StableRunReport report;
    Trace points;
    // Cancelled, the run has stopped after an update; the grid shows the state it left.
    Worker->Run("Propagiere bis stabil ...", cap,
                [&net, cap, &random, &report, &points](WorkControl& control) {
                    TraceRecorder trace(net);
                    RunControl run;
                    run.Cancel = &control.Cancel;
                    run.Progress = [&control](std::int64_t done) { control.Done = done; };
                    run.Flip = [&trace](int i, int s) { trace.Flip(i, s); };
                    run.Draw = DrawFrom(random);
                    report = RunUntilStable(net, run, cap);
                    control.Done = report.Updates;
                    points = trace.Finish();
                });
    // Kept after a cancel as well, with the counts reached so far; UpdateAnalysis shows it once
    // this handler has returned.
    KeepRun({RunSummary::Kind::UntilStable, report.Updates, report.Flips, report.SettledAfter,
             report.Stable, report.Cancelled, std::move(points)});
    AktMuster();
}

void TZOLTEGUI::Kapazittsexperiment1Click() {
    // The user's network only lends its size.
    const int columns = CurrentNet ? CurrentNet->HighX() + 1 : 20;
    const int rows = CurrentNet ? CurrentNet->HighY() + 1 : 20;
    CapacityDialog dialog(this, columns, rows);
    dialog.exec();
}

void TZOLTEGUI::BuchstabenalsMuster1Click() {
    const auto answer = Ask(QStringLiteral("Welche Buchstaben sollen Fundamentalmuster werden? "
                                           "(ein Muster je Zeichen)"),
                            QString());
    if (!answer)
        return;
    Net& net = Network();
    // On false the panel keeps its text, so it changes only together with the patterns.
    if (ReplaceByLetters(*Worker, net, Text(*answer)))
        SetPanel(1, "Fund.Muster: 0 - " + Text(IntToStr(net.PatternHigh())));
}

void TZOLTEGUI::Zufallsmuster1Click() {
    const auto answer = Ask(QStringLiteral("Wie viele Zufallsmuster möchten Sie? (jedes Neuron "
                                           "mit Wahrscheinlichkeit 1/2 aktiv)"),
                            QString());
    if (!answer)
        return;
    const int count = StrToInt(*answer);
    Net& net = Network();
    // The count is converted and the network fetched before this call, so a bad number or a
    // missing network fails before existing patterns are touched.
    if (ReplaceByRandom(*Worker, net, count, LabRandom()))
        SetPanel(1, "Fund.Muster: 0 - " + Text(IntToStr(net.PatternHigh())));
}

} // namespace ormasto
