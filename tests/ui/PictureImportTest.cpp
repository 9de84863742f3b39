// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/CommandFixture.h"

#include "import/ImageGUI.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace ormasto {
namespace {

/* Answers the open-picture dialog with a typed file name. */
ModalDriver::Step Choose(QString path) {
    // The step keeps its own copy of path, since it runs only once the dialog is up, after Choose
    // has returned. Return goes to the edit itself, so the typed name is confirmed as from the
    // keyboard.
    return [=](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

class PictureImportTest : public CommandTest {
protected:
    /* A network whose every neuron is +1, shown so. */
    void MakeActive(int x, int y) {
        // The neurons are set directly in the network, which leaves the grid as it was. AktMuster
        // then has to bring the grid in line, or a later snapshot would compare against a stale
        // picture.
        Make(x, y, 10);
        for (int i = 0; i < x; ++i)
            for (int j = 0; j < y; ++j)
                net()->SetNeuron(i, j, 1);
        window->AktMuster();
    }

    // A failed save is reported with EXPECT, because the ASSERT macros return without a value and
    // so cannot stand in a function that returns the path.
    QString Save(const QImage& picture, const QString& name, const char* format = "BMP") {
        const QString path = Folder.filePath(name);
        EXPECT_TRUE(picture.save(path, format)) << name.toStdString();
        return path;
    }

    const TImageForm1& Form() const { return window->ImageForm1(); }

    // The directory and the pictures in it are deleted with the fixture, so tests may reuse a file
    // name.
    QTemporaryDir Folder;
};

// Black is asked twice with picture coordinates, once to paint and once to compute the expected
// neuron, so it must give the same answer for the same cell. Picture and Network may differ in
// size in either direction.
struct ImportCase {
    const char* Name;
    QSize Picture;
    std::function<bool(int, int)> Black;
    QSize Network;
    const char* Format = "BMP";
    friend void PrintTo(const ImportCase& c, std::ostream* out) { *out << c.Name; }
};

class PictureImport : public PictureImportTest, public testing::WithParamInterface<ImportCase> {};

TEST_P(PictureImport, SetsTheCoveredCellsFromPureBlackAndRepaints) {
    const ImportCase& c = GetParam();
    // An icon's other pixels are transparent black, which must not count as black.
    const bool icon = QByteArray(c.Format) == "ICO";
    // The format needs an alpha channel: an icon's background and its black pixels have the same
    // red, green and blue and differ only in alpha.
    QImage picture(c.Picture, QImage::Format_ARGB32);
    picture.fill(icon ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 255));
    for (int y = 0; y < c.Picture.height(); ++y)
        for (int x = 0; x < c.Picture.width(); ++x)
            if (c.Black(x, y))
                picture.setPixel(x, y, qRgba(0, 0, 0, 255));
    const QString path = Save(picture, QString("picture.") + c.Format, c.Format);
    MakeActive(c.Network.width(), c.Network.height());
    const Snapshot before = Take();

    Run("BILD1", {Choose(path)});

    for (int y = 0; y < c.Network.height(); ++y)
        for (int x = 0; x < c.Network.width(); ++x) {
            // With a 3 x 2 picture on 5 x 4 neurons, cell (4, 3) lies outside and keeps its +1,
            // (0, 0) is black and gives +1, and (1, 0) is white and must turn to -1. As every
            // neuron starts at +1, a covered white cell shows that the import really wrote there.
            const bool covered = x < c.Picture.width() && y < c.Picture.height();
            const int expected = !covered ? 1 : c.Black(x, y) ? 1 : -1;
            EXPECT_EQ(net()->GetNeuron(x, y), expected) << x << ", " << y;
        }
    ExpectGridShowsState();
    Snapshot after = Take();
    // The two parts that may change are put back to their old values, so that one comparison
    // covers the rest of the snapshot.
    after.state = before.state;
    after.surface = before.surface;
    EXPECT_EQ(after, before) << "only the state and the grid change";
}

// The top row case would fail if the rows were read upside down. The 8 x 8 icon on 9 x 9 neurons
// leaves column 8 and row 8 uncovered.
INSTANTIATE_TEST_SUITE_P(
    Window, PictureImport,
    testing::Values(
        ImportCase{"ThreeByTwoOnFiveByFour",
                   {3, 2},
                   [](int x, int y) { return x == 0 && y == 0; },
                   {5, 4}},
        ImportCase{"LargerThanTheNetwork",
                   {100, 100},
                   [](int x, int y) { return (7 * x + 3 * y) % 5 == 0; },
                   {10, 8}},
        ImportCase{
            "AsLargeAsTheNetwork", {6, 5}, [](int x, int y) { return (x + y) % 2 == 0; }, {6, 5}},
        ImportCase{"TopRowOfFourByFour", {4, 4}, [](int, int y) { return y == 0; }, {4, 4}},
        ImportCase{
            "IconLetter", {8, 8}, [](int x, int y) { return x == 2 || y == 7; }, {9, 9}, "ICO"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct FailureCase {
    const char* Name;
    const char* File;
    bool Written;
    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.Name; }
};

class PictureImportFailure : public PictureImportTest,
                             public testing::WithParamInterface<FailureCase> {};

TEST_P(PictureImportFailure, ReportsTheErrorChangingNothing) {
    // The picture is a valid bitmap, so in the two written cases only the file name can be the
    // reason for the error.
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const QString path = Folder.filePath(GetParam().File);
    if (GetParam().Written) {
        ASSERT_TRUE(picture.save(path, "BMP"));
    }
    MakeActive(4, 4);
    // The state differs from the grid, so that a repaint would show.
    net()->SetNeuron(1, 1, -1);
    // An import by mistake would show here too: the black picture covers (1, 1) and would turn its
    // -1 into +1.
    const Snapshot before = Take();

    Run("BILD1", {Choose(path), ExpectMessage(ErrorReport)});

    EXPECT_EQ(Take(), before);
    // A loaded picture 3 pixels wide would give 2, the highest column index.
    EXPECT_EQ(Form().ImageHighX(), 49);
}

INSTANTIATE_TEST_SUITE_P(Window, PictureImportFailure,
                         testing::Values(FailureCase{"WrongExtension", "picture.png", true},
                                         FailureCase{"NoExtension", "picture", true},
                                         FailureCase{"TypedNameOfNoFile", "nowhere.bmp", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PictureImportTest, CancelChangesNothing) {
    MakeActive(4, 4);
    net()->SetNeuron(1, 1, -1);
    const Snapshot before = Take();
    Run("BILD1", {[](QWidget* dialog) { PressKey(dialog, Qt::Key_Escape); }});
    EXPECT_EQ(Take(), before);
}

TEST_F(PictureImportTest, WithoutANetworkThePictureLoadsAndTheCommandFails) {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const QString path = Save(picture, "capital.BMP");
    const Snapshot before = Take();
    // The file dialog is answered first and the error comes after it. The picture's size is kept
    // in the form although there are no neurons to set, and the suffix in capitals is accepted.
    Run("BILD1", {Choose(path), ExpectMessage(ErrorReport)});
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(Form().ImageHighX(), 2);
    EXPECT_EQ(Form().ImageHighY(), 1);
}

TEST_F(PictureImportTest, OpeningReusesThePreviewOfTheUnchangedFile) {
    QImage first(2, 2, QImage::Format_RGB32);
    first.fill(Qt::black);
    const QString path = Save(first, "picture.bmp");
    Make(2, 2, 10); // every neuron -1
    Run("BILD1", {[&](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            edit->setText(path);
            auto* preview = dialog->findChild<QLabel*>("Preview");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->pixmap().isNull(); }, 30000));
            // Other pixels of the same size and time: a second read would show them.
            QFile file(path);
            // ReadWrite does not truncate the file. The white picture has the same size and
            // format, so its bytes replace the old ones exactly.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
            QImage second = first;
            second.fill(Qt::white);
            ASSERT_TRUE(second.save(&file, "BMP"));
            file.setFileTime(modified, QFileDevice::FileModificationTime);
            file.close();
            QTest::keyClick(edit, Qt::Key_Return);
        }});
    // The neurons began at -1, so +1 shows both that the import took place and that it used the
    // black pixels of the preview; the white ones now in the file would have left -1.
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(net()->GetNeuron(x, y), 1) << x << ", " << y;
    ExpectGridShowsState();
}

} // namespace
} // namespace ormasto
