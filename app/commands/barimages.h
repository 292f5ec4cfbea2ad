// The images the bars over the 3D view show, drawn as paths on a 20-point grid in
// two colours (the main strokes, and the fills and accents), so they follow the
// theme: the view menu's cube, the sketch-normal view, the video tutorial and the
// checkmark.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The image of that name in the two colours; a null icon for a name the bars do not draw.
QIcon barImage(QString const& name, QColor const& primary, QColor const& secondary);
// The same with one colour for both layers.
inline QIcon barImage(QString const& name, QColor const& color) { return barImage(name, color, color); }
