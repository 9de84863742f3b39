// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Netz.h"
#include "ui/mainwindow/StatusPanels.h"
#include "ui/session/UndoHistory.h"
#include "ui/widgets/ShowMessage.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

class QDragEnterEvent;
class QAction;
class QDropEvent;
class QMenu;

namespace ormasto {

class AnalysisFeed;
class BackgroundWork;
class BasinDialog;
class GridImage;
class OpenPictureDialog;
class PhaseDialog;
class ReplayWindow;
class SeededRandom;
class Session;
class TErstelleHopfieldNetzGUI;
class TImageForm1;

/* The main window: the grid view of the current network, the status bar, the menu with every
   command, and the error report for what escapes a handler. It owns the session (the network,
   its field size and last run) and the hidden picture form. Cell (x, y) counts from 0.

   "Propagiere", both commands that learn the weights, the texts of the three "Zeige ..." commands
   and the reading of a picture run in the background (BackgroundWork); the others, "Ein Schritt"
   among them, run in their handler. While background work runs it alone owns the
   network: the window takes no input and only repaints the grid from its surface, which the
   work does not change. Of this class only the repaint and Work() are safe meanwhile; every
   other call waits until the command's handler has returned.

   The commands under "Extras" draw from a generator of their own, never from the application's,
   so that they change nothing of what "Ein Schritt" and "Propagiere" draw. The analysis window
   follows the session: every command, click and run that changes the network says so there. */
class TZOLTEGUI : public QMainWindow {
    Q_OBJECT

public:
    explicit TZOLTEGUI(QWidget* parent = nullptr);
    ~TZOLTEGUI() override;

    /* Builds a network and a white grid of X columns and Y rows of fieldSize-pixel cells. Throws
       before anything changes when the network or the surface cannot be had. */
    void MakeNet(int X, int Y, int fieldSize);
    /* Paints the interior of cell (x, y) white for s = -1, blue for s = +1; nothing otherwise. */
    void setzeFeld(int x, int y, int s);
    /* Paints every cell from the network's state. */
    void AktMuster();
    /* Flips the pressed cell and its neuron, the neuron first. */
    void ImageMouseDown(int x, int y);
    /* A press flips its cell as ImageMouseDown does; every further cell that the drag enters
       then gets the state that the pressed cell received, by the same flip. The whole drag is
       one step of the history. */
    void PressCell(int x, int y);
    void DragCell(int x, int y);
    void EndDrag() noexcept;
    /* The neuron marked on the grid and named in the analysis window; none: no mark. */
    void ShowMark(std::optional<StepMark> mark) noexcept;

    /* The background work of the commands; busy while one of them waits for it. */
    BackgroundWork& Work() const { return *Worker; }

    /* Tells the user that a command failed: a StorageError by its own message, any other error
       by the one error report. The window receives every error that escapes an event handler of
       the program's application object. */
    void ApplicationEvents1Exception(QObject* Sender, const std::exception_ptr& E);

    /* The picture form, alive as long as the window; it keeps the last picture loaded. */
    TImageForm1& ImageForm1();
    /* The dialog of the running "Erstelle Hopfield Netz ..." command; nullptr otherwise. */
    TErstelleHopfieldNetzGUI* ErstelleHopfieldNetzGUI() const;

    void ber1Click();
    void Ende1Click();
    void ErstelleHopfieldNetz1Click();
    void InitialisereFundamentalmuster1Click();
    void SetzeSchwellwertfralleNeuronen1Click();
    void SetzeSchwellwertfreinNeuron1Click();
    void SetzealsFundamentalmuster1Click();
    void ZeigeMustervonFundamentalmuster1Click();
    /* Pattern k into the state and the grid, as "Zeige Muster von Fundamentalmuster ..." does;
       also from a double click on its row in the analysis window. */
    void ShowPattern(int k);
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
    /* OpenNetFile as a command, once the event loop runs: for the file named at start. */
    void OpenNetFileLater(const QString& fileName);

    /* "Extras" */
    void Analyseanzeigen1Click();
    /* Flips the share of the neurons that the user types, in percent, chosen at random. */
    void Zustandstren1Click();
    /* Random updates until the state is stable, at most 1000 * N of them. */
    void Propagierebisstabil1Click();
    void Kapazittsexperiment1Click();
    /* Synchronous sweeps until a fixed point or a 2-cycle, at most MostSweeps. */
    void Propagieresynchron1Click();
    /* The state set to the mixture of the patterns typed, and the analysis opened on it. */
    void SetzeMischzustand1Click();
    /* Opens the basin dialog beside the window, or brings it up where it is open already;
       without a network or patterns the error report. */
    void Einzugsbereich1Click();
    /* Opens the phase diagram beside the window, or brings forward the one open. */
    void Phasendiagramm1Click();
    /* The replay window "Ablauf" of the last run. */
    void Ablaufabspielen1Click();
    /* Replace every pattern, as "Initialisere Fundamentalmuster ..." does: by one pattern for
       each character of the text typed, or by as many random patterns as typed. */
    void BuchstabenalsMuster1Click();
    void Zufallsmuster1Click();
    /* Learns the weights by the rule chosen in the dialog "Lernregel", which opens on the choice
       made last in this run of the program. */
    void LerneGewichtenachRegel1Click();
    /* StepFactor * N updates at the temperature asked for, drawn from the lab's generator. */
    void PropagierebeiTemperatur1Click();
    /* Return the window to the state before (after) the step that "Rückgängig" ("Wiederholen")
       names; nothing while there is none or background work runs. The items are disabled then. A
       state that cannot be restored for want of memory is told, and nothing changes. */
    void Rckgngig1Click();
    void Wiederholen1Click();
    /* Every neuron -1. */
    void AlleNeuroneninaktiv1Click();

    /* Every change that a command or a click makes to the network, a step each. */
    const UndoHistory& History() const { return *Steps; }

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
    /* The analysis window, fed by the session; a double click on a pattern shows it. */
    void CreateAnalysis();
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption,
                     void (TZOLTEGUI::*handler)(), const QKeySequence& key = QKeySequence());
    /* The handler as a slot whose errors go to the error report before they reach Qt's frames,
       which are not exception-safe; what it changes of the network is a step of the history
       named `step`, none where that is empty. */
    template <class... Args>
    auto Reported(void (TZOLTEGUI::*handler)(Args...), const QString& step = QString());
    /* OpenNetFile as a command: what fails escapes to the caller's report. */
    void ReadAndShowNet(const QString& fileName);
    /* The command on the file from the event loop, reported and recorded as a menu command is. */
    void Later(void (TZOLTEGUI::*command)(const QString&), const QString& step,
               const QString& fileName);
    /* Lays out the window, a white grid at fieldSize and the panels of its size for the network,
       which then becomes the current one; throws before anything changes when the grid's
       surface cannot be had. */
    void ShowNet(std::unique_ptr<Net> net, int fieldSize);
    void FitToGrid(QSize grid);
    /* The grid, its size and the five panels as the state has them, the network made current;
       throws before anything changes when a copy or the grid cannot be had. */
    void Restore(const WindowState& state);
    /* Restore as undo and redo do it: a failure for want of memory is told in its message. */
    bool RestoreStep(const WindowState* state);
    void ShowUndoItems();

    /* The panels from the current network, as StatusPanels::Show writes them. */
    void ShowPanels(std::initializer_list<Panel> panels, bool asOpened = false);
    /* The current network; throws while there is none. */
    Net& Network();
    /* A press on a grid without cells fails, like every use of a missing network. */
    void NoCellPressed();
    void ShowCellToolTip(QPoint position, QPoint globalPosition);
    /* The message of the text that build makes, made in the background; none when cancelled. */
    std::optional<PreparedMessage>
    BuildText(const std::function<std::string(const std::atomic<bool>& cancel)>& build);
    /* The generator of the commands under "Extras", seeded from the clock at its first use. */
    SeededRandom& LabRandom();

    Session* Current = nullptr;
    std::unique_ptr<TImageForm1> PictureForm;
    OpenPictureDialog* OPD = nullptr;                // created on first use, kept for the whole run
    QPointer<TErstelleHopfieldNetzGUI> CreateDialog; // empty again once the dialog is gone
    QPointer<BasinDialog> Basin;                     // empty again once it is closed
    QPointer<PhaseDialog> PhaseForm;                 // empty again once the dialog is gone

    GridImage* Image = nullptr;
    BackgroundWork* Worker = nullptr;
    // Where "Propagiere" draws its neurons; empty: the application's generator. A test sets it
    // to repeat a run.
    NeuronDraw RunDraw;
    StatusPanels* Status = nullptr;

    AnalysisFeed* Analysis = nullptr;
    ReplayWindow* Replay = nullptr;
    UndoHistory* Steps = nullptr;
    QAction* Rckgngig1 = nullptr;
    QAction* Wiederholen1 = nullptr;
    std::unique_ptr<SeededRandom> ExtrasRandom;
    LearningRule LastRule;        // as the dialog "Lernregel" last read it
    std::optional<int> DragState; // what a drag gives its cells; none between drags
    bool DragOpen = false;        // a drag's step has begun in the history
    std::optional<StepMark> Mark; // as ShowMark showed it last
};

} // namespace ormasto
