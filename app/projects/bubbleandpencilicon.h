// The feedback symbol: a speech bubble with a pencil writing over its corner,
// drawn in one colour so it follows the theme.
#pragma once

#include <QColor>
#include <QIcon>

QIcon bubbleAndPencilIcon(QColor const& color, int size);
