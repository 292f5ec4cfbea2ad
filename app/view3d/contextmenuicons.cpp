// Vector drawings of the context-menu icons.
#include "app/view3d/contextmenuicons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace {

// Renders a menu icon as a QIcon in the palette's text colour. contextMenuIcon prepares a
// transparent pixmap and a round-capped pen at each scale, then draw picks the strokes, sharing
// eye, slash and outwardArrows between kinds. Coordinates lie on a 16 by 16 grid, and the helpers
// take their colour from the painter's pen. Shapes are outlines by default, so code that sets a
// brush puts it back to none afterwards.
constexpr int side = 16;

void eye(QPainter& p, bool filled) {
    QPainterPath outline;
    outline.moveTo(1.5, 8);
    outline.quadTo(8, 1.5, 14.5, 8);
    outline.quadTo(8, 14.5, 1.5, 8);
    if (filled) p.fillPath(outline, p.pen().color());
    else p.drawPath(outline);
    if (!filled) p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
}

// Erases a band 3 wide, then draws the stroke along its middle. With the 1.2 pen this leaves about
// 0.9 clear on each side, so the stroke stays readable even across the filled eye. It must follow
// eye, as it clears what is already drawn there.
void slash(QPainter& p, const QColor& background) {
    QPen gap = p.pen();
    gap.setColor(background);
    gap.setWidthF(3);
    p.save();
    p.setPen(gap);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawLine(QPointF(3, 14), QPointF(13, 2));
    p.restore();
    p.drawLine(QPointF(2.5, 14.5), QPointF(13.5, 1.5));
}

// The direction must have length 1. For tip (15.5, 8) and direction (1, 0) the corners are (15.5,
// 8), (12.5, 10) and (12.5, 6).
void arrowHead(QPainter& p, QPointF tip, QPointF direction) {
    const QPointF side1(-direction.y(), direction.x());
    QPolygonF head;
    head << tip << tip - direction * 3 + side1 * 2 << tip - direction * 3 - side1 * 2;
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.setBrush(Qt::NoBrush);
}

void outwardArrows(QPainter& p) {
    const QPointF c(8, 8);
    for (QPointF d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
        p.drawLine(c + d * 3.5, c + d * 6.5);
        arrowHead(p, c + d * 7.5, d);
    }
}

void draw(QPainter& p, ContextMenuIcon kind) {
    switch (kind) {
    case ContextMenuIcon::showAll:  // binoculars
        p.drawEllipse(QPointF(4.5, 10), 3, 3);
        p.drawEllipse(QPointF(11.5, 10), 3, 3);
        p.drawLine(QPointF(2, 9), QPointF(4, 3));
        p.drawLine(QPointF(14, 9), QPointF(12, 3));
        p.drawLine(QPointF(7, 8), QPointF(9, 8));
        break;
    case ContextMenuIcon::hide:
        eye(p, false);
        slash(p, Qt::transparent);
        break;
    case ContextMenuIcon::hideOthers:
        eye(p, true);
        slash(p, Qt::transparent);
        break;
    case ContextMenuIcon::zoomToElement:
        p.drawRect(QRectF(5.5, 5.5, 5, 5));
        outwardArrows(p);
        break;
    case ContextMenuIcon::sketch:  // a pencil over a line
        p.drawLine(QPointF(2, 14), QPointF(14, 14));
        p.drawLine(QPointF(4, 11), QPointF(12, 3));
        p.drawLine(QPointF(6, 12), QPointF(14, 4));
        p.drawLine(QPointF(4, 11), QPointF(3.5, 12.5));
        p.drawLine(QPointF(3.5, 12.5), QPointF(6, 12));
        break;
    case ContextMenuIcon::zoomToFitContent:
        p.drawEllipse(QPointF(8, 8), 7, 7);
        p.setBrush(p.pen().color());
        p.drawEllipse(QPointF(8, 8), 1.2, 1.2);
        p.setBrush(Qt::NoBrush);
        outwardArrows(p);
        break;
    }
}

}  // namespace

QIcon contextMenuIcon(ContextMenuIcon kind) {
    const QColor color = QGuiApplication::palette().color(QPalette::Text);
    QIcon icon;
    for (qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(int(side * scale), int(side * scale));
        // Set before the painter opens, so that the same 16-point coordinates fill both the 16 and
        // the 32 pixel pixmap.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(color);
        pen.setWidthF(1.2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        draw(painter, kind);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
