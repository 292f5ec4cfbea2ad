// The three glass looks, probed on painted images.
#include "app/shell/assets.h"
#include "app/shell/glass.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Paints the glass two pixels in from each side: for 200 by 80 the shape is 196 by 76 and its top
// edge lies on row 2. The image starts out transparent, so an alpha of 0 proves that nothing was
// painted at that pixel.
QImage painted(GlassKind kind, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintGlass(painter, QRectF(QPointF(2, 2), QSizeF(size) - QSizeF(4, 4)), kind, ColorScheme::Light);
    return image;
}

// Compares channel by channel, alpha included. The default of 3 allows for rounding in the
// premultiplied format; edge pixels, blended by antialiasing, are given 40.
bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

TEST(Glass, PanelIsARoundedFillWithABorder) {
    const QImage image = painted(GlassKind::Panel, {200, 80});
    const QColor fill = Assets::color(AssetColor::mvlInfoViewBackground, ColorScheme::Light);
    const QColor border = Assets::color(AssetColor::mvlInfoViewBorder, ColorScheme::Light);
    EXPECT_TRUE(near(image.pixelColor(100, 40), fill)) << image.pixelColor(100, 40).name(QColor::HexArgb).toStdString();
    EXPECT_TRUE(near(image.pixelColor(100, 2), border, 40));  // the top edge, away from the corners
    EXPECT_EQ(image.pixelColor(3, 3).alpha(), 0);              // outside the 22-point corner
}

TEST(Glass, ErrorIsSolidRed) {
    const QImage image = painted(GlassKind::Error, {200, 44});
    EXPECT_TRUE(near(image.pixelColor(100, 22), Assets::color(AssetColor::mvlSemanticRed, ColorScheme::Light)));
}

TEST(Glass, TooltipIsACapsuleWithoutBorder) {
    const QImage image = painted(GlassKind::Tooltip, {200, 40});
    const QColor fill = Assets::color(AssetColor::mvlInfoViewBackground, ColorScheme::Light);
    EXPECT_TRUE(near(image.pixelColor(100, 3), fill, 40));  // the edge is fill, not border
    EXPECT_TRUE(near(image.pixelColor(100, 20), fill));
    // The shape is 36 high, so its ends have a radius of 18 around (20, 20). The middle of pixel
    // (4, 4) is about 22 away, outside; that of (12, 20) is about 8 away, inside.
    EXPECT_EQ(image.pixelColor(4, 4).alpha(), 0);  // round ends
    EXPECT_GT(image.pixelColor(12, 20).alpha(), 0);
}

}  // namespace
