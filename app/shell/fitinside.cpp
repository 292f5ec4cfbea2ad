/*
 * Settles the size first, then the position that size allows.
 */
#include "app/shell/fitinside.h"

#include <algorithm>

QRect fittedInside(QRect wanted, QRect available, QSize minimum) {
    // Without a valid area, minimum is not applied either.
    if (!available.isValid()) return wanted;
    const QSize size(std::max(std::min(wanted.width(), available.width()), minimum.width()),
                     std::max(std::min(wanted.height(), available.height()), minimum.height()));
    // right() is the last column inside: within 0 to 99, width 40 wanted at 80 lands at 60.
    const int x = std::max(std::min(wanted.x(), available.right() + 1 - size.width()), available.left());
    const int y = std::max(std::min(wanted.y(), available.bottom() + 1 - size.height()), available.top());
    return {QPoint(x, y), size};
}
