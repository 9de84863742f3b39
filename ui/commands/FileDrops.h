// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace ormasto {

/* Files dropped on a window: it takes a drag that carries one network file or one picture file
   (FileOfDrag) and tells of its drop, nothing of any other. */
class FileDrops : public QObject {
    Q_OBJECT

public:
    explicit FileDrops(QWidget& window);

signals:
    void NetFileDropped(const QString& fileName);
    void PictureDropped(const QString& fileName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ormasto
