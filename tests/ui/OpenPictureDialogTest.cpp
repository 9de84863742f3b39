// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/OpenPictureDialog.h"

#include "tests/ui/ModalDriver.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace ormasto {
namespace {

using Names = std::set<QString>;

// Gives each test a folder of sample files and a dialog that looks into it. The helpers work the
// widgets inside the dialog by their object names and wait for what Qt does in the background:
// reading the folder and loading the preview.
class OpenPicture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::black);
        // Each file holds bitmap data whatever its ending, as the list goes by names. The last
        // four names must match no entry, among them "k.bmp.txt" and "l.bmpx", which merely
        // contain a known ending.
        for (const char* name : {"a.bmp", "B.BMP", "c.ico", "D.Ico", "e.emf", "F.EMF", "g.wmf",
                                 "H.WmF", "i.png", "j", "k.bmp.txt", "l.bmpx"}) {
            QFile file(Folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(picture.save(&file, "BMP"));
        }
        QFile broken(Folder.filePath(QStringLiteral("broken.bmp")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // Begins like a bitmap, so the file passes the name filter but cannot be read as a
        // picture.
        broken.write("BM not a picture");
        // A folder named like a picture, to show that folders stay visible under entries their
        // name does not match.
        ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("sub.ico")));
        Dialog.setDirectory(Folder.path());
    }

    QComboBox* Entries() const { return Dialog.findChild<QComboBox*>("fileTypeCombo"); }

    /* Picks the entry as a user would, with the arrow keys on the list of kinds. */
    void ChooseEntry(int index) {
        // Keys make the box emit its activated signal, which setting the index in code does not.
        // The index must exist: past the last entry the key changes nothing and the loop would not
        // end.
        QComboBox* combo = Entries();
        while (combo->currentIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > index)
            QTest::keyClick(combo, Qt::Key_Up);
    }

    /* The names the file list shows, once the folder has been read. */
    Names Shown(std::size_t expected) const {
        // Waits until the number of names is the expected one. On a timeout it still returns what
        // is there, so the caller's comparison fails and shows the actual names.
        auto* list = Dialog.findChild<QListView*>("listView");
        Names names;
        (void)QTest::qWaitFor(
            [&] {
                // Each poll starts afresh, so names from an earlier filter do not pile up.
                names.clear();
                QAbstractItemModel* model = list->model();
                for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
                    names.insert(model->index(row, 0, list->rootIndex()).data().toString());
                return names.size() == expected;
            },
            30000);
        return names;
    }

    /* Makes the named file of the list current, as a click on it would. */
    static void Select(QListView* list, const QString& name) {
        // The rows are those below the folder shown. A name that is not in the list leaves the
        // current file unchanged, so the folder must have been read before.
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row) {
            const QModelIndex index = list->model()->index(row, 0, root);
            if (index.data().toString() == name)
                list->setCurrentIndex(index);
        }
    }

    /* Waits until the preview, read in the background, shows its result. */
    static void Settled(const QLabel* preview) {
        // Relies on the loading text being set at once when a file is selected. Called before a
        // selection, it would return immediately with the old preview.
        ASSERT_TRUE(QTest::qWaitFor(
            [preview] { return preview->text() != OpenPictureDialog::Loading(); }, 30000));
    }

    // Declared before the dialog and so destroyed after it: the folder is removed once the dialog
    // no longer uses it.
    QTemporaryDir Folder;
    OpenPictureDialog Dialog{nullptr};
};

TEST_F(OpenPicture, OffersTheFivePictureKindsInOrder) {
    QComboBox* combo = Entries();
    ASSERT_NE(combo, nullptr);
    const QStringList expected = {"Alle (*.bmp;*.ico;*.emf;*.wmf)", "Bitmaps (*.bmp)",
                                  "Symbole (*.ico)", "Erweiterte Metadateien (*.emf)",
                                  "Metadateien (*.wmf)"};
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, expected);
    EXPECT_EQ(combo->currentIndex(), 0);
    // The tests find Qt's own widgets by name, which a native dialog would not have.
    EXPECT_TRUE(Dialog.testOption(QFileDialog::DontUseNativeDialog));
    // This mode also accepts the name of a file that does not exist, as the typed name test needs.
    EXPECT_EQ(Dialog.fileMode(), QFileDialog::AnyFile);
}

// An entry's position in the list of kinds and the files it must show, without the folder, which
// the test adds.
struct EntryCase {
    int Index;
    Names Files;
    friend void PrintTo(const EntryCase& c, std::ostream* out) { *out << "entry " << c.Index; }
};

class OpenPictureEntries : public OpenPicture, public testing::WithParamInterface<EntryCase> {};

TEST_P(OpenPictureEntries, ShowFoldersAndTheFilesTheyNameInAnyCase) {
    ChooseEntry(GetParam().Index);
    Names expected = GetParam().Files;
    // Added before the call below, which uses the size of the set as the number of names to wait
    // for.
    expected.insert("sub.ico");
    EXPECT_EQ(Shown(expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Dialog, OpenPictureEntries,
                         testing::Values(EntryCase{0,
                                                   {"a.bmp", "B.BMP", "broken.bmp", "c.ico",
                                                    "D.Ico", "e.emf", "F.EMF", "g.wmf", "H.WmF"}},
                                         EntryCase{1, {"a.bmp", "B.BMP", "broken.bmp"}},
                                         EntryCase{2, {"c.ico", "D.Ico"}},
                                         EntryCase{3, {"e.emf", "F.EMF"}},
                                         EntryCase{4, {"g.wmf", "H.WmF"}}));

TEST_F(OpenPicture, PreviewsTheCurrentFile) {
    Dialog.show();
    auto* preview = Dialog.findChild<QLabel*>("Preview");
    ASSERT_NE(preview, nullptr);
    // Nine pictures and one folder. Without this wait the list could still be empty and the
    // selection would find nothing.
    Shown(10);
    auto* list = Dialog.findChild<QListView*>("listView");
    auto select = [&](const QString& name) { Select(list, name); };
    select("B.BMP");
    Settled(preview);
    EXPECT_FALSE(preview->pixmap().isNull());
    // The 3 x 2 picture is scaled to a width of 160 with its proportions kept: 160 * 2 / 3 =
    // 106.67, cut to 106.
    EXPECT_EQ(preview->pixmap().size(), QSize(160, 106));
    EXPECT_EQ(preview->pixmap().toImage().pixel(0, 0), qRgb(0, 0, 0));
    // Selected after a good picture, so the old image must also be gone and not just have the text
    // added.
    select("broken.bmp");
    Settled(preview);
    EXPECT_TRUE(preview->pixmap().isNull());
    EXPECT_EQ(preview->text(), "kein Bild");

    // A typed name previews its file too.
    auto* name = Dialog.findChild<QLineEdit*>("fileNameEdit");
    name->setText("a.bmp");
    Settled(preview);
    EXPECT_FALSE(preview->pixmap().isNull());
}

TEST_F(OpenPicture, AcceptsATypedNameAndReopensWithTheLastChoice) {
    const QString typed = Folder.filePath("nowhere.bmp");
    // Created before Execute, which blocks until the step closes the dialog.
    ModalDriver first([&](QWidget* modal) {
        ChooseEntry(1);
        auto* name = modal->findChild<QLineEdit*>("fileNameEdit");
        // TypeText sends its keys to the widget with the focus, so the name field must have it
        // first.
        name->setFocus();
        TypeText(modal, "nowhere.bmp");
        PressKey(modal, Qt::Key_Return);
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Dialog.FileName(), typed);

    // Changed and cancelled: the next opening still shows the confirmed choice.
    ModalDriver second([&](QWidget* modal) {
        // Entry 3 is chosen and then cancelled; the third opening must come back to entry 1.
        ChooseEntry(3);
        PressKey(modal, Qt::Key_Escape);
    });
    EXPECT_FALSE(Dialog.Execute());

    ModalDriver third([&](QWidget* modal) {
        EXPECT_EQ(Entries()->currentText(), "Bitmaps (*.bmp)");
        EXPECT_EQ(modal->findChild<QLineEdit*>("fileNameEdit")->text(), "nowhere.bmp");
        // Four names are expected under the bitmap entry: a.bmp, B.BMP, broken.bmp and the folder.
        // The metafile must be filtered out again.
        EXPECT_EQ(Shown(4).count("e.emf"), 0u);
        PressKey(modal, Qt::Key_Escape);
    });
    EXPECT_FALSE(Dialog.Execute());
    // The checks above sit inside the step, so they count only if it has run.
    EXPECT_TRUE(third.Done());
}

/* A "metafile" that the shell, standing in for the helper, takes half a minute over. */
class SlowPreview : public OpenPicture {
protected:
    void SetUp() override {
        // Creates the folder content first; the slow file is then added to it.
        OpenPicture::SetUp();
        QFile slow(Folder.filePath(QStringLiteral("slow.emf")));
        ASSERT_TRUE(slow.open(QIODevice::WriteOnly));
        // With exec the shell is replaced by sleep, so ending the helper process ends the waiting
        // itself and leaves no child behind.
        slow.write("exec sleep 30\n");
    }
    OpenPictureDialog Slow{nullptr, QStringLiteral("/bin/sh")};
};

TEST_F(SlowPreview, LoadsInTheBackgroundAndANewerSelectionSupersedesIt) {
    // The base fixture set the folder for its own dialog, not for this one.
    Slow.setDirectory(Folder.path());
    Slow.show();
    auto* preview = Slow.findChild<QLabel*>("Preview");
    auto* list = Slow.findChild<QListView*>("listView");
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }));
    Select(list, "slow.emf");
    EXPECT_EQ(preview->text(), OpenPictureDialog::Loading());
    // The dialog answers at once: a key moves on in the list while the preview loads.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_NE(list->currentIndex().data().toString(), "slow.emf");
    Select(list, "B.BMP");
    // Returns soon after the small bitmap is read, although the first file would have kept the
    // helper busy for 30 seconds.
    Settled(preview);
    EXPECT_EQ(preview->pixmap().size(), QSize(160, 106));
    // The slow read was cancelled; nothing it might still send replaces the newer preview.
    QTest::qWait(300);
    EXPECT_EQ(preview->pixmap().size(), QSize(160, 106));
    // The cancelled file left no picture that could be handed out.
    EXPECT_FALSE(Slow.PreviewPicture(Folder.filePath("slow.emf")));
}

TEST_F(OpenPicture, KeepsThePreviewedPictureWhileTheFileIsUnchanged) {
    Dialog.show();
    auto* preview = Dialog.findChild<QLabel*>("Preview");
    const QString path = Folder.filePath("a.bmp");
    Dialog.findChild<QLineEdit*>("fileNameEdit")->setText("a.bmp");
    Settled(preview);
    const std::optional<QImage> kept = Dialog.PreviewPicture(path);
    ASSERT_TRUE(kept);
    // The picture is kept in its own size, not in the 160 x 106 pixels of the preview.
    EXPECT_EQ(kept->size(), QSize(3, 2));
    EXPECT_FALSE(Dialog.PreviewPicture(Folder.filePath("B.BMP"))) << "only the file previewed";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    // Only the time changes here, so a refusal must come from comparing it.
    file.setFileTime(modified.addSecs(-10), QFileDevice::FileModificationTime);
    EXPECT_FALSE(Dialog.PreviewPicture(path)) << "another modification time";
    // With the old time back the picture is valid again: the refusal above did not discard it.
    file.setFileTime(modified, QFileDevice::FileModificationTime);
    EXPECT_TRUE(Dialog.PreviewPicture(path));
    file.seek(file.size());
    file.write("more");
    // Flushed before the time is set, since a later write to disk would change the modification
    // time again.
    file.flush();
    // Restoring the time leaves the four added bytes as the only difference.
    file.setFileTime(modified, QFileDevice::FileModificationTime);
    EXPECT_FALSE(Dialog.PreviewPicture(path)) << "another size";
}

} // namespace
} // namespace ormasto
