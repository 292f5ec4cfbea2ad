// The type name of every stored document type: the value of its "_type" key.
// Names are unique across the whole table; the registries are built from it.
#pragma once

#include "engine/base/simd.h"

#include <string_view>
#include <vector>

namespace zp {

class Polyline2D;
class Circle2D;
class Arc2D;
class Nurbs2D;
class Ellipse2D;
class EllipticalArc2D;
class Segment2D;
class QuadraticBezier2D;
class CubicBezier2D;
struct NurbsStandardForm;
struct ZephanId;
class SketchElement;
class ParasolidBodyElement;
class MeshElement;
class PlaneElement;
struct VisibilityDocument;
struct Workplane;
template <class V> struct BaseTriangle;
struct UnitsConfiguration;
struct DatabasePropertyConfiguration;
struct DatabasePropertyCurrentView;

// Specialised once per documented type; an undocumented type has no name.
template <class T> struct TypeParseTraits;

#define ZP_TYPE_NAME(Type, text) \
    template <> struct TypeParseTraits<Type> { static constexpr std::string_view name = text; }

ZP_TYPE_NAME(Polyline2D, "poly");
ZP_TYPE_NAME(Circle2D, "circle");
ZP_TYPE_NAME(Arc2D, "arc");
ZP_TYPE_NAME(Nurbs2D, "nurbs");
ZP_TYPE_NAME(Ellipse2D, "ellipse");
ZP_TYPE_NAME(EllipticalArc2D, "earc");
ZP_TYPE_NAME(Segment2D, "segment");
ZP_TYPE_NAME(QuadraticBezier2D, "qbezier");
ZP_TYPE_NAME(CubicBezier2D, "cbezier");
ZP_TYPE_NAME(NurbsStandardForm, "nurbsstandform");
ZP_TYPE_NAME(ZephanId, "id");
ZP_TYPE_NAME(double2, "v2");
ZP_TYPE_NAME(SketchElement, "sketchel");
ZP_TYPE_NAME(ParasolidBodyElement, "pbel");
ZP_TYPE_NAME(MeshElement, "meshel");
ZP_TYPE_NAME(PlaneElement, "planeel");
ZP_TYPE_NAME(VisibilityDocument, "visibility");
ZP_TYPE_NAME(Workplane, "wpl");
ZP_TYPE_NAME(double4x4, "m4x4");
ZP_TYPE_NAME(double4, "v4");
ZP_TYPE_NAME(float4x4, "m4x4f");
ZP_TYPE_NAME(float4, "v4f");
ZP_TYPE_NAME(float3, "v3f");
ZP_TYPE_NAME(std::vector<BaseTriangle<float3>>, "meshtrivec");
ZP_TYPE_NAME(UnitsConfiguration, "units");
ZP_TYPE_NAME(DatabasePropertyConfiguration, "dbpropconf");
ZP_TYPE_NAME(DatabasePropertyCurrentView, "dbpropview");

#undef ZP_TYPE_NAME

}  // namespace zp
