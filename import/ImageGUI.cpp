// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/ImageGUI.h"

#include "model/Netz.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace ormasto {

namespace {

// Keeps one current picture and reads its pixels as neuron states of +1 or -1. Loading finishes
// the new image before assigning it, which is why a throwing reader leaves the former one in
// place; Read and SetPicture offer the same load in two steps.
QImage StartPicture() {
    QImage picture(50, 65, QImage::Format_Mono);
    picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    picture.fill(1);
    return picture;
}

} // namespace

TImageForm1::TImageForm1(QString metafileHelper)
    : MetafileHelper(std::move(metafileHelper)), Picture(StartPicture()) {}

void TImageForm1::LoadFromFile(const QString& fileName) {
    Picture = Read(fileName);
}

QImage TImageForm1::Read(const QString& fileName, const std::atomic<bool>* cancel) const {
    return ReadPicture(fileName, MetafileHelper, cancel);
}

void TImageForm1::SetPicture(QImage picture) {
    Picture = std::move(picture);
}

int TImageForm1::PixelToState(int x, int y) const {
    if (!Picture.valid(x, y))
        throw std::out_of_range("pixel outside the picture");
    // The mask drops alpha, so opaque black, 0xFF000000, compares as 0.
    return (Picture.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : -1;
}

void SetStateFromPicture(Net& net, const TImageForm1& form) {
    // Both are last indices, not sizes: picture width 50 and HighX() 9 give 9.
    const int mx = std::min(form.ImageHighX(), net.HighX());
    const int my = std::min(form.ImageHighY(), net.HighY());
    for (int x = 0; x <= mx; ++x)
        for (int y = 0; y <= my; ++y)
            net.SetNeuron(x, y, form.PixelToState(x, y));
}

} // namespace ormasto
