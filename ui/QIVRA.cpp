#include "ui/QIVRA.h"

#include "platform/Memory.h"
#include "platform/NumberText.h"
#include "ui/GridImage.h"
#include "ui/ShowMessage.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolTip>

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace ormasto {

TZOLTEGUI* ZOLTEGUI = nullptr;

namespace {

constexpr QRgb White = 0xffffffffu;
constexpr QRgb Blue = 0xff0000ffu;
constexpr QRgb Black = 0xff000000u;

constexpr int StatusBarHeight = 17;
constexpr int StartWidth = 600;
constexpr int StartHeight = 300;
// X11 cannot show a window side beyond this, and Qt's raster painting has the same limit.
constexpr std::int64_t LargestSide = 32767;

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QSize SurfaceSize(int X, int Y, int fs) {
    const std::int64_t width = static_cast<std::int64_t>(X) * fs;
    const std::int64_t height = static_cast<std::int64_t>(Y) * fs;
    if (width > LargestSide || height > LargestSide)
        throw std::length_error("grid surface too large to show");
    return QSize(static_cast<int>(std::max<std::int64_t>(width, 0)),
                 static_cast<int>(std::max<std::int64_t>(height, 0)));
}

/* A white surface with the grid lines of fs-pixel cells: one black line after every column
   and every row; the lines after the last ones fall outside. */
QImage GridSurface(QSize size, int fs) {
    const std::uint64_t bytes = std::uint64_t{4} * size.width() * size.height();
    if (bytes > AvailableMemory())
        throw std::bad_alloc();
    QImage surface(size, QImage::Format_RGB32);
    if (bytes > 0 && surface.isNull())
        throw std::bad_alloc();
    surface.fill(White);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(surface.scanLine(y));
        if (y > 0 && y % fs == 0)
            std::fill_n(line, size.width(), Black);
        else
            for (int x = fs; x < size.width(); x += fs)
                line[x] = Black;
    }
    return surface;
}

} // namespace

TZOLTEGUI::TZOLTEGUI(QWidget* parent) : QMainWindow(parent) {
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
}

TZOLTEGUI::~TZOLTEGUI() {
    if (ZOLTEGUI == this)
        ZOLTEGUI = nullptr;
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
    auto* client = new QWidget(this);
    client->setObjectName("Client");
    Image = new GridImage(client);
    Image->setObjectName("Image");
    Image->move(0, 0);
    Image->installEventFilter(this);
    connect(Image, &GridImage::MouseDown, this, Reported(&TZOLTEGUI::ImageMouseDown));
    setCentralWidget(client);
}

QAction* TZOLTEGUI::AddItem(QMenu* menu, const char* name, const QString& caption,
                            void (TZOLTEGUI::*handler)()) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    if (handler)
        connect(item, &QAction::triggered, this, Reported(handler));
    return item;
}

void TZOLTEGUI::CreateMenu() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");

    QMenu* DESK1 = MainMenu1->addMenu("DESK");
    DESK1->setObjectName("DESK1");
    AddItem(DESK1, "Ende1", "Ende", &TZOLTEGUI::Ende1Click);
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
    if (!NetCreated)
        throw std::logic_error("no network yet");
    return *CurrentNet;
}

void TZOLTEGUI::MakeNet(int X, int Y) {
    const int fs = std::max(FieldSize, 0);
    // Everything that can fail comes first, so that a failure leaves network and grid as they
    // were; the cheap test of the size before the network's large allocation.
    const QSize size = SurfaceSize(X, Y, fs);
    auto net = std::make_unique<Net>(X, Y);
    QImage surface = GridSurface(size, fs);

    CurrentNet = std::move(net);
    NetCreated = true;
    Image->SetSurface(std::move(surface));
    FitToGrid(Image->size());
    SetPanel(0, "Neuronen: " + Text(IntToStr(CurrentNet->NeuronCount())));
    SetPanel(3, "Feldgröße " + Text(IntToStr(FieldSize)));
}

void TZOLTEGUI::FitToGrid(QSize grid) {
    // A window 600 pixels wide from frame to frame is the narrowest the grid gets.
    const int frame = frameGeometry().width() - geometry().width();
    const int width = std::max(grid.width(), std::max(StartWidth - frame, 0));
    resize(width, menuBar()->heightForWidth(width) + grid.height() + StatusBarHeight);
}

QRect TZOLTEGUI::CellInterior(int x, int y) const {
    if (FieldSize < 1)
        return {};
    // The first column and row have no line in front of them.
    const int left = x * FieldSize + (x > 0 ? 1 : 0);
    const int top = y * FieldSize + (y > 0 ? 1 : 0);
    return QRect(QPoint(left, top), QPoint((x + 1) * FieldSize - 1, (y + 1) * FieldSize - 1));
}

int TZOLTEGUI::pixToFeldx(int px) const {
    if (FieldSize < 1)
        throw std::domain_error("no cells at this field size");
    return px / FieldSize + 1;
}

int TZOLTEGUI::pixToFeldy(int py) const {
    if (FieldSize < 1)
        throw std::domain_error("no cells at this field size");
    return py / FieldSize + 1;
}

void TZOLTEGUI::setzeFeld(int x, int y, int s) {
    if (s != -1 && s != 1)
        return;
    Image->Fill(CellInterior(x, y), s == 1 ? Blue : White);
}

void TZOLTEGUI::AktMuster() {
    Net& net = Network();
    for (int x = 0; x <= net.HighX(); ++x)
        for (int y = 0; y <= net.HighY(); ++y)
            setzeFeld(x, y, net.GetNeuron(x, y));
}

void TZOLTEGUI::ImageMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint position) {
    const int column = pixToFeldx(position.x());
    const int row = pixToFeldy(position.y());
    const auto colour = Image->Pixel(position);
    if (colour != White && colour != Blue)
        return;
    // The neuron first: when it fails the picture still shows the state.
    Network().ToggleNeuron(column, row);
    Image->Fill(CellInterior(column - 1, row - 1), colour == White ? Blue : White);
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
    const auto colour = Image->Pixel(position);
    if (!NetCreated || FieldSize < 1 || (colour != White && colour != Blue)) {
        QToolTip::hideText();
        return;
    }
    const int x = pixToFeldx(position.x()) - 1;
    const int y = pixToFeldy(position.y()) - 1;
    const int number = x + y * (CurrentNet->HighX() + 1);
    QToolTip::showText(globalPosition,
                       QString("Neuron Nr. %1 (x %2, y %3)").arg(number).arg(x).arg(y), Image,
                       CellInterior(x, y));
}

void TZOLTEGUI::ApplicationEvents1Exception(QObject*, const std::exception_ptr&) {
    ShowMessage("Es ist ein Fehler aufgetreten: Haben Sie ein Netz initialisiert? Haben Sie "
                "*danach* Fundamentalmuster initialisiert?");
}

void TZOLTEGUI::Ende1Click() {
    close();
}

} // namespace ormasto
