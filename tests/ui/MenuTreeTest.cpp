// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/WindowFixture.h"

#include <QMenu>
#include <QMenuBar>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace ormasto {
namespace {

/* An entry of the menu bar: a menu with its items, or a command on the bar itself. */
struct BarEntry {
    const char* name; // the menu's object name, or the command's
    const char* caption;
    // Decides where the name is looked for: on the QMenu for a menu, on the action itself for a
    // command.
    bool isMenu;
    // The state of the entry on the bar; the state of a menu's items comes from DisabledAtStart.
    bool enabled;
    std::vector<std::pair<const char*, const char*>> items; // name and caption, "" = separator
};

/* The whole menu, in the bar's order: the one place to change when the menu changes. */
const BarEntry Bar[] = {
    {"DESK1",
     "DESK",
     true,
     true,
     {{"ber1", "Über ..."},
      {"", ""},
      {"BILD1", "Lade Bild in Matrix ..."},
      {"", ""},
      {"Ende1", "Ende"}}},
    {"Men1",
     "Init",
     true,
     true,
     {{"ErstelleHopfieldNetz1", "Erstelle Hopfield Netz ..."},
      {"InitialisereFundamentalmuster1", "Initialisere Fundamentalmuster ..."},
      {"", ""},
      {"SetzeSchwellwertfralleNeuronen1", "Setze Schwellwert für alle Neuronen ..."},
      {"SetzeSchwellwertfreinNeuron1", "Setze Schwellwert für ein Neuron ..."}}},
    {"Daten1",
     "Daten",
     true,
     true,
     {{"SetzealsFundamentalmuster1", "Setze als Fundamentalmuster ..."},
      {"ZeigeMustervonFundamentalmuster1", "Zeige Muster von Fundamentalmuster ..."},
      {"", ""},
      {"LerneGewichteausFundamentalmustern1", "Lerne Gewichte aus Fundamentalmustern"},
      {"Propagiere1", "Propagiere"},
      {"", ""},
      {"SetzePropagierungsschrittzahl1", "Setze Propagierungsschrittzahl ..."}}},
    {"Anzeige1",
     "Matrizen",
     true,
     true,
     {{"ZeigeMatrix1", "Zeige Matrix"},
      {"ZeigeMatrixvonFundamentalmuster1", "Zeige Matrix von Fundamentalmuster ..."},
      {"", ""},
      {"ZeigeGewichtsmatrixw1", "Zeige Gewichtsmatrix w"}}},
    {"N5", "----------", false, false, {}},
    {"N1Schritt1", "Ein Schritt", false, true, {}},
    // The commands added to the program, last, after "Ein Schritt".
    {"Extras1",
     "Extras",
     true,
     true,
     {{"Netzspeichernunter1", "Netz speichern unter ..."},
      {"Netzffnen1", "Netz öffnen ..."},
      {"ZustandalsBildspeichern1", "Zustand als Bild speichern ..."},
      {"", ""},
      {"Analyseanzeigen1", "Analyse anzeigen"},
      {"Zustandstren1", "Zustand stören ..."},
      {"Propagierebisstabil1", "Propagiere bis stabil"},
      {"Kapazittsexperiment1", "Kapazitätsexperiment ..."},
      {"", ""},
      {"BuchstabenalsMuster1", "Buchstaben als Muster ..."},
      {"Zufallsmuster1", "Zufallsmuster ..."},
      {"LerneGewichtenachRegel1", "Lerne Gewichte nach Regel ..."},
      {"", ""},
      {"PropagierebeiTemperatur1", "Propagiere bei Temperatur ..."},
      {"Propagieresynchron1", "Propagiere synchron"},
      {"SetzeMischzustand1", "Setze Mischzustand ..."},
      {"Einzugsbereich1", "Einzugsbereich ..."},
      {"Phasendiagramm1", "Phasendiagramm ..."},
      {"", ""},
      {"Ablaufabspielen1", "Ablauf abspielen"},
      {"", ""},
      {"Rckgngig1", "Rückgängig"},
      {"Wiederholen1", "Wiederholen"},
      {"AlleNeuroneninaktiv1", "Alle Neuronen inaktiv"},
      {"", ""},
      {"GrosseDarstellung1", "Große Darstellung"}}},
};

/* The items that have nothing to do at start: the history is empty. */
bool DisabledAtStart(const std::string& name) {
    // All other items must be enabled at start, even those that need a network: saving without
    // one, for example, answers with the error report instead of being greyed out.
    return name == "Rckgngig1" || name == "Wiederholen1";
}

/* The keys of the menu: those every editor has for undo and redo, and those of the commands a
   lecture runs most. */
QList<QKeySequence> KeysOf(const std::string& name) {
    // The lists are compared as a whole with QAction::shortcuts(), so both the number of keys and
    // their order count.
    if (name == "Rckgngig1")
        return {QKeySequence(Qt::CTRL | Qt::Key_Z)};
    // Two keys for one command. The first in the list is the primary one, which Qt shows beside
    // the caption, so swapping them changes the menu and fails the test.
    if (name == "Wiederholen1")
        return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};
    if (name == "Propagiere1")
        return {QKeySequence(Qt::Key_F5)};
    // This command sits on the bar itself, so its key is checked in the branch of MenuEntry for
    // entries without a menu.
    if (name == "N1Schritt1")
        return {QKeySequence(Qt::Key_F6)};
    if (name == "Propagierebisstabil1")
        return {QKeySequence(Qt::SHIFT | Qt::Key_F5)};
    if (name == "Netzspeichernunter1")
        return {QKeySequence(Qt::CTRL | Qt::Key_S)};
    if (name == "Netzffnen1")
        return {QKeySequence(Qt::CTRL | Qt::Key_O)};
    if (name == "Analyseanzeigen1")
        return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)};
    // An empty list is an expectation too: an item that gains a shortcut fails until the key is
    // entered here.
    return {};
}

using MenuBar = WindowTest;

TEST_F(MenuBar, HoldsEveryEntryWithinTheWindowsWidthAtStart) {
    const QList<QAction*> bar = window->menuBar()->actions();
    // The table has seven entries. An extra or missing entry stops the test here, before the
    // places are looked at. The cast keeps both sides signed.
    ASSERT_EQ(bar.size(), static_cast<qsizetype>(std::size(Bar)));
    for (QAction* entry : bar) {
        // Each entry needs a rectangle that is not empty and lies wholly inside the bar, so one
        // that is dropped from the row or cut off at the right edge fails. This ties the captions'
        // total length to the window's width at start.
        const QRect place = window->menuBar()->actionGeometry(entry);
        EXPECT_FALSE(place.isEmpty()) << entry->objectName().toStdString();
        EXPECT_TRUE(window->menuBar()->rect().contains(place)) << entry->objectName().toStdString();
        EXPECT_TRUE(entry->isVisible()) << entry->objectName().toStdString();
    }
    // The search goes down through all menus, so it covers their items as well as the bar. In an
    // action's text Qt takes an ampersand as the mark of an access key, not as a character to
    // show.
    for (QAction* action : window->findChildren<QAction*>())
        EXPECT_FALSE(action->text().contains('&')) << action->text().toStdString();
}

// The parameter is an index into Bar, which serves both as the expected position on the real bar
// and as the key to the expected entry.
class MenuEntry : public WindowTest, public testing::WithParamInterface<int> {};

TEST_P(MenuEntry, HasItsCaptionAndItsItemsInTheirPlaces) {
    const BarEntry& expected = Bar[GetParam()];
    const QList<QAction*> bar = window->menuBar()->actions();
    // Guards the access below: index 6, the last one, needs a bar of at least seven actions.
    ASSERT_GT(bar.size(), GetParam());
    QAction* entry = bar[GetParam()];
    EXPECT_EQ(entry->text().toStdString(), expected.caption);
    EXPECT_EQ(entry->isEnabled(), expected.enabled);
    QMenu* menu = entry->menu();
    // A command has no menu and no items, so its name and keys are checked on the action and the
    // test ends here.
    if (!expected.isMenu) {
        EXPECT_EQ(menu, nullptr);
        EXPECT_EQ(entry->objectName().toStdString(), expected.name);
        EXPECT_EQ(entry->shortcuts(), KeysOf(expected.name)) << expected.name;
        return;
    }
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName().toStdString(), expected.name);
    const QList<QAction*> items = menu->actions();
    // Must stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(expected.items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto& [name, caption] = expected.items[i];
        // Compared in both directions: a separator where an item belongs fails, and so does an
        // item in a separator's place. In the first menu, for example, indexes 1 and 3 must be
        // separators and 0, 2 and 4 items.
        EXPECT_EQ(items[i]->isSeparator(), *name == '\0') << i;
        // A separator has no name, caption or keys in the table, so the remaining checks do not
        // apply to it.
        if (*name == '\0')
            continue;
        EXPECT_EQ(items[i]->objectName().toStdString(), name);
        EXPECT_EQ(items[i]->text().toStdString(), caption);
        EXPECT_EQ(items[i]->isEnabled(), !DisabledAtStart(name)) << name;
        EXPECT_TRUE(items[i]->isVisible()) << name;
        // The menu is never opened here; QMenu lays out its items when asked for a rectangle. An
        // empty one would mean an item that takes no room.
        EXPECT_FALSE(menu->actionGeometry(items[i]).isEmpty()) << name;
        EXPECT_EQ(items[i]->shortcuts(), KeysOf(name)) << name;
    }
}

// Range leaves out its upper end, so seven entries give the indexes 0 to 6. The object names
// become test names, which must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Bar, MenuEntry, testing::Range(0, static_cast<int>(std::size(Bar))),
                         [](const auto& info) { return std::string(Bar[info.param].name); });

} // namespace
} // namespace ormasto
