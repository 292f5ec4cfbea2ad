// The surfaces of floating bars, panels, banners and tooltips: a translucent
// fill clipped to the shape with a thin border, a solid red for errors, and a
// borderless capsule for tooltips. No blur: Qt widgets cannot see behind them.
#pragma once

#include "app/shell/colorscheme.h"

#include <QPainter>
#include <QRectF>

enum class GlassKind { Panel, Error, Tooltip };

// The panel corner radius.
inline constexpr qreal kGlassCornerRadius = 22;

void paintGlass(QPainter& painter, QRectF const& rect, GlassKind kind, ColorScheme scheme);
