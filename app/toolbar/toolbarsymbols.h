// The two-layer pictures of the toolbars, drawn from the SVG artwork among the
// resources (":/morvel/images/<name>.svg"). The artwork paints its primary layer in
// #FF00FF and its secondary layer in #00FFFF; those two are replaced by the colours
// asked for, which is how a symbol follows selection, theme and the disabled grey.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace toolbar_symbols {

// Whether the artwork of that name is among the resources.
bool exists(QString const& name);
// The picture at size (points) for a device pixel ratio. A name without artwork gives
// a dotted square in the primary colour and prints one line the first time.
QPixmap pixmap(QString const& name, QSize size, QColor const& primary, QColor const& secondary, qreal pixelRatio);

}  // namespace toolbar_symbols
