// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>

class QLabel;

namespace ormasto {

class PictureFilterModel;

/* The open-picture dialog: Qt's own file dialog (not the platform's) with the five entries of
   picture kinds, each showing the files it names whatever the case of their extension, and a
   preview of the current file. Kept for the whole run, so that each opening starts with the
   entry and the file name of the last confirmed choice. */
class OpenPictureDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit OpenPictureDialog(QWidget* owner);

    /* Shows the dialog modally; true when the user confirmed a file. */
    bool Execute();
    /* The full path of the confirmed file. */
    QString FileName() const;

    static const QStringList& Entries();

private:
    void UseEntry(const QString& entry);
    void ShowPreview(const QString& path);

    PictureFilterModel* Filter = nullptr;
    QLabel* Preview = nullptr;
    QString LastEntry;
    QString LastFile;
};

} // namespace ormasto
