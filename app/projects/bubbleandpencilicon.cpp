#include "app/projects/bubbleandpencilicon.h"
#include "app/projects/strokedicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon bubbleAndPencilIcon(QColor const& color, int size) {
    return strokedIcon(color, size, 0.075, [](QPainter& painter, double s) {
        // The bubble, open at its top right where the pencil crosses it, with a tail below left.
        QPainterPath bubble;
        bubble.moveTo(s * 0.52, s * 0.14);
        bubble.lineTo(s * 0.24, s * 0.14);
        bubble.quadTo(s * 0.08, s * 0.14, s * 0.08, s * 0.30);
        bubble.lineTo(s * 0.08, s * 0.58);
        bubble.quadTo(s * 0.08, s * 0.72, s * 0.24, s * 0.72);
        bubble.lineTo(s * 0.26, s * 0.72);
        bubble.lineTo(s * 0.22, s * 0.90);
        bubble.lineTo(s * 0.44, s * 0.72);
        bubble.lineTo(s * 0.70, s * 0.72);
        bubble.quadTo(s * 0.86, s * 0.72, s * 0.86, s * 0.58);
        bubble.lineTo(s * 0.86, s * 0.50);
        painter.drawPath(bubble);
        // The pencil from the top right corner down towards the bubble's middle.
        QPainterPath pencil;
        pencil.moveTo(s * 0.82, s * 0.06);
        pencil.lineTo(s * 0.94, s * 0.18);
        pencil.lineTo(s * 0.58, s * 0.54);
        pencil.lineTo(s * 0.42, s * 0.58);
        pencil.lineTo(s * 0.46, s * 0.42);
        pencil.closeSubpath();
        painter.drawPath(pencil);
    });
}
