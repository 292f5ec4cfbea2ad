// Colours as the engine and the GPU take them (float components in sRGB), and
// colours written as hexadecimal text.
#pragma once

#include "engine/base/simd.h"

#include <QColor>
#include <QString>

#include <optional>

// "RRGGBB" or "AARRGGBB", after trimming, upper-casing and dropping one "#".
// None for any other length or for a character that is not a hex digit.
std::optional<QColor> colorFromHex(QString const& text);

// Any colour as sRGB components: a grey or HSV colour gives its own grey, never black.
zp::float3 float3Of(QColor const& color);
zp::float4 float4Of(QColor const& color);
