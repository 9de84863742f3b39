// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/QIVRA.h"

#include "import/ImageGUI.h"
#include "import/Letters.h"
#include "lab/Dynamics.h"
#include "model/Netz.h"
#include "platform/Memory.h"
#include "platform/NumberText.h"
#include "storage/NetFile.h"
#include "ui/analysis/AnalysisFeed.h"
#include "ui/analysis/AnalysisWindow.h"
#include "ui/commands/GridEditing.h"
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
#include "ui/replay/ReplayWindow.h"
#include "ui/session/Session.h"
#include "ui/widgets/BackgroundWork.h"
#include "ui/widgets/GridArea.h"
#include "ui/widgets/GridImage.h"
#include "ui/widgets/InputBox.h"
#include "ui/widgets/LargeDisplay.h"
#include "ui/widgets/MessageMemory.h"
#include "ui/widgets/WindowPlace.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QUndoStack>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace ormasto {

namespace {

constexpr int StatusBarHeight = 17;
constexpr int StartWidth = 600;
constexpr int StartHeight = 300;

const QString InvalidValues = QStringLiteral("Es wurden keine gültigen Werte eingetragen!");
// The step of opening a network file, however it was asked for.
const QString OpenStep = QStringLiteral("Netz öffnen");

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

/* The text typed into the box "Eingabe", as UTF-8 as the number readers take it; nothing when the
   user cancelled. */
std::optional<std::string> TypedAnswer(const QString& prompt, const QString& defaultText = {}) {
    const std::optional<QString> answer = InputBox(QStringLiteral("Eingabe"), prompt, defaultText);
    if (!answer)
        return std::nullopt;
    return answer->toStdString();
}

/* What "Zeige Gewichtsmatrix w" says of a dense memory, whose energy is no sum over pairs. */
QString DenseMemoryText(const LearningRule& rule, int neurons) {
    QString energy;
    if (rule.Kind == RuleKind::DenseExponential) {
        const double sharpness = rule.Sharpness > 0 ? rule.Sharpness : neurons;
        energy =
            QStringLiteral("F(x) = (N/β)·exp(β·(x − N)/N) mit β = ") + Text(FloatToStr(sharpness));
    } else {
        const int n = rule.Degree;
        energy = QStringLiteral("F(x) = x^%1 / (%1·N%2)")
                     .arg(n)
                     .arg(n == 2 ? QString() : QStringLiteral("^%1").arg(n - 1));
    }
    return QStringLiteral("Ein dichtes Gedächtnis hat keine paarweisen Gewichte. Seine Energie "
                          "ist E = −Σ F(m), ") +
           energy + QLatin1Char('.');
}

} // namespace

/* An item of a menu; a separator where it has no name. */
struct TZOLTEGUI::Item {
    const char* Name = nullptr;
    const char* Caption = nullptr;
    void (TZOLTEGUI::*Handler)() = nullptr;
    QKeySequence Key{};
    Keeps Keeping = Keeps::Nothing;
};

TZOLTEGUI::TZOLTEGUI(QWidget* parent)
    : QMainWindow(parent), PictureForm(std::make_unique<TImageForm1>()) {
    setObjectName(QStringLiteral("ZOLTEGUI"));
    setWindowTitle(QStringLiteral("QIVRA"));
    // The small form font that the status panels' fixed widths were made for.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    Work = new BackgroundWork(this);
    Current = new Session(this);
    Steps = new UndoHistory(
        *Current, [this] { return Status->Texts(); }, this);
    CreateImage();
    CreateMenu();
    Status = new StatusPanels(this, StatusBarHeight);
    setStatusBar(Status);
    setAcceptDrops(true);
    move(123, 193);
    resize(StartWidth, menuBar()->heightForWidth(StartWidth) + StartHeight);
    if (auto* application = qobject_cast<OrmastoApplication*>(QCoreApplication::instance()))
        connect(application, &OrmastoApplication::Exception, this,
                &TZOLTEGUI::ApplicationEvents1Exception);
    Status->Follow(*Current);
    CreateAnalysis();
    // Once the event loop runs, so that the main window is in its place first.
    QMetaObject::invokeMethod(
        this, [this] { Feed->Restore(); }, Qt::QueuedConnection);
}

TZOLTEGUI::~TZOLTEGUI() {
    // The stack tells of its clearing when it goes, after the work its items ask.
    Steps->Stack().disconnect(Undo.Undo);
}

TImageForm1& TZOLTEGUI::ImageForm1() {
    return *PictureForm;
}

void TZOLTEGUI::SetPictureForm(std::unique_ptr<TImageForm1> form) {
    PictureForm = std::move(form);
}

TErstelleHopfieldNetzGUI* TZOLTEGUI::ErstelleHopfieldNetzGUI() const {
    return CreateDialog;
}

template <class... Args>
auto TZOLTEGUI::Reported(void (TZOLTEGUI::*handler)(Args...), const QString& step, Keeps keeps) {
    // An error passing through Qt's signal and event dispatch would leak its locals and could
    // leave a menu half-closed; the report from notify() stays as the last resort.
    return [this, handler, step, keeps](Args... args) {
        if (keeps != Keeps::Drag)
            Editor->EndDrag();
        if (keeps != Keeps::Mark)
            Editor->ShowMark(std::nullopt);
        try {
            // The step is made before the report's message box, from what the command did.
            const StepScope scope(step.isEmpty() ? nullptr : Steps, step);
            (this->*handler)(args...);
        } catch (...) {
            ApplicationEvents1Exception(sender(), std::current_exception());
        }
    };
}

void TZOLTEGUI::CreateImage() {
    auto* Client = new GridArea(this);
    Client->setObjectName(QStringLiteral("Client"));
    Image = Client->Image();
    Image->setObjectName(QStringLiteral("Image"));
    Editor = new GridEditing(*Image, *Current, *Steps);
    connect(Image, &GridImage::CellPressed, this, Reported(&TZOLTEGUI::PressCell));
    connect(Image, &GridImage::CellDragged, this,
            Reported(&TZOLTEGUI::DragCell, QString(), Keeps::Drag));
    connect(Image, &GridImage::DragEnded, Editor, &GridEditing::EndDrag);
    connect(Image, &GridImage::PressedWithoutCells, this, Reported(&TZOLTEGUI::NoCellPressed));
    setCentralWidget(Client);
}

void TZOLTEGUI::CreateAnalysis() {
    auto* analysis = new AnalysisWindow(this);
    Feed = new AnalysisFeed(*analysis, *Current, [this, analysis](const std::exception_ptr& e) {
        ApplicationEvents1Exception(analysis, e);
    });
    connect(analysis, &AnalysisWindow::PatternChosen, this,
            Reported(&TZOLTEGUI::ShowPattern,
                     QStringLiteral("Zeige Muster von Fundamentalmuster ...")));
    connect(Editor, &GridEditing::MarkShown, Feed, &AnalysisFeed::ShowLastStep);
    Replay = new ReplayWindow(*Current, this);
    connect(Replay, &ReplayWindow::PositionShown, analysis, &AnalysisWindow::MarkFlip);
}

QMenu* TZOLTEGUI::AddMenu(const char* name, const QString& caption,
                          std::initializer_list<Item> items) {
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(name);
    AddItems(menu, items);
    return menu;
}

void TZOLTEGUI::AddItems(QWidget* menu, std::initializer_list<Item> items) {
    for (const Item& entry : items) {
        if (!entry.Name) {
            static_cast<QMenu*>(menu)->addSeparator();
            continue;
        }
        const QString caption = QString::fromUtf8(entry.Caption);
        auto* item = new QAction(caption, menu);
        item->setObjectName(entry.Name);
        item->setShortcut(entry.Key);
        menu->addAction(item);
        connect(item, &QAction::triggered, this, Reported(entry.Handler, caption, entry.Keeping));
    }
}

void TZOLTEGUI::CreateMenu() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    AddMenu("DESK1", QStringLiteral("DESK"),
            {{"ber1", "Über ...", &TZOLTEGUI::ber1Click},
             {},
             {"BILD1", "Lade Bild in Matrix ...", &TZOLTEGUI::BILD1Click},
             {},
             {"Ende1", "Ende", &TZOLTEGUI::Ende1Click}});
    AddMenu("Men1", QStringLiteral("Init"),
            {{"ErstelleHopfieldNetz1", "Erstelle Hopfield Netz ...",
              &TZOLTEGUI::ErstelleHopfieldNetz1Click},
             {"InitialisereFundamentalmuster1", "Initialisere Fundamentalmuster ...",
              &TZOLTEGUI::InitialisereFundamentalmuster1Click},
             {},
             {"SetzeSchwellwertfralleNeuronen1", "Setze Schwellwert für alle Neuronen ...",
              &TZOLTEGUI::SetzeSchwellwertfralleNeuronen1Click},
             {"SetzeSchwellwertfreinNeuron1", "Setze Schwellwert für ein Neuron ...",
              &TZOLTEGUI::SetzeSchwellwertfreinNeuron1Click}});
    AddMenu("Daten1", QStringLiteral("Daten"),
            {{"SetzealsFundamentalmuster1", "Setze als Fundamentalmuster ...",
              &TZOLTEGUI::SetzealsFundamentalmuster1Click},
             {"ZeigeMustervonFundamentalmuster1", "Zeige Muster von Fundamentalmuster ...",
              &TZOLTEGUI::ZeigeMustervonFundamentalmuster1Click},
             {},
             {"LerneGewichteausFundamentalmustern1", "Lerne Gewichte aus Fundamentalmustern",
              &TZOLTEGUI::LerneGewichteausFundamentalmustern1Click},
             {"Propagiere1", "Propagiere", &TZOLTEGUI::Propagiere1Click, Qt::Key_F5},
             {},
             {"SetzePropagierungsschrittzahl1", "Setze Propagierungsschrittzahl ...",
              &TZOLTEGUI::SetzePropagierungsschrittzahl1Click}});
    AddMenu("Anzeige1", QStringLiteral("Matrizen"),
            {{"ZeigeMatrix1", "Zeige Matrix", &TZOLTEGUI::ZeigeMatrix1Click},
             {"ZeigeMatrixvonFundamentalmuster1", "Zeige Matrix von Fundamentalmuster ...",
              &TZOLTEGUI::ZeigeMatrixvonFundamentalmuster1Click},
             {},
             {"ZeigeGewichtsmatrixw1", "Zeige Gewichtsmatrix w",
              &TZOLTEGUI::ZeigeGewichtsmatrixw1Click}});
    QAction* N5 = menuBar()->addAction(QStringLiteral("----------"));
    N5->setObjectName(QStringLiteral("N5"));
    N5->setEnabled(false);
    AddItems(menuBar(), {{"N1Schritt1", "Ein Schritt", &TZOLTEGUI::N1Schritt1Click, Qt::Key_F6}});
    CreateExtrasMenu();
}

void TZOLTEGUI::CreateExtrasMenu() {
    QMenu* Extras1 = AddMenu(
        "Extras1", QStringLiteral("Extras"),
        {{"Netzspeichernunter1", "Netz speichern unter ...", &TZOLTEGUI::Netzspeichernunter1Click,
          Qt::CTRL | Qt::Key_S},
         {"Netzffnen1", "Netz öffnen ...", &TZOLTEGUI::Netzffnen1Click, Qt::CTRL | Qt::Key_O},
         {"ZustandalsBildspeichern1", "Zustand als Bild speichern ...",
          &TZOLTEGUI::ZustandalsBildspeichern1Click},
         {},
         {"Analyseanzeigen1", "Analyse anzeigen", &TZOLTEGUI::Analyseanzeigen1Click,
          Qt::CTRL | Qt::SHIFT | Qt::Key_A, Keeps::Mark},
         {"Zustandstren1", "Zustand stören ...", &TZOLTEGUI::Zustandstren1Click},
         {"Propagierebisstabil1", "Propagiere bis stabil", &TZOLTEGUI::Propagierebisstabil1Click,
          Qt::SHIFT | Qt::Key_F5},
         {"Kapazittsexperiment1", "Kapazitätsexperiment ...",
          &TZOLTEGUI::Kapazittsexperiment1Click},
         {},
         {"BuchstabenalsMuster1", "Buchstaben als Muster ...",
          &TZOLTEGUI::BuchstabenalsMuster1Click},
         {"Zufallsmuster1", "Zufallsmuster ...", &TZOLTEGUI::Zufallsmuster1Click},
         {"LerneGewichtenachRegel1", "Lerne Gewichte nach Regel ...",
          &TZOLTEGUI::LerneGewichtenachRegel1Click},
         {},
         {"PropagierebeiTemperatur1", "Propagiere bei Temperatur ...",
          &TZOLTEGUI::PropagierebeiTemperatur1Click},
         {"Propagieresynchron1", "Propagiere synchron", &TZOLTEGUI::Propagieresynchron1Click},
         {"SetzeMischzustand1", "Setze Mischzustand ...", &TZOLTEGUI::SetzeMischzustand1Click},
         {"Einzugsbereich1", "Einzugsbereich ...", &TZOLTEGUI::Einzugsbereich1Click},
         {"Phasendiagramm1", "Phasendiagramm ...", &TZOLTEGUI::Phasendiagramm1Click},
         {},
         {"Ablaufabspielen1", "Ablauf abspielen", &TZOLTEGUI::Ablaufabspielen1Click},
         {}});
    // Not as items of their own: going back and forth is no step of its own.
    Undo = MakeUndoItems(*Steps, *Work, Extras1);
    Extras1->addAction(Undo.Undo);
    Undo.Undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(Undo.Undo, &QAction::triggered, this, Reported(&TZOLTEGUI::Rckgngig1Click));
    Extras1->addAction(Undo.Redo);
    Undo.Redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(Undo.Redo, &QAction::triggered, this, Reported(&TZOLTEGUI::Wiederholen1Click));
    AddItems(Extras1, {{"AlleNeuroneninaktiv1", "Alle Neuronen inaktiv",
                        &TZOLTEGUI::AlleNeuroneninaktiv1Click},
                       {}});
    QAction* GrosseDarstellung1 = Extras1->addAction(QStringLiteral("Große Darstellung"));
    GrosseDarstellung1->setObjectName(QStringLiteral("GrosseDarstellung1"));
    GrosseDarstellung1->setCheckable(true);
    GrosseDarstellung1->setChecked(LargeDisplay());
    connect(GrosseDarstellung1, &QAction::toggled, this,
            [this](bool on) { SetLargeDisplayOfAll(*this, on); });
    // Only the undo item has a tooltip: why the history ends where it does.
    Extras1->setToolTipsVisible(true);
}

void TZOLTEGUI::ShowPanels(std::initializer_list<Panel> panels, bool asOpened) {
    Status->Show(panels, Network(), Current->FieldSize(), asOpened);
}

Net& TZOLTEGUI::Network() {
    return Current->Network();
}

void TZOLTEGUI::MakeNet(int X, int Y, int fieldSize) {
    // Everything that can fail comes first, so that a failure leaves network and grid as they
    // were; the cheap test of the size before the network's large allocation.
    GridImage::SurfaceSize(X, Y, fieldSize);
    ShowNet(std::make_unique<Net>(X, Y), fieldSize);
}

void TZOLTEGUI::ShowNet(std::unique_ptr<Net> net, int fieldSize) {
    Image->SetGrid(net->HighX() + 1, net->HighY() + 1, fieldSize);
    Current->Replace(std::move(net), fieldSize);
    FitToGrid(*this, Image->size(), StartWidth, StatusBarHeight);
    ShowPanels({Panel::Neurons, Panel::FieldSize});
}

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
        FitToGrid(*this, Image->size(), StartWidth, StatusBarHeight);
    Status->ShowTexts(state.Panels);
    Editor->ShowMark(state.Mark);
}

bool TZOLTEGUI::RestoreStep(const WindowState* state) {
    if (!state || Work->Busy())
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

void TZOLTEGUI::Rckgngig1Click() {
    if (RestoreStep(Steps->UndoTarget()))
        Steps->Undone();
}

void TZOLTEGUI::Wiederholen1Click() {
    if (RestoreStep(Steps->RedoTarget()))
        Steps->Redone();
}

void TZOLTEGUI::NoCellPressed() {
    throw std::domain_error("no cells at this field size");
}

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
        CreateDialog = &dialog;
        if (dialog.exec() == QDialog::Accepted)
            MakeNet(dialog.X().value(), dialog.Y().value(), dialog.FieldSize().value());
    } catch (...) {
        ShowMessage(InvalidValues);
    }
}

void TZOLTEGUI::InitialisereFundamentalmuster1Click() {
    if (const auto answer =
            TypedAnswer(QStringLiteral("Wieviele Fundamentalmuster möchten Sie?"))) {
        const int count = StrToInt(*answer);
        Current->Change({.Patterns = true}, [count](Net& net) { net.InitPatterns(count); });
    }
}

void TZOLTEGUI::SetzeSchwellwertfralleNeuronen1Click() {
    if (const auto answer =
            TypedAnswer(QStringLiteral("Welchen Schwellwert sollen alle Neuronen annehmen?"),
                        QStringLiteral("0"))) {
        const double threshold = StrToFloat(*answer);
        Current->Change({.Threshold = true},
                        [threshold](Net& net) { net.SetAllThresholds(threshold); });
    }
}

void TZOLTEGUI::SetzeSchwellwertfreinNeuron1Click() {
    try {
        TSchwellwertsetzen dialog(this);
        if (dialog.exec() == QDialog::Accepted) {
            const int number = dialog.Number().value();
            const double threshold = dialog.Threshold().value();
            ShowMessage(QStringLiteral("Neuron Nr.: ") + Text(IntToStr(number)) +
                        QStringLiteral(" Wert: ") + Text(FloatToStr(threshold)));
            Current->Change({}, [&](Net& net) { net.SetThreshold(number, threshold); });
        }
    } catch (...) {
        ShowMessage(InvalidValues);
    }
}

void TZOLTEGUI::SetzealsFundamentalmuster1Click() {
    if (const auto answer = TypedAnswer(
            QStringLiteral("Als welches Fundamentalmuster soll das aktuelle Muster gesetzt werden? "
                           "(Fund.Muster werden von 0 an gezählt!)"))) {
        const int k = StrToInt(*answer);
        Current->Change({}, [k](Net& net) { net.StorePattern(k); });
    }
}

void TZOLTEGUI::ZeigeMustervonFundamentalmuster1Click() {
    if (const auto answer =
            TypedAnswer(QStringLiteral("Welches Fundamentalmuster möchten Sie sehen? "
                                       "(Fund.Muster werden von 0 an gezählt!)")))
        ShowPattern(StrToInt(*answer));
}

void TZOLTEGUI::ShowPattern(int k) {
    Current->Change({.State = true}, [k](Net& net) { net.RecallPattern(k); });
}

void TZOLTEGUI::LerneGewichteausFundamentalmustern1Click() {
    LearnInBackground(*Work, *Current);
}

void TZOLTEGUI::Propagiere1Click() {
    Current->RequireNetwork(); // without a network the generator is left alone
    Randomize();
    RunInBackground(*Work, *Current, QStringLiteral("Propagiere ..."), RunLength::StepCount,
                    RunDraw);
}

void TZOLTEGUI::SetzePropagierungsschrittzahl1Click() {
    if (const auto answer = TypedAnswer(
            QStringLiteral("Wie viele Schritte sollen bei der Propagierung durchgeführt werden? "
                           "(Die Eingabe wird noch mit der Neuronenanzahl multipliziert."),
            QStringLiteral("10"))) {
        const int factor = StrToInt(*answer);
        Current->Change({.StepFactor = true}, [factor](Net& net) { net.SetStepFactor(factor); });
    }
}

std::optional<PreparedMessage>
TZOLTEGUI::BuildText(const std::function<std::string(const std::atomic<bool>& cancel)>& build) {
    return PrepareInBackground(*Work, build);
}

void TZOLTEGUI::ZeigeMatrix1Click() {
    const Net& net = Network();
    if (auto message = BuildText([&net](const std::atomic<bool>&) { return net.StateText(); }))
        ShowMessage(std::move(*message));
}

void TZOLTEGUI::ZeigeMatrixvonFundamentalmuster1Click() {
    const auto answer = TypedAnswer(QStringLiteral("Welches Fundamentalmuster möchten Sie sehen?"));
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

void TZOLTEGUI::N1Schritt1Click() {
    Net::StepDone done;
    Current->Change({.State = true}, [&done](Net& net) { done = net.RandomStep(); });
    Editor->ShowMark(StepMark{done.Neuron, done.Flipped});
}

void TZOLTEGUI::BILD1Click() {
    if (!OPD)
        OPD = new OpenPictureDialog(this);
    if (OPD->Execute() && !OPD->FileName().isEmpty())
        ImportPicture(OPD->FileName());
}

void TZOLTEGUI::ImportPicture(const QString& fileName) {
    // The preview's picture when the file is still the one it was read from.
    std::optional<QImage> picture = OPD ? OPD->PreviewPicture(fileName) : std::nullopt;
    if (!picture && !(picture = ReadPictureInBackground(*Work, *PictureForm, fileName)))
        return;
    PictureForm->SetPicture(std::move(*picture));
    // The network is asked after: without one the picture is loaded and the command fails.
    Current->Change({.State = true}, [this](Net& net) { SetStateFromPicture(net, *PictureForm); });
}

void TZOLTEGUI::Netzspeichernunter1Click() {
    SaveNetAs(this, *Work, Network(), Current->FieldSize());
}

void TZOLTEGUI::Netzffnen1Click() {
    if (const std::optional<QString> fileName = AskNetFileToOpen(this))
        ReadAndShowNet(*fileName);
}

void TZOLTEGUI::ZustandalsBildspeichern1Click() {
    SaveStateAsPicture(this, Network(), Image->Surface());
}

void TZOLTEGUI::OpenNetFile(const QString& fileName) {
    Reported(&TZOLTEGUI::ReadAndShowNet, OpenStep)(fileName);
}

void TZOLTEGUI::ReadAndShowNet(const QString& fileName) {
    OpenedNet opened = ReadNetInBackground(*Work, fileName);
    // Laid out as MakeNet lays out a network of its own, or nothing changes.
    ShowNet(std::move(opened.Network), opened.FieldSize);
    ShowPanels({Panel::Patterns, Panel::StepFactor, Panel::Threshold}, true);
}

void TZOLTEGUI::dragEnterEvent(QDragEnterEvent* event) {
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
    QMetaObject::invokeMethod(
        this, [work = Reported(command, step), fileName] { work(fileName); }, Qt::QueuedConnection);
}

void TZOLTEGUI::Analyseanzeigen1Click() {
    Feed->Open();
}

void TZOLTEGUI::Zustandstren1Click() {
    if (const auto answer = TypedAnswer(
            QStringLiteral("Wie viel Prozent der Neuronen sollen umgeschaltet werden? (0 bis 100)"),
            QStringLiteral("10"))) {
        const double percent = StrToFloat(*answer);
        Current->Change({.State = true},
                        [&](Net& net) { Distort(net, percent, Current->LabRandom()); });
    }
}

void TZOLTEGUI::Propagierebisstabil1Click() {
    Current->RequireNetwork(); // without a network the lab's generator is not yet seeded
    RunInBackground(*Work, *Current, QStringLiteral("Propagiere bis stabil ..."),
                    RunLength::UntilStable, DrawFrom(Current->LabRandom()));
}

void TZOLTEGUI::Kapazittsexperiment1Click() {
    // The user's network only lends its size and its patterns, copied.
    const Net* net = Current->Find();
    CapacityDialog dialog(
        this, net ? net->HighX() + 1 : 20, net ? net->HighY() + 1 : 20,
        std::make_shared<const std::vector<std::vector<int>>>(CopiedPatterns(net)));
    PlaceWindow(dialog, *this, true);
    // Shown, the dialog may still grow to fit its table and chart.
    QTimer::singleShot(0, &dialog, [this, &dialog] { PlaceWindow(dialog, *this, false); });
    dialog.exec();
}

void TZOLTEGUI::Phasendiagramm1Click() {
    if (!PhaseForm) {
        // The user's network only lends its size.
        const Net* net = Current->Find();
        PhaseForm = new PhaseDialog(this, net ? net->HighX() + 1 : 20, net ? net->HighY() + 1 : 20);
        PhaseForm->setAttribute(Qt::WA_DeleteOnClose);
    }
    OpenBeside(*PhaseForm, *this, !PhaseForm->testAttribute(Qt::WA_Moved));
}

void TZOLTEGUI::Propagieresynchron1Click() {
    SweepInBackground(*Work, *Current);
}

void TZOLTEGUI::SetzeMischzustand1Click() {
    if (const auto answer =
            TypedAnswer(QStringLiteral("Welche Fundamentalmuster sollen gemischt werden? "
                                       "(Nummern durch Leerzeichen getrennt, z. B. 0 1 2)"))) {
        SetMixture(*Current, *answer);
        Feed->Open();
    }
}

void TZOLTEGUI::Einzugsbereich1Click() {
    const Net& net = Network();
    if (net.PatternHigh() < 0)
        throw std::out_of_range("no patterns to return to");
    if (!Basin) {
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
    const auto answer =
        TypedAnswer(QStringLiteral("Welche Buchstaben sollen Fundamentalmuster werden? "
                                   "(ein Muster je Zeichen)"));
    if (!answer)
        return;
    Current->Change({.Patterns = true}, [&](Net& net) {
        if (!ReplaceByLetters(*Work, net, Text(*answer)))
            return false;
        Current->NameLetters(Graphemes(Text(*answer)), PackPatterns(net));
        return true;
    });
}

void TZOLTEGUI::Zufallsmuster1Click() {
    if (const auto answer =
            TypedAnswer(QStringLiteral("Wie viele Zufallsmuster möchten Sie? (jedes Neuron "
                                       "mit Wahrscheinlichkeit 1/2 aktiv)"))) {
        const int count = StrToInt(*answer);
        Current->Change({.Patterns = true}, [&](Net& net) {
            return ReplaceByRandom(*Work, net, count, Current->LabRandom());
        });
    }
}

void TZOLTEGUI::PropagierebeiTemperatur1Click() {
    if (const auto answer =
            TypedAnswer(QStringLiteral("Bei welcher Temperatur T soll propagiert werden? (T ab 0)"),
                        Text(FloatToStr(0.5)))) {
        const double t = StrToFloat(*answer);
        Current->RequireNetwork(); // without a network the lab's generator is not yet seeded
        RunAtTemperatureInBackground(*Work, *Current, t, Current->LabRandom());
    }
}

void TZOLTEGUI::AlleNeuroneninaktiv1Click() {
    Current->Change({.State = true}, [](Net& net) { net.DeactivateAll(); });
}

void TZOLTEGUI::LerneGewichtenachRegel1Click() {
    Net& net = Network();
    // Asked before the dialog, which would ask in vain.
    if (net.PatternHigh() < 0)
        throw std::out_of_range("no patterns to learn from");
    RuleDialog dialog(this, LastRule, net.NeuronCount());
    ShowLarge(dialog, LargeDisplay());
    if (dialog.exec() != QDialog::Accepted)
        return;
    LastRule = dialog.Rule();
    LearnInBackground(*Work, *Current, LastRule);
}

} // namespace ormasto
