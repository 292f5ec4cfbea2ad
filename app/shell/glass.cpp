/*
 * Paints one rounded surface per call: builds the outline, fills it and, except for tooltips,
 * strokes a border on top. The kind chooses outline and fill, the scheme the shade of each asset
 * colour.
 */
#include "app/shell/glass.h"

#include "app/shell/assets.h"

#include <QPainterPath>

void paintGlass(QPainter& painter, QRectF const& rect, GlassKind kind, ColorScheme scheme) {
    // Antialiasing is switched on for this surface only; the matching restore gives the caller its
    // painter state back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    if (kind == GlassKind::Tooltip) {
        // Half the height turns the ends into semicircles: 30 high gives radius 15.
        const qreal radius = rect.height() / 2;
        shape.addRoundedRect(rect, radius, radius);
    } else {
        shape.addRoundedRect(rect, kGlassCornerRadius, kGlassCornerRadius);
    }
    const QColor fill = kind == GlassKind::Error ? Assets::color(AssetColor::mvlSemanticRed, scheme)
                                                 : Assets::color(AssetColor::mvlInfoViewBackground, scheme);
    painter.fillPath(shape, fill);
    if (kind != GlassKind::Tooltip) {
        // Stroked after the fill, centred on the outline: half of it lies outside.
        QPen border(Assets::color(AssetColor::mvlInfoViewBorder, scheme), 1);
        border.setJoinStyle(Qt::MiterJoin);
        border.setCapStyle(Qt::FlatCap);
        painter.strokePath(shape, border);
    }
    painter.restore();
}
