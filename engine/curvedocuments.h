// The JSON documents of the stored 2D sketch curves: the keys every curve shares
// ("zephanid", "isreversed", "isconstruction") and one writer and reader per class.
// A shared curve pointer converts through the curve registry (curvedocumentregistry.h).
#pragma once

#include "engine/curvedocumentregistry.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/cubicbezier2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry2d/quadraticbezier2d.h"
#include "engine/geometry2d/segment2d.h"

#include <nlohmann/json.hpp>

namespace zp {

// Written first by every curve writer, before its "_type" and its own keys.
void writeCurveBaseKeys(nlohmann::json& document, Geometry2D const& curve);
// Read last, after the curve is built from its own keys, in the order
// "zephanid", "isreversed", "isconstruction"; all three are required.
void readCurveBaseKeys(nlohmann::json const& document, Geometry2D& curve);

}  // namespace zp

namespace nlohmann {

// The curve classes have no empty state, so each reader makes its curve whole.
#define ZP_CURVE_DOCUMENT(Type)                                      \
    template <> struct adl_serializer<Type> {                        \
        static void to_json(json& document, Type const& curve);      \
        static Type from_json(json const& document);                 \
    }

ZP_CURVE_DOCUMENT(zp::Polyline2D);
ZP_CURVE_DOCUMENT(zp::Circle2D);
ZP_CURVE_DOCUMENT(zp::Arc2D);
// The NURBS curve, the ellipse and the elliptical arc: engine/nurbscurvedocuments.h.
ZP_CURVE_DOCUMENT(zp::Segment2D);
ZP_CURVE_DOCUMENT(zp::QuadraticBezier2D);
ZP_CURVE_DOCUMENT(zp::CubicBezier2D);

#undef ZP_CURVE_DOCUMENT

}  // namespace nlohmann
