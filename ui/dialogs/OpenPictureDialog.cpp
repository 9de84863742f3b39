// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/OpenPictureDialog.h"

#include "import/PictureFile.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileSystemModel>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace ormasto {

/* Shows folders and the files whose extension is one of the current entry's, compared without
   regard to case. Qt's own filter takes "*.bmp;*.ico" as one pattern and shows nothing, so it
   is made to pass every file (as disabled ones) and this model decides. */
class PictureFilterModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetExtensions(QStringList extensions) {
        Extensions = std::move(extensions);
        invalidateFilter();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        const Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
        return index.isValid() ? flags | Qt::ItemIsEnabled | Qt::ItemIsSelectable : flags;
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        const QModelIndex index = files->index(row, 0, parent);
        return files->isDir(index) || Extensions.contains(PictureExtension(files->fileName(index)));
    }

private:
    QStringList Extensions;
};

namespace {

constexpr int PreviewEdge = 160;

/* "Bitmaps (*.bmp)" gives "bmp"; "Alle (*.bmp;*.ico)" gives "bmp" and "ico". */
QStringList ExtensionsOf(const QString& entry) {
    const auto open = entry.lastIndexOf(QLatin1Char('('));
    const auto close = entry.lastIndexOf(QLatin1Char(')'));
    QStringList extensions;
    if (open < 0 || close < open)
        return extensions;
    for (const QString& pattern : entry.mid(open + 1, close - open - 1).split(QLatin1Char(';')))
        extensions << pattern.trimmed().remove(QStringLiteral("*.")).toLower();
    return extensions;
}

} // namespace

const QStringList& OpenPictureDialog::Entries() {
    static const QStringList entries = {
        QStringLiteral("Alle (*.bmp;*.ico;*.emf;*.wmf)"), QStringLiteral("Bitmaps (*.bmp)"),
        QStringLiteral("Symbole (*.ico)"), QStringLiteral("Erweiterte Metadateien (*.emf)"),
        QStringLiteral("Metadateien (*.wmf)")};
    return entries;
}

OpenPictureDialog::OpenPictureDialog(QWidget* owner, QString metafileHelper)
    : QFileDialog(owner), MetafileHelper(std::move(metafileHelper)) {
    setObjectName(QStringLiteral("OPD"));
    // Two, so that a stale read that cannot be cancelled (a large bitmap) delays no newer one.
    Readers.setMaxThreadCount(2);
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::AnyFile);
    setAcceptMode(QFileDialog::AcceptOpen);

    Filter = new PictureFilterModel(this);
    Filter->setObjectName(QStringLiteral("Filter"));
    setProxyModel(Filter);
    if (auto* files = findChild<QFileSystemModel*>())
        files->setNameFilterDisables(true);
    setNameFilters(Entries());
    connect(this, &QFileDialog::filterSelected, this, &OpenPictureDialog::UseEntry);
    UseEntry(Entries().front());

    Preview = new QLabel(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setAlignment(Qt::AlignCenter);
    Preview->setFrameShape(QFrame::StyledPanel);
    Preview->setFixedSize(PreviewEdge + 2, PreviewEdge + 2);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(Preview, 1, grid->columnCount(), 1, 1, Qt::AlignTop);
    connect(this, &QFileDialog::currentChanged, this, &OpenPictureDialog::ShowPreview);
    // A typed name selects its file without making it current.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textChanged, this,
                [this] { ShowPreview(selectedFiles().value(0)); });
}

OpenPictureDialog::~OpenPictureDialog() {
    CancelPreview();
}

const QString& OpenPictureDialog::Loading() {
    static const QString text = QStringLiteral("Vorschau wird geladen ...");
    return text;
}

bool OpenPictureDialog::Execute() {
    if (!LastFile.isEmpty()) {
        selectNameFilter(LastEntry);
        UseEntry(LastEntry);
        selectFile(LastFile);
    }
    const int result = exec();
    // A read still running would only be dropped; the load reuses what has been read.
    CancelPreview();
    // Confirming with Enter while the name completer is open leaves its list on the screen.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name && name->completer())
        name->completer()->popup()->hide();
    if (result != QDialog::Accepted)
        return false;
    LastEntry = selectedNameFilter();
    LastFile = FileName();
    return true;
}

QString OpenPictureDialog::FileName() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

void OpenPictureDialog::UseEntry(const QString& entry) {
    Filter->SetExtensions(ExtensionsOf(entry));
}

std::optional<QImage> OpenPictureDialog::PreviewPicture(const QString& path) const {
    if (!LastRead || LastRead->Picture.isNull() || LastRead->Path != path)
        return std::nullopt;
    const QFileInfo file(path);
    if (file.size() != LastRead->Size || file.lastModified() != LastRead->Modified)
        return std::nullopt;
    return LastRead->Picture;
}

void OpenPictureDialog::CancelPreview() {
    ++Generation;
    PreviewPath.clear();
    if (PreviewCancel)
        *PreviewCancel = true;
    PreviewCancel.reset();
}

void OpenPictureDialog::ShowPreview(const QString& path) {
    if (path == PreviewPath && PreviewCancel)
        return; // already being read
    CancelPreview();
    Preview->clear();
    if (path.isEmpty() || QFileInfo(path).isDir())
        return;
    if (LastRead && LastRead->Path == path && PreviewPicture(path)) {
        PreviewRead(Generation, *LastRead);
        return;
    }
    Preview->setText(Loading());
    PreviewPath = path;
    PreviewCancel = std::make_shared<std::atomic<bool>>(false);
    auto* watcher = new QFutureWatcher<Read>(this);
    const int generation = Generation;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        PreviewRead(generation, watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run(&Readers, [path, cancel = PreviewCancel, helper = MetafileHelper] {
            // Size and time first: a file changed during the read then does not match later.
            const QFileInfo file(path);
            Read read{path, file.size(), file.lastModified(), {}};
            try {
                read.Picture = ReadPicture(path, helper, cancel.get());
            } catch (const std::exception&) {
                read.Picture = QImage();
            }
            return read;
        }));
}

void OpenPictureDialog::PreviewRead(int generation, const Read& read) {
    if (generation != Generation)
        return; // a newer selection or the end of the dialog came first
    PreviewPath.clear();
    PreviewCancel.reset();
    LastRead = read;
    if (read.Picture.isNull()) {
        Preview->setText(QStringLiteral("kein Bild"));
        return;
    }
    // Pixel by pixel, small pictures enlarged, as the grid will show them.
    Preview->setPixmap(QPixmap::fromImage(read.Picture.scaled(
        PreviewEdge, PreviewEdge, Qt::KeepAspectRatio, Qt::FastTransformation)));
}

} // namespace ormasto
