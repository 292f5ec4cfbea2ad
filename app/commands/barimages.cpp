/*
 * Draws the small icons of the bars from code, given a name and two colours. barImage finds the
 * drawing function for the name in a fixed table and runs it once for each of three pixel sizes.
 * The functions all work on the same 20 by 20 grid and know nothing of the pixel size. Each run
 * gets a fresh painter, so a function may leave its pen and brush changed.
 */
#include "app/commands/barimages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace {

using Drawing = std::function<void(QPainter&, QColor const&, QColor const&)>;

// The width is in grid units: at scale 3 the default 1.6 becomes 4.8 pixels.
QPen stroke(QColor const& color, qreal width = 1.6) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A cube seen from above a corner: the view menu.
void cube(QPainter& p, QColor const& primary, QColor const& secondary) {
    // Each slanted edge drops 3.8 (2.5 to 6.3, 6.3 to 10.1, 14 to 17.8) and each upright one is
    // 7.7 long, so the three faces are true parallelograms. Keep both steps when moving a point.
    const QPointF top(10, 2.5), left(3, 6.3), right(17, 6.3), centre(10, 10.1), bottomLeft(3, 14),
        bottomRight(17, 14), bottom(10, 17.8);
    QPainterPath lid;
    lid.moveTo(top);
    lid.lineTo(right);
    lid.lineTo(centre);
    lid.lineTo(left);
    lid.closeSubpath();
    // Filled before the strokes, which then cover the edge of the fill.
    p.fillPath(lid, secondary);
    p.setPen(stroke(primary));
    QPainterPath outline;
    outline.moveTo(top);
    outline.lineTo(right);
    outline.lineTo(bottomRight);
    outline.lineTo(bottom);
    outline.lineTo(bottomLeft);
    outline.lineTo(left);
    outline.closeSubpath();
    // The closed outline ends above; from here come the three inner edges that meet at the centre,
    // as open lines.
    outline.moveTo(left);
    outline.lineTo(centre);
    outline.lineTo(right);
    outline.moveTo(centre);
    outline.lineTo(bottom);
    p.drawPath(outline);
}

// A work plane seen square on, with the line of sight through it.
void normalToPlane(QPainter& p, QColor const& primary, QColor const& secondary) {
    QPainterPath plane;
    plane.addRoundedRect(QRectF(3, 3, 14, 14), 2, 2);
    p.fillPath(plane, secondary);
    p.setPen(stroke(primary));
    p.drawPath(plane);
    p.drawEllipse(QPointF(10, 10), 3.2, 3.2);
    // Set after the ring is drawn, so the ring stays hollow and only the dot is filled.
    p.setBrush(primary);
    p.drawEllipse(QPointF(10, 10), 1, 1);
}

// A screen with a play sign.
void videoTutorial(QPainter& p, QColor const& primary, QColor const& secondary) {
    QPainterPath screen;
    screen.addRoundedRect(QRectF(2, 4, 16, 12), 2.5, 2.5);
    p.fillPath(screen, secondary);
    p.setPen(stroke(primary));
    p.drawPath(screen);
    QPainterPath play;
    play.moveTo(8.3, 7.3);
    play.lineTo(13.2, 10);
    play.lineTo(8.3, 12.7);
    play.closeSubpath();
    // A clear rim keeps the sign apart from the screen when both layers share a colour.
    p.save();
    // Clear mode erases whatever lies under the stroke, whatever its colour. The 2.4 wide line
    // reaches 1.2 to either side of the triangle; the inner half is painted again by the last
    // fill. Without the restore in between, that fill would erase as well.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::transparent, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(play);
    p.restore();
    p.fillPath(play, primary);
}

// One stroke in the main colour; the second colour is accepted only to fit the Drawing signature.
void checkmark(QPainter& p, QColor const& primary, QColor const&) {
    p.setPen(stroke(primary, 2));
    QPainterPath tick;
    tick.moveTo(4, 10.5);
    tick.lineTo(8, 14.5);
    tick.lineTo(16, 5.5);
    p.drawPath(tick);
}

// Built at the first call and kept. A new image needs its function and one row here.
std::map<QString, Drawing> const& drawings() {
    static const std::map<QString, Drawing> table = {
        {QStringLiteral("menu-view"), cube},
        {QStringLiteral("sketch-normaltoworkplane"), normalToPlane},
        {QStringLiteral("video-tutorial"), videoTutorial},
        {QStringLiteral("checkmark"), checkmark},
    };
    return table;
}

}  // namespace

QIcon barImage(QString const& name, QColor const& primary, QColor const& secondary) {
    auto found = drawings().find(name);
    if (found == drawings().end()) return {};
    QIcon icon;
    // Drawn at the scales a screen may ask for, so the strokes stay crisp.
    for (int scale : {1, 2, 3}) {
        // The pixmap has 20 times scale pixels, and its device pixel ratio is set before the
        // painter opens, so the painter still sees a 20 by 20 area. At scale 2, grid point 10
        // lands on pixel 20 of 40.
        QPixmap pixmap(20 * scale, 20 * scale);
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(scale);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        found->second(painter, primary, secondary);
        // Ended before the pixmap is shared with the icon, as a pixmap must not be copied while it
        // is painted on.
        painter.end();
        icon.addPixmap(pixmap, QIcon::Normal);
        // The same picture for the disabled state keeps Qt from greying it by itself; a caller
        // that wants a grey image passes grey colours.
        icon.addPixmap(pixmap, QIcon::Disabled);
        icon.addPixmap(pixmap, QIcon::Active);
    }
    return icon;
}
