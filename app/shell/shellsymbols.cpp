/*
 * Draws small line symbols from coordinates on a square grid. symbolPixmap prepares a transparent
 * pixmap, drawInto maps the grid onto it and sets the pen, and draw strokes the chosen shape. Both
 * public ways out, painting at once and building an icon, go through symbolPixmap. That detour
 * matters because one symbol erases pixels, which must not happen on the caller's surface.
 */
#include "app/shell/shellsymbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The coordinates in draw() assume this size; changing it alone would rescale the symbols, not
// redraw them.
constexpr qreal kGrid = 16;

void eye(QPainter& p) {
    QPainterPath outline;
    outline.moveTo(1.5, 8);
    outline.quadTo(8, 1.5, 14.5, 8);
    outline.quadTo(8, 14.5, 1.5, 8);
    p.drawPath(outline);
    p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
}

// The direction must have length one for a head 3 long and 4 wide. Tip (9.5, 2.5) and direction
// (1, 0) give the corners (6.5, 4.5) and (6.5, 0.5).
void arrowHead(QPainter& p, QPointF tip, QPointF direction) {
    const QPointF across(-direction.y(), direction.x());
    QPolygonF head;
    head << tip << tip - direction * 3 + across * 2 << tip - direction * 3 - across * 2;
    p.save();
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.restore();
}

// Relies on the pen and the empty brush set by drawInto, so closed shapes stay outlines. Cases
// that change the painter save and restore it.
void draw(QPainter& p, ShellSymbol symbol) {
    switch (symbol) {
    case ShellSymbol::sidebarBody: {  // a cube seen from a corner
        QPolygonF hexagon;
        hexagon << QPointF(8, 1.5) << QPointF(14, 4.75) << QPointF(14, 11.25) << QPointF(8, 14.5)
                << QPointF(2, 11.25) << QPointF(2, 4.75);
        p.drawPolygon(hexagon);
        p.drawLine(QPointF(2, 4.75), QPointF(8, 8));
        p.drawLine(QPointF(14, 4.75), QPointF(8, 8));
        p.drawLine(QPointF(8, 8), QPointF(8, 14.5));
        break;
    }
    case ShellSymbol::sidebarSketch: {  // a curve and a line on a sheet
        p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
        QPainterPath curve;
        curve.moveTo(3.5, 11);
        curve.cubicTo(5, 4, 9, 12, 12.5, 5);
        p.drawPath(curve);
        break;
    }
    case ShellSymbol::sidebarPlane: {
        QPolygonF plane;
        plane << QPointF(1.5, 12) << QPointF(5, 4) << QPointF(14.5, 4) << QPointF(11, 12);
        p.drawPolygon(plane);
        break;
    }
    case ShellSymbol::sidebarMesh: {  // a triangle cut into four
        QPolygonF outer;
        outer << QPointF(8, 1.5) << QPointF(14.5, 13.5) << QPointF(1.5, 13.5);
        p.drawPolygon(outer);
        // The inner corners are the midpoints of the outer sides: (8, 1.5) and (14.5, 13.5) give
        // (11.25, 7.5).
        QPolygonF inner;
        inner << QPointF(4.75, 7.5) << QPointF(11.25, 7.5) << QPointF(8, 13.5);
        p.drawPolygon(inner);
        break;
    }
    case ShellSymbol::squareDotted: {
        QPen dotted = p.pen();
        // Dash lengths count in pen widths: with a pen of 1.3 the dash is 1.3 and the space 2.6.
        // The round caps reach half a pen width into each end, so 1.3 of the space stays visible.
        dotted.setDashPattern({1.0, 2.0});
        p.save();
        p.setPen(dotted);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.restore();
        break;
    }
    case ShellSymbol::eye:
        eye(p);
        break;
    case ShellSymbol::eyeSlash: {
        eye(p);
        p.save();
        // Clear mode wipes the eye's strokes to transparent along a band 3.2 wide. The slash, 1.3
        // wide, is drawn after restore() brings normal painting back, leaving a gap of about 0.95
        // on either side.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        QPen gap = p.pen();
        gap.setWidthF(3.2);
        p.setPen(gap);
        p.drawLine(QPointF(3, 14), QPointF(13, 2));
        p.restore();
        p.drawLine(QPointF(2.5, 14.5), QPointF(13.5, 1.5));
        break;
    }
    case ShellSymbol::trash:
        p.drawLine(QPointF(2, 4), QPointF(14, 4));
        p.drawLine(QPointF(6, 4), QPointF(6.5, 2));
        p.drawLine(QPointF(6.5, 2), QPointF(9.5, 2));
        p.drawLine(QPointF(9.5, 2), QPointF(10, 4));
        p.drawLine(QPointF(3.5, 4), QPointF(4.5, 14.5));
        p.drawLine(QPointF(4.5, 14.5), QPointF(11.5, 14.5));
        p.drawLine(QPointF(11.5, 14.5), QPointF(12.5, 4));
        p.drawLine(QPointF(6.5, 6.5), QPointF(6.5, 12));
        p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12));
        break;
    case ShellSymbol::pencil: {
        QPolygonF body;
        body << QPointF(11, 2) << QPointF(14, 5) << QPointF(5, 14) << QPointF(1.5, 14.5) << QPointF(2, 11);
        p.drawPolygon(body);
        p.drawLine(QPointF(9.5, 3.5), QPointF(12.5, 6.5));
        break;
    }
    case ShellSymbol::plus:
        p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
        p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
        break;
    case ShellSymbol::arrowCounterclockwise: {
        const QRectF circle(2.5, 2.5, 11, 11);
        // Angles are in sixteenths of a degree, counted from three o'clock, so the upper right
        // quarter stays open for the arrow head to point into.
        p.drawArc(circle, 90 * 16, 270 * 16);  // from the top, turning left round to the right side
        arrowHead(p, QPointF(8, 2.5) + QPointF(1.5, 0), QPointF(1, 0));
        break;
    }
    }
}

// Strokes the symbol straight onto a device of its own: the slash clears a gap.
void drawInto(QPainter& painter, ShellSymbol symbol, QRectF const& rect, QColor const& color) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // The pen scales along with the grid: in a rectangle 32 wide, the 1.3 stroke becomes 2.6.
    // Translating first keeps the offset itself unscaled.
    painter.scale(rect.width() / kGrid, rect.height() / kGrid);
    QPen pen(color);
    pen.setWidthF(1.3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    draw(painter, symbol);
}

// Size is in logical units and scale turns it into pixels: 16 x 16 at 1.5 gives a pixmap of 24 x
// 24. The ratio is set before painting starts, so drawInto can work in logical units.
QPixmap symbolPixmap(ShellSymbol symbol, QSizeF size, qreal scale, QColor const& color) {
    QPixmap pixmap((size * scale).toSize());
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawInto(painter, symbol, QRectF(QPointF(0, 0), size), color);
    return pixmap;
}

}  // namespace

ShellSymbol elementKindSymbol(uint8_t type) {
    switch (type) {
    case 6:
        return ShellSymbol::sidebarBody;
    case 7:
        return ShellSymbol::sidebarSketch;
    case 10:
        return ShellSymbol::sidebarPlane;
    case 11:
        return ShellSymbol::sidebarMesh;
    // Other values still get a symbol, so callers need no check for a missing one.
    default:
        return ShellSymbol::squareDotted;
    }
}

void paintShellSymbol(QPainter& painter, ShellSymbol symbol, QRectF const& rect, QColor const& color) {
    // Rendering at the target's pixel ratio keeps the strokes sharp on scaled screens. An inactive
    // painter has no device, hence the fallback to 1.
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(rect.topLeft(), symbolPixmap(symbol, rect.size(), scale, color));
}

QIcon shellSymbolIcon(ShellSymbol symbol, QColor const& color) {
    QIcon icon;
    // Pixmaps of 16 and 32 pixels let the icon choose by the screen's ratio.
    for (qreal scale : {1.0, 2.0}) icon.addPixmap(symbolPixmap(symbol, QSizeF(kGrid, kGrid), scale, color));
    return icon;
}
