// Drafted extrusions rebuilt as ruled lofts between a profile and its planar offset:
// OCCT's draft refuses the extrusion surfaces of free-form profile curves. Identity
// comes from face correspondence: an edge or vertex is the one its faces share.
#include "kernel/draftedprism.h"

#include "kernel/bodytopology.h"
#include "kernel/call.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomConvert.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_Plane.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <map>

namespace mk {

namespace {

bool parallelToDirection(const TopoDS_Face& face, const gp_Dir& direction) {
    BRepAdaptor_Surface surface(face, Standard_False);
    switch (surface.GetType()) {
    case GeomAbs_Plane: return std::abs(surface.Plane().Axis().Direction().Dot(direction)) < 1e-9;
    case GeomAbs_Cylinder: return surface.Cylinder().Axis().Direction().IsParallel(direction, 1e-9);
    case GeomAbs_SurfaceOfExtrusion: return surface.Direction().IsParallel(direction, 1e-9);
    default: return false;
    }
}

std::optional<gp_Pln> capPlane(const TopoDS_Face& face, const gp_Dir& direction) {
    BRepAdaptor_Surface surface(face, Standard_False);
    if (surface.GetType() != GeomAbs_Plane || !surface.Plane().Axis().Direction().IsParallel(direction, 1e-9))
        return std::nullopt;
    return surface.Plane();
}

gp_Pnt centreOf(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::LinearProperties(shape, props);
    return props.CentreOfMass();
}

double lengthOf(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::LinearProperties(shape, props);
    return props.Mass();
}

int edgeCount(const TopoDS_Shape& wire) {
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(wire, TopAbs_EDGE, edges);
    return edges.Extent();
}

// A closed offset curve turned to run the way the closed edge it came from runs in its
// loop and to start beside that edge's start, so the ruled loft between them does not twist.
Handle(Geom_BSplineCurve) seatedLike(Handle(Geom_BSplineCurve) curve, const TopoDS_Edge& original) {
    BRepAdaptor_Curve from(original);
    const bool forward = original.Orientation() != TopAbs_REVERSED;
    gp_Pnt start;
    gp_Vec tangent;
    from.D1(forward ? from.FirstParameter() : from.LastParameter(), start, tangent);
    if (!forward) tangent.Reverse();
    GeomAPI_ProjectPointOnCurve projection(start, curve);
    if (projection.NbPoints() == 0) return curve;
    gp_Pnt at;
    gp_Vec along;
    curve->D1(projection.LowerDistanceParameter(), at, along);
    if (along.Dot(tangent) < 0) {
        curve->Reverse();
        projection.Init(start, curve);
        if (projection.NbPoints() == 0) return curve;
    }
    const double split = projection.LowerDistanceParameter();
    const double first = curve->FirstParameter(), last = curve->LastParameter();
    const double seam = 1e-9 * (last - first);
    if (split - first < seam || last - split < seam) return curve;
    auto head = Handle(Geom_BSplineCurve)::DownCast(curve->Copy());
    auto tail = Handle(Geom_BSplineCurve)::DownCast(curve->Copy());
    head->Segment(split, last);
    tail->Segment(first, split);
    GeomConvert_CompCurveToBSplineCurve whole(head);
    return whole.Add(tail, 1e-4, Standard_True) ? whole.BSplineCurve() : curve;
}

// The offset pieces one edge made, joined into one edge; OCCT splits the offsets of
// free-form curves, and the loft needs the loops' edges to pair.
std::optional<TopoDS_Edge> joined(const TopTools_ListOfShape& pieces, const TopoDS_Edge& original) {
    std::vector<Handle(Geom_BSplineCurve)> curves;
    for (const TopoDS_Shape& piece : pieces) {
        if (piece.ShapeType() != TopAbs_EDGE) continue;
        if (pieces.Extent() == 1) return TopoDS::Edge(piece);
        double first = 0, last = 0;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(piece), first, last);
        if (curve.IsNull()) return std::nullopt;
        Handle(Geom_BSplineCurve) spline =
            GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve, first, last));
        if (piece.Orientation() == TopAbs_REVERSED) spline->Reverse();
        curves.push_back(spline);
    }
    if (curves.empty()) return std::nullopt;
    GeomConvert_CompCurveToBSplineCurve chain(curves.front());
    curves.erase(curves.begin());
    for (bool progress = true; progress && !curves.empty();) {
        progress = false;
        for (auto it = curves.begin(); it != curves.end(); ++it)
            if (chain.Add(*it, 1e-4, Standard_True) || chain.Add(*it, 1e-4, Standard_False)) {
                curves.erase(it);
                progress = true;
                break;
            }
    }
    if (!curves.empty()) return std::nullopt;
    Handle(Geom_BSplineCurve) curve = chain.BSplineCurve();
    if (curve->IsClosed()) curve = seatedLike(curve, original);
    BRepBuilderAPI_MakeEdge edge(curve);
    if (!edge.IsDone()) return std::nullopt;
    return edge.Edge();
}

// The loft from one wire to another and the face each first-wire edge made.
struct Loft {
    TopoDS_Shape solid, first, last;
    std::map<int, TopoDS_Shape> sideOfEdge;  // index in the body's edge map -> face
};

std::optional<Loft> loft(const TopoDS_Wire& from, const TopoDS_Wire& to, const BodyTopology& topo) {
    BRepOffsetAPI_ThruSections maker(Standard_True, Standard_True);
    maker.AddWire(from);
    maker.AddWire(to);
    maker.Build();
    if (!maker.IsDone()) return std::nullopt;
    Loft out{maker.Shape(), maker.FirstShape(), maker.LastShape(), {}};
    for (TopExp_Explorer it(from, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Shape side = maker.GeneratedFace(it.Current());
        if (side.IsNull()) return std::nullopt;
        out.sideOfEdge[topo.edges.FindIndex(it.Current())] = side;
    }
    return out;
}

// The image of a loft's face in the final shape, through the history of the steps that
// made the holes (none without holes).
TopoDS_Shape imageOf(const TopoDS_Shape& face, const BRepTools_History& steps, const TopoDS_Shape& result) {
    TopoDS_Shape image = face;
    if (steps.IsRemoved(face)) return TopoDS_Shape();
    const TopTools_ListOfShape& images = steps.Modified(face);
    if (!images.IsEmpty()) image = images.First();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(result, TopAbs_FACE, faces);
    return faces.Contains(image) ? image : TopoDS_Shape();
}

// Edges and vertices follow their faces: each old one maps to the new one bounded by the
// images of its faces, the nearest when several are.
void addBoundedImages(BRepTools_History& history, const TopoDS_Shape& before, const TopoDS_Shape& after,
                      const std::map<int, TopoDS_Shape>& imageOfFace, const TopTools_IndexedMapOfShape& oldFaces) {
    TopTools_IndexedMapOfShape newFaces;
    TopExp::MapShapes(after, TopAbs_FACE, newFaces);
    for (TopAbs_ShapeEnum type : {TopAbs_EDGE, TopAbs_VERTEX}) {
        TopTools_IndexedDataMapOfShapeListOfShape oldAdjacent, newAdjacent;
        TopExp::MapShapesAndAncestors(before, type, TopAbs_FACE, oldAdjacent);
        TopExp::MapShapesAndAncestors(after, type, TopAbs_FACE, newAdjacent);
        std::map<std::vector<int>, std::vector<TopoDS_Shape>> byFaces;
        for (int i = 1; i <= newAdjacent.Extent(); ++i) {
            std::vector<int> faces;
            for (const TopoDS_Shape& face : newAdjacent(i)) faces.push_back(newFaces.FindIndex(face));
            std::sort(faces.begin(), faces.end());
            faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
            byFaces[faces].push_back(newAdjacent.FindKey(i));
        }
        for (int i = 1; i <= oldAdjacent.Extent(); ++i) {
            std::vector<int> faces;
            for (const TopoDS_Shape& face : oldAdjacent(i)) {
                auto image = imageOfFace.find(oldFaces.FindIndex(face));
                faces.push_back(image == imageOfFace.end() ? 0 : newFaces.FindIndex(image->second));
            }
            std::sort(faces.begin(), faces.end());
            faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
            auto candidates = byFaces.find(faces);
            if (candidates == byFaces.end()) continue;
            const TopoDS_Shape& old = oldAdjacent.FindKey(i);
            const gp_Pnt at = type == TopAbs_VERTEX ? BRep_Tool::Pnt(TopoDS::Vertex(old)) : centreOf(old);
            const TopoDS_Shape* nearest = nullptr;
            double best = 0;
            for (const TopoDS_Shape& c : candidates->second) {
                const gp_Pnt p = type == TopAbs_VERTEX ? BRep_Tool::Pnt(TopoDS::Vertex(c)) : centreOf(c);
                if (!nearest || at.Distance(p) < best) best = at.Distance(p), nearest = &c;
            }
            if (!nearest->IsSame(old)) history.AddModified(old, *nearest);
        }
    }
}

// The loft rules every side as a free-form surface; the sides that were planes are
// planes still (two parallel lines rule a plane), so they go back on planes, and the
// images follow.
TopoDS_Shape withPlanarSides(const TopoDS_Shape& solid, const BodyTopology& topo,
                             std::map<int, TopoDS_Shape>& imageOfFace) {
    BRepTools_ReShape reshape;
    bool replaced = false;
    for (const auto& [index, image] : imageOfFace) {
        if (BRepAdaptor_Surface(TopoDS::Face(topo.faces(index)), Standard_False).GetType() != GeomAbs_Plane) continue;
        const TopoDS_Face side = TopoDS::Face(image.Oriented(TopAbs_FORWARD));
        Handle(Geom_Surface) surface = BRep_Tool::Surface(side);
        if (surface->IsKind(STANDARD_TYPE(Geom_Plane))) continue;
        GeomLib_IsPlanarSurface check(surface, 1e-7);
        if (!check.IsPlanar()) continue;
        // The plane faces the way the surface did, so the face keeps its side.
        double u0, u1, v0, v1;
        BRepTools::UVBounds(side, u0, u1, v0, v1);
        gp_Pnt at;
        gp_Vec du, dv;
        surface->D1((u0 + u1) / 2, (v0 + v1) / 2, at, du, dv);
        gp_Ax3 frame = check.Plan().Position();
        if (frame.Direction().Dot(du.Crossed(dv)) < 0) frame.ZReverse();
        TopoDS_Face flat;
        BRep_Builder builder;
        builder.MakeFace(flat, new Geom_Plane(frame), BRep_Tool::Tolerance(side));
        for (TopoDS_Iterator wire(side); wire.More(); wire.Next()) {
            builder.Add(flat, wire.Value());
            for (TopExp_Explorer edge(wire.Value(), TopAbs_EDGE); edge.More(); edge.Next())
                BRepLib::BuildPCurveForEdgeOnPlane(TopoDS::Edge(edge.Current()), flat);
        }
        reshape.Replace(side, flat);
        replaced = true;
    }
    if (!replaced) return solid;
    const TopoDS_Shape result = reshape.Apply(solid);
    for (auto& [index, image] : imageOfFace) image = reshape.Value(image);
    return result;
}

}  // namespace

std::optional<DraftedPrism> draftPrism(const Record& body, const std::vector<int>& faces, const std::vector<int>& refs,
                                       const gp_Dir& direction, double angle) {
    if (body.bodyType != PK_BODY_type_solid_c || !body.topo) return std::nullopt;
    const BodyTopology& topo = *body.topo;
    // The sides are the given faces, the caps the two others.
    std::vector<int> caps;
    for (int i = 1; i <= topo.faces.Extent(); ++i) {
        const TopoDS_Face face = TopoDS::Face(topo.faces(i));
        if (std::count(faces.begin(), faces.end(), topo.faceTags[size_t(i - 1)])) {
            if (!parallelToDirection(face, direction)) return std::nullopt;
        } else {
            caps.push_back(i);
        }
    }
    if (caps.size() != 2) return std::nullopt;
    // Every reference lies on the same cap: the hinge.
    int hinge = 0;
    for (int ref : refs) {
        auto found = topo.byTag.find(ref);
        if (found == topo.byTag.end()) return std::nullopt;
        int cap = 0;
        for (int c : caps) {
            TopTools_IndexedMapOfShape capEdges;
            TopExp::MapShapes(topo.faces(c), TopAbs_EDGE, capEdges);
            const bool on = found->second.kind == Kind::face ? found->second.index == c
                            : found->second.kind == Kind::edge && capEdges.Contains(topo.edges(found->second.index));
            if (on) cap = c;
        }
        if (!cap || (hinge && cap != hinge)) return std::nullopt;
        hinge = cap;
    }
    const int far = caps[0] == hinge ? caps[1] : caps[0];
    const TopoDS_Face hingeFace = TopoDS::Face(topo.faces(hinge)), farFace = TopoDS::Face(topo.faces(far));
    const std::optional<gp_Pln> hingePlane = capPlane(hingeFace, direction), farPlane = capPlane(farFace, direction);
    if (!hingePlane || !farPlane) return std::nullopt;
    // Signed height of the far cap along the direction; a positive angle narrows the
    // profile going along +direction.
    const double height = gp_Vec(hingePlane->Location(), farPlane->Location()).Dot(gp_Vec(direction));
    const double offset = -height * std::tan(angle);

    // The hinge cap's loops offset in their plane and carried to the far cap.
    BRepOffsetAPI_MakeOffset offsetter(hingeFace, GeomAbs_Intersection);
    offsetter.Perform(offset);
    if (!offsetter.IsDone()) return std::nullopt;
    gp_Trsf lift;
    lift.SetTranslation(gp_Vec(direction) * height);

    // Each loop of the hinge cap lofts to its offset: one offset edge per loop edge.
    const TopoDS_Wire outer = BRepTools::OuterWire(hingeFace);
    std::vector<TopoDS_Wire> loops{outer};
    for (TopoDS_Iterator it(hingeFace); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_WIRE && !it.Value().IsSame(outer))
            loops.push_back(TopoDS::Wire(it.Value()));
    std::vector<Loft> lofts;
    for (const TopoDS_Wire& loop : loops) {
        BRepBuilderAPI_MakeWire offsetLoop;
        for (BRepTools_WireExplorer it(loop, hingeFace); it.More(); it.Next()) {
            std::optional<TopoDS_Edge> edge = joined(offsetter.Generated(it.Current()), it.Current());
            if (!edge) return std::nullopt;
            offsetLoop.Add(*edge);
            if (!offsetLoop.IsDone()) return std::nullopt;
        }
        const TopoDS_Shape lifted = BRepBuilderAPI_Transform(offsetLoop.Wire(), lift, Standard_True).Shape();
        if (edgeCount(lifted) != edgeCount(loop) || lengthOf(lifted) <= 0) return std::nullopt;
        std::optional<Loft> made = loft(loop, TopoDS::Wire(lifted), topo);
        if (!made) return std::nullopt;
        lofts.push_back(std::move(*made));
    }

    // Holes are lofts of their own, cut from the outer one.
    TopoDS_Shape result = lofts.front().solid;
    BRepTools_History steps;
    if (lofts.size() > 1) {
        TopTools_ListOfShape arguments, tools;
        arguments.Append(result);
        for (size_t i = 1; i < lofts.size(); ++i) tools.Append(lofts[i].solid);
        BRepAlgoAPI_Cut cut;
        cut.SetArguments(arguments);
        cut.SetTools(tools);
        cut.Build();
        if (!cut.IsDone() || cut.HasErrors()) return std::nullopt;
        steps = *cut.History();
        result = cut.Shape();
    }
    TopExp_Explorer solids(result, TopAbs_SOLID);
    if (!solids.More()) return std::nullopt;
    TopoDS_Solid solid = TopoDS::Solid(solids.Current());
    BRepLib::OrientClosedSolid(solid);
    // A taper keeps the topology: loops that ran into each other are no drafted prism.
    TopTools_IndexedMapOfShape resultFaces, resultEdges;
    TopExp::MapShapes(solid, TopAbs_FACE, resultFaces);
    TopExp::MapShapes(solid, TopAbs_EDGE, resultEdges);
    if (resultFaces.Extent() != topo.faces.Extent() || resultEdges.Extent() != topo.edges.Extent()) return std::nullopt;

    // Faces: the caps to the loft's ends, each side to the face its hinge edge made.
    std::map<int, TopoDS_Shape> imageOfFace;
    imageOfFace[hinge] = imageOf(lofts.front().first, steps, solid);
    imageOfFace[far] = imageOf(lofts.front().last, steps, solid);
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopExp::MapShapesAndAncestors(topo.shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    for (const Loft& l : lofts)
        for (const auto& [edgeIndex, side] : l.sideOfEdge)
            for (const TopoDS_Shape& face : facesOfEdge.FindFromKey(topo.edges(edgeIndex)))
                if (const int index = topo.faces.FindIndex(face); index != hinge)
                    imageOfFace[index] = imageOf(side, steps, solid);
    for (const auto& [index, image] : imageOfFace)
        if (image.IsNull()) return std::nullopt;
    const TopoDS_Shape planar = withPlanarSides(solid, topo, imageOfFace);
    DraftedPrism out{planar, {}};
    for (const auto& [index, image] : imageOfFace) {
        if (image.IsNull()) return std::nullopt;
        if (!image.IsSame(topo.faces(index))) out.history.AddModified(topo.faces(index), image);
    }
    addBoundedImages(out.history, topo.shape, planar, imageOfFace, topo.faces);
    return out;
}

}  // namespace mk
