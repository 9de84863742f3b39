// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Netz.h"

#include <QMainWindow>

#include <array>
#include <exception>
#include <memory>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;

namespace ormasto {

class GridImage;
class OpenPictureDialog;

/* The main window: the grid view of the current network, the status bar, the menu with every
   command, and the error report for what escapes a handler. Cell (x, y) counts from 0; only
   pixToFeldx and pixToFeldy answer 1-based, as ToggleNeuron takes them. */
class TZOLTEGUI : public QMainWindow {
    Q_OBJECT

public:
    explicit TZOLTEGUI(QWidget* parent = nullptr);
    ~TZOLTEGUI() override;

    /* Builds a network and a white grid of X columns and Y rows of FieldSize-pixel cells. Throws
       before anything changes when the network or the surface cannot be had. */
    void MakeNet(int X, int Y);
    /* Paints the interior of cell (x, y) white for s = -1, blue for s = +1; nothing otherwise. */
    void setzeFeld(int x, int y, int s);
    /* Paints every cell from the network's state. */
    void AktMuster();
    /* Flips the cell under the pointer and its neuron; a grid line changes nothing. */
    void ImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint position);
    /* The 1-based column and row of the cell that holds a pixel; the field size must be 1 or
       more. */
    int pixToFeldx(int px) const;
    int pixToFeldy(int py) const;
    /* The pixels of cell (x, y) that are not grid line; empty for a field size below 1. */
    QRect CellInterior(int x, int y) const;

    /* Tells the user that a command failed, whatever the error was. */
    void ApplicationEvents1Exception(QObject* Sender, const std::exception_ptr& E);

    void ber1Click();
    void Ende1Click();
    void ErstelleHopfieldNetz1Click();
    void InitialisereFundamentalmuster1Click();
    void SetzeSchwellwertfralleNeuronen1Click();
    void SetzeSchwellwertfreinNeuron1Click();
    void SetzealsFundamentalmuster1Click();
    void ZeigeMustervonFundamentalmuster1Click();
    void LerneGewichteausFundamentalmustern1Click();
    void Propagiere1Click();
    void SetzePropagierungsschrittzahl1Click();
    void ZeigeMatrix1Click();
    void ZeigeMatrixvonFundamentalmuster1Click();
    void ZeigeGewichtsmatrixw1Click();
    void N1Schritt1Click();
    /* Sets the state from the pure-black pixels of a picture file laid on the grid's top-left
       corner; a failure changes no neuron and no cell. */
    void BILD1Click();
    /* BILD1Click once the file is chosen: loads it and sets the state from it. */
    void ImportPicture(const QString& fileName);

    /* The menu "Extras". Saving needs a network; opening does not. No item draws from the
       application's random generator. */
    void Netzspeichernunter1Click();
    void Netzffnen1Click();
    void ZustandalsBildspeichern1Click();
    /* Replaces the network, the grid, the window's size and the five panels by those of the
       network file, as building that network by the menu would leave them. A file that cannot
       be opened shows its German message and changes nothing. */
    void OpenNetFile(const QString& fileName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /* A network file dropped on the window is opened, a picture file imported. */
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend struct WindowAccess;

    void CreateImage();
    void CreateMenu();
    void CreateExtrasMenu();
    void CreateStatusBar();
    void AddItem(QMenu* menu, const char* name, const QString& caption,
                 void (TZOLTEGUI::*handler)());
    /* The handler as a slot whose errors go to the error report before they reach Qt's frames,
       which are not exception-safe. */
    template <class... Args> auto Reported(void (TZOLTEGUI::*handler)(Args...));
    void FitToGrid(QSize grid);
    void SetPanel(int panel, const QString& text);
    /* The current network; throws while there is none. */
    Net& Network();
    void ShowCellToolTip(QPoint position, QPoint globalPosition);

    int FieldSize = 0;
    std::unique_ptr<Net> CurrentNet;
    OpenPictureDialog* OPD = nullptr; // created on first use, kept for the whole run
    bool NetCreated = false;

    GridImage* Image = nullptr;
    std::array<QLabel*, 5> Panels{};
};

/* The application's main window while it exists; the error report goes through it. */
extern TZOLTEGUI* ZOLTEGUI;

} // namespace ormasto
