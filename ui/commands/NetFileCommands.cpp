// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/commands/NetFileCommands.h"

#include "import/ImageGUI.h"
#include "import/PictureFile.h"
#include "model/Netz.h"
#include "storage/AtomicFile.h"
#include "storage/NetFile.h"
#include "ui/widgets/BackgroundWork.h"
#include "ui/widgets/GridImage.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <limits>
#include <new>

namespace ormasto {
namespace {

// Asks for file names in a Qt dialog and saves or opens networks and pictures under them. A save
// goes from the question to the writer, and a cancelled dialog ends it with nothing written.
// Network files and picture reads go through BackgroundWork, while pictures are encoded and
// written directly. The filters below serve twice, as the dialog's entries and as the source of
// the endings that complete a name and choose the picture's format.
const QString NetFileFilter = QStringLiteral("Ormasto-Netz (*.ormasto)");
const QString BitmapFilter = QStringLiteral("Bitmap, ein Pixel je Neuron (*.bmp)");
const QString PngFilter = QStringLiteral("PNG-Bild des Gitters (*.png)");

// Takes the text after the last star and drops the closing parenthesis: "PNG-Bild des Gitters
// (*.png)" gives ".png". This holds only for filters that end in a single pattern and ")".
QString Ending(const QString& filter) {
    return filter.mid(filter.lastIndexOf(QLatin1String("*.")) + 1).chopped(1);
}

/* Qt's own file dialog; when saving, a name that ends in none of the entries' endings gets the
   chosen entry's ending before the dialog checks for a file to replace. */
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* owner, const QString& name, const QString& title, AcceptMode mode,
               const QStringList& filters)
        : QFileDialog(owner, title) {
        setObjectName(name);
        // The widget dialog on every desktop: only it lets accept() complete the name.
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(mode);
        // Saving must allow a name that does not exist yet; opening must not.
        setFileMode(mode == AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        setNameFilters(filters);
    }

    std::optional<QString> Ask() {
        if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
            return std::nullopt;
        return selectedFiles().front();
    }

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        // A folder's name is left alone, because accepting it makes the dialog enter that folder.
        if (acceptMode() == AcceptSave && files.size() == 1 && !QFileInfo(files.front()).isDir()) {
            const QString& file = files.front();
            bool ends = false;
            for (const QString& filter : nameFilters())
                ends = ends || file.endsWith(Ending(filter), Qt::CaseInsensitive);
            // selectFile() leaves a name edit that has the focus as it is.
            auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Any entry's ending counts, not just the chosen one's: with the PNG entry chosen,
            // "bild" becomes "bild.png" but "bild.bmp" stays as typed.
            if (!ends && name)
                name->setText(file + Ending(selectedNameFilter()));
        }
        // Has to come last: it reads the name edit again, so its question about replacing a file
        // concerns the completed name.
        QFileDialog::accept();
    }
};

} // namespace

std::optional<QString> AskNetFileToSave(QWidget* owner) {
    FileDialog dialog(owner, QStringLiteral("NetzSpeichernDialog"),
                      QStringLiteral("Netz speichern unter"), QFileDialog::AcceptSave,
                      {NetFileFilter});
    return dialog.Ask();
}

std::optional<QString> AskNetFileToOpen(QWidget* owner) {
    FileDialog dialog(owner, QStringLiteral("NetzOeffnenDialog"), QStringLiteral("Netz öffnen"),
                      QFileDialog::AcceptOpen, {NetFileFilter});
    return dialog.Ask();
}

std::optional<StatePictureFile> AskStatePictureToSave(QWidget* owner) {
    FileDialog dialog(owner, QStringLiteral("BildSpeichernDialog"),
                      QStringLiteral("Zustand als Bild speichern"), QFileDialog::AcceptSave,
                      {BitmapFilter, PngFilter});
    const std::optional<QString> file = dialog.Ask();
    if (!file)
        return std::nullopt;
    // The name's ending decides, not the entry chosen in the dialog: "bild.BMP" is a bitmap even
    // under the PNG entry, and every other name becomes a PNG.
    const bool bitmap = file->endsWith(Ending(BitmapFilter), Qt::CaseInsensitive);
    return StatePictureFile{*file, bitmap ? StatePicture::Bitmap : StatePicture::GridPng};
}

QImage StateBitmap(const Net& net) {
    // HighX and HighY are the highest indices, hence the + 1: a HighX of 9 makes a picture 10
    // pixels wide.
    QImage picture(net.HighX() + 1, net.HighY() + 1, QImage::Format_Mono);
    // The size comes from an existing network, so a null image is taken as a failed allocation.
    if (picture.isNull())
        throw std::bad_alloc();
    constexpr int BlackIndex = 0;
    constexpr int WhiteIndex = 1;
    // A pixel of a mono image holds an index into this table, so the order of the two colours must
    // match the constants above. Neurons at 1 come out black, the others white.
    picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y <= net.HighY(); ++y)
        for (int x = 0; x <= net.HighX(); ++x)
            picture.setPixel(x, y, net.GetNeuron(x, y) == 1 ? BlackIndex : WhiteIndex);
    return picture;
}

void SavePicture(const QImage& picture, const QString& fileName, const char* format) {
    const std::string subject = "Das Bild";
    if (QFileInfo(fileName).isDir())
        SaveFailed(fileName, "Dort ist schon ein Ordner dieses Namens.", subject);
    // Encoded in full first, so that a picture that cannot be written touches no file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, format))
        SaveFailed(fileName, "Das Bild hat keine Pixel.", subject);
    // The view points into bytes without copying, so bytes has to live until the write returns.
    WriteFileAtomically(fileName, std::string_view(bytes.constData(), bytes.size()), subject);
}

std::optional<DraggedFile> FileOfDrag(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    // Two files dropped together are refused as a whole rather than one being picked, and so is a
    // link to something that is not a local file.
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    const QString file = urls.front().toLocalFile();
    const QString ending = PictureExtension(file);
    if (ending == QLatin1String("ormasto"))
        return DraggedFile{file, FileKind::NetFile};
    // Sorted by the ending alone; the file is not opened here, so a wrong ending shows up only
    // when the file is read.
    for (const char* picture : {"bmp", "ico", "emf", "wmf"})
        if (ending == QLatin1String(picture))
            return DraggedFile{file, FileKind::Picture};
    return std::nullopt;
}

// The name is asked for before the work starts, and a cancelled dialog returns without touching a
// file. The save itself cannot be cancelled.
void SaveNetAs(QWidget* owner, BackgroundWork& work, const Net& net, int fieldSize) {
    const std::optional<QString> fileName = AskNetFileToSave(owner);
    if (!fileName)
        return;
    // A large network's text takes a while.
    work.Run(
        QStringLiteral("Speichere Netz ..."), 0,
        [&](WorkControl&) { SaveNet(*fileName, net, fieldSize); },
        BackgroundWork::Cancelling::NotAllowed);
}

OpenedNet ReadNetInBackground(BackgroundWork& work, const QString& fileName) {
    // What the window's grid takes: every field size (none below 1 shows cells), and no side
    // beyond what can be shown.
    const GridLimits limits{GridImage::LargestSide, std::numeric_limits<int>::min()};
    // Filled by the work and returned after it. An OpenNet that fails never assigns it.
    OpenedNet opened;
    work.Run(
        QStringLiteral("Öffne Netz ..."), 0,
        [&](WorkControl&) { opened = OpenNet(fileName, limits); },
        BackgroundWork::Cancelling::NotAllowed);
    return opened;
}

void SaveStateAsPicture(QWidget* owner, const Net& net, const QImage& grid) {
    const std::optional<StatePictureFile> file = AskStatePictureToSave(owner);
    if (!file)
        return;
    // The bitmap is built from the network at one pixel per neuron, whereas the PNG is the grid
    // picture as the caller passed it.
    if (file->Kind == StatePicture::Bitmap)
        SavePicture(StateBitmap(net), file->FileName, "BMP");
    else
        SavePicture(grid, file->FileName, "PNG");
}

std::optional<QImage> ReadPictureInBackground(BackgroundWork& work, const TImageForm1& form,
                                              const QString& fileName) {
    std::optional<QImage> picture;
    try {
        // A cancel can show in two ways, as false from Run or as ReadCancelled thrown out of the
        // read, and both become an empty result. Other exceptions go on to the caller, who can
        // thus tell a failed read from a cancelled one.
        if (!work.Run(QStringLiteral("Lade Bild ..."), 0, [&](WorkControl& control) {
                picture = form.Read(fileName, &control.Cancel);
            }))
            return std::nullopt;
    } catch (const ReadCancelled&) {
        return std::nullopt;
    }
    return picture;
}

} // namespace ormasto
