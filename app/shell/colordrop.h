// Colours carried by drag and drop. A dragged colour travels in two forms: the
// application's own type (three little-endian 32-bit floats, sRGB red, green and
// blue) and Qt's colour data, which other programs and the 3D view read.
// ColorDropDelegate turns a drop into the three floats for the view that takes it.
#pragma once

#include "engine/base/simd.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace colordrag {

inline constexpr char kMimeType[] = "application/x-morvel-color-rgb";

// Both forms of one colour, for a QDrag.
std::unique_ptr<QMimeData> mimeData(QColor const& color);
// The colour a drop carries: the application's type first, else Qt's colour data.
// None for other data, for a short or long payload and for components that are not
// finite; components are kept within 0 to 1. Alpha is not read.
std::optional<zp::float3> colorOf(QMimeData const& data);

}  // namespace colordrag

class ColorDropDelegate {
public:
    using OnDrop = std::function<void(zp::float3 rgb)>;
    explicit ColorDropDelegate(OnDrop onDrop) : onDrop_(std::move(onDrop)) {}

    // Whether a drag may be dropped here: only when it carries a colour.
    bool canAccept(QMimeData const& data) const { return colordrag::colorOf(data).has_value(); }
    // Hands the colour to the action; false, and nothing done, when there is none.
    bool performDrop(QMimeData const& data) const;

private:
    OnDrop onDrop_;
};
