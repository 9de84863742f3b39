// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "import/PictureFile.h"

#include <QImage>
#include <QString>

#include <atomic>

namespace ormasto {

class Net;

/* Holds the last picture loaded for the import into the grid. It starts with a 50 x 65
   picture of one bit per pixel (black and white palette). The main window owns one. */
class TImageForm1 {
public:
    /* metafileHelper: the program that renders metafiles (see MetafileHelperPath). */
    explicit TImageForm1(QString metafileHelper = MetafileHelperPath());

    /* Replaces the picture by the one in fileName, its reader chosen by the extension
       ("bmp", "ico", "emf", "wmf", in any case). Throws std::runtime_error on any failure;
       the former picture then stays. */
    void LoadFromFile(const QString& fileName);
    /* The picture that LoadFromFile would take, read without changing anything; safe on any
       thread. Throws as LoadFromFile, and ReadCancelled when *cancel turns true. */
    QImage Read(const QString& fileName, const std::atomic<bool>* cancel = nullptr) const;
    /* Takes a picture that Read returned. */
    void SetPicture(QImage picture);

    int ImageHighX() const { return Picture.width() - 1; }
    int ImageHighY() const { return Picture.height() - 1; }
    /* 0 <= x <= ImageHighX(), 0 <= y <= ImageHighY(), else std::out_of_range.
       +1 where the pixel is exactly (0, 0, 0), else -1. */
    int PixelToState(int x, int y) const;

    const QImage& Image() const { return Picture; }

private:
    QString MetafileHelper;
    QImage Picture;
};

/* Sets each neuron (x, y) that the picture covers, laid on the grid's top-left corner, from
   pixel (x, y) as PixelToState reads it; the other neurons stay as they are. */
void SetStateFromPicture(Net& net, const TImageForm1& form);

} // namespace ormasto
