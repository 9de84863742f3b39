// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/QIVRA.h"

#include "ui/session/UndoItems.h"
#include "ui/widgets/LargeDisplay.h"
#include "ui/widgets/WindowPlace.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace ormasto {

/* An item of a menu; a separator where it has no name. */
struct TZOLTEGUI::Item {
    // The menu lists below fill these fields by position, so their order here must stay as it is.
    // An empty {} in a list leaves Name null and so becomes a separator.
    const char* Name = nullptr;
    const char* Caption = nullptr;
    void (TZOLTEGUI::*Handler)() = nullptr;
    QKeySequence Key{};
    // Passed on to ConnectItem with the handler. In the lists below, "Analyse anzeigen" is the one
    // entry that sets it, to Keeps::Mark.
    Keeps Keeping = Keeps::Nothing;
};

// The menu is returned so that a caller can go on filling it after the list, as CreateExtrasMenu
// does with the undo items.
QMenu* TZOLTEGUI::AddMenu(const char* name, const QString& caption,
                          std::initializer_list<Item> items) {
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(name);
    AddItems(menu, items);
    return menu;
}

// Takes a QWidget because items go into the menu bar as well as into menus. The cast below holds
// only for a QMenu, so a list meant for the menu bar must contain no separator.
void TZOLTEGUI::AddItems(QWidget* menu, std::initializer_list<Item> items) {
    for (const Item& entry : items) {
        if (!entry.Name) {
            static_cast<QMenu*>(menu)->addSeparator();
            continue;
        }
        // The captions are UTF-8 bytes with umlauts, as in "Über ...", so they are decoded
        // explicitly before Qt shows them.
        const QString caption = QString::fromUtf8(entry.Caption);
        // The menu is the parent and deletes the action with itself; addAction() alone would not
        // take ownership.
        auto* item = new QAction(caption, menu);
        item->setObjectName(entry.Name);
        // An entry without a key has an empty sequence here, which means no shortcut.
        item->setShortcut(entry.Key);
        menu->addAction(item);
        ConnectItem(item, entry.Handler, caption, entry.Keeping);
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
    // A disabled entry without a handler, which parts the menus from "Ein Schritt" in the bar.
    // Entries stand in the order in which they are added, so it has to be made between the two.
    QAction* N5 = menuBar()->addAction(QStringLiteral("----------"));
    N5->setObjectName(QStringLiteral("N5"));
    N5->setEnabled(false);
    // This entry sits directly in the menu bar and runs on a click or F6 without opening a menu.
    // CreateExtrasMenu comes after it, which puts "Extras" to its right.
    AddItems(menuBar(), {{"N1Schritt1", "Ein Schritt", &TZOLTEGUI::N1Schritt1Click, Qt::Key_F6}});
    CreateExtrasMenu();
}

// Steps and Work are dereferenced for the undo items, so both must exist before the menus are
// built.
void TZOLTEGUI::CreateExtrasMenu() {
    // The list ends with {} on purpose: that separator stands between "Ablauf abspielen" and the
    // undo items, which are added one by one after it.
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
    // MakeUndoItems gets the menu but the actions are placed here, so the order of these calls
    // decides that undo stands above redo.
    Extras1->addAction(Undo.Undo);
    Undo.Undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Connected without a caption, unlike the items of AddItems, which hand theirs to ConnectItem.
    ConnectItem(Undo.Undo, &TZOLTEGUI::Rckgngig1Click);
    Extras1->addAction(Undo.Redo);
    // Redo answers to two shortcuts, Ctrl+Shift+Z and Ctrl+Y, which takes setShortcuts() instead
    // of the single key an Item can hold.
    Undo.Redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    ConnectItem(Undo.Redo, &TZOLTEGUI::Wiederholen1Click);
    // A second call of AddItems, because this item belongs below undo and redo; its closing {}
    // parts it from the display switch.
    AddItems(Extras1, {{"AlleNeuroneninaktiv1", "Alle Neuronen inaktiv",
                        &TZOLTEGUI::AlleNeuroneninaktiv1Click},
                       {}});
    QAction* GrosseDarstellung1 = Extras1->addAction(QStringLiteral("Große Darstellung"));
    GrosseDarstellung1->setObjectName(QStringLiteral("GrosseDarstellung1"));
    GrosseDarstellung1->setCheckable(true);
    // The check mark is set before the signal is connected, so that showing the present setting
    // does not run the switch over the windows.
    GrosseDarstellung1->setChecked(LargeDisplay());
    connect(GrosseDarstellung1, &QAction::toggled, this,
            [this](bool on) { SetLargeDisplayOfAll(*this, on); });
    // Only the undo item has a tooltip: why the history ends where it does.
    Extras1->setToolTipsVisible(true);
}

} // namespace ormasto
