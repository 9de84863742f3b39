// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OpenPictureDialog.h"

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

#include <set>

namespace ormasto {
namespace {

using Names = std::set<QString>;

class OpenPicture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::black);
        for (const char* name : {"a.bmp", "B.BMP", "c.ico", "D.Ico", "e.emf", "F.EMF", "g.wmf",
                                 "H.WmF", "i.png", "j", "k.bmp.txt", "l.bmpx"}) {
            QFile file(Folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(picture.save(&file, "BMP"));
        }
        QFile broken(Folder.filePath(QStringLiteral("broken.bmp")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("BM not a picture");
        ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("sub.ico")));
        Dialog.setDirectory(Folder.path());
    }

    QComboBox* Entries() const { return Dialog.findChild<QComboBox*>("fileTypeCombo"); }

    /* Picks the entry as a user would, with the arrow keys on the list of kinds. */
    void ChooseEntry(int index) {
        QComboBox* combo = Entries();
        while (combo->currentIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > index)
            QTest::keyClick(combo, Qt::Key_Up);
    }

    /* The names the file list shows, once the folder has been read. */
    Names Shown(std::size_t expected) const {
        auto* list = Dialog.findChild<QListView*>("listView");
        Names names;
        (void)QTest::qWaitFor(
            [&] {
                names.clear();
                QAbstractItemModel* model = list->model();
                for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
                    names.insert(model->index(row, 0, list->rootIndex()).data().toString());
                return names.size() == expected;
            },
            30000);
        return names;
    }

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
    EXPECT_TRUE(Dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(Dialog.fileMode(), QFileDialog::AnyFile);
}

struct EntryCase {
    int Index;
    Names Files;
    friend void PrintTo(const EntryCase& c, std::ostream* out) { *out << "entry " << c.Index; }
};

class OpenPictureEntries : public OpenPicture, public testing::WithParamInterface<EntryCase> {};

TEST_P(OpenPictureEntries, ShowFoldersAndTheFilesTheyNameInAnyCase) {
    ChooseEntry(GetParam().Index);
    Names expected = GetParam().Files;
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
    Shown(10);
    auto* list = Dialog.findChild<QListView*>("listView");
    auto select = [&](const QString& name) {
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row) {
            const QModelIndex index = list->model()->index(row, 0, root);
            if (index.data().toString() == name)
                list->setCurrentIndex(index);
        }
    };
    select("B.BMP");
    EXPECT_FALSE(preview->pixmap().isNull());
    EXPECT_EQ(preview->pixmap().size(), QSize(160, 106));
    EXPECT_EQ(preview->pixmap().toImage().pixel(0, 0), qRgb(0, 0, 0));
    select("broken.bmp");
    EXPECT_TRUE(preview->pixmap().isNull());
    EXPECT_EQ(preview->text(), "kein Bild");

    // A typed name previews its file too.
    auto* name = Dialog.findChild<QLineEdit*>("fileNameEdit");
    name->setText("a.bmp");
    EXPECT_FALSE(preview->pixmap().isNull());
}

TEST_F(OpenPicture, AcceptsATypedNameAndReopensWithTheLastChoice) {
    const QString typed = Folder.filePath("nowhere.bmp");
    ModalDriver first([&](QWidget* modal) {
        ChooseEntry(1);
        auto* name = modal->findChild<QLineEdit*>("fileNameEdit");
        name->setFocus();
        TypeText(modal, "nowhere.bmp");
        PressKey(modal, Qt::Key_Return);
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Dialog.FileName(), typed);

    // Changed and cancelled: the next opening still shows the confirmed choice.
    ModalDriver second([&](QWidget* modal) {
        ChooseEntry(3);
        PressKey(modal, Qt::Key_Escape);
    });
    EXPECT_FALSE(Dialog.Execute());

    ModalDriver third([&](QWidget* modal) {
        EXPECT_EQ(Entries()->currentText(), "Bitmaps (*.bmp)");
        EXPECT_EQ(modal->findChild<QLineEdit*>("fileNameEdit")->text(), "nowhere.bmp");
        EXPECT_EQ(Shown(4).count("e.emf"), 0u);
        PressKey(modal, Qt::Key_Escape);
    });
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_TRUE(third.Done());
}

} // namespace
} // namespace ormasto
