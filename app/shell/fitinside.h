// A rectangle brought inside another: what keeps windows on the screen and floating
// labels in their window.
#pragma once

#include <QRect>
#include <QSize>

// wanted moved, and shrunk only where it is larger, to lie inside available; never
// below minimum (the top left edges win when even that does not fit).
QRect fittedInside(QRect wanted, QRect available, QSize minimum = {});
