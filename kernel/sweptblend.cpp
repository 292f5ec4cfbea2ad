#include "kernel/sweptblend.h"

#include "kernel/bodyops.h"
#include "kernel/planeside.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Vertex.hxx>

#include <cmath>

namespace mk {

namespace {

constexpr double kTolerance = 1e-5;    // inside units: the layer's tolerance
constexpr double kSquare = 1e-9;       // an end wall's normal off the edge, as 1 - |cos|
constexpr double kLeastFold = 1e-6;    // radians between the face normals
constexpr double kVolumeShare = 1e-6;  // of the swept volume: the sweeps lie inside the body

// The two planes of an edge meeting convexly: their outward normals and the ways into
// them square to the edge, the face of a chamfer's first distance first.
struct Corner {
    TopoDS_Face sides[2];
    gp_Dir normal[2], into[2];
    double fold = 0;  // between the normals
};

std::optional<Corner> convexCorner(const SweptEdge& in, const gp_Dir& along,
                                   const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdge) {
    const TopTools_ListOfShape* faces = facesOfEdge.Seek(in.edge);
    if (!faces || faces->Extent() != 2) return std::nullopt;
    Corner out;
    out.sides[0] = TopoDS::Face(faces->First());
    out.sides[1] = TopoDS::Face(faces->Last());
    if (out.sides[0].IsSame(out.sides[1])) return std::nullopt;
    if (!in.face.IsNull() && in.face.IsSame(out.sides[1])) std::swap(out.sides[0], out.sides[1]);
    for (size_t i = 0; i < 2; ++i) {
        const std::optional<gp_Dir> n = planeNormal(out.sides[i]);
        const std::optional<gp_Dir> u = n ? intoFace(out.sides[i], *n, in.edge, along) : std::nullopt;
        if (!u) return std::nullopt;
        out.normal[i] = *n;
        out.into[i] = *u;
    }
    // Convex: each face runs away from the other's outside.
    if (out.into[0].Dot(out.normal[1]) >= 0 || out.into[1].Dot(out.normal[0]) >= 0) return std::nullopt;
    out.fold = out.normal[0].Angle(out.normal[1]);
    if (out.fold < kLeastFold) return std::nullopt;
    return out;
}

// Whether each end of the edge is a vertex of one more face, a plane square to the edge:
// the blend ends on it as the sweep does.
bool endsOnSquareWalls(const TopoDS_Edge& edge, const Corner& corner, const gp_Dir& along,
                       const TopTools_IndexedDataMapOfShapeListOfShape& facesAt) {
    TopoDS_Vertex ends[2];
    TopExp::Vertices(edge, ends[0], ends[1]);
    for (const TopoDS_Vertex& v : ends) {
        const TopTools_ListOfShape* at = v.IsNull() ? nullptr : facesAt.Seek(v);
        if (!at) return false;
        int others = 0;
        for (const TopoDS_Shape& f : *at) {
            if (f.IsSame(corner.sides[0]) || f.IsSame(corner.sides[1])) continue;
            const std::optional<gp_Dir> n = planeNormal(TopoDS::Face(f));
            if (++others > 1 || !n || 1 - std::abs(n->Dot(along)) > kSquare) return false;
        }
        if (others != 1) return false;
    }
    return true;
}

struct Sweep {
    TopoDS_Shape solid;
    TopoDS_Shape blend;  // its side that the blend face is
    double volume = 0;
};

// The cross-section at the start, the corner between the bands and the blend's side,
// swept along the edge.
std::optional<Sweep> sweepOf(const SweptEdge& in, const Corner& corner, const gp_Pnt& start, const gp_Vec& run) {
    gp_Pnt bands[2];
    TopoDS_Edge side;
    if (in.kind == BlendKind::fillet) {
        const double back = in.size * std::tan(corner.fold / 2);
        for (size_t i = 0; i < 2; ++i) bands[i] = start.Translated(gp_Vec(corner.into[i]) * back);
        const gp_Pnt centre = bands[0].Translated(gp_Vec(corner.normal[0]) * -in.size);
        const gp_Pnt middle = centre.Translated(gp_Vec(centre, start).Normalized() * in.size);
        side = BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(bands[0], middle, bands[1]).Value()).Edge();
    } else {
        bands[0] = start.Translated(gp_Vec(corner.into[0]) * in.size);
        bands[1] = start.Translated(gp_Vec(corner.into[1]) * in.size2);
        side = BRepBuilderAPI_MakeEdge(bands[0], bands[1]).Edge();
    }
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(start, bands[0]).Edge());
    wire.Add(side);
    const TopoDS_Edge sideInWire = wire.Edge();  // as the wire holds it
    wire.Add(BRepBuilderAPI_MakeEdge(bands[1], start).Edge());
    if (!wire.IsDone()) return std::nullopt;
    BRepBuilderAPI_MakeFace section(wire.Wire(), Standard_True);
    if (!section.IsDone()) return std::nullopt;
    BRepPrimAPI_MakePrism prism(section.Face(), run, Standard_True);
    if (!prism.IsDone()) return std::nullopt;
    const TopTools_ListOfShape& lateral = prism.Generated(sideInWire);
    if (lateral.Extent() != 1) return std::nullopt;
    return Sweep{prism.Shape(), lateral.First(), sizeOf(prism.Shape())};
}

std::optional<Sweep> sweepOf(const SweptEdge& in, const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdge,
                             const TopTools_IndexedDataMapOfShapeListOfShape& facesAt) {
    if (BRep_Tool::Degenerated(in.edge)) return std::nullopt;
    BRepAdaptor_Curve curve(in.edge);
    if (curve.GetType() != GeomAbs_Line) return std::nullopt;
    const gp_Pnt start = curve.Value(curve.FirstParameter()), end = curve.Value(curve.LastParameter());
    if (start.Distance(end) <= kTolerance) return std::nullopt;
    const gp_Dir along(gp_Vec(start, end));
    const std::optional<Corner> corner = convexCorner(in, along, facesOfEdge);
    if (!corner || !endsOnSquareWalls(in.edge, *corner, along, facesAt)) return std::nullopt;
    return sweepOf(in, *corner, start, gp_Vec(start, end));
}

// The images of a shape of the input in the result.
std::vector<TopoDS_Shape> imagesIn(const TopTools_IndexedMapOfShape& result, const BRepTools_History& steps,
                                   const TopoDS_Shape& shape) {
    std::vector<TopoDS_Shape> out;
    if (result.Contains(shape)) out.push_back(shape);
    for (const TopoDS_Shape& image : steps.Modified(shape))
        if (result.Contains(image)) out.push_back(image);
    return out;
}

struct Cut {
    TopoDS_Shape shape;
    BRepTools_History steps;  // from the shape and the tools
};

// The shape less the tools. A cap left where a sweep ends inside the body lies on the
// end wall: they merge. The faces the cut left alone stay as they are, so do the edges
// and vertices away from the blends' ends.
std::optional<Cut> cutAndMerged(const TopoDS_Shape& shape, const TopoDS_Shape& tools,
                                const TopTools_IndexedMapOfShape& ends) {
    const std::optional<ShapeBoolean> cut = cutOrFuse(false, shape, tools);
    if (!cut) return std::nullopt;
    TopTools_IndexedMapOfShape inputEdges, inputVertices;
    TopExp::MapShapes(shape, TopAbs_EDGE, inputEdges);
    TopExp::MapShapes(shape, TopAbs_VERTEX, inputVertices);
    TopTools_MapOfShape keep;
    for (TopExp_Explorer it(cut->shape, TopAbs_EDGE); it.More(); it.Next())
        if (inputEdges.Contains(it.Current())) keep.Add(it.Current());
    for (TopExp_Explorer it(cut->shape, TopAbs_VERTEX); it.More(); it.Next())
        if (inputVertices.Contains(it.Current()) && !ends.Contains(it.Current())) keep.Add(it.Current());
    ShapeUpgrade_UnifySameDomain unify(cut->shape, Standard_True, Standard_True, Standard_False);
    unify.SetLinearTolerance(kTolerance);
    unify.KeepShapes(keep);
    unify.Build();
    Cut out{unify.Shape(), BRepTools_History(*cut->history)};
    if (lumpsOf(out.shape).size() != 1 || !TopExp_Explorer(out.shape, TopAbs_SOLID).More()) return std::nullopt;
    out.steps.Merge(*unify.History());
    return out;
}

// Per sweep, its blend face in the cut; empty unless every face of the cut is one of the
// shape's or a blend, each blend one face.
std::optional<std::vector<TopoDS_Shape>> blendFacesOf(const TopoDS_Shape& shape, const Cut& cut,
                                                      const std::vector<Sweep>& sweeps) {
    TopTools_IndexedMapOfShape resultFaces, inputFaces, known;
    TopExp::MapShapes(cut.shape, TopAbs_FACE, resultFaces);
    TopExp::MapShapes(shape, TopAbs_FACE, inputFaces);
    for (int i = 1; i <= inputFaces.Extent(); ++i)
        for (const TopoDS_Shape& image : imagesIn(resultFaces, cut.steps, inputFaces(i))) known.Add(image);
    std::vector<TopoDS_Shape> out;
    for (const Sweep& sweep : sweeps) {
        const std::vector<TopoDS_Shape> images = imagesIn(resultFaces, cut.steps, sweep.blend);
        if (images.size() != 1 || known.Contains(images.front())) return std::nullopt;
        known.Add(images.front());
        out.push_back(images.front());
    }
    if (known.Extent() != resultFaces.Extent()) return std::nullopt;
    return out;
}

}  // namespace

std::optional<SweptBlends> sweptBlends(const TopoDS_Shape& shape, const std::vector<SweptEdge>& edges) {
    if (edges.empty()) return std::nullopt;
    try {
        TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge, facesAt;
        TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
        TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_VERTEX, TopAbs_FACE, facesAt);
        // Blends sharing a vertex would meet in a corner.
        TopTools_IndexedMapOfShape ends;
        for (const SweptEdge& e : edges)
            for (TopExp_Explorer it(e.edge, TopAbs_VERTEX); it.More(); it.Next())
                if (ends.Contains(it.Current())) return std::nullopt;
                else ends.Add(it.Current());

        BRep_Builder builder;
        TopoDS_Compound tools;
        builder.MakeCompound(tools);
        std::vector<Sweep> sweeps;
        double swept = 0;
        for (const SweptEdge& e : edges) {
            std::optional<Sweep> sweep = sweepOf(e, facesOfEdge, facesAt);
            if (!sweep) return std::nullopt;
            builder.Add(tools, sweep->solid);
            swept += sweep->volume;
            sweeps.push_back(std::move(*sweep));
        }
        const std::optional<Cut> cut = cutAndMerged(shape, tools, ends);
        // The sweeps lie inside the body.
        if (!cut || std::abs(sizeOf(shape) - sizeOf(cut->shape) - swept) > kVolumeShare * swept) return std::nullopt;
        std::optional<std::vector<TopoDS_Shape>> blends = blendFacesOf(shape, *cut, sweeps);
        if (!blends) return std::nullopt;
        return SweptBlends{cut->shape, blendHistory(shape, cut->shape, cut->steps), std::move(*blends)};
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

}  // namespace mk
