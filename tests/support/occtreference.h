// OCCT called directly on the shapes a test also builds through the layer, in
// millimetres as the layer holds them, so results can be compared with what OCCT
// itself makes.
#pragma once

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace test::occt {

using Point = std::array<double, 3>;  // metres, as the layer's interface

inline gp_Pnt mm(Point p) { return gp_Pnt(p[0] * 1000, p[1] * 1000, p[2] * 1000); }

inline TopoDS_Shape box(double x, double y, double z) { return BRepPrimAPI_MakeBox(x * 1000, y * 1000, z * 1000).Shape(); }

// The edge whose middle is nearest the point.
inline TopoDS_Edge edgeNear(const TopoDS_Shape& shape, Point point) {
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    TopoDS_Edge best;
    double bestDistance = 1e300;
    for (int i = 1; i <= edges.Extent(); ++i) {
        BRepAdaptor_Curve curve(TopoDS::Edge(edges(i)));
        const double d = curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2).Distance(mm(point));
        if (d < bestDistance) bestDistance = d, best = TopoDS::Edge(edges(i));
    }
    return best;
}

// One fillet of the edges nearest the points, each at its radius (metres).
inline std::optional<TopoDS_Shape> fillet(const TopoDS_Shape& shape, const std::vector<std::pair<Point, double>>& edges) {
    BRepFilletAPI_MakeFillet maker(shape);
    for (const auto& [at, radius] : edges) maker.Add(radius * 1000, edgeNear(shape, at));
    maker.Build();
    if (!maker.IsDone()) return std::nullopt;
    return maker.Shape();
}

// A loft through the closed wires with OCCT's own defaults.
inline std::optional<TopoDS_Shape> loft(const std::vector<TopoDS_Wire>& wires) {
    BRepOffsetAPI_ThruSections maker(Standard_True, Standard_False, 1e-5);
    for (const TopoDS_Wire& w : wires) maker.AddWire(w);
    maker.Build();
    if (!maker.IsDone()) return std::nullopt;
    return maker.Shape();
}

// A closed polygon through the points, in order.
inline TopoDS_Wire polygon(const std::vector<Point>& points) {
    BRepBuilderAPI_MakePolygon maker;
    for (const Point& p : points) maker.Add(mm(p));
    maker.Close();
    return maker.Wire();
}

// A circle about the z axis through the centre, starting along x.
inline TopoDS_Wire circle(Point centre, double radius) {
    const gp_Circ c(gp_Ax2(mm(centre), gp::DZ(), gp::DX()), radius * 1000);
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire();
}

// Volume in cubic metres, as the layer reports it.
inline double volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass() * 1e-9;
}

inline int faceCount(const TopoDS_Shape& shape) {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    return faces.Extent();
}

inline bool valid(const TopoDS_Shape& shape) { return BRepCheck_Analyzer(shape).IsValid() == Standard_True; }

}  // namespace test::occt
