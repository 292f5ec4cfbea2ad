/*
 * Hands the caller's function a painter with the pen ready on a transparent square, then wraps the
 * finished picture as an icon.
 */
#include "app/projects/strokedicon.h"

#include <QPainter>
#include <QPixmap>

QIcon strokedIcon(QColor const& color, int size, double penFraction,
                  std::function<void(QPainter&, double s)> const& draw) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size * 2;
    QPen pen(color, s * penFraction);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    draw(painter, s);
    painter.end();
    // Set only after painting, so that s counted real pixels: size 24 gave s = 48, shown as 24
    // points.
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}
