// The shell's own symbols, drawn as paths so they follow the theme's colours:
// the back chevron and the close cross.
#pragma once

#include <QColor>
#include <QIcon>

QIcon chevronBackwardIcon(QColor const& color);
QIcon xmarkIcon(QColor const& color);
