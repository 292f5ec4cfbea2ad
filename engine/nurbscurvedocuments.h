// The JSON documents of the NURBS curve ("nurbs", embedding a "nurbsstandform"),
// the ellipse ("ellipse") and the elliptical arc ("earc"). Reading a NURBS curve
// calls no kernel function: the standard form is taken as stored.
#pragma once

#include "engine/geometry2d/ellipticalarc2d.h"
#include "engine/geometry2d/nurbs2d.h"

#include <nlohmann/json.hpp>

namespace nlohmann {

template <> struct adl_serializer<zp::NurbsStandardForm> {
    static void to_json(json& document, zp::NurbsStandardForm const& form);
    static zp::NurbsStandardForm from_json(json const& document);
};

#define ZP_NURBS_CURVE_DOCUMENT(Type)                                \
    template <> struct adl_serializer<Type> {                        \
        static void to_json(json& document, Type const& curve);      \
        static Type from_json(json const& document);                 \
    }

ZP_NURBS_CURVE_DOCUMENT(zp::Nurbs2D);
ZP_NURBS_CURVE_DOCUMENT(zp::Ellipse2D);
ZP_NURBS_CURVE_DOCUMENT(zp::EllipticalArc2D);

#undef ZP_NURBS_CURVE_DOCUMENT

}  // namespace nlohmann
