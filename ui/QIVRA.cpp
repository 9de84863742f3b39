// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QIVRA.h"

#include "import/ImageGUI.h"
#include "model/Netz.h"
#include "platform/Memory.h"
#include "platform/NumberText.h"
#include "platform/Random.h"
#include "ui/ErstelleHopfieldNetz.h"
#include "ui/GridArea.h"
#include "ui/GridImage.h"
#include "ui/InputBox.h"
#include "ui/OpenPictureDialog.h"
#include "ui/OrmastoApplication.h"
#include "ui/SchwellwertSetzenGUI.h"
#include "ui/ShowMessage.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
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

TZOLTEGUI::TZOLTEGUI(QWidget* parent)
    : QMainWindow(parent), PictureForm(std::make_unique<TImageForm1>()) {
    setObjectName("ZOLTEGUI");
    setWindowTitle("QIVRA");
    // The small form font that the status panels' fixed widths were made for.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    CreateImage();
    CreateMenu();
    CreateStatusBar();
    move(123, 193);
    resize(StartWidth, menuBar()->heightForWidth(StartWidth) + StartHeight);
    if (auto* application = qobject_cast<OrmastoApplication*>(QCoreApplication::instance()))
        connect(application, &OrmastoApplication::Exception, this,
                &TZOLTEGUI::ApplicationEvents1Exception);
}

TZOLTEGUI::~TZOLTEGUI() = default;

TImageForm1& TZOLTEGUI::ImageForm1() {
    return *PictureForm;
}

TErstelleHopfieldNetzGUI* TZOLTEGUI::ErstelleHopfieldNetzGUI() const {
    return CreateDialog;
}

template <class... Args> auto TZOLTEGUI::Reported(void (TZOLTEGUI::*handler)(Args...)) {
    // An error passing through Qt's signal and event dispatch would leak its locals and could
    // leave a menu half-closed; the report from notify() stays as the last resort.
    return [this, handler](Args... args) {
        try {
            (this->*handler)(args...);
        } catch (...) {
            ApplicationEvents1Exception(sender(), std::current_exception());
        }
    };
}

void TZOLTEGUI::CreateImage() {
    auto* Client = new GridArea(this);
    Client->setObjectName("Client");
    Image = Client->Image();
    Image->setObjectName("Image");
    Image->installEventFilter(this);
    connect(Image, &GridImage::CellPressed, this, Reported(&TZOLTEGUI::ImageMouseDown));
    connect(Image, &GridImage::PressedWithoutCells, this, Reported(&TZOLTEGUI::NoCellPressed));
    setCentralWidget(Client);
}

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

    QAction* N5 = MainMenu1->addAction("----------");
    N5->setObjectName("N5");
    N5->setEnabled(false);
    QAction* N1Schritt1 = MainMenu1->addAction("Ein Schritt");
    N1Schritt1->setObjectName("N1Schritt1");
    connect(N1Schritt1, &QAction::triggered, this, Reported(&TZOLTEGUI::N1Schritt1Click));
}

void TZOLTEGUI::CreateStatusBar() {
    auto* myStatusBar = new QStatusBar(this);
    myStatusBar->setObjectName("myStatusBar");
    myStatusBar->setSizeGripEnabled(false);
    myStatusBar->setFixedHeight(StatusBarHeight);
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

void TZOLTEGUI::SetPanel(int panel, const QString& text) {
    Panels.at(panel)->setText(text);
}

Net& TZOLTEGUI::Network() {
    if (!CurrentNet)
        throw std::logic_error("no network yet");
    return *CurrentNet;
}

void TZOLTEGUI::MakeNet(int X, int Y) {
    // Everything that can fail comes first, so that a failure leaves network and grid as they
    // were; the cheap test of the size before the network's large allocation.
    GridImage::SurfaceSize(X, Y, FieldSize);
    auto net = std::make_unique<Net>(X, Y);
    Image->SetGrid(X, Y, FieldSize);

    CurrentNet = std::move(net);
    FitToGrid(Image->size());
    SetPanel(0, "Neuronen: " + Text(IntToStr(CurrentNet->NeuronCount())));
    SetPanel(3, "Feldgröße " + Text(IntToStr(FieldSize)));
}

void TZOLTEGUI::FitToGrid(QSize grid) {
    // A window 600 pixels wide from frame to frame is the narrowest the grid gets. A grid that
    // does not fit the screen is scrolled in a window as large as the screen allows.
    const QSize frame = frameGeometry().size() - geometry().size();
    const int narrowest = std::max(StartWidth - frame.width(), 0);
    const QRect screenArea = screen()->availableGeometry();
    const int chrome =
        menuBar()->heightForWidth(std::max(grid.width(), narrowest)) + StatusBarHeight;
    const QSize room = screenArea.size() - frame - QSize(0, chrome);
    const QSize area = static_cast<GridArea*>(centralWidget())->SizeFor(grid, room);
    const int width = std::max(area.width(), narrowest);
    resize(width, menuBar()->heightForWidth(width) + area.height() + StatusBarHeight);
    // Moved only as far as it takes to bring the whole window onto the screen.
    const QSize outer = size() + frame;
    const int left =
        std::max(screenArea.left(), std::min(x(), screenArea.right() + 1 - outer.width()));
    const int top =
        std::max(screenArea.top(), std::min(y(), screenArea.bottom() + 1 - outer.height()));
    if (QPoint(left, top) != pos())
        move(left, top);
}

void TZOLTEGUI::setzeFeld(int x, int y, int s) {
    if (s == -1 || s == 1)
        Image->PaintCell(x, y, s == 1);
}

void TZOLTEGUI::AktMuster() {
    const Net& net = Network();
    Image->PaintCells([&net](int x, int y) { return net.GetNeuron(x, y); });
}

void TZOLTEGUI::ImageMouseDown(int x, int y) {
    const bool active = Image->IsActive(x, y);
    // The neuron first, counted from 1: when it fails the picture still shows the state.
    Network().ToggleNeuron(x + 1, y + 1);
    Image->PaintCell(x, y, !active);
}

void TZOLTEGUI::NoCellPressed() {
    throw std::domain_error("no cells at this field size");
}

bool TZOLTEGUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        ShowCellToolTip(help->pos(), help->globalPos());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TZOLTEGUI::ShowCellToolTip(QPoint position, QPoint globalPosition) {
    const auto cell = Image->CellAt(position);
    if (!CurrentNet || !cell) {
        QToolTip::hideText();
        return;
    }
    const int number = cell->x() + cell->y() * Image->Columns();
    QToolTip::showText(
        globalPosition,
        QString("Neuron Nr. %1 (x %2, y %3)").arg(number).arg(cell->x()).arg(cell->y()), Image,
        Image->CellInterior(cell->x(), cell->y()));
}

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
    if (!answer)
        return;
    const int count = StrToInt(*answer);
    Net& net = Network();
    net.InitPatterns(count);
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
    net.RecallPattern(k);
}

void TZOLTEGUI::LerneGewichteausFundamentalmustern1Click() {
    Network().LearnWeights();
}

void TZOLTEGUI::Propagiere1Click() {
    Net& net = Network();
    Randomize();
    net.Propagate();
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
    SetPanel(2, "Prop.Schritte: " + Text(IntToStr(net.GetStepFactor())) + " * NA");
}

void TZOLTEGUI::ZeigeMatrix1Click() {
    ShowMessage(Text(Network().StateText()));
}

void TZOLTEGUI::ZeigeMatrixvonFundamentalmuster1Click() {
    const auto answer = Ask("Welches Fundamentalmuster möchten Sie sehen?", "");
    if (!answer)
        return;
    const int k = StrToInt(*answer);
    ShowMessage(Text(Network().PatternText(k)));
}

void TZOLTEGUI::ZeigeGewichtsmatrixw1Click() {
    const Net& net = Network();
    // While the box opens the text is held as built, as a QString (two bytes a character) and
    // in the box's document (two more); a text beyond the memory fails here, not in an
    // out-of-memory kill.
    constexpr std::uint64_t BytesPerCharacter = 6;
    constexpr std::uint64_t Largest = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t characters = net.WeightTextSize();
    RequireMemory(characters > Largest / BytesPerCharacter ? Largest
                                                           : characters * BytesPerCharacter);
    const QString text = Text(net.WeightText());
    ShowMessage(text);
}

void TZOLTEGUI::N1Schritt1Click() {
    Network().RandomStep();
    AktMuster();
}

void TZOLTEGUI::BILD1Click() {
    if (!OPD)
        OPD = new OpenPictureDialog(this);
    if (!OPD->Execute())
        return;
    const QString fileName = OPD->FileName();
    if (fileName.isEmpty())
        return;
    PictureForm->LoadFromFile(fileName);
    // The network is asked first: without one the picture is loaded and the command fails.
    const int netHighX = Network().HighX();
    const int mx = std::min(PictureForm->ImageHighX(), netHighX);
    const int netHighY = Network().HighY();
    const int my = std::min(PictureForm->ImageHighY(), netHighY);
    for (int x = 0; x <= mx; ++x)
        for (int y = 0; y <= my; ++y)
            CurrentNet->SetNeuron(x, y, PictureForm->PixelToState(x, y));
    AktMuster();
}

} // namespace ormasto
