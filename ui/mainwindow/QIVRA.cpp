// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/QIVRA.h"

#include "import/ImageGUI.h"
#include "lab/Dynamics.h"
#include "model/Netz.h"
#include "model/RuleTable.h"
#include "platform/Memory.h"
#include "platform/NumberText.h"
#include "ui/analysis/AnalysisFeed.h"
#include "ui/analysis/AnalysisWindow.h"
#include "ui/commands/FileDrops.h"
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

#include <QMenuBar>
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

/* What "Zeige Gewichtsmatrix w" says of a dense memory, whose energy is no sum over pairs. */
QString DenseMemoryText(const LearningRule& rule, int neurons) {
    return QStringLiteral("Ein dichtes Gedächtnis hat keine paarweisen Gewichte. Seine Energie "
                          "ist E = −Σ F(m), ") +
           Text(EntryOf(rule).EnergyText(rule, neurons)) + QLatin1Char('.');
}

} // namespace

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
    Steps->SetRestorer([this](const WindowState& state) { Restore(state); });
    CreateImage();
    CreateMenu();
    Status = new StatusPanels(this, StatusBarHeight);
    setStatusBar(Status);
    // After the drop has ended, so that no message box opens while the drag source waits.
    auto* drops = new FileDrops(*this);
    connect(drops, &FileDrops::NetFileDropped, this, &TZOLTEGUI::OpenNetFileLater);
    connect(drops, &FileDrops::PictureDropped, this, [this](const QString& fileName) {
        Later(&TZOLTEGUI::ImportPicture, QStringLiteral("Lade Bild in Matrix"), fileName);
    });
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

void TZOLTEGUI::ConnectItem(QAction* item, void (TZOLTEGUI::*handler)(), const QString& step,
                            Keeps keeps) {
    connect(item, &QAction::triggered, this, Reported(handler, step, keeps));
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
    if (Editor->Restore(state))
        FitToGrid(*this, Image->size(), StartWidth, StatusBarHeight);
    Status->ShowTexts(state.Panels);
}

void TZOLTEGUI::Rckgngig1Click() {
    UndoStep(*Steps, *Work);
}

void TZOLTEGUI::Wiederholen1Click() {
    RedoStep(*Steps, *Work);
}

void TZOLTEGUI::NoCellPressed() {
    throw std::domain_error("no cells at this field size");
}

void TZOLTEGUI::ApplicationEvents1Exception(QObject*, const std::exception_ptr& E) {
    ShowError(E);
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
    if (const auto count = TypedInt(QStringLiteral("Wieviele Fundamentalmuster möchten Sie?")))
        Current->Change({.Patterns = true}, [&](Net& net) { net.InitPatterns(*count); });
}

void TZOLTEGUI::SetzeSchwellwertfralleNeuronen1Click() {
    if (const auto threshold =
            TypedFloat(QStringLiteral("Welchen Schwellwert sollen alle Neuronen annehmen?"),
                       QStringLiteral("0")))
        Current->Change({.Threshold = true}, [&](Net& net) { net.SetAllThresholds(*threshold); });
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
    if (const auto k = TypedInt(
            QStringLiteral("Als welches Fundamentalmuster soll das aktuelle Muster gesetzt werden? "
                           "(Fund.Muster werden von 0 an gezählt!)")))
        Current->Change({}, [&](Net& net) { net.StorePattern(*k); });
}

void TZOLTEGUI::ZeigeMustervonFundamentalmuster1Click() {
    if (const auto k = TypedInt(QStringLiteral("Welches Fundamentalmuster möchten Sie sehen? "
                                               "(Fund.Muster werden von 0 an gezählt!)")))
        ShowPattern(*k);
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
    if (const auto factor = TypedInt(
            QStringLiteral("Wie viele Schritte sollen bei der Propagierung durchgeführt werden? "
                           "(Die Eingabe wird noch mit der Neuronenanzahl multipliziert."),
            QStringLiteral("10")))
        Current->Change({.StepFactor = true}, [&](Net& net) { net.SetStepFactor(*factor); });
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
    const auto k = TypedInt(QStringLiteral("Welches Fundamentalmuster möchten Sie sehen?"));
    if (!k)
        return;
    const Net& net = Network();
    if (auto message = BuildText([&](const std::atomic<bool>&) { return net.PatternText(*k); }))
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
    if (const auto percent = TypedFloat(
            QStringLiteral("Wie viel Prozent der Neuronen sollen umgeschaltet werden? (0 bis 100)"),
            QStringLiteral("10")))
        Current->Change({.State = true},
                        [&](Net& net) { Distort(net, *percent, Current->LabRandom()); });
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
    ExecBeside(dialog, *this);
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
    if (const auto answer = TypedAnswer(QStringLiteral("Welche Buchstaben sollen Fundamentalmuster "
                                                       "werden? (ein Muster je Zeichen)")))
        ReplaceByLetters(*Work, *Current, Text(*answer));
}

void TZOLTEGUI::Zufallsmuster1Click() {
    if (const auto count = TypedInt(QStringLiteral("Wie viele Zufallsmuster möchten Sie? (jedes "
                                                   "Neuron mit Wahrscheinlichkeit 1/2 aktiv)")))
        ReplaceByRandom(*Work, *Current, *count);
}

void TZOLTEGUI::PropagierebeiTemperatur1Click() {
    const auto t =
        TypedFloat(QStringLiteral("Bei welcher Temperatur T soll propagiert werden? (T ab 0)"),
                   Text(FloatToStr(0.5)));
    if (!t)
        return;
    Current->RequireNetwork(); // without a network the lab's generator is not yet seeded
    RunAtTemperatureInBackground(*Work, *Current, *t, Current->LabRandom());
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
