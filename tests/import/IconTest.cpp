// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/import/Fixtures.h"

#include <QImage>

#include <gtest/gtest.h>

namespace ormasto::test {
namespace {

// Checks which icon pixels count as active: only those that are pure black and fully opaque,
// whereas bitmaps ignore transparency. Each test draws an image, has Qt write it as an ICO file
// into the fixture's folder, loads it through the picture holder and compares the states.
class Icons : public PictureTest, public testing::Test {};

TEST_F(Icons, OnlyOpaquePureBlackIsActive) {
    const std::vector<std::pair<QRgb, int>> pixels = {
        {qRgba(0, 0, 0, 255), 1},      {qRgba(0, 0, 0, 0), -1},         {qRgba(0, 0, 0, 128), -1},
        {qRgba(0, 0, 0, 254), -1},     {qRgba(255, 255, 255, 255), -1}, {qRgba(1, 0, 0, 255), -1},
        {qRgba(255, 255, 255, 0), -1}, {qRgba(0, 0, 255, 255), -1}};
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    // The samples take columns 0 to 7 of row 3; black with an alpha of 254 is the closest miss.
    // The rest stays transparent black, which is why (10, 10) must read -1.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        image.setPixel(int(i), 3, pixels[i].first);
    image.setPixel(15, 15, qRgba(0, 0, 0, 255));
    const QString path = Folder.filePath(QStringLiteral("symbol.ICO"));
    ASSERT_TRUE(image.save(path, "ICO"));

    Form.LoadFromFile(path);
    ASSERT_EQ(Form.ImageHighX(), 15);
    ASSERT_EQ(Form.ImageHighY(), 15);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(Form.PixelToState(int(i), 3), pixels[i].second) << i;
    EXPECT_EQ(Form.PixelToState(15, 15), 1);
    EXPECT_EQ(Form.PixelToState(10, 10), -1);
}

TEST_F(Icons, OpaqueIconWithoutAlpha) {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(7, 0, qRgb(0, 0, 0));
    const QString path = Folder.filePath(QStringLiteral("plain.ico"));
    ASSERT_TRUE(image.save(path, "ICO"));
    Form.LoadFromFile(path);
    EXPECT_TRUE(BlackExactly(Form, QRect(7, 0, 1, 1)));
}

} // namespace
} // namespace ormasto::test
