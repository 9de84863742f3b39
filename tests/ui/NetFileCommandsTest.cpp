// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "import/ImageGUI.h"
#include "platform/Random.h"
#include "storage/NetFile.h"
#include "ui/commands/NetFileCommands.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace ormasto {
namespace {

// Drives the menu commands that save a network, open one and save its state as a picture, and the
// dropping of files onto the main window. Commands run against a real window while a ModalDriver
// answers the dialogs and message boxes they open, one step per box. The tests take a snapshot of
// the window before a command and compare it afterwards, so a refused or cancelled command must
// leave it as it was. Files go into a temporary folder, whose listing shows what was written and
// under which name. The dialogs are answered by helper steps, and tables of cases feed the
// parameterised tests.
const QString NetEntry = "Ormasto-Netz (*.ormasto)";
const QString BitmapEntry = "Bitmap, ein Pixel je Neuron (*.bmp)";
const QString PngEntry = "PNG-Bild des Gitters (*.png)";

/* Answers a file dialog: the entry, where one is given, and the typed name, then Enter. */
ModalDriver::Step ChooseFile(QString name, QString entry = {}) {
    // Name and entry are captured by value, because the step runs from the event loop after this
    // function has returned.
    return [=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // A failed assertion leaves just this step, not the test. The dialog then stays open until
        // the driver's safety time closes it.
        ASSERT_NE(dialog, nullptr) << modal->windowTitle().toStdString();
        // Without an entry the dialog keeps its preselected filter, which ExtrasDialog checks to
        // be the first.
        if (!entry.isEmpty())
            dialog->selectNameFilter(entry);
        // This is the name Qt gives the edit field of its own file dialog. A native dialog has no
        // such child.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        // Callers pass a full path, so the dialog's current folder does not matter.
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

/* Answers the question whether to replace a file. */
ModalDriver::Step Replace(bool yes) {
    return [=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << modal->windowTitle().toStdString();
        // Answering No does not end the save: the file dialog comes up again and needs a step of
        // its own.
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    };
}

ModalDriver::Step Cancel() {
    return [](QWidget* modal) { PressKey(modal, Qt::Key_Escape); };
}

// A file that cannot be opened gives an empty array, just as an empty file does. Callers therefore
// compare with text that is not empty.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Adds to the command fixture a temporary folder, a prepared network and the snapshot comparison.
// Each test gets its own fixture object and so starts with an empty folder.
class NetFileTest : public CommandTest {
protected:
    /* A fresh main window in place of the one held, with no network. */
    void Restart() {
        // The new window is built before the assignment destroys the old one, so both exist for a
        // moment.
        window = std::make_unique<TZOLTEGUI>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The old grid image died with its window, so the pointer must be fetched again before the
        // next click.
        image = window->findChild<GridImage*>("Image");
    }

    /* A 4 x 3 network of 20-pixel cells worked through the menu: two patterns stored and
       learned, a state that is neither, step factor 7, every threshold one quarter. */
    void MakeWorked() {
        // Pattern 0 holds the cells (0,0) and (3,2), pattern 1 adds (1,1), and the last click adds
        // (2,0). The state thus ends with four active cells and equals neither pattern. The order
        // matters: each pattern is copied from the state as it is at that moment, and learning
        // needs both.
        Create(4, 3, 20);
        Run("InitialisereFundamentalmuster1", {Type("2")});
        ClickCell(0, 0);
        ClickCell(3, 2);
        Run("SetzealsFundamentalmuster1", {Type("0")});
        ClickCell(1, 1);
        Run("SetzealsFundamentalmuster1", {Type("1")});
        Run("LerneGewichteausFundamentalmustern1");
        ClickCell(2, 0);
        Run("SetzePropagierungsschrittzahl1", {Type("7")});
        Run("SetzeSchwellwertfralleNeuronen1", {Type("0.25")});
    }

    /* Everything the window shows and holds, the network's address left aside. */
    Snapshot Shown() const {
        // Two networks with the same content lie at different addresses, for instance after
        // Restart, so the pointer would spoil a comparison by value.
        Snapshot s = Take();
        s.net = nullptr;
        return s;
    }

    QString Path(const QString& name) const { return Folder.filePath(name); }
    // Folders are listed too, so a test that expects an empty list also notices a stray directory.
    QStringList Files() const {
        return QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    /* The message box texts that the steps noted. */
    QStringList messages;
    QTemporaryDir Folder;
};

// One file dialog command and what its dialog must show. The first entry has to be the preselected
// one. PrintTo makes a failure show the case's name instead of raw bytes.
struct DialogCase {
    const char* Name;
    const char* Command;
    QString Title;
    QStringList Entries;
    QFileDialog::AcceptMode Mode;
    friend void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.Name; }
};

class ExtrasDialog : public NetFileTest, public testing::WithParamInterface<DialogCase> {};

TEST_P(ExtrasDialog, ShowsItsTitleAndEntriesAndCancelChangesNothing) {
    const DialogCase& c = GetParam();
    // A network must exist first: without one the two save commands show the error report instead
    // of a dialog, as WithoutANetwork checks.
    MakeWorked();
    const Snapshot before = Shown();
    Run(c.Command, {[&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), c.Title);
            EXPECT_EQ(dialog->nameFilters(), c.Entries);
            EXPECT_EQ(dialog->selectedNameFilter(), c.Entries.front());
            EXPECT_EQ(dialog->acceptMode(), c.Mode);
            // Escape comes last, since it closes the dialog that the checks above read.
            PressKey(dialog, Qt::Key_Escape);
        }});
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(Files().isEmpty());
}

// The closing lambda turns Name into the test's suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Window, ExtrasDialog,
    testing::Values(
        DialogCase{"SaveNet",
                   "Netzspeichernunter1",
                   "Netz speichern unter",
                   {NetEntry},
                   QFileDialog::AcceptSave},
        DialogCase{"OpenNet", "Netzffnen1", "Netz öffnen", {NetEntry}, QFileDialog::AcceptOpen},
        DialogCase{"SavePicture",
                   "ZustandalsBildspeichern1",
                   "Zustand als Bild speichern",
                   {BitmapEntry, PngEntry},
                   QFileDialog::AcceptSave}),
    [](const auto& info) { return std::string(info.param.Name); });

class WithoutANetwork : public NetFileTest, public testing::WithParamInterface<const char*> {};

// The single step expects a message box. If a file dialog opened first, it would be handed to that
// step and the check would fail.
TEST_P(WithoutANetwork, SavingShowsTheErrorReportAndNoDialog) {
    const Snapshot before = Shown();
    Run(GetParam(), {ExpectMessage(ErrorReport)});
    EXPECT_EQ(Shown(), before);
}

// Opening is not listed, because it works without a network; the Opening test covers that.
INSTANTIATE_TEST_SUITE_P(Window, WithoutANetwork,
                         testing::Values("Netzspeichernunter1", "ZustandalsBildspeichern1"));

// A typed name and the file that must result from it. An empty Format marks a network file, which
// is recognised by its opening text rather than as an image.
struct EndingCase {
    const char* Name;
    const char* Command;
    QString Entry; // empty: the first
    QString Typed;
    QString Saved;
    const char* Format; // of the file written
    friend void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.Name; }
};

class SaveDialogEnding : public NetFileTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(SaveDialogEnding, IsAddedWhereTheNameLacksOne) {
    const EndingCase& c = GetParam();
    MakeWorked();
    Run(c.Command, {ChooseFile(Path(c.Typed), c.Entry)});
    // Comparing the whole listing also catches a second file left under the name as typed.
    EXPECT_EQ(Files(), QStringList{c.Saved});
    if (*c.Format != '\0')
        EXPECT_EQ(QImageReader(Path(c.Saved)).format(), QByteArray(c.Format));
    else
        EXPECT_TRUE(Contents(Path(c.Saved)).startsWith("Ormasto-Netz "));
}

// A known ending is kept in whatever case it is typed, while a foreign one is extended and not
// replaced: "netz.txt" becomes "netz.txt.ormasto". For pictures a typed known ending outranks the
// chosen entry, so "bild.PNG" under the bitmap entry is written as PNG. The entry decides for a
// name without a known ending, so "bild.jpg" under the PNG entry becomes "bild.jpg.png".
INSTANTIATE_TEST_SUITE_P(
    Window, SaveDialogEnding,
    testing::Values(
        EndingCase{"NetWithout", "Netzspeichernunter1", {}, "netz", "netz.ormasto", ""},
        EndingCase{"NetInCapitals", "Netzspeichernunter1", {}, "netz.ORMASTO", "netz.ORMASTO", ""},
        EndingCase{"NetWithAnother", "Netzspeichernunter1", {}, "netz.txt", "netz.txt.ormasto", ""},
        EndingCase{"Bitmap", "ZustandalsBildspeichern1", BitmapEntry, "bild", "bild.bmp", "bmp"},
        EndingCase{"Png", "ZustandalsBildspeichern1", PngEntry, "bild", "bild.png", "png"},
        EndingCase{"PngNamedUnderBitmap", "ZustandalsBildspeichern1", BitmapEntry, "bild.PNG",
                   "bild.PNG", "png"},
        EndingCase{"OtherEnding", "ZustandalsBildspeichern1", PngEntry, "bild.jpg", "bild.jpg.png",
                   "png"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(NetFileTest, SavingAsksBeforeItReplacesTheFileWithTheAddedEnding) {
    MakeWorked();
    // The old file has the full name while the test types "netz". The question can only come up if
    // the check is made on the name with its ending added.
    QFile old(Path("netz.ormasto"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    // Closing flushes the buffered bytes, so the command finds them on disk.
    old.close();

    // After No the file dialog is open again, hence the third step that cancels it.
    Run("Netzspeichernunter1", {ChooseFile(Path("netz")), Replace(false), Cancel()});
    EXPECT_EQ(Contents(Path("netz.ormasto")), "alt");

    Run("Netzspeichernunter1", {ChooseFile(Path("netz")), Replace(true)});
    EXPECT_TRUE(Contents(Path("netz.ormasto")).startsWith("Ormasto-Netz "));
}

// A save that must fail, with File being the complete name, ending included, so that the folder
// made in the test blocks exactly the path to be written.
struct FailedSave {
    const char* Name;
    const char* Command;
    QString Entry;
    QString File;
    friend void PrintTo(const FailedSave& c, std::ostream* out) { *out << c.Name; }
};

class SaveFailure : public NetFileTest, public testing::WithParamInterface<FailedSave> {};

TEST_P(SaveFailure, AFolderOfThatNameGivesAMessageNamingTheFile) {
    const FailedSave& c = GetParam();
    MakeWorked();
    const Snapshot before = Shown();
    // The dialog enters a folder of the name typed, so the folder appears once it has closed.
    const auto choose = ChooseFile(Path(c.File), c.Entry);
    // The step runs inside the dialog's own event loop, and the command goes on only after the
    // step has returned. The folder is therefore in place before the command tries to write.
    Run(c.Command, {[&](QWidget* dialog) {
                        choose(dialog);
                        ASSERT_TRUE(QDir(Folder.path()).mkdir(c.File));
                    },
                    Note(messages)});
    ASSERT_EQ(messages.size(), 1);
    // The general error report would not tell the user which file failed.
    EXPECT_NE(messages[0], ErrorReport);
    // The opening quotation mark directly before the name means that the message gives the bare
    // name and not the full path.
    EXPECT_TRUE(messages[0].contains("„" + c.File + "“")) << messages[0].toStdString();
    EXPECT_TRUE(QFileInfo(Path(c.File)).isDir());
    EXPECT_EQ(Shown(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Window, SaveFailure,
    testing::Values(FailedSave{"Net", "Netzspeichernunter1", {}, "netz.ormasto"},
                    FailedSave{"Bitmap", "ZustandalsBildspeichern1", BitmapEntry, "bild.bmp"},
                    FailedSave{"Png", "ZustandalsBildspeichern1", PngEntry, "bild.png"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The parameter tells whether another network is already open when the file is opened.
class Opening : public NetFileTest, public testing::WithParamInterface<bool> {};

TEST_P(Opening, ReplacesNetworkGridWindowSizeAndPanels) {
    const bool overAnother = GetParam();
    MakeWorked();
    const Snapshot saved = Shown();
    // Size and snapshot must be taken now, because Restart destroys this window.
    const QSize size = window->size();
    Run("Netzspeichernunter1", {ChooseFile(Path("netz.ormasto"))});

    Restart();
    if (overAnother) {
        // Each value differs from the saved network: 6 x 5 instead of 4 x 3 cells, 30 instead of
        // 20 pixels, four patterns instead of two, factor 3 instead of 7 and threshold -2 instead
        // of 0.25. Anything left over from this network would show in the comparison.
        Create(6, 5, 30);
        Run("InitialisereFundamentalmuster1", {Type("4")});
        Run("SetzePropagierungsschrittzahl1", {Type("3")});
        Run("SetzeSchwellwertfralleNeuronen1", {Type("-2")});
        ClickCell(5, 4);
    }
    Run("Netzffnen1", {ChooseFile(Path("netz.ormasto"))});

    EXPECT_EQ(Shown(), saved);
    EXPECT_EQ(window->size(), size);
    ExpectGridShowsState();
}

INSTANTIATE_TEST_SUITE_P(Window, Opening, testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "OverAnotherNetwork" : "WithoutANetwork");
});

TEST_F(NetFileTest, EveryFieldSizeThatTheDialogTakesOpensAgain) {
    // A field size of 0 is the edge case here: a grid with neurons but no pixels must still
    // survive saving and opening.
    Create(3, 2, 0);
    // Factor and threshold are entered explicitly, so that the panels show set values when the
    // snapshot is taken and not their text at start.
    Run("SetzePropagierungsschrittzahl1", {Type("10")});
    Run("SetzeSchwellwertfralleNeuronen1", {Type("0")});
    const Snapshot saved = Shown();
    Run("Netzspeichernunter1", {ChooseFile(Path("netz.ormasto"))});
    // A different network takes the place of the saved one, so that opening has something to
    // change back.
    Create(4, 4, 10);
    Run("Netzffnen1", {ChooseFile(Path("netz.ormasto"))});
    EXPECT_EQ(Shown(), saved);
}

TEST_F(NetFileTest, PanelsShowTheirTextAtStartWhereTheFileHoldsNoPatternsOrNoCommonThreshold) {
    Create(3, 2, 50);
    // One neuron gets 0.5 while the others keep their value, so there is no common threshold to
    // show.
    Run("SetzeSchwellwertfreinNeuron1",
        {Fill({"4", "0.5"}), ExpectMessage("Neuron Nr.: 4 Wert: 0.5")});
    Run("Netzspeichernunter1", {ChooseFile(Path("netz.ormasto"))});
    // Fills the panels with two patterns, factor 7 and threshold 0.25. Opening must then put the
    // start texts back and not leave these behind.
    MakeWorked();

    Run("Netzffnen1", {ChooseFile(Path("netz.ormasto"))});

    EXPECT_EQ(Panel(0), "Neuronen: 6");
    EXPECT_EQ(Panel(1), "Fundamentalmuster -");
    EXPECT_EQ(Panel(2), "Prop.Schritte: 10 * NA");
    EXPECT_EQ(Panel(3), "Feldgröße 50");
    EXPECT_EQ(Panel(4), "Schwellwert f.a. N. -");
    // The dash in the panel stands for differing thresholds; the value of the single neuron is
    // still restored.
    EXPECT_EQ(net()->Threshold(4), 0.5);
}

// The content is a QByteArray because it may hold zero bytes, which would end a plain C string.
struct BadFile {
    const char* Name;
    QByteArray Bytes;
    friend void PrintTo(const BadFile& c, std::ostream* out) { *out << c.Name; }
};

/* A valid file of a 3 x 2 network, as the storage writes it. */
QByteArray ValidFile(int x = 3, int y = 2, int fieldSize = 50) {
    // State and Thresholds hold one value per neuron, so both get x * y entries. The cast comes
    // before the multiplication, which is thus done in the wider type.
    NetFile file;
    file.X = x;
    file.Y = y;
    file.FieldSize = fieldSize;
    file.State.assign(static_cast<std::size_t>(x) * y, -1);
    file.Thresholds.assign(file.State.size(), 0.0);
    return QByteArray::fromStdString(NetFileText(file));
}

class BadFileOpened : public NetFileTest, public testing::WithParamInterface<BadFile> {};

TEST_P(BadFileOpened, ShowsAMessageNamingTheFileAndChangesNothing) {
    QFile file(Path("kaputt.ormasto"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().Bytes);
    // Closed before the command runs, so that all bytes are on disk. The file object still knows
    // its name afterwards.
    file.close();
    MakeWorked();
    const Snapshot before = Shown();
    const QSize size = window->size();

    Run("Netzffnen1", {ChooseFile(file.fileName()), Note(messages)});

    ASSERT_EQ(messages.size(), 1);
    // Again the bare name in quotation marks, without the folder.
    EXPECT_TRUE(messages[0].contains("„kaputt.ormasto“")) << messages[0].toStdString();
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(window->size(), size);
}

// The binary case gives its length of 10 explicitly, since its last two bytes are zeros that would
// otherwise be cut off. The last case is well formed but asks for 700 * 50 = 35000 pixels in
// width, so it must be refused for its size and not for its syntax.
INSTANTIATE_TEST_SUITE_P(
    Window, BadFileOpened,
    testing::Values(BadFile{"Empty", ""},
                    BadFile{"Binary", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)},
                    BadFile{"Truncated", ValidFile().left(ValidFile().size() / 2)},
                    BadFile{"NewerVersion",
                            ValidFile().replace("Ormasto-Netz 1", "Ormasto-Netz 99")},
                    // 700 columns of 50 pixels: wider than a window can show.
                    BadFile{"BeyondTheSurface", ValidFile(700, 1, 50)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(NetFileTest, AMissingFileShowsItsMessageAndChangesNothing) {
    const Snapshot before = Shown();
    // The driver has to exist before the call, because the message box blocks OpenNetFile until a
    // step closes it.
    ModalDriver driver(Note(messages));
    // Called directly, without the file dialog, so the name of a file that does not exist reaches
    // the window for certain.
    window->OpenNetFile(Path("fehlt.ormasto"));
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("„fehlt.ormasto“")) << messages[0].toStdString();
    EXPECT_EQ(Shown(), before);
}

TEST_F(NetFileTest, TheBitmapHasAPixelPerNeuronAndLoadsBackToTheSameState) {
    Create(7, 4, 10);
    // The cells form a pattern without mirror symmetry, so a picture that is flipped or has its
    // axes swapped would be noticed.
    for (const auto& [x, y] : {std::pair{0, 0}, {6, 0}, {2, 1}, {5, 3}, {6, 3}})
        ClickCell(x, y);
    const std::string state = net()->StateText();

    Run("ZustandalsBildspeichern1", {ChooseFile(Path("zustand"), BitmapEntry)});
    const QImage picture(Path("zustand.bmp"));
    // The cell size of 10 pixels must not enter into it: 7 x 4 neurons give 7 x 4 pixels.
    ASSERT_EQ(picture.size(), QSize(7, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(picture.pixel(x, y), net()->GetNeuron(x, y) == 1 ? Black : White)
                << x << ", " << y;

    // One active cell is switched off and one inactive cell on, so loading has to both set and
    // clear neurons to restore the state.
    ClickCell(0, 0);
    ClickCell(3, 2);
    Run("BILD1", {ChooseFile(Path("zustand.bmp"))});
    EXPECT_EQ(net()->StateText(), state);
    ExpectGridShowsState();
}

TEST_F(NetFileTest, ThePngIsTheGridAsTheWindowShowsIt) {
    Create(5, 3, 13);
    ClickCell(0, 0);
    ClickCell(4, 1);
    ClickCell(2, 2);

    Run("ZustandalsBildspeichern1", {ChooseFile(Path("gitter"), PngEntry)});

    // Comparing two QImages also compares their formats, so both are brought to the same one
    // first.
    const QImage saved = QImage(Path("gitter.png")).convertToFormat(QImage::Format_RGB32);
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), QSize(5 * 13, 3 * 13));
    EXPECT_TRUE(saved == shown);
}

TEST_F(NetFileTest, AGridWithoutPixelsGivesNoPngButAMessage) {
    Create(3, 2, 0);
    Run("ZustandalsBildspeichern1", {ChooseFile(Path("gitter"), PngEntry), Note(messages)});
    // The message names the file with the ending added, although "gitter" was typed.
    EXPECT_EQ(messages, QStringList{"Das Bild „gitter.png“ wurde nicht gespeichert: Das Bild hat "
                                    "keine Pixel."});
    // The failure must not leave an empty file behind.
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(NetFileTest, NoCommandOfTheMenuDrawsFromTheRandomGenerator) {
    RandSeed(77);
    std::vector<int> expected;
    for (int i = 0; i < 5; ++i)
        expected.push_back(RandomRange(0, 1000000));

    // Preparation comes before the second seeding, so any numbers it draws do not count.
    MakeWorked();
    RandSeed(77);
    Run("Netzspeichernunter1", {ChooseFile(Path("netz.ormasto"))});
    Run("Netzffnen1", {ChooseFile(Path("netz.ormasto"))});
    Run("ZustandalsBildspeichern1", {ChooseFile(Path("zustand"), BitmapEntry)});
    Run("ZustandalsBildspeichern1", {ChooseFile(Path("gitter"), PngEntry)});
    // A single number drawn by one of the four commands would shift this sequence against the
    // expected one.
    std::vector<int> drawn;
    for (int i = 0; i < 5; ++i)
        drawn.push_back(RandomRange(0, 1000000));
    EXPECT_EQ(drawn, expected);
}

/* Drags files onto the window and drops them; true when the window took the drag. */
bool DropOn(QWidget* window, const QList<QUrl>& urls) {
    // The events hold just a pointer to this object, which is gone when the function returns. The
    // handler must take what it needs from it, since callers wait for the loading afterwards.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // As in a real drag, a window that refuses the entry gets no drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

using Dropping = NetFileTest;

TEST_F(Dropping, ANetworkFileOpensIt) {
    MakeWorked();
    const Snapshot saved = Shown();
    Run("Netzspeichernunter1", {ChooseFile(Path("netz.ormasto"))});
    Restart();
    // A small network to be replaced, so the test covers more than filling an empty window.
    Create(2, 2, 10);

    ASSERT_TRUE(DropOn(window.get(), {QUrl::fromLocalFile(Path("netz.ormasto"))}));
    // The drop may return before the file is open, so the test polls instead of comparing at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown() == saved; }));
    ExpectGridShowsState();
}

TEST_F(Dropping, APictureFileLoadsItIntoTheState) {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The one black pixel must become the one neuron waited for below, column 2 and row 1. The
    // picture is smaller than the 4 x 4 grid.
    picture.setPixel(2, 1, qRgb(0, 0, 0));
    ASSERT_TRUE(picture.save(Path("bild.BMP"), "BMP"));
    Create(4, 4, 10);

    ASSERT_TRUE(DropOn(window.get(), {QUrl::fromLocalFile(Path("bild.BMP"))}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return net()->GetNeuron(2, 1) == 1; }));
    ExpectGridShowsState();
}

TEST_F(Dropping, APictureFileWithoutANetworkShowsTheErrorReport) {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(Path("bild.bmp"), "BMP"));
    const Snapshot before = Shown();
    ModalDriver driver(ExpectMessage(ErrorReport));
    ASSERT_TRUE(DropOn(window.get(), {QUrl::fromLocalFile(Path("bild.bmp"))}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.Done(); }));
    EXPECT_EQ(Shown(), before);
    // The picture itself is loaded even without a network: its highest column is 2 for a width of
    // 3.
    EXPECT_EQ(window->ImageForm1().ImageHighX(), 2);
}

// Kind is empty where the drag must not be taken.
struct DragCase {
    const char* Name;
    QList<QUrl> Urls;
    std::optional<FileKind> Kind;
    friend void PrintTo(const DragCase& c, std::ostream* out) { *out << c.Name; }
};

class DraggedFiles : public testing::TestWithParam<DragCase> {};

TEST_P(DraggedFiles, AreTakenByTheirEndingAlone) {
    const DragCase& c = GetParam();
    QMimeData data;
    data.setUrls(c.Urls);
    const std::optional<DraggedFile> file = FileOfDrag(data);
    // Asserted first, because the comparison below dereferences both optionals.
    ASSERT_EQ(file.has_value(), c.Kind.has_value());
    if (file) {
        EXPECT_EQ(file->Kind, *c.Kind);
        EXPECT_EQ(file->FileName, c.Urls.front().toLocalFile());
    }
}

// The paths need not exist, as the decision rests on the URL list. Case does not matter, a name
// without a dot has no ending, and two files are refused even when each would be taken alone. PNG
// can be saved but is not taken as a picture to load.
INSTANTIATE_TEST_SUITE_P(
    Window, DraggedFiles,
    testing::Values(
        DragCase{"NetFile", {QUrl::fromLocalFile("/tmp/a.ormasto")}, FileKind::NetFile},
        DragCase{"NetFileInCapitals", {QUrl::fromLocalFile("/tmp/A.ORMASTO")}, FileKind::NetFile},
        DragCase{"Bitmap", {QUrl::fromLocalFile("/tmp/a.bmp")}, FileKind::Picture},
        DragCase{"Icon", {QUrl::fromLocalFile("/tmp/a.ICO")}, FileKind::Picture},
        DragCase{"Metafiles", {QUrl::fromLocalFile("/tmp/a.emf")}, FileKind::Picture},
        DragCase{"OldMetafile", {QUrl::fromLocalFile("/tmp/a.wmf")}, FileKind::Picture},
        DragCase{"Png", {QUrl::fromLocalFile("/tmp/a.png")}, std::nullopt},
        DragCase{"NoEnding", {QUrl::fromLocalFile("/tmp/ormasto")}, std::nullopt},
        DragCase{"TwoFiles",
                 {QUrl::fromLocalFile("/tmp/a.ormasto"), QUrl::fromLocalFile("/tmp/b.ormasto")},
                 std::nullopt},
        DragCase{"NotLocal", {QUrl("https://example.org/a.ormasto")}, std::nullopt},
        DragCase{"Nothing", {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Dropping, OtherFilesAreRefused) {
    Create(2, 2, 10);
    const Snapshot before = Shown();
    EXPECT_FALSE(DropOn(window.get(), {QUrl::fromLocalFile(Path("a.txt"))}));
    // Gives any loading that was started by mistake time to show itself before the comparison.
    QTest::qWait(50);
    EXPECT_EQ(Shown(), before);
}

} // namespace
} // namespace ormasto
