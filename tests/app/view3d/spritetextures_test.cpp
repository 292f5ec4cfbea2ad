/*
 * Checks the images the store paints for its sprites, the tooltip box and the strip of symbols, by
 * reading their pixels without a view or a GL context.
 */
#include "tests/app/view3d/storefixture.h"

using namespace view3d;
using namespace view3d::test;

namespace {

using SpriteTextures = StoreTest;

TEST_F(SpriteTextures, TooltipIsAWhiteBoxWithRightAlignedDarkText) {
    auto image = VertexBufferStore::makeTooltipTexture(QStringLiteral("12.50 mm"));
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width() % 2, 0);
    ASSERT_EQ(image->height() % 2, 0);
    // The image holds two pixels per point, so W and H are the size in points and pixel positions
    // below use 2 * W and 2 * H.
    int const W = image->width() / 2, H = image->height() / 2;
    EXPECT_GT(W, 8 * 6) << "eight monospaced characters and the margins";
    EXPECT_GT(H, 14);

    for (QPoint corner : {QPoint(0, 0), QPoint(2 * W - 1, 0), QPoint(0, 2 * H - 1), QPoint(2 * W - 1, 2 * H - 1)})
        EXPECT_EQ(qAlpha(image->pixel(corner)), 0) << corner.x() << "," << corner.y();
    EXPECT_EQ(image->pixelColor(12, H).rgba(), QColor(Qt::white).rgba()) << "left of the text is white";

    // Counts columns from up to but not including to. The alpha test matters because a fully
    // transparent pixel can read as black and would otherwise count as text.
    auto darkPixelsInColumns = [&](int from, int to) {
        int dark = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 2 * H; ++y)
                if (qAlpha(image->pixel(x, y)) == 255 && qGray(image->pixel(x, y)) < 100) ++dark;
        return dark;
    };
    // The label ends 5 points (10 pixels) left of the right edge.
    EXPECT_GT(darkPixelsInColumns(2 * W - 40, 2 * W - 10), 10);
    // Columns 2 * W - 10 and 2 * W - 9 belong to neither count, which leaves room for a soft glyph
    // edge.
    EXPECT_EQ(darkPixelsInColumns(2 * W - 8, 2 * W), 0);
}

TEST_F(SpriteTextures, SymbolStripHasEightSquareSpritesDrawnWhereUsed) {
    QImage const strip = VertexBufferStore::makeSymbolsTexture();
    int const side = strip.height();
    ASSERT_EQ(strip.width(), side * 8);
    for (int sprite : {1, 2, 3, 5, 6}) {
        int opaque = 0;
        for (int x = sprite * side; x < (sprite + 1) * side; ++x)
            for (int y = 0; y < side; ++y) opaque += qAlpha(strip.pixel(x, y)) > 128;
        // More opaque pixels than the side is long means more than a one-pixel line across the
        // sprite.
        EXPECT_GT(opaque, side) << "sprite " << sprite;
    }
}

}  // namespace
