// The symbols of the element sidebar and the colour panel, drawn as strokes on a
// 16 x 16 grid in a given colour so they follow light and dark themes: the
// element kinds, the visibility eye and the menu entries' symbols.
#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

#include <cstdint>

class QPainter;

enum class ShellSymbol {
    sidebarBody, sidebarSketch, sidebarPlane, sidebarMesh, squareDotted,
    eye, eyeSlash, trash, pencil, plus, arrowCounterclockwise,
};

// The element-kind symbol of a ZephanId type: body, sketch, plane, mesh, else the dotted square.
ShellSymbol elementKindSymbol(uint8_t type);

void paintShellSymbol(QPainter& painter, ShellSymbol symbol, QRectF const& rect, QColor const& color);
QIcon shellSymbolIcon(ShellSymbol symbol, QColor const& color);
