// A body cut by a sheet: the pieces on the side the sheet's normal points to are the
// front, the others the back; the largest piece keeps the body's tag. The sheet stays.
#include "kernel/bodyops.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/pkedits.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <optional>

using namespace mk;

namespace {

// The piece's side of a planar sheet: the sign of its vertex farthest from the plane.
// Every vertex of a piece lies on its own side or on the cut.
std::optional<bool> sideOfPlane(const TopoDS_Shape& piece, const TopoDS_Shape& sheet) {
    // Only a sheet of exactly one planar face is answered here. An empty result sends the caller
    // on to inFront, which works on curved and many-faced sheets.
    TopExp_Explorer faces(sheet, TopAbs_FACE);
    if (!faces.More()) return std::nullopt;
    const TopoDS_Face face = TopoDS::Face(faces.Current());
    faces.Next();
    if (faces.More()) return std::nullopt;
    // Only the underlying plane matters, so the adaptor is not restricted to the face's bounds.
    BRepAdaptor_Surface surface(face, Standard_False);
    if (surface.GetType() != GeomAbs_Plane) return std::nullopt;
    gp_Dir normal = surface.Plane().Axis().Direction();
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    const gp_Pnt origin = surface.Plane().Location();
    // The signed distance is kept, not its size: vertices at 0, -3 and 1 leave -3, so the piece is
    // at the back.
    double farthest = 0;
    for (TopExp_Explorer it(piece, TopAbs_VERTEX); it.More(); it.Next()) {
        const double d = gp_Vec(origin, BRep_Tool::Pnt(TopoDS::Vertex(it.Current()))).Dot(gp_Vec(normal));
        if (std::abs(d) > std::abs(farthest)) farthest = d;
    }
    // A piece whose vertices all lie on the cut, such as a dome with vertices only on its rim,
    // gives no usable sign.
    if (std::abs(farthest) < 1e-5) return std::nullopt;
    return farthest > 0;
}

// A point inside the solid: its centre when that lies inside, else a point a little
// inside one of its faces.
gp_Pnt pointInside(const TopoDS_Shape& solid) {
    // The centre of mass of a ring or a U-shaped piece can lie outside its material, so it is
    // classified before use.
    GProp_GProps props;
    BRepGProp::VolumeProperties(solid, props);
    const gp_Pnt centre = props.CentreOfMass();
    BRepClass3d_SolidClassifier classifier(solid, centre, 1e-6);
    if (classifier.State() == TopAbs_IN) return centre;
    for (TopExp_Explorer it(solid, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        BRepAdaptor_Surface surface(face);
        // The middle of the parameter range may fall in a hole or outside the trimmed face, which
        // is why each probe is classified too.
        const double u = (surface.FirstUParameter() + surface.LastUParameter()) / 2;
        const double v = (surface.FirstVParameter() + surface.LastVParameter()) / 2;
        BRepLProp_SLProps local(surface, u, v, 1, 1e-9);
        // At a degenerate point such as a cone's apex there is no normal to step along, so the
        // next face is tried.
        if (!local.IsNormalDefined()) continue;
        gp_Dir normal = local.Normal();
        if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
        // The normal now points out of the solid, so the negative factor steps 0.001 inwards.
        const gp_Pnt probe = local.Value().Translated(gp_Vec(normal) * -1e-3);
        if (BRepClass3d_SolidClassifier(solid, probe, 1e-6).State() == TopAbs_IN) return probe;
    }
    // Last resort when no face gives an inner probe: the centre, although it was not classified as
    // inside.
    return centre;
}

// True when the point lies on the side the normal of the sheet's nearest face points to.
bool inFront(const TopoDS_Shape& sheet, const gp_Pnt& point) {
    const TopoDS_Vertex probe = BRepBuilderAPI_MakeVertex(point);
    TopoDS_Face nearest;
    double best = 0;
    for (TopExp_Explorer it(sheet, TopAbs_FACE); it.More(); it.Next()) {
        BRepExtrema_DistShapeShape distance(probe, it.Current());
        if (!distance.IsDone()) continue;
        // The first face measured is taken whatever its distance, so the starting 0 in best is
        // never compared. On a tie the earlier face stays.
        if (nearest.IsNull() || distance.Value() < best) {
            best = distance.Value();
            nearest = TopoDS::Face(it.Current());
        }
    }
    // Where no side can be told, here and in the two checks below, the point counts as in front.
    if (nearest.IsNull()) return true;
    // The projection is onto the surface under the face, not its trimmed area, so the foot may lie
    // beyond the face's edges.
    GeomAPI_ProjectPointOnSurf projection(point, BRep_Tool::Surface(nearest));
    if (projection.NbPoints() == 0) return true;
    double u = 0, v = 0;
    projection.LowerDistanceParameters(u, v);
    BRepAdaptor_Surface surface(nearest);
    BRepLProp_SLProps local(surface, u, v, 1, 1e-9);
    if (!local.IsNormalDefined()) return true;
    gp_Dir normal = local.Normal();
    if (nearest.Orientation() == TopAbs_REVERSED) normal.Reverse();
    // With the foot at height 0 and the normal up, a point at height 2 gives 2 and is in front; a
    // reversed face gives -2. A point on the surface counts as front.
    return gp_Vec(local.Value(), point).Dot(gp_Vec(normal)) >= 0;
}

}  // namespace

int PK_BODY_section_with_sheet_2(int body, int sheet, const pkx::SectionOptions*, pkx::TrackResults* tracking,
                                 pkx::SectionResults* results) {
    // Cleared before any check runs, so a refused call does not leave the caller's old values
    // standing.
    if (tracking) *tracking = pkx::TrackResults{};
    if (results) *results = pkx::SectionResults{};
    return fenced("PK_BODY_section_with_sheet_2", [&] {
        if (!results) fail(pkx::err::bad_argument, "results", 5);
        const RecordPtr target = liveBody(body, "body", 1);
        const RecordPtr cutter = liveBody(sheet, "sheet", 2);
        if (cutter->tag == target->tag) fail(pkx::err::bad_argument, "sheet", 2, sheet);
        if (cutter->bodyType != PK_BODY_type_sheet_c) fail(pkx::err::wrong_class, "sheet", 2, sheet);
        BRepAlgoAPI_Splitter splitter;
        TopTools_ListOfShape arguments, tools;
        // Only the body is an argument and gets split; the sheet is a tool and adds no piece of
        // its own to the result.
        arguments.Append(target->topo->shape);
        tools.Append(cutter->topo->shape);
        splitter.SetArguments(arguments);
        splitter.SetTools(tools);
        // Both shapes still belong to live records, so the splitter must not modify them.
        splitter.SetNonDestructive(Standard_True);
        splitter.SetRunParallel(Standard_False);
        splitter.Build();
        if (!splitter.IsDone() || splitter.HasErrors()) fail(pkx::err::modelling_failure, "body", 1, body);
        const TopoDS_Shape shape = splitter.Shape();
        if (lumpsOf(shape).size() < 2) {
            // Nothing cut: the body stays as it was.
            results->status = pkx::token::section_no_cut;
            return;
        }
        // Checked before any tag is transferred or state published.
        if (!changedFacesValid(shape, {target}, *splitter.History())) fail(pkx::err::check_failure, "body", 1, body);
        const Transferred transferred = TagTransfer({target}).transfer(shape, *splitter.History());
        std::vector<int> front, back;
        for (const auto& piece : transferred.bodies) {
            // The plane test comes first because it needs only vertices; the fallback needs volume
            // properties, classification and distances.
            std::optional<bool> side = sideOfPlane(piece->topo->shape, cutter->topo->shape);
            if (!side) side = inFront(cutter->topo->shape, pointInside(piece->topo->shape));
            (*side ? front : back).push_back(piece->tag);
        }
        // Published only once every piece has a side, so an exception during the sorting comes
        // before the new state is set.
        publishTransferred(transferred);
        OutArrays arrays;
        results->front = arrays.add(front);
        results->back = arrays.add(back);
        results->n_front = int(front.size());
        results->n_back = int(back.size());
        results->status = pkx::token::section_ok;
        arrays.keep();
    });
}

int PK_section_2_r_f(pkx::SectionResults* results) {
    return fenced(
        "PK_section_2_r_f",
        [&] {
            if (!results) return;
            Session::get().release(results->front);
            // Both arrays are given back before the struct is reset, since the reset loses their
            // pointers.
            Session::get().release(results->back);
            *results = pkx::SectionResults{};
        },
        Needs::nothing);
}
