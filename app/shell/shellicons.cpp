/*
 * Builds the two icons as open paths, which strokedIcon draws with a round pen on a transparent
 * pixmap.
 */
#include "app/shell/shellicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Strokes a path given on a 20 x 20 grid into a pixmap at twice the size.
QIcon strokedIcon(QPainterPath const& path, QColor const& color) {
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    // Set before the painter starts, so 40 pixels span 20 units and the path needs no scaling; the
    // pen of 2 covers four pixels.
    pixmap.setDevicePixelRatio(2);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPath(path);
    return QIcon(pixmap);
}

}  // namespace

QIcon chevronBackwardIcon(QColor const& color) {
    QPainterPath path;
    path.moveTo(12.5, 4);
    path.lineTo(6.5, 10);
    path.lineTo(12.5, 16);
    return strokedIcon(path, color);
}

QIcon xmarkIcon(QColor const& color) {
    QPainterPath path;
    path.moveTo(5, 5);
    path.lineTo(15, 15);
    // A second moveTo starts a separate stroke, so the two diagonals are not joined.
    path.moveTo(15, 5);
    path.lineTo(5, 15);
    return strokedIcon(path, color);
}
