// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/QIVRA.h"

#include "import/ImageGUI.h"
#include "import/Letters.h"
#include "lab/Dynamics.h"
#include "model/Netz.h"
#include "platform/Memory.h"
#include "platform/NumberText.h"
#include "platform/Random.h"
#include "platform/StartSeed.h"
#include "storage/NetFile.h"
#include "ui/analysis/AnalysisFeed.h"
#include "ui/analysis/AnalysisWindow.h"
#include "ui/commands/NetCommands.h"
#include "ui/commands/NetFileCommands.h"
#include "ui/commands/PatternCommands.h"
#include "ui/dialogs/ErstelleHopfieldNetz.h"
#include "ui/dialogs/OpenPictureDialog.h"
#include "ui/dialogs/RuleDialog.h"
#include "ui/dialogs/SchwellwertSetzenGUI.h"
#include "ui/experiments/BasinDialog.h"
#include "ui/experiments/CapacityDialog.h"
#include "ui/experiments/PhaseDialog.h"
#include "ui/mainwindow/OrmastoApplication.h"
#include "ui/mainwindow/StatusPanels.h"
#include "ui/replay/ReplayWindow.h"
#include "ui/session/Session.h"
#include "ui/session/UndoHistory.h"
#include "ui/widgets/BackgroundWork.h"
#include "ui/widgets/GridArea.h"
#include "ui/widgets/GridImage.h"
#include "ui/widgets/InputBox.h"
#include "ui/widgets/LargeDisplay.h"
#include "ui/widgets/MessageMemory.h"
#include "ui/widgets/ShowMessage.h"
#include "ui/widgets/WindowPlace.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace ormasto {

namespace {

// Used twice: to build the status bar and, in FitToGrid, to reckon the window's height. Both must
// agree, or the grid area comes out too small or too large.
constexpr int StatusBarHeight = 17;
constexpr int StartWidth = 600;
// The height without the menu bar, which the constructor adds for the start width.
constexpr int StartHeight = 300;

// Shown for any failure in the two dialogs that catch their errors themselves, creating a network
// and setting one neuron's threshold.
const QString InvalidValues = QStringLiteral("Es wurden keine gültigen Werte eingetragen!");
// The step of opening a network file, however it was asked for.
const QString OpenStep = QStringLiteral("Netz öffnen");
// The step of a click, and of a drag over many cells.
const QString DragStep = QStringLiteral("Neuron umschalten");

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

/* The typed answer as UTF-8, as the number readers take it; nothing when the user cancelled. */
std::optional<std::string> Ask(const QString& prompt, const QString& defaultText = QString()) {
    const std::optional<QString> answer = InputBox(QStringLiteral("Eingabe"), prompt, defaultText);
    if (!answer)
        return std::nullopt;
    return answer->toStdString();
}

/* What "Zeige Gewichtsmatrix w" says of a dense memory, whose energy is no sum over pairs. */
QString DenseMemoryText(const LearningRule& rule, int neurons) {
    QString energy;
    if (rule.Kind == RuleKind::DenseExponential) {
        // A sharpness of 0 or below stands for β = N. With 400 neurons the text then names β =
        // 400, where the formula becomes F(x) = exp(x − 400).
        const double sharpness = rule.Sharpness > 0 ? rule.Sharpness : neurons;
        energy =
            QStringLiteral("F(x) = (N/β)·exp(β·(x − N)/N) mit β = ") + Text(FloatToStr(sharpness));
    } else {
        const int n = rule.Degree;
        // The first arg() fills both places of %1, the second the exponent of N, which is left out
        // where it would be 1: degree 2 gives x^2 / (2·N), degree 3 gives x^3 / (3·N^2).
        energy = QStringLiteral("F(x) = x^%1 / (%1·N%2)")
                     .arg(n)
                     .arg(n == 2 ? QString() : QStringLiteral("^%1").arg(n - 1));
    }
    return QStringLiteral("Ein dichtes Gedächtnis hat keine paarweisen Gewichte. Seine Energie "
                          "ist E = −Σ F(m), ") +
           energy + QLatin1Char('.');
}

/* The command between its construction and its end is a step of the history, where there is one. */
class StepScope {
public:
    // A null history makes the scope do nothing, which is how Reported runs commands that are no
    // step.
    StepScope(UndoHistory* history, const QString& name) : History(history), Name(name) {
        if (History)
            History->Begin();
    }
    // Runs while an exception unwinds as well, so a command that fails halfway still closes the
    // step it began.
    ~StepScope() {
        if (History)
            History->End(Name);
    }
    // A copy would end the same step a second time.
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    UndoHistory* History;
    // Only a reference: the name must outlive the scope. In Reported it is the string captured by
    // the running lambda.
    const QString& Name;
};

} // namespace

// The order of construction matters. The history is built on the session, the menu connects to the
// signals of both the history and the worker, and the first height is taken from the finished menu
// bar. The analysis comes last, since it needs the session.
TZOLTEGUI::TZOLTEGUI(QWidget* parent)
    : QMainWindow(parent), PictureForm(std::make_unique<TImageForm1>()) {
    setObjectName(QStringLiteral("ZOLTEGUI"));
    setWindowTitle(QStringLiteral("QIVRA"));
    // The small form font that the status panels' fixed widths were made for.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    Worker = new BackgroundWork(this);
    Current = new Session(this);
    // The lambda reads Status when the history calls it, not now; Status is created only further
    // down, so the history must not ask for the texts before that.
    Steps = new UndoHistory(
        *Current, [this] { return Status->Texts(); }, this);
    CreateImage();
    CreateMenu();
    Status = new StatusPanels(this, StatusBarHeight);
    setStatusBar(Status);
    setAcceptDrops(true);
    move(123, 193);
    resize(StartWidth, menuBar()->heightForWidth(StartWidth) + StartHeight);
    // Connects only under an OrmastoApplication. Under another application object the cast gives
    // null and the window works without this last resort for errors.
    if (auto* application = qobject_cast<OrmastoApplication*>(QCoreApplication::instance()))
        connect(application, &OrmastoApplication::Exception, this,
                &TZOLTEGUI::ApplicationEvents1Exception);
    CreateAnalysis();
    // The history takes the mark through this callback, so that a restored state can show its last
    // single step again.
    Steps->SetMarkSource([this] { return Mark; });
    // Once the event loop runs, so that the main window is in its place first.
    QMetaObject::invokeMethod(
        this, [this] { Analysis->Restore(); }, Qt::QueuedConnection);
}

TZOLTEGUI::~TZOLTEGUI() {
    // The stack tells of its clearing when it goes, after this window's items.
    Steps->Stack().disconnect(this);
}

TImageForm1& TZOLTEGUI::ImageForm1() {
    return *PictureForm;
}

TErstelleHopfieldNetzGUI* TZOLTEGUI::ErstelleHopfieldNetzGUI() const {
    return CreateDialog;
}

// Wraps a handler into a slot that does the same things around each command: end an open drag,
// clear the step mark, open a history step if a name is given, run the handler, and turn an
// exception into a message. Handler and name are captured by value, because the slot lives longer
// than this call.
template <class... Args>
auto TZOLTEGUI::Reported(void (TZOLTEGUI::*handler)(Args...), const QString& step) {
    // An error passing through Qt's signal and event dispatch would leak its locals and could
    // leave a menu half-closed; the report from notify() stays as the last resort.
    return [this, handler, step](Args... args) {
        // Every command but a drag's next cell ends the drag's step first.
        bool dragged = false;
        // Member pointers can be compared only if their types match, so the test is compiled just
        // for handlers with DragCell's parameters. PressCell has the same ones, hence the second
        // comparison at run time.
        if constexpr (std::is_same_v<decltype(handler), decltype(&TZOLTEGUI::DragCell)>)
            dragged = handler == &TZOLTEGUI::DragCell;
        if (!dragged)
            EndDrag();
        // Opening the analysis only shows the step's line; every other command ends the mark.
        bool showsAnalysis = false;
        // The same pattern as above: only handlers without parameters can be compared with
        // Analyseanzeigen1Click.
        if constexpr (sizeof...(Args) == 0)
            showsAnalysis = handler == &TZOLTEGUI::Analyseanzeigen1Click;
        if (!showsAnalysis)
            ShowMark(std::nullopt);
        try {
            // The step is made before the report's message box, from what the command did.
            const StepScope scope(step.isEmpty() ? nullptr : Steps, step);
            (this->*handler)(args...);
        } catch (...) {
            // The exception is still being handled here, so current_exception() finds it. It ends
            // in a message box and does not reach Qt.
            ApplicationEvents1Exception(sender(), std::current_exception());
        }
    };
}

void TZOLTEGUI::CreateImage() {
    auto* Client = new GridArea(this);
    Client->setObjectName(QStringLiteral("Client"));
    Image = Client->Image();
    Image->setObjectName(QStringLiteral("Image"));
    // The window watches the image for tooltip events; see eventFilter.
    Image->installEventFilter(this);
    // No step name for the press and the drag: PressCell opens the step itself, since it has to
    // last over many events until EndDrag.
    connect(Image, &GridImage::CellPressed, this, Reported(&TZOLTEGUI::PressCell));
    connect(Image, &GridImage::CellDragged, this, Reported(&TZOLTEGUI::DragCell));
    // Connected directly, not through Reported: letting the button go is no command and has
    // nothing to run after the drag's end.
    connect(Image, &GridImage::DragEnded, this, &TZOLTEGUI::EndDrag);
    connect(Image, &GridImage::PressedWithoutCells, this, Reported(&TZOLTEGUI::NoCellPressed));
    setCentralWidget(Client);
}

void TZOLTEGUI::CreateAnalysis() {
    auto* analysis = new AnalysisWindow(this);
    // Errors from the analysis do not pass through Reported, so they are handed to the same
    // message handler by this callback.
    Analysis = new AnalysisFeed(*analysis, *Current, [this, analysis](const std::exception_ptr& e) {
        ApplicationEvents1Exception(analysis, e);
    });
    // Choosing a pattern in the analysis window makes a step of the same name as the menu item, so
    // the history shows no difference between the two ways.
    connect(analysis, &AnalysisWindow::PatternChosen, this,
            Reported(&TZOLTEGUI::ShowPattern,
                     QStringLiteral("Zeige Muster von Fundamentalmuster ...")));
    // The replay is made after the analysis window, because the position it shows is passed on to
    // that window's MarkFlip.
    Replay = new ReplayWindow(*Current, this);
    connect(Replay, &ReplayWindow::PositionShown, analysis, &AnalysisWindow::MarkFlip);
}

// The caption serves twice, as the text in the menu and as the name of the step in the history, so
// changing one changes the other.
QAction* TZOLTEGUI::AddItem(QMenu* menu, const char* name, const QString& caption,
                            void (TZOLTEGUI::*handler)(), const QKeySequence& key) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setShortcut(key);
    // triggered() carries a checked flag that the wrapped handler has no parameter for; Qt drops
    // it.
    connect(item, &QAction::triggered, this, Reported(handler, caption));
    return item;
}

void TZOLTEGUI::CreateMenu() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* DESK1 = MainMenu1->addMenu(QStringLiteral("DESK"));
    DESK1->setObjectName(QStringLiteral("DESK1"));
    AddItem(DESK1, "ber1", QStringLiteral("Über ..."), &TZOLTEGUI::ber1Click);
    DESK1->addSeparator();
    AddItem(DESK1, "BILD1", QStringLiteral("Lade Bild in Matrix ..."), &TZOLTEGUI::BILD1Click);
    DESK1->addSeparator();
    AddItem(DESK1, "Ende1", QStringLiteral("Ende"), &TZOLTEGUI::Ende1Click);

    QMenu* Men1 = MainMenu1->addMenu(QStringLiteral("Init"));
    Men1->setObjectName(QStringLiteral("Men1"));
    AddItem(Men1, "ErstelleHopfieldNetz1", QStringLiteral("Erstelle Hopfield Netz ..."),
            &TZOLTEGUI::ErstelleHopfieldNetz1Click);
    AddItem(Men1, "InitialisereFundamentalmuster1",
            QStringLiteral("Initialisere Fundamentalmuster ..."),
            &TZOLTEGUI::InitialisereFundamentalmuster1Click);
    Men1->addSeparator();
    AddItem(Men1, "SetzeSchwellwertfralleNeuronen1",
            QStringLiteral("Setze Schwellwert für alle Neuronen ..."),
            &TZOLTEGUI::SetzeSchwellwertfralleNeuronen1Click);
    AddItem(Men1, "SetzeSchwellwertfreinNeuron1",
            QStringLiteral("Setze Schwellwert für ein Neuron ..."),
            &TZOLTEGUI::SetzeSchwellwertfreinNeuron1Click);

    QMenu* Daten1 = MainMenu1->addMenu(QStringLiteral("Daten"));
    Daten1->setObjectName(QStringLiteral("Daten1"));
    AddItem(Daten1, "SetzealsFundamentalmuster1", QStringLiteral("Setze als Fundamentalmuster ..."),
            &TZOLTEGUI::SetzealsFundamentalmuster1Click);
    AddItem(Daten1, "ZeigeMustervonFundamentalmuster1",
            QStringLiteral("Zeige Muster von Fundamentalmuster ..."),
            &TZOLTEGUI::ZeigeMustervonFundamentalmuster1Click);
    Daten1->addSeparator();
    AddItem(Daten1, "LerneGewichteausFundamentalmustern1",
            QStringLiteral("Lerne Gewichte aus Fundamentalmustern"),
            &TZOLTEGUI::LerneGewichteausFundamentalmustern1Click);
    AddItem(Daten1, "Propagiere1", QStringLiteral("Propagiere"), &TZOLTEGUI::Propagiere1Click,
            QKeySequence(Qt::Key_F5));
    Daten1->addSeparator();
    AddItem(Daten1, "SetzePropagierungsschrittzahl1",
            QStringLiteral("Setze Propagierungsschrittzahl ..."),
            &TZOLTEGUI::SetzePropagierungsschrittzahl1Click);

    QMenu* Anzeige1 = MainMenu1->addMenu(QStringLiteral("Matrizen"));
    Anzeige1->setObjectName(QStringLiteral("Anzeige1"));
    AddItem(Anzeige1, "ZeigeMatrix1", QStringLiteral("Zeige Matrix"),
            &TZOLTEGUI::ZeigeMatrix1Click);
    AddItem(Anzeige1, "ZeigeMatrixvonFundamentalmuster1",
            QStringLiteral("Zeige Matrix von Fundamentalmuster ..."),
            &TZOLTEGUI::ZeigeMatrixvonFundamentalmuster1Click);
    Anzeige1->addSeparator();
    AddItem(Anzeige1, "ZeigeGewichtsmatrixw1", QStringLiteral("Zeige Gewichtsmatrix w"),
            &TZOLTEGUI::ZeigeGewichtsmatrixw1Click);

    QAction* N5 = MainMenu1->addAction(QStringLiteral("----------"));
    N5->setObjectName(QStringLiteral("N5"));
    N5->setEnabled(false);
    // Made by hand because AddItem takes a menu and this entry sits in the bar itself. Its text is
    // the step's name, as AddItem would have it.
    QAction* N1Schritt1 = MainMenu1->addAction(QStringLiteral("Ein Schritt"));
    N1Schritt1->setObjectName(QStringLiteral("N1Schritt1"));
    N1Schritt1->setShortcut(QKeySequence(Qt::Key_F6));
    connect(N1Schritt1, &QAction::triggered, this,
            Reported(&TZOLTEGUI::N1Schritt1Click, N1Schritt1->text()));

    CreateExtrasMenu();
}

void TZOLTEGUI::CreateExtrasMenu() {
    QMenu* Extras1 = menuBar()->addMenu(QStringLiteral("Extras"));
    Extras1->setObjectName(QStringLiteral("Extras1"));
    AddItem(Extras1, "Netzspeichernunter1", QStringLiteral("Netz speichern unter ..."),
            &TZOLTEGUI::Netzspeichernunter1Click, QKeySequence(Qt::CTRL | Qt::Key_S));
    AddItem(Extras1, "Netzffnen1", QStringLiteral("Netz öffnen ..."), &TZOLTEGUI::Netzffnen1Click,
            QKeySequence(Qt::CTRL | Qt::Key_O));
    AddItem(Extras1, "ZustandalsBildspeichern1", QStringLiteral("Zustand als Bild speichern ..."),
            &TZOLTEGUI::ZustandalsBildspeichern1Click);
    Extras1->addSeparator();
    AddItem(Extras1, "Analyseanzeigen1", QStringLiteral("Analyse anzeigen"),
            &TZOLTEGUI::Analyseanzeigen1Click, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    AddItem(Extras1, "Zustandstren1", QStringLiteral("Zustand stören ..."),
            &TZOLTEGUI::Zustandstren1Click);
    AddItem(Extras1, "Propagierebisstabil1", QStringLiteral("Propagiere bis stabil"),
            &TZOLTEGUI::Propagierebisstabil1Click, QKeySequence(Qt::SHIFT | Qt::Key_F5));
    AddItem(Extras1, "Kapazittsexperiment1", QStringLiteral("Kapazitätsexperiment ..."),
            &TZOLTEGUI::Kapazittsexperiment1Click);
    Extras1->addSeparator();
    AddItem(Extras1, "BuchstabenalsMuster1", QStringLiteral("Buchstaben als Muster ..."),
            &TZOLTEGUI::BuchstabenalsMuster1Click);
    AddItem(Extras1, "Zufallsmuster1", QStringLiteral("Zufallsmuster ..."),
            &TZOLTEGUI::Zufallsmuster1Click);
    AddItem(Extras1, "LerneGewichtenachRegel1", QStringLiteral("Lerne Gewichte nach Regel ..."),
            &TZOLTEGUI::LerneGewichtenachRegel1Click);
    Extras1->addSeparator();
    AddItem(Extras1, "PropagierebeiTemperatur1", QStringLiteral("Propagiere bei Temperatur ..."),
            &TZOLTEGUI::PropagierebeiTemperatur1Click);
    AddItem(Extras1, "Propagieresynchron1", QStringLiteral("Propagiere synchron"),
            &TZOLTEGUI::Propagieresynchron1Click);
    AddItem(Extras1, "SetzeMischzustand1", QStringLiteral("Setze Mischzustand ..."),
            &TZOLTEGUI::SetzeMischzustand1Click);
    AddItem(Extras1, "Einzugsbereich1", QStringLiteral("Einzugsbereich ..."),
            &TZOLTEGUI::Einzugsbereich1Click);
    AddItem(Extras1, "Phasendiagramm1", QStringLiteral("Phasendiagramm ..."),
            &TZOLTEGUI::Phasendiagramm1Click);
    Extras1->addSeparator();
    AddItem(Extras1, "Ablaufabspielen1", QStringLiteral("Ablauf abspielen"),
            &TZOLTEGUI::Ablaufabspielen1Click);
    Extras1->addSeparator();
    // Not through AddItem: going back and forth is no step of its own.
    Rckgngig1 = Extras1->addAction(QString());
    Rckgngig1->setObjectName(QStringLiteral("Rckgngig1"));
    Rckgngig1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Through Reported without a name: no step is made, but a drag still open is ended first, so
    // that undo finds it as a finished step.
    connect(Rckgngig1, &QAction::triggered, this, Reported(&TZOLTEGUI::Rckgngig1Click));
    Wiederholen1 = Extras1->addAction(QString());
    Wiederholen1->setObjectName(QStringLiteral("Wiederholen1"));
    Wiederholen1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(Wiederholen1, &QAction::triggered, this, Reported(&TZOLTEGUI::Wiederholen1Click));
    AddItem(Extras1, "AlleNeuroneninaktiv1", QStringLiteral("Alle Neuronen inaktiv"),
            &TZOLTEGUI::AlleNeuroneninaktiv1Click);
    Extras1->addSeparator();
    QAction* GrosseDarstellung1 = Extras1->addAction(QStringLiteral("Große Darstellung"));
    GrosseDarstellung1->setObjectName(QStringLiteral("GrosseDarstellung1"));
    GrosseDarstellung1->setCheckable(true);
    // Set before connecting, so that showing the present setting does not run the handler.
    GrosseDarstellung1->setChecked(LargeDisplay());
    connect(GrosseDarstellung1, &QAction::toggled, this, [this](bool on) {
        SetLargeDisplay(on);
        // The dialogs and tool windows are direct children of this one. Children that are no
        // windows, such as the menu bar, are left out.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                continue;
            // Placed anew, an open window grows with its text and stays on the screen.
            if (child->isVisible())
                PlaceWindow(*child, *this, false);
            else
                ShowLarge(*child, on);
        }
    });
    // Only the undo item has a tooltip: why the history ends where it does.
    Extras1->setToolTipsVisible(true);
    const QUndoStack* stack = &Steps->Stack();
    // The items' texts and enabled states depend on several things that change separately, so each
    // signal leads to the same method, which works everything out anew.
    connect(stack, &QUndoStack::indexChanged, this, &TZOLTEGUI::ShowUndoItems);
    connect(stack, &QUndoStack::canUndoChanged, this, &TZOLTEGUI::ShowUndoItems);
    connect(stack, &QUndoStack::canRedoChanged, this, &TZOLTEGUI::ShowUndoItems);
    connect(stack, &QUndoStack::undoTextChanged, this, &TZOLTEGUI::ShowUndoItems);
    connect(stack, &QUndoStack::redoTextChanged, this, &TZOLTEGUI::ShowUndoItems);
    connect(Steps, &UndoHistory::CutChanged, this, &TZOLTEGUI::ShowUndoItems);
    connect(Worker, &BackgroundWork::BusyChanged, this, &TZOLTEGUI::ShowUndoItems);
    ShowUndoItems();
}

// Writes both items from the present state of history and worker, so it can be called at any time
// and any number of times.
void TZOLTEGUI::ShowUndoItems() {
    const QUndoStack& stack = Steps->Stack();
    // Background work owns the network until it ends; the step it makes comes then.
    const bool idle = !Worker->Busy();
    Rckgngig1->setEnabled(idle && stack.canUndo());
    // The text follows the history and not the worker: during background work the item is greyed
    // out but still names its step.
    Rckgngig1->setText(stack.canUndo() ? QStringLiteral("Rückgängig: ") + stack.undoText()
                                       : QStringLiteral("Rückgängig"));
    Rckgngig1->setToolTip(Steps->CutText());
    Wiederholen1->setEnabled(idle && stack.canRedo());
    Wiederholen1->setText(stack.canRedo() ? QStringLiteral("Wiederholen: ") + stack.redoText()
                                          : QStringLiteral("Wiederholen"));
}

void TZOLTEGUI::ShowPanels(std::initializer_list<Panel> panels, bool asOpened) {
    Status->Show(panels, Network(), Current->FieldSize(), asOpened);
}

// The way for commands that need a network: without one they fail here, and Reported shows the
// general message. Code that can do without a network asks Current->Find() and tests for null.
Net& TZOLTEGUI::Network() {
    return Current->Network();
}

void TZOLTEGUI::MakeNet(int X, int Y, int fieldSize) {
    // Everything that can fail comes first, so that a failure leaves network and grid as they
    // were; the cheap test of the size before the network's large allocation.
    GridImage::SurfaceSize(X, Y, fieldSize);
    ShowNet(std::make_unique<Net>(X, Y), fieldSize);
}

// Shared by a new network and one read from a file. HighX() and HighY() are the highest indices,
// so 19 means 20 columns. The grid is set before the session takes the network, so a failure in
// SetGrid leaves the old network in place.
void TZOLTEGUI::ShowNet(std::unique_ptr<Net> net, int fieldSize) {
    Image->SetGrid(net->HighX() + 1, net->HighY() + 1, fieldSize);
    Current->Replace(std::move(net), fieldSize);
    FitToGrid(Image->size());
    ShowPanels({Panel::Neurons, Panel::FieldSize});
}

// The network and the copy of the run are made before anything shown is touched. If memory runs
// out there, the exception leaves window and session as they were, which is what RestoreStep tells
// the user.
void TZOLTEGUI::Restore(const WindowState& state) {
    std::unique_ptr<Net> net = state.MakeNet();
    auto run = state.Run ? std::make_unique<RunSummary>(*state.Run) : nullptr;
    const int columns = net->HighX() + 1;
    const int rows = net->HighY() + 1;
    // The same grid is only repainted, so that a window the user has sized keeps its size.
    const bool regrid = columns != Image->Columns() || rows != Image->Rows() ||
                        state.FieldSize != Current->FieldSize();
    if (regrid)
        Image->SetGrid(columns, rows, state.FieldSize);
    Current->Restore(std::move(net), state.FieldSize, std::move(run));
    if (regrid)
        FitToGrid(Image->size());
    // Painted only after the session holds the restored network, since AktMuster reads from it.
    AktMuster();
    Status->ShowTexts(state.Panels);
    // Last, because ShowMark checks the mark against the current network.
    ShowMark(state.Mark);
}

// False for no step to go to, for a worker that is busy and for lack of memory. The callers then
// leave the history's position alone. Other exceptions pass through and skip the callers' next
// line too.
bool TZOLTEGUI::RestoreStep(const WindowState* state) {
    if (!state || Worker->Busy())
        return false;
    try {
        Restore(*state);
    } catch (const std::bad_alloc&) {
        ShowMessage(QStringLiteral("Es fehlt der Speicher, um diesen Schritt zurückzuholen. Das "
                                   "Netz bleibt, wie es ist."));
        return false;
    }
    return true;
}

// The history moves only after the window shows the earlier state, so its position and the network
// cannot drift apart when restoring fails.
void TZOLTEGUI::Rckgngig1Click() {
    if (RestoreStep(Steps->UndoTarget()))
        Steps->Undone();
}

void TZOLTEGUI::Wiederholen1Click() {
    if (RestoreStep(Steps->RedoTarget()))
        Steps->Redone();
}

// Sizes the window around a grid of the given size and shifts it onto the screen if needed. Called
// after the grid is set, with the image's new size.
void TZOLTEGUI::FitToGrid(QSize grid) {
    // A window 600 pixels wide from frame to frame is the narrowest the grid gets. A grid that
    // does not fit the screen is scrolled in a window as large as the screen allows.
    const QSize frame = frameGeometry().size() - geometry().size();
    // The least width is meant with the frame: a frame of 16 pixels in all leaves 584 for the
    // contents.
    const int narrowest = std::max(StartWidth - frame.width(), 0);
    const QRect screenArea = screen()->availableGeometry();
    // The menu bar can wrap onto several lines, so its height depends on the width. It is
    // estimated here for the width the grid would like and reckoned again below for the width it
    // gets.
    const int chrome =
        menuBar()->heightForWidth(std::max(grid.width(), narrowest)) + StatusBarHeight;
    const QSize room = screenArea.size() - frame - QSize(0, chrome);
    const QSize area = static_cast<GridArea*>(centralWidget())->SizeFor(grid, room);
    const int width = std::max(area.width(), narrowest);
    resize(width, menuBar()->heightForWidth(width) + area.height() + StatusBarHeight);
    // Moved only as far as it takes to bring the whole window onto the screen.
    const QSize outer = size() + frame;
    // right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919 a window 700
    // wide at x = 1500 moves to 1220. One wider than the screen would get a negative place, and
    // the outer max() keeps its left edge at 0.
    const int left =
        std::max(screenArea.left(), std::min(x(), screenArea.right() + 1 - outer.width()));
    const int top =
        std::max(screenArea.top(), std::min(y(), screenArea.bottom() + 1 - outer.height()));
    if (QPoint(left, top) != pos())
        move(left, top);
}

// Paints the picture only and leaves the network alone. A value other than 1 and -1 changes
// nothing.
void TZOLTEGUI::setzeFeld(int x, int y, int s) {
    if (s == -1 || s == 1)
        Image->PaintCell(x, y, s == 1);
}

// Repaints each cell from the network. Commands call it after they have changed the states, as the
// picture does not follow the network by itself.
void TZOLTEGUI::AktMuster() {
    const Net& net = Network();
    Image->PaintCells([&net](int x, int y) { return net.GetNeuron(x, y); });
}

void TZOLTEGUI::ImageMouseDown(int x, int y) {
    // Taken from the picture before the toggle, as the cell is painted with the opposite of what
    // it showed.
    const bool active = Image->IsActive(x, y);
    // The neuron first, counted from 1: when it fails the picture still shows the state.
    Network().ToggleNeuron(x + 1, y + 1);
    Current->Changed();
    Image->PaintCell(x, y, !active);
}

// Without a network no step is opened, and the toggle fails in Network().
void TZOLTEGUI::PressCell(int x, int y) {
    // The press and the cells dragged over after it are one step, which the release ends.
    if (Current->Find()) {
        Steps->Begin();
        DragOpen = true;
    }
    ImageMouseDown(x, y);
    // The state after the toggle is what the drag spreads: a press that turns a neuron on turns on
    // the cells dragged over. If the toggle fails this line is not reached, DragState stays empty
    // and the drag does nothing.
    DragState = Network().GetNeuron(x, y);
}

// A cell that already has the drag's state is left alone, so passing over it twice does not switch
// it back.
void TZOLTEGUI::DragCell(int x, int y) {
    if (DragState && Network().GetNeuron(x, y) != *DragState)
        ImageMouseDown(x, y);
}

// Does nothing if no drag is open, so it can run before each command and again on release.
// Reported calls it outside its try block, so it must let no exception out.
void TZOLTEGUI::EndDrag() noexcept {
    DragState.reset();
    if (DragOpen) {
        DragOpen = false;
        Steps->End(DragStep);
    }
}

void TZOLTEGUI::NoCellPressed() {
    // Thrown so that Reported answers the press with its general message; the text itself is not
    // shown.
    throw std::domain_error("no cells at this field size");
}

bool TZOLTEGUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        ShowCellToolTip(help->pos(), help->globalPos());
        // True ends the handling of the tooltip event here. All other events go on to the base
        // class.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TZOLTEGUI::ShowCellToolTip(QPoint position, QPoint globalPosition) {
    const auto cell = Image->CellAt(position);
    if (!Current->Find() || !cell) {
        QToolTip::hideText();
        return;
    }
    // Neurons are numbered row by row from 0: on a grid 20 wide, x 3 and y 2 give 3 + 2 · 20 = 43.
    const int number = cell->x() + cell->y() * Image->Columns();
    // Given the cell's rectangle, Qt hides the text once the mouse leaves that cell, so the number
    // never stands over a neighbour.
    QToolTip::showText(
        globalPosition,
        QStringLiteral("Neuron Nr. %1 (x %2, y %3)").arg(number).arg(cell->x()).arg(cell->y()),
        Image, Image->CellInterior(cell->x(), cell->y()));
}

// Throws the error again just to tell its type. A StorageError brings a text meant for the user;
// everything else, a null pointer included, ends in the general question below.
void TZOLTEGUI::ApplicationEvents1Exception(QObject*, const std::exception_ptr& E) {
    try {
        if (E)
            std::rethrow_exception(E);
    } catch (const StorageError& error) {
        ShowMessage(Text(error.what()));
        return;
    } catch (...) {
    }
    ShowMessage(QStringLiteral("Es ist ein Fehler aufgetreten: Haben Sie ein Netz initialisiert? "
                               "Haben Sie *danach* Fundamentalmuster initialisiert?"));
}

void TZOLTEGUI::ber1Click() {
    // ORMASTO_VERSION is joined to the text at compile time and so must be defined as a string
    // literal.
    ShowMessage(QStringLiteral(
        "Ormasto\n"
        "Simulation eines diskreten Hopfield-Netzes, dessen Neuronen ein Gitter bilden.\n"
        "Die Gewichte lernt das Netz nach der Hebb-Regel aus den Fundamentalmustern,\n"
        "geteilt durch die Anzahl der Neuronen.\n"
        "Propagiert wird asynchron: Schritt für Schritt wird ein zufällig gewähltes\n"
        "Neuron neu berechnet.\n"
        "Version " ORMASTO_VERSION));
}

void TZOLTEGUI::Ende1Click() {
    close();
}

void TZOLTEGUI::ErstelleHopfieldNetz1Click() {
    try {
        TErstelleHopfieldNetzGUI dialog(this);
        // Lets ErstelleHopfieldNetzGUI() reach the dialog while exec() runs its own event loop.
        CreateDialog = &dialog;
        if (dialog.exec() == QDialog::Accepted)
            MakeNet(dialog.X().value(), dialog.Y().value(), dialog.FieldSize().value());
    } catch (...) {
        ShowMessage(InvalidValues);
    }
}

void TZOLTEGUI::InitialisereFundamentalmuster1Click() {
    const auto answer = Ask(QStringLiteral("Wieviele Fundamentalmuster möchten Sie?"));
    if (!answer)
        return;
    // The answer is converted before the network is touched, so an unreadable number changes
    // nothing.
    const int count = StrToInt(*answer);
    Network().InitPatterns(count);
    Current->Changed();
    ShowPanels({Panel::Patterns});
}

void TZOLTEGUI::SetzeSchwellwertfralleNeuronen1Click() {
    const auto answer = Ask(QStringLiteral("Welchen Schwellwert sollen alle Neuronen annehmen?"),
                            QStringLiteral("0"));
    if (!answer)
        return;
    const double threshold = StrToFloat(*answer);
    Network().SetAllThresholds(threshold);
    Current->Changed();
    ShowPanels({Panel::Threshold});
}

void TZOLTEGUI::SetzeSchwellwertfreinNeuron1Click() {
    try {
        TSchwellwertsetzen dialog(this);
        if (dialog.exec() == QDialog::Accepted) {
            const int number = dialog.Number().value();
            const double threshold = dialog.Threshold().value();
            // Tells the values as they were read; the threshold is set after this call.
            ShowMessage(QStringLiteral("Neuron Nr.: ") + Text(IntToStr(number)) +
                        QStringLiteral(" Wert: ") + Text(FloatToStr(threshold)));
            Network().SetThreshold(number, threshold);
            Current->Changed();
        }
    } catch (...) {
        ShowMessage(InvalidValues);
    }
}

void TZOLTEGUI::SetzealsFundamentalmuster1Click() {
    const auto answer =
        Ask(QStringLiteral("Als welches Fundamentalmuster soll das aktuelle Muster gesetzt werden? "
                           "(Fund.Muster werden von 0 an gezählt!)"));
    if (!answer)
        return;
    const int k = StrToInt(*answer);
    Network().StorePattern(k);
    Current->Changed();
}

void TZOLTEGUI::ZeigeMustervonFundamentalmuster1Click() {
    const auto answer = Ask(QStringLiteral("Welches Fundamentalmuster möchten Sie sehen? "
                                           "(Fund.Muster werden von 0 an gezählt!)"));
    if (!answer)
        return;
    ShowPattern(StrToInt(*answer));
}

void TZOLTEGUI::ShowPattern(int k) {
    // Reached from the menu and from the analysis window. The picture is painted from the stored
    // pattern first, then the network takes the same pattern as its state.
    Net& net = Network();
    // A pattern number out of range fails at the first cell, before anything is painted.
    for (int x = 0; x <= net.HighX(); ++x)
        for (int y = 0; y <= net.HighY(); ++y)
            setzeFeld(x, y, net.PatternValue(k, x, y));
    net.RecallPattern(k);
    Current->Changed();
}

void TZOLTEGUI::LerneGewichteausFundamentalmustern1Click() {
    LearnInBackground(*Worker, *Current);
}

void TZOLTEGUI::Propagiere1Click() {
    Network(); // without a network the generator is left alone
    Randomize();
    // The run works on the session's network in the background; once it is over the picture is
    // painted from the result. The other propagation commands go the same way and differ in length
    // and source of the random draws.
    RunInBackground(*Worker, *Current, QStringLiteral("Propagiere ..."), RunLength::StepCount,
                    RunDraw);
    AktMuster();
}

void TZOLTEGUI::SetzePropagierungsschrittzahl1Click() {
    const auto answer =
        Ask(QStringLiteral("Wie viele Schritte sollen bei der Propagierung durchgeführt werden? "
                           "(Die Eingabe wird noch mit der Neuronenanzahl multipliziert."),
            QStringLiteral("10"));
    if (!answer)
        return;
    // By the prompt the factor is multiplied by the number of neurons: 10 on a grid of 20 by 20
    // stands for 4000 steps.
    const int factor = StrToInt(*answer);
    Network().SetStepFactor(factor);
    ShowPanels({Panel::StepFactor});
}

std::optional<PreparedMessage>
TZOLTEGUI::BuildText(const std::function<std::string(const std::atomic<bool>& cancel)>& build) {
    // Filled by the worker through a reference, which is valid because Run() returns only when the
    // work is over. It stays empty after a cancel, so callers must test the result before showing
    // it.
    std::optional<PreparedMessage> message;
    // The weight text stops at "Abbrechen"; the view's document, made by Qt, cannot be stopped.
    if (!Worker->Run(QStringLiteral("Erstelle Text ..."), 0,
                     [&build, &message](WorkControl& control) {
                         // A cancelled build may return a text cut short, so the flag is looked at
                         // again and such a text is thrown away.
                         const std::string text = build(control.Cancel);
                         if (!control.Cancel)
                             message.emplace(Text(text), MessageFont::FixedPitch);
                     }))
        return std::nullopt;
    return message;
}

void TZOLTEGUI::ZeigeMatrix1Click() {
    // Fetched before the work starts, so that a missing network fails at once and without a
    // progress display.
    const Net& net = Network();
    if (auto message = BuildText([&net](const std::atomic<bool>&) { return net.StateText(); }))
        ShowMessage(std::move(*message));
}

void TZOLTEGUI::ZeigeMatrixvonFundamentalmuster1Click() {
    const auto answer = Ask(QStringLiteral("Welches Fundamentalmuster möchten Sie sehen?"));
    if (!answer)
        return;
    const int k = StrToInt(*answer);
    const Net& net = Network();
    if (auto message =
            BuildText([&net, k](const std::atomic<bool>&) { return net.PatternText(k); }))
        ShowMessage(std::move(*message));
}

void TZOLTEGUI::ZeigeGewichtsmatrixw1Click() {
    const Net& net = Network();
    // A dense memory has no weight matrix to print, so its energy formula is shown. value() relies
    // on such a network having learned by a rule and throws if there is none.
    if (!net.GetCoupling().Pairwise()) {
        ShowMessage(DenseMemoryText(net.LearnedRule().value(), net.NeuronCount()),
                    MessageFont::FixedPitch);
        return;
    }
    // A text beyond the memory fails here, not in an out-of-memory kill.
    RequireMemory(MessageBytes(net.WeightTextSize()));
    if (auto message =
            BuildText([&net](const std::atomic<bool>& cancel) { return net.WeightText(&cancel); }))
        ShowMessage(std::move(*message));
}

// Reported has cleared the old mark before this runs; the new one is set last, with the neuron
// drawn and whether it flipped.
void TZOLTEGUI::N1Schritt1Click() {
    const Net::StepDone done = Network().RandomStep();
    Current->Changed();
    AktMuster();
    ShowMark(StepMark{done.Neuron, done.Flipped});
}

// Shows the neuron of the last single step on the grid and as a line in the analysis, or clears
// both. Reported calls it outside its try block, so it must let no exception out.
void TZOLTEGUI::ShowMark(std::optional<StepMark> mark) noexcept {
    const Net* net = Current->Find();
    // A mark can be older than the network: number 400 has no place in a grid of 20 by 20, whose
    // neurons run from 0 to 399, and is dropped.
    if (!net || (mark && mark->Neuron >= net->NeuronCount()))
        mark.reset();
    // Kept for the history, which reads it through the mark source set in the constructor.
    Mark = mark;
    if (!mark) {
        Image->SetMarked(std::nullopt);
        Analysis->ShowLastStep(QString());
        return;
    }
    const int x = net->IndexToX(mark->Neuron);
    const int y = net->IndexToY(mark->Neuron);
    Image->SetMarked(QPoint(x, y));
    Analysis->ShowLastStep(
        QStringLiteral("Letzter Schritt: Neuron %1 (%2, %3), %4")
            .arg(mark->Neuron)
            .arg(x)
            .arg(y)
            .arg(mark->Flipped ? QStringLiteral("umgeschaltet") : QStringLiteral("unverändert")));
}

void TZOLTEGUI::BILD1Click() {
    // Made at the first use and kept, so that ImportPicture can ask it for the picture its preview
    // has already read.
    if (!OPD)
        OPD = new OpenPictureDialog(this);
    if (!OPD->Execute())
        return;
    const QString fileName = OPD->FileName();
    if (!fileName.isEmpty())
        ImportPicture(fileName);
}

void TZOLTEGUI::ImportPicture(const QString& fileName) {
    // The preview's picture when the file is still the one it was read from.
    std::optional<QImage> picture = OPD ? OPD->PreviewPicture(fileName) : std::nullopt;
    // Assigns inside the condition: the file is read only if the preview had no picture, and if
    // that brings none either, nothing is changed. A dropped file can arrive here before the
    // dialog was ever made.
    if (!picture && !(picture = ReadPictureInBackground(*Worker, *PictureForm, fileName)))
        return;
    PictureForm->SetPicture(std::move(*picture));
    // The network is asked after: without one the picture is loaded and the command fails.
    SetStateFromPicture(Network(), *PictureForm);
    Current->Changed();
    AktMuster();
}

void TZOLTEGUI::Netzspeichernunter1Click() {
    SaveNetAs(this, *Worker, Network(), Current->FieldSize());
}

void TZOLTEGUI::Netzffnen1Click() {
    if (const std::optional<QString> fileName = AskNetFileToOpen(this))
        ReadAndShowNet(*fileName);
}

void TZOLTEGUI::ZustandalsBildspeichern1Click() {
    SaveStateAsPicture(this, Network(), Image->Surface());
}

void TZOLTEGUI::OpenNetFile(const QString& fileName) {
    // Calls the wrapped command at once, so a failure appears as a message and does not reach the
    // caller.
    Reported(&TZOLTEGUI::ReadAndShowNet, OpenStep)(fileName);
}

void TZOLTEGUI::ReadAndShowNet(const QString& fileName) {
    OpenedNet opened = ReadNetInBackground(*Worker, fileName);
    // Laid out as MakeNet lays out a network of its own, or nothing changes.
    ShowNet(std::move(opened.Network), opened.FieldSize);
    // ShowNet sets up the grid but does not paint the states, so the opened ones are painted here.
    // It has also filled the panels for neurons and field size; the others follow.
    AktMuster();
    ShowPanels({Panel::Patterns, Panel::StepFactor, Panel::Threshold}, true);
}

void TZOLTEGUI::dragEnterEvent(QDragEnterEvent* event) {
    // Without this acceptance Qt would send no drop event, so only drags that FileOfDrag
    // recognises can be dropped.
    if (FileOfDrag(*event->mimeData()))
        event->acceptProposedAction();
}

void TZOLTEGUI::dropEvent(QDropEvent* event) {
    const std::optional<DraggedFile> file = FileOfDrag(*event->mimeData());
    if (!file)
        return;
    event->acceptProposedAction();
    // After the drop has ended, so that no message box opens while the drag source waits.
    if (file->Kind == FileKind::NetFile)
        Later(&TZOLTEGUI::ReadAndShowNet, OpenStep, file->FileName);
    else
        Later(&TZOLTEGUI::ImportPicture, QStringLiteral("Lade Bild in Matrix"), file->FileName);
}

void TZOLTEGUI::OpenNetFileLater(const QString& fileName) {
    Later(&TZOLTEGUI::ReadAndShowNet, OpenStep, fileName);
}

void TZOLTEGUI::Later(void (TZOLTEGUI::*command)(const QString&), const QString& step,
                      const QString& fileName) {
    // Queued, so it runs once control is back in the event loop. The lambda holds its own copies
    // of command, step and file name, since the caller's references are gone by then. If the
    // window is destroyed first, Qt drops the call.
    QMetaObject::invokeMethod(
        this, [work = Reported(command, step), fileName] { work(fileName); }, Qt::QueuedConnection);
}

SeededRandom& TZOLTEGUI::LabRandom() {
    // Made at the first use and then shared by the lab commands, which continue one sequence of
    // draws. With a seed from the environment, the same commands in the same order draw the same
    // numbers.
    if (!ExtrasRandom) {
        const std::optional<std::uint64_t> fixed = SeedFromEnvironment();
        ExtrasRandom = std::make_unique<SeededRandom>(fixed ? SeededRandom(*fixed)
                                                            : SeededRandom::FromClock());
    }
    return *ExtrasRandom;
}

void TZOLTEGUI::Analyseanzeigen1Click() {
    Analysis->Open();
}

void TZOLTEGUI::Zustandstren1Click() {
    const auto answer =
        Ask(QStringLiteral("Wie viel Prozent der Neuronen sollen umgeschaltet werden? (0 bis 100)"),
            QStringLiteral("10"));
    if (!answer)
        return;
    const double percent = StrToFloat(*answer);
    Distort(Network(), percent, LabRandom());
    Current->Changed();
    AktMuster();
}

void TZOLTEGUI::Propagierebisstabil1Click() {
    Network(); // without a network the lab's generator is not yet seeded
    // Draws from the lab's generator, unlike "Propagiere", and has no fixed number of steps.
    RunInBackground(*Worker, *Current, QStringLiteral("Propagiere bis stabil ..."),
                    RunLength::UntilStable, DrawFrom(LabRandom()));
    AktMuster();
}

void TZOLTEGUI::Kapazittsexperiment1Click() {
    // The user's network only lends its size and its patterns, copied.
    const Net* net = Current->Find();
    std::vector<std::vector<int>> stored;
    // Without patterns PatternHigh() is below 0 and the loop does not run; without a network the
    // test of net ends it before the pointer is used.
    for (int k = 0; net && k <= net->PatternHigh(); ++k) {
        std::vector<int>& pattern = stored.emplace_back();
        pattern.reserve(net->NeuronCount());
        // Rows outside, columns inside: the cell at x, y lands at x + y · columns, the same
        // numbering the tooltip shows.
        for (int y = 0; y <= net->HighY(); ++y)
            for (int x = 0; x <= net->HighX(); ++x)
                pattern.push_back(net->PatternValue(k, x, y));
    }
    // Without a network the dialog starts with 20 by 20 cells. The patterns are shared as constant
    // data, so no holder can change them for another.
    CapacityDialog dialog(this, net ? net->HighX() + 1 : 20, net ? net->HighY() + 1 : 20,
                          std::make_shared<const std::vector<std::vector<int>>>(std::move(stored)));
    PlaceWindow(dialog, *this, true);
    // Shown, the dialog may still grow to fit its table and chart.
    QTimer::singleShot(0, &dialog, [this, &dialog] { PlaceWindow(dialog, *this, false); });
    // The dialog lives on the stack and exec() returns when it is closed. The timer above fires
    // inside that loop and is tied to the dialog, so it cannot run after it.
    dialog.exec();
}

void TZOLTEGUI::Phasendiagramm1Click() {
    // An open dialog is brought up again, not made twice. Closing deletes it, so PhaseForm must
    // read null afterwards for the next click to build a new one.
    if (!PhaseForm) {
        // The user's network only lends its size.
        const Net* net = Current->Find();
        PhaseForm = new PhaseDialog(this, net ? net->HighX() + 1 : 20, net ? net->HighY() + 1 : 20);
        PhaseForm->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The last argument is true only as long as the dialog has not been moved.
    OpenBeside(*PhaseForm, *this, !PhaseForm->testAttribute(Qt::WA_Moved));
}

void TZOLTEGUI::Propagieresynchron1Click() {
    SweepInBackground(*Worker, *Current);
    AktMuster();
}

void TZOLTEGUI::SetzeMischzustand1Click() {
    const auto answer = Ask(QStringLiteral("Welche Fundamentalmuster sollen gemischt werden? "
                                           "(Nummern durch Leerzeichen getrennt, z. B. 0 1 2)"));
    if (!answer)
        return;
    SetMixture(*Current, *answer);
    AktMuster();
    // The analysis is opened after the mixture is set and painted, so a list of patterns that
    // cannot be used does not open it.
    Analysis->Open();
}

void TZOLTEGUI::Einzugsbereich1Click() {
    const Net& net = Network();
    // With no pattern stored there is nothing to measure. The exception leads to the general
    // message, which asks about the patterns.
    if (net.PatternHigh() < 0)
        throw std::out_of_range("no patterns to return to");
    if (!Basin) {
        // The dialog stays open while the user goes on working, and the network can be replaced
        // meanwhile. It therefore gets a function that looks up the current one each time;
        // as_const picks the reading form of Find().
        Basin = new BasinDialog(
            this, net, [this] { return std::as_const(*Current).Find(); },
            [this](const std::exception_ptr& error) { ApplicationEvents1Exception(Basin, error); });
        Basin->setAttribute(Qt::WA_DeleteOnClose);
    }
    OpenBeside(*Basin, *this, !Basin->testAttribute(Qt::WA_Moved));
}

void TZOLTEGUI::Ablaufabspielen1Click() {
    Replay->Open();
}

void TZOLTEGUI::BuchstabenalsMuster1Click() {
    const auto answer = Ask(QStringLiteral("Welche Buchstaben sollen Fundamentalmuster werden? "
                                           "(ein Muster je Zeichen)"));
    if (!answer)
        return;
    Net& net = Network();
    // The letters are named only if the patterns were replaced, and PackPatterns reads the new
    // ones, so each name goes with the pattern it belongs to.
    if (ReplaceByLetters(*Worker, net, Text(*answer))) {
        Current->NameLetters(Graphemes(Text(*answer)), PackPatterns(net));
        Current->Changed();
        ShowPanels({Panel::Patterns});
    }
}

void TZOLTEGUI::Zufallsmuster1Click() {
    const auto answer = Ask(QStringLiteral("Wie viele Zufallsmuster möchten Sie? (jedes Neuron "
                                           "mit Wahrscheinlichkeit 1/2 aktiv)"));
    if (!answer)
        return;
    const int count = StrToInt(*answer);
    Net& net = Network();
    // Change notice and panel follow only if the patterns were really replaced.
    if (ReplaceByRandom(*Worker, net, count, LabRandom())) {
        Current->Changed();
        ShowPanels({Panel::Patterns});
    }
}

void TZOLTEGUI::PropagierebeiTemperatur1Click() {
    // The suggested 0.5 is written by FloatToStr so that it has the decimal separator StrToFloat
    // expects when the answer is read back.
    const auto answer =
        Ask(QStringLiteral("Bei welcher Temperatur T soll propagiert werden? (T ab 0)"),
            Text(FloatToStr(0.5)));
    if (!answer)
        return;
    const double t = StrToFloat(*answer);
    Network(); // without a network the lab's generator is not yet seeded
    RunAtTemperatureInBackground(*Worker, *Current, t, LabRandom());
    AktMuster();
}

void TZOLTEGUI::AlleNeuroneninaktiv1Click() {
    Network().DeactivateAll();
    Current->Changed();
    AktMuster();
}

void TZOLTEGUI::LerneGewichtenachRegel1Click() {
    Net& net = Network();
    // Asked before the dialog, which would ask in vain.
    if (net.PatternHigh() < 0)
        throw std::out_of_range("no patterns to learn from");
    RuleDialog dialog(this, LastRule, net.NeuronCount());
    // The dialog is new each time and misses earlier changes of the display size, so the setting
    // is applied before it is shown.
    ShowLarge(dialog, LargeDisplay());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Remembered before learning starts, so the dialog offers this rule next time even if learning
    // fails.
    LastRule = dialog.Rule();
    LearnInBackground(*Worker, *Current, LastRule);
}

} // namespace ormasto
