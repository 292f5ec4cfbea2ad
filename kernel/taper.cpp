// Face taper: faces turned about hinge lines by an angle to a direction. Planar,
// cylindrical and conical faces go through OCCT's draft; the sides of an extruded
// profile of other curves are rebuilt together as a ruled loft (see draftedprism.cpp).
#include "kernel/bodyops.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/draftedprism.h"
#include "kernel/units.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace mk;

namespace {

struct TaperInput {
    RecordPtr body;
    std::vector<int> faceTags;
    std::vector<TopoDS_Face> faces;
    std::vector<gp_Pln> hinges;
    std::vector<int> refTags;
};

// The plane a reference fixes: through an edge square to the direction, or a planar face's own.
gp_Pln hingePlane(int ref, const gp_Dir& direction) {
    auto found = Session::get().resolve(ref);
    if (!found) fail(pkx::err::not_a_tag, "refs", 3, ref);
    if (found->info.kind == Kind::edge) {
        BRepAdaptor_Curve curve(edgeShape(*found));
        const gp_Pnt middle = curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2);
        return gp_Pln(middle, direction);
    }
    if (found->info.kind == Kind::face) {
        BRepAdaptor_Surface surface(faceShape(*found), Standard_False);
        if (surface.GetType() != GeomAbs_Plane) fail(pkx::err::bad_argument, "refs", 3, ref);
        return surface.Plane();
    }
    fail(pkx::err::wrong_class, "refs", 3, ref);
}

TaperInput readInput(int n, const int* faces, const int* refs, const gp_Dir& direction) {
    if (n <= 0 || !faces) fail(pkx::err::bad_argument, "faces", 2);
    if (!refs) fail(pkx::err::bad_argument, "refs", 3);
    TaperInput in;
    for (int i = 0; i < n; ++i) {
        const std::optional<Resolved> found = Session::get().resolve(faces[i]);
        const Resolved& face = requireKind(found, Kind::face, "faces", 2, faces[i]);
        if (!in.body) in.body = face.top;
        if (face.top->tag != in.body->tag) fail(pkx::err::bad_argument, "faces", 2, faces[i]);
        if (std::count(in.faceTags.begin(), in.faceTags.end(), faces[i]))
            fail(pkx::err::bad_argument, "faces", 2, faces[i]);
        in.faceTags.push_back(faces[i]);
        in.faces.push_back(faceShape(face));
        in.hinges.push_back(hingePlane(refs[i], direction));
        in.refTags.push_back(refs[i]);
    }
    return in;
}

bool draftable(const TopoDS_Face& face) {
    const GeomAbs_SurfaceType type = BRepAdaptor_Surface(face, Standard_False).GetType();
    return type == GeomAbs_Plane || type == GeomAbs_Cylinder || type == GeomAbs_Cone;
}

// Ends the call with the failed status naming the faces at fault; nothing is published.
[[noreturn]] void refuse(PK_TOPOL_local_r_t* local, const std::vector<int>& culprits, int body) {
    if (local) {
        local->status = pkx::token::local_status_failed;
        local->n_entities = int(culprits.size());
        local->entities = Session::get().copyOut(culprits);
    }
    fail(pkx::err::modelling_failure, "faces", 2, body);
}

// A result is kept only when it is one valid lump (and, for a solid, still has volume).
bool acceptable(const TopoDS_Shape& result, const Record& body) {
    if (result.IsNull() || lumpsOf(result).size() != 1 || !isValidShape(result)) return false;
    return body.bodyType != PK_BODY_type_solid_c || sizeOf(result) > 0;
}

void draftFaces(const TaperInput& in, const gp_Dir& direction, double angle, PK_TOPOL_local_r_t* local) {
    const TopoDS_Shape& shape = in.body->topo->shape;
    BRepOffsetAPI_DraftAngle draft(shape);
    for (size_t i = 0; i < in.faces.size(); ++i) {
        draft.Add(in.faces[i], direction, angle, in.hinges[i], Standard_True);
        // Building after a refused face would throw.
        if (!draft.AddDone()) {
            const int culprit = tagOfSubShape(*in.body, draft.ProblematicShape());
            refuse(local, {culprit ? culprit : in.faceTags[i]}, in.body->tag);
        }
    }
    draft.Build();
    if (!draft.IsDone() || !acceptable(draft.Shape(), *in.body)) refuse(local, in.faceTags, in.body->tag);
    // The draft's own history lists the turned faces' images poorly; every sub-shape's
    // image is asked for instead.
    BRepTools_History history;
    const BodyTopology& topo = *in.body->topo;
    for (const TopTools_IndexedMapOfShape* map : {&topo.faces, &topo.edges, &topo.vertices})
        for (int i = 1; i <= map->Extent(); ++i) {
            const TopoDS_Shape image = draft.ModifiedShape((*map)(i));
            if (!image.IsNull() && !image.IsSame((*map)(i))) history.AddModified((*map)(i), image);
        }
    publishTransferred(TagTransfer({in.body}).transfer(draft.Shape(), history));
}

}  // namespace

int PK_FACE_taper(int n, const int* faces, const int* refs, const double dir[3], double angle, double tol,
                  const pkx::TaperOptions*, pkx::TrackResults* tracking, PK_TOPOL_local_r_t* local) {
    if (tracking) *tracking = pkx::TrackResults{};
    if (local) *local = PK_TOPOL_local_r_t{};
    return fenced("PK_FACE_taper", [&] {
        if (!dir || !std::isfinite(dir[0]) || !std::isfinite(dir[1]) || !std::isfinite(dir[2]) ||
            std::hypot(dir[0], dir[1], dir[2]) < 1e-12)
            fail(pkx::err::bad_argument, "dir", 4);
        if (!std::isfinite(angle) || std::abs(angle) >= std::numbers::pi / 2) fail(pkx::err::bad_argument, "angle", 5);
        if (!std::isfinite(tol) || tol < 0) fail(pkx::err::bad_argument, "tol", 6);
        const gp_Dir direction(dir[0], dir[1], dir[2]);
        const TaperInput in = readInput(n, faces, refs, direction);
        if (std::all_of(in.faces.begin(), in.faces.end(), draftable)) {
            draftFaces(in, direction, angle, local);
            return;
        }
        // Sides of other surfaces: only a whole extruded profile can be rebuilt.
        std::optional<DraftedPrism> prism =
            draftPrism(*in.body, in.faceTags, in.refTags, direction, angle);
        if (!prism || !acceptable(prism->shape, *in.body)) {
            std::vector<int> culprits;
            for (size_t i = 0; i < in.faces.size(); ++i)
                if (!draftable(in.faces[i])) culprits.push_back(in.faceTags[i]);
            refuse(local, culprits, in.body->tag);
        }
        publishTransferred(TagTransfer({in.body}).transfer(prism->shape, prism->history));
    });
}
