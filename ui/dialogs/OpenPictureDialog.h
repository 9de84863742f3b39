// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "import/PictureFile.h"

#include <QDateTime>
#include <QFileDialog>
#include <QImage>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <optional>

class QLabel;

namespace ormasto {

class PictureFilterModel;

/* The open-picture dialog: Qt's own file dialog (not the platform's) with the five entries of
   picture kinds, each showing the files it names whatever the case of their extension, and a
   preview of the current file. Kept for the whole run, so that each opening starts with the
   entry and the file name of the last confirmed choice.

   The preview is read in the background, so that typing, changing folders and cancelling never
   wait for it: it shows "Vorschau wird geladen ..." meanwhile, a newer selection cancels the
   older one (ending its metafile helper) and a result that comes late is dropped. */
class OpenPictureDialog : public QFileDialog {
    Q_OBJECT

public:
    /* metafileHelper: the program that renders the preview of a metafile. */
    explicit OpenPictureDialog(QWidget* owner, QString metafileHelper = MetafileHelperPath());
    ~OpenPictureDialog() override;

    /* Shows the dialog modally; true when the user confirmed a file. */
    bool Execute();
    /* The full path of the confirmed file. */
    QString FileName() const;

    static const QStringList& Entries();

    /* The picture the preview read from path, when the file still has the size and modification
       time it had then; nothing otherwise. */
    std::optional<QImage> PreviewPicture(const QString& path) const;

    /* The preview's text while it loads. */
    static const QString& Loading();

private:
    struct Read {
        QString Path;
        qint64 Size = -1;
        QDateTime Modified;
        QImage Picture; // null when the file gave no picture
    };

    void UseEntry(const QString& entry);
    void ShowPreview(const QString& path);
    void CancelPreview();
    void PreviewRead(int generation, const Read& read);

    PictureFilterModel* Filter = nullptr;
    QLabel* Preview = nullptr;
    QString LastEntry;
    QString LastFile;

    QString MetafileHelper;
    int Generation = 0; // of the newest preview asked for
    QString PreviewPath;
    std::shared_ptr<std::atomic<bool>> PreviewCancel;
    std::optional<Read> LastRead;
    QThreadPool Readers; // last member: its end waits for the reads still running
};

} // namespace ormasto
