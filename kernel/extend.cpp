// Extension of a one-face sheet across its boundary: a plane's outline is offset
// with sharp corners, a curved face's parameter box grows by the same length.
#include "kernel/bodyops.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/classes.h"
#include "kernel/units.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

using namespace mk;

namespace {

// BRep_Tool::Surface hands back the geometry with the face's location already applied, so points
// and parameters taken from it lie in the body's space. Both the plane test in PK_BODY_extend and
// the kind tests in grownCurved go through here.
Handle(Geom_Surface) basisOf(const TopoDS_Face& face) {
    return untrimmed(BRep_Tool::Surface(face));
}

// Only compared, never reported: PK_BODY_extend requires the grown face to be larger than the old
// one. The absolute value keeps that comparison free of the sign of the mass.
double areaOf(const TopoDS_Face& face) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    return std::abs(props.Mass());
}

// Hole wires, in the order the face stores them. IsSame ignores orientation, so the outer wire is
// recognised even if it comes back turned round.
std::vector<TopoDS_Wire> innerWires(const TopoDS_Face& face) {
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    std::vector<TopoDS_Wire> inner;
    for (TopoDS_Iterator w(face); w.More(); w.Next())
        if (!w.Value().IsSame(outer)) inner.push_back(TopoDS::Wire(w.Value()));
    return inner;
}

// The outline offset outwards on the plane, corners meeting where their sides meet;
// holes stay as they are.
std::optional<TopoDS_Face> grownPlanar(const TopoDS_Face& face, const Handle(Geom_Plane)& plane, double length) {
    // Wires are read from the forward face, so their direction matches the plane's own normal;
    // PK_BODY_extend puts the original orientation back at the end.
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    BRepBuilderAPI_MakeFace outline(plane, BRepTools::OuterWire(forward), Standard_True);
    if (!outline.IsDone()) return std::nullopt;
    BRepOffsetAPI_MakeOffset offset(outline.Face(), GeomAbs_Intersection);
    offset.Perform(length);
    if (!offset.IsDone()) return std::nullopt;
    std::vector<TopoDS_Wire> wires;
    for (TopExp_Explorer w(offset.Shape(), TopAbs_WIRE); w.More(); w.Next()) wires.push_back(TopoDS::Wire(w.Current()));
    // An outward offset can close the mouth of a notch and leave a second wire round the pocket.
    // Only a single outline can be rebuilt here, so such a result is refused.
    if (wires.size() != 1) return std::nullopt;
    BRepBuilderAPI_MakeFace maker(plane, wires.front(), Standard_True);
    for (const TopoDS_Wire& hole : innerWires(forward)) maker.Add(hole);
    if (!maker.IsDone()) return std::nullopt;
    TopoDS_Face grown = maker.Face();
    // Edges may carry only curves in the plane's parameters after the steps above; this gives them
    // the 3D curves later steps rely on.
    BRepLib::BuildCurves3d(grown);
    return grown;
}

// Parameter range [low, high] of one direction grown by a length at each end, within
// the surface's bounds, at most one period when the direction is periodic, and never
// across a cone's apex.
struct Range {
    double low, high;
};

Range grownRange(Range face, Range bounds, bool periodic, double period, double perLength, double length) {
    // A direction that already spans its period has no end to move, as round a full cylinder.
    if (periodic && face.high - face.low >= period - Precision::PConfusion()) return face;  // closed round
    // Where the surface hardly moves with the parameter, the division below would give a huge or
    // infinite step. The negated test also catches a NaN.
    if (!(perLength > Precision::Confusion())) return face;
    // perLength is the length covered per unit of parameter. On a cylinder of radius 10 it is 10
    // round the axis, so a length of 5 gives a step of 0.5 radians and a range of 0 to 1 becomes
    // -0.5 to 1.5.
    const double step = length / perLength;
    Range grown{face.low - step, face.high + step};
    if (periodic) {
        if (grown.high - grown.low > period) {
            // Past a full turn the face would overlap itself, so one period is laid evenly about
            // the old middle. A range of 0 to 6 with a step of 0.5 would span 7; it becomes about
            // -0.14 to 6.14.
            const double middle = 0.5 * (face.low + face.high);
            grown = {middle - 0.5 * period, middle + 0.5 * period};
        }
        return grown;
    }
    // The clamp stops a sphere at its poles; a cylinder's axial bounds are infinite, so nothing is
    // cut off there.
    grown.low = std::max(grown.low, bounds.low);
    grown.high = std::min(grown.high, bounds.high);
    return grown;
}

// The face's parameter box grown by the length, measured along the surface at its middle.
std::optional<TopoDS_Face> grownCurved(const TopoDS_Face& face, double length) {
    const Handle(Geom_Surface) surface = basisOf(face);
    if (surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) || surface->IsKind(STANDARD_TYPE(Geom_BezierSurface))) {
        TopoDS_Face grown;
        try {
            // Lets OCCT turn a signal such as a floating point fault into a Standard_Failure,
            // which the handler below catches.
            OCC_CATCH_SIGNALS
            BRepLib::ExtendFace(face, length, Standard_True, Standard_True, Standard_True, Standard_True, grown);
        } catch (const Standard_Failure&) {
            return std::nullopt;  // a surface that cannot be lengthened: a refusal, not an error
        }
        if (grown.IsNull()) return std::nullopt;
        return grown;
    }
    if (!innerWires(face).empty()) return std::nullopt;  // a box has no room for holes
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    double su0 = 0, su1 = 0, sv0 = 0, sv1 = 0;
    surface->Bounds(su0, su1, sv0, sv1);
    gp_Pnt middle;
    gp_Vec du, dv;
    // The derivative lengths convert length to parameter, and they are taken at the middle only.
    // On a cone the distance round the axis changes with v, so there the growth round it matches
    // the length at the middle and differs towards the ends.
    surface->D1(0.5 * (u0 + u1), 0.5 * (v0 + v1), middle, du, dv);
    if (auto cone = Handle(Geom_ConicalSurface)::DownCast(surface)) {
        // A cone's radius at v is the reference radius plus v times the sine of the half angle,
        // which is zero at this v. With radius 10 and 30 degrees the apex is at v = -20; a face
        // starting at v = -5 then gets -20 as its lower bound.
        const double apex = -cone->RefRadius() / std::sin(cone->SemiAngle());
        if (apex < v0) sv0 = std::max(sv0, apex);
        else sv1 = std::min(sv1, apex);
    }
    const Range u = grownRange({u0, u1}, {su0, su1}, surface->IsUPeriodic(),
                               surface->IsUPeriodic() ? surface->UPeriod() : 0, du.Magnitude(), length);
    const Range v = grownRange({v0, v1}, {sv0, sv1}, surface->IsVPeriodic(),
                               surface->IsVPeriodic() ? surface->VPeriod() : 0, dv.Magnitude(), length);
    const double tiny = Precision::PConfusion();
    // True when no end moved, as on a whole sphere: u is closed round and v already reaches both
    // poles.
    if (u.low > u0 - tiny && u.high < u1 + tiny && v.low > v0 - tiny && v.high < v1 + tiny) return std::nullopt;
    BRepBuilderAPI_MakeFace maker(surface, u.low, u.high, v.low, v.high, Precision::Confusion());
    if (!maker.IsDone()) return std::nullopt;
    return maker.Face();
}

}  // namespace

int PK_BODY_extend(int sheet, int n, const int* edges, const pkx::ExtendOptions* options,
                   pkx::TrackResults* tracking, PK_TOPOL_local_r_t* result) {
    if (tracking) *tracking = pkx::TrackResults{};
    if (result) *result = PK_TOPOL_local_r_t{};
    return fenced("PK_BODY_extend", [&] {
        RecordPtr body = liveBody(sheet, "sheet", 1);
        if (body->bodyType != PK_BODY_type_sheet_c) fail(pkx::err::wrong_class, "sheet", 1, sheet);
        // No edges at all passes this test, but is refused further down with each boundary edge
        // reported as missing.
        if (n < 0 || (n > 0 && !edges)) fail(pkx::err::bad_argument, "edges", 3);
        if (!options || !std::isfinite(options->distance) || !(options->distance > 0))
            fail(pkx::err::bad_argument, "options", 4);
        if (!result) fail(pkx::err::bad_argument, "result", 6);
        const BodyTopology& topo = *body->topo;
        std::set<int> listed;
        for (int i = 0; i < n; ++i) {
            auto it = topo.byTag.find(edges[i]);
            if (it == topo.byTag.end() || it->second.kind != Kind::edge)
                fail(pkx::err::bad_argument, "edges", 3, edges[i]);
            listed.insert(edges[i]);
        }

        OutArrays arrays;
        // A refusal is an outcome, not an error: the culprits go into the result and the lambda
        // returns normally, with nothing published.
        auto refuse = [&](const std::vector<int>& culprits) {
            result->status = pkx::token::local_status_failed;
            result->entities = arrays.add(culprits);
            result->n_entities = int(culprits.size());
            arrays.keep();
        };
        if (topo.faces.Extent() != 1) return refuse({sheet});
        TopoDS_Face face;
        for (TopExp_Explorer f(topo.shape, TopAbs_FACE); f.More(); f.Next()) face = TopoDS::Face(f.Current());
        // Every boundary edge must be listed; seams and poles are no boundary.
        std::vector<int> missing;
        // The explorer goes through hole wires too, so the edges of holes must be listed even
        // though a plane's holes are not moved.
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            if (BRep_Tool::Degenerated(edge) || BRep_Tool::IsClosed(edge, face)) continue;
            // The map's indices start at 1 and the tag array at 0, hence the subtraction.
            const int tag = topo.edgeTags[size_t(topo.edges.FindIndex(edge) - 1)];
            if (!listed.contains(tag) && std::find(missing.begin(), missing.end(), tag) == missing.end())
                missing.push_back(tag);
        }
        if (!missing.empty()) return refuse(missing);

        const double length = units::lengthIn(options->distance);
        const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(basisOf(face));
        std::optional<TopoDS_Face> grown =
            plane.IsNull() ? grownCurved(face, length) : grownPlanar(face, plane, length);
        if (grown) grown->Orientation(face.Orientation());
        // The area test catches a face that is valid but did not grow. An empty result is tested
        // first, since the other two checks read it.
        if (!grown || !isValidShape(*grown) || !(areaOf(*grown) > areaOf(face))) return refuse({topo.faceTags[0]});

        TopoDS_Shell shell;
        BRep_Builder builder;
        builder.MakeShell(shell);
        builder.Add(shell, *grown);
        // The only link between old and new: the face is recorded as modified into the grown one,
        // while its edges and vertices get no entry.
        BRepTools_History history;
        history.AddModified(face, *grown);
        publishTransferred(TagTransfer({body}).transfer(shell, history));
    });
}
