// One-colour line icons for the browser: drawn at twice the size for sharp lines,
// with a round-capped pen whose width is a fraction of the icon's side.
#pragma once

#include <QColor>
#include <QIcon>

#include <functional>

class QPainter;

// `draw` gets the painter and the canvas side s; coordinates are fractions of s.
QIcon strokedIcon(QColor const& color, int size, double penFraction,
                  std::function<void(QPainter&, double s)> const& draw);
