// Direct edits of a solid's faces: deleting faces with the body healed over the gap,
// offsetting faces along their normals, moving faces by a translation, and hollowing.
// Each result must be one valid solid; faces, edges and vertices keep their tags.
#include "kernel/bodyops.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/faceedit.h"
#include "kernel/hollowcut.h"
#include "kernel/pkedits.h"
#include "kernel/units.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <GProp_GProps.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>

#include <algorithm>
#include <cmath>
#include <exception>

namespace mk {

FacesOfBody readFaces(int n, const int* faces, const char* argument, int number) {
    if (n <= 0 || !faces) fail(pkx::err::bad_argument, argument, number);
    FacesOfBody in;
    for (int i = 0; i < n; ++i) {
        const std::optional<Resolved> found = Session::get().resolve(faces[i]);
        const Resolved& face = requireKind(found, Kind::face, argument, number, faces[i]);
        if (!in.body) in.body = face.top;
        if (face.top->tag != in.body->tag) fail(pkx::err::bad_argument, argument, number, faces[i]);
        if (std::count(in.tags.begin(), in.tags.end(), faces[i])) continue;
        in.tags.push_back(faces[i]);
        in.faces.push_back(faceShape(face));
    }
    return in;
}

std::optional<DeletedFaces> removeFacesUnchecked(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& faces) {
    BRepAlgoAPI_Defeaturing defeaturing;
    defeaturing.SetShape(shape);
    for (const TopoDS_Face& f : faces) defeaturing.AddFaceToRemove(f);
    defeaturing.SetRunParallel(Standard_False);
    defeaturing.SetToFillHistory(Standard_True);
    defeaturing.Build();
    if (!defeaturing.IsDone() || defeaturing.HasErrors()) return std::nullopt;
    const TopoDS_Shape result = defeaturing.Shape();
    // A refusal is only a warning with the input handed back: check the faces went.
    TopTools_IndexedMapOfShape left;
    TopExp::MapShapes(result, TopAbs_FACE, left);
    for (const TopoDS_Face& f : faces)
        if (left.Contains(f) || !defeaturing.History()->IsRemoved(f)) return std::nullopt;
    if (lumpsOf(result).size() != 1) return std::nullopt;
    return DeletedFaces{result, *defeaturing.History()};
}

std::optional<DeletedFaces> removeFaces(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& faces) {
    std::optional<DeletedFaces> removed = removeFacesUnchecked(shape, faces);
    if (removed && !isValidShape(removed->shape)) return std::nullopt;
    return removed;
}

BRepTools_History historyOfBody(const Record& body, const BRepTools_History& history,
                                const std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>>& carried) {
    BRepTools_History out;
    const BodyTopology& topo = *body.topo;
    for (const TopTools_IndexedMapOfShape* map : {&topo.faces, &topo.edges, &topo.vertices})
        for (int i = 1; i <= map->Extent(); ++i) {
            const TopoDS_Shape& x = (*map)(i);
            bool overridden = false;
            for (const auto& [from, to] : carried)
                if (from.IsSame(x)) {
                    out.AddModified(x, to);
                    overridden = true;
                }
            if (overridden) continue;
            if (history.IsRemoved(x)) out.Remove(x);
            else
                for (const TopoDS_Shape& image : history.Modified(x))
                    if (!image.IsSame(x)) out.AddModified(x, image);
        }
    return out;
}

BRepTools_History facesMatchedBySurface(const Record& body, const TopoDS_Shape& result) {
    BRepTools_History history;
    std::vector<TopoDS_Face> candidates;
    for (TopExp_Explorer it(result, TopAbs_FACE); it.More(); it.Next()) candidates.push_back(TopoDS::Face(it.Current()));
    std::vector<bool> taken(candidates.size(), false);
    auto centre = [](const TopoDS_Shape& f) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(f, props);
        return props.CentreOfMass();
    };
    const BodyTopology& topo = *body.topo;
    // Unchanged faces first, so a moved face never takes a face that stayed.
    for (size_t k = 0; k < candidates.size(); ++k) taken[k] = topo.faces.Contains(candidates[k]);
    for (int i = 1; i <= topo.faces.Extent(); ++i) {
        const TopoDS_Face face = TopoDS::Face(topo.faces(i));
        if (std::find_if(candidates.begin(), candidates.end(), [&](const TopoDS_Face& c) { return c.IsSame(face); }) !=
            candidates.end())
            continue;
        BRepAdaptor_Surface surface(face, Standard_False);
        const gp_Pnt c = centre(face);
        std::optional<size_t> best;
        double bestScore = 0;
        for (size_t k = 0; k < candidates.size(); ++k) {
            if (taken[k]) continue;
            BRepAdaptor_Surface other(candidates[k], Standard_False);
            if (other.GetType() != surface.GetType()) continue;
            // Planes must stay parallel; other kinds keep their axis.
            if (surface.GetType() == GeomAbs_Plane &&
                !surface.Plane().Axis().IsParallel(other.Plane().Axis(), 1e-6))
                continue;
            if (surface.GetType() == GeomAbs_Cylinder &&
                !surface.Cylinder().Axis().IsCoaxial(other.Cylinder().Axis(), 1e-6, 1e-5))
                continue;
            const double score = centre(candidates[k]).Distance(c);
            if (!best || score < bestScore) best = k, bestScore = score;
        }
        if (!best) {
            history.Remove(face);
            continue;
        }
        taken[*best] = true;
        history.AddModified(face, candidates[*best]);
    }
    return history;
}

}  // namespace mk

using namespace mk;

namespace {

void refuse(PK_TOPOL_local_r_t* local, const std::vector<int>& culprits, int body) {
    if (local) {
        local->status = pkx::token::local_status_failed;
        local->n_entities = int(culprits.size());
        local->entities = Session::get().copyOut(culprits);
    }
    fail(pkx::err::modelling_failure, "faces", 2, body);
}

struct ThickSolid {
    TopoDS_Shape shape;
    BRepTools_History history;
};

// The body as a shell of the given wall with the open faces removed; empty unless the
// result is one solid whose new faces are valid.
std::optional<ThickSolid> thickSolid(const RecordPtr& body, const TopTools_ListOfShape& open, double wall, double tol,
                                     bool intersectAll) {
    BRepOffsetAPI_MakeThickSolid thick;
    try {
        thick.MakeThickSolidByJoin(body->topo->shape, open, wall, tol, BRepOffset_Skin, intersectAll, Standard_False,
                                   GeomAbs_Arc);
    } catch (const Standard_Failure&) {
        return std::nullopt;  // so the other way still gets its try
    }
    if (!thick.IsDone()) return std::nullopt;
    const TopoDS_Shape result = solidOfShells(thick.Shape());
    TopTools_ListOfShape arguments;
    arguments.Append(body->topo->shape);
    BRepTools_History history(arguments, thick);
    // The walls are new faces; the faces the hollow kept were checked when made.
    if (result.IsNull() || lumpsOf(result).size() != 1 || !TopExp_Explorer(result, TopAbs_SOLID).More() ||
        !changedFacesValid(result, {body}, history) || sizeOf(result) <= 0)
        return std::nullopt;
    return ThickSolid{result, std::move(history)};
}

struct MovedFaces {
    TopoDS_Shape shape;
    BRepTools_History history;
};

// The faces translated by the vector as the body plus (or less) their sweep along it;
// the moved faces take the tags of the faces they replace. Empty unless one valid solid.
std::optional<MovedFaces> movedBySweep(const FacesOfBody& in, const gp_Vec& vector) {
    // The faces swept along the move: added where they move out of the body, cut
    // where they move in.
    BRep_Builder builder;
    TopoDS_Compound moved;
    builder.MakeCompound(moved);
    for (const TopoDS_Face& f : in.faces) builder.Add(moved, f);
    BRepPrimAPI_MakePrism prism(moved, vector, Standard_True);
    if (!prism.IsDone()) return std::nullopt;
    const TopoDS_Shape tool = prism.Shape();
    // Outward when the move runs along the first face's outward normal.
    gp_Pnt p;
    gp_Vec du, dv;
    BRepAdaptor_Surface surface(in.faces.front());
    surface.D1((surface.FirstUParameter() + surface.LastUParameter()) / 2,
               (surface.FirstVParameter() + surface.LastVParameter()) / 2, p, du, dv);
    gp_Vec normal = du.Crossed(dv);
    if (in.faces.front().Orientation() == TopAbs_REVERSED) normal.Reverse();
    const bool outward = normal.Dot(vector) > 0;
    const std::optional<ShapeBoolean> op = cutOrFuse(outward, in.body->topo->shape, tool);
    if (!op) return std::nullopt;
    ShapeUpgrade_UnifySameDomain unify(op->shape, Standard_True, Standard_True, Standard_False);
    unify.SetLinearTolerance(1e-5);
    unify.Build();
    const TopoDS_Shape result = unify.Shape();
    if (!oneValidSolid(result)) return std::nullopt;
    BRepTools_History steps(*op->history);
    steps.Merge(*unify.History());
    // The moved faces take the tags of the faces they replace.
    TopTools_IndexedMapOfShape present;
    TopExp::MapShapes(result, TopAbs_FACE, present);
    std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> carried;
    for (const TopoDS_Face& f : in.faces) {
        const TopoDS_Shape far = prism.LastShape(f);
        std::vector<TopoDS_Shape> images;
        for (TopExp_Explorer it(far, TopAbs_FACE); it.More(); it.Next()) {
            if (present.Contains(it.Current())) images.push_back(it.Current());
            for (const TopoDS_Shape& m : steps.Modified(it.Current()))
                if (present.Contains(m)) images.push_back(m);
        }
        for (const TopoDS_Shape& image : images) carried.emplace_back(f, image);
    }
    return MovedFaces{result, historyOfBody(*in.body, steps, carried)};
}

// A plane face's outward normal.
gp_Dir outwardNormal(const TopoDS_Face& face) {
    gp_Dir normal = BRepAdaptor_Surface(face, Standard_False).Plane().Axis().Direction();
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    return normal;
}

// Offsetting plane faces that share one outward normal by one distance is moving them
// along it, as long as every face beside them runs along that normal, so it stretches
// or shrinks without turning: then the offset is the sweep of the faces. Empty when
// that does not hold or the sweep fails.
std::optional<MovedFaces> sweepOffset(const FacesOfBody& in, const double* offsets) {
    const double distance = units::lengthIn(offsets[0]);
    std::optional<gp_Dir> normal;
    for (size_t i = 0; i < in.faces.size(); ++i) {
        if (units::lengthIn(offsets[i]) != distance) return std::nullopt;
        if (BRepAdaptor_Surface(in.faces[i], Standard_False).GetType() != GeomAbs_Plane) return std::nullopt;
        const gp_Dir n = outwardNormal(in.faces[i]);
        if (!normal) normal = n;
        else if (!n.IsEqual(*normal, 1e-9)) return std::nullopt;
    }
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopExp::MapShapesAndAncestors(in.body->topo->shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    for (const TopoDS_Face& f : in.faces)
        for (TopExp_Explorer e(f, TopAbs_EDGE); e.More(); e.Next())
            for (const TopoDS_Shape& next : facesOfEdge.FindFromKey(e.Current())) {
                if (std::any_of(in.faces.begin(), in.faces.end(), [&](const TopoDS_Face& g) { return g.IsSame(next); }))
                    continue;
                BRepAdaptor_Surface beside(TopoDS::Face(next), Standard_False);
                if (beside.GetType() == GeomAbs_Plane) {
                    if (std::abs(beside.Plane().Axis().Direction().Dot(*normal)) > 1e-9) return std::nullopt;
                } else if (beside.GetType() == GeomAbs_Cylinder) {
                    if (!beside.Cylinder().Axis().Direction().IsParallel(*normal, 1e-9)) return std::nullopt;
                } else {
                    return std::nullopt;
                }
            }
    return movedBySweep(in, gp_Vec(*normal) * distance);
}

void deleteFaces(const char* argument, int number, int n, const int* faces) {
    const FacesOfBody in = readFaces(n, faces, argument, number);
    if (in.body->bodyType != PK_BODY_type_solid_c) fail(pkx::err::wrong_class, argument, number, in.body->tag);
    const std::optional<DeletedFaces> removed = removeFaces(in.body->topo->shape, in.faces);
    if (!removed) fail(pkx::err::modelling_failure, argument, number, in.body->tag);
    publishTransferred(TagTransfer({in.body}).transfer(removed->shape, removed->history));
}

}  // namespace

int PK_FACE_delete_facesets(int n_sets, const int* set_sizes, const int* faces, const pkx::DeleteFacesetsOptions*,
                            pkx::TrackResults* tracking) {
    if (tracking) *tracking = pkx::TrackResults{};
    return fenced("PK_FACE_delete_facesets", [&] {
        if (n_sets <= 0 || !set_sizes) fail(pkx::err::bad_argument, "set_sizes", 2);
        int total = 0;
        for (int i = 0; i < n_sets; ++i) {
            if (set_sizes[i] <= 0) fail(pkx::err::bad_argument, "set_sizes", 2);
            total += set_sizes[i];
        }
        deleteFaces("faces", 3, total, faces);
    });
}

int PK_FACE_delete_2(int n, const int* faces, const pkx::DeleteFacesOptions*, pkx::TrackResults* tracking) {
    if (tracking) *tracking = pkx::TrackResults{};
    return fenced("PK_FACE_delete_2", [&] { deleteFaces("faces", 2, n, faces); });
}

int PK_FACE_offset_2(int n, const int* faces, const double* offsets, double tolerance, const pkx::FaceOffsetOptions*,
                     pkx::TrackResults* tracking, PK_TOPOL_local_r_t* local) {
    if (tracking) *tracking = pkx::TrackResults{};
    if (local) *local = PK_TOPOL_local_r_t{};
    return fenced("PK_FACE_offset_2", [&] {
        if (!offsets) fail(pkx::err::bad_argument, "offsets", 3);
        if (!std::isfinite(tolerance) || tolerance < 0) fail(pkx::err::bad_argument, "tolerance", 4);
        const FacesOfBody in = readFaces(n, faces, "faces", 2);
        if (in.body->bodyType != PK_BODY_type_solid_c) fail(pkx::err::wrong_class, "faces", 2, in.body->tag);
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(offsets[i])) fail(pkx::err::bad_argument, "offsets", 3);
        const TopoDS_Shape& shape = in.body->topo->shape;
        BRepOffset_MakeOffset offset;
        offset.Initialize(shape, 0, std::max(units::lengthIn(tolerance), 1e-5), BRepOffset_Skin, Standard_False,
                          Standard_False, GeomAbs_Intersection);
        for (size_t i = 0; i < in.faces.size(); ++i) offset.SetOffsetOnFace(in.faces[i], units::lengthIn(offsets[i]));
        TopoDS_Shape result;
        std::exception_ptr thrown;
        try {
            offset.MakeOffsetShape();
            if (offset.IsDone()) result = solidOfShells(offset.Shape());
        } catch (const Standard_Failure&) {
            thrown = std::current_exception();
        }
        if (!oneValidSolid(result)) {
            // Past a neighbour's step OCCT cannot turn the riser round; a plane face
            // whose neighbours run along its normal moves as its sweep.
            const std::optional<MovedFaces> moved = sweepOffset(in, offsets);
            if (!moved && thrown) std::rethrow_exception(thrown);
            if (!moved) refuse(local, in.tags, in.body->tag);
            publishTransferred(TagTransfer({in.body}).transfer(moved->shape, moved->history));
            return;
        }
        // The offset rebuilds every face and tells little of it: faces are matched by
        // their surfaces instead.
        publishTransferred(TagTransfer({in.body}).transfer(result, facesMatchedBySurface(*in.body, result)));
    });
}

int PK_FACE_transform_2(int n, const int* faces, const int* transfs, double, const pkx::FaceTransformOptions*,
                        pkx::TrackResults* tracking, PK_TOPOL_local_r_t* local) {
    if (tracking) *tracking = pkx::TrackResults{};
    if (local) *local = PK_TOPOL_local_r_t{};
    return fenced("PK_FACE_transform_2", [&] {
        if (!transfs) fail(pkx::err::bad_argument, "transfs", 3);
        const FacesOfBody in = readFaces(n, faces, "faces", 2);
        if (in.body->bodyType != PK_BODY_type_solid_c) fail(pkx::err::wrong_class, "faces", 2, in.body->tag);
        gp_Trsf move;
        for (int i = 0; i < n; ++i) {
            const std::optional<Resolved> t = Session::get().resolve(transfs[i]);
            const gp_Trsf& trsf = requireKind(t, Kind::transf, "transfs", 3, transfs[i]).top->trsf;
            // Translations only, one for all faces.
            if (trsf.Form() != gp_Translation && trsf.Form() != gp_Identity) fail(pkx::err::unsupported, "transfs", 3);
            if (i == 0) move = trsf;
            else if (!trsf.TranslationPart().IsEqual(move.TranslationPart(), 1e-9)) fail(pkx::err::unsupported, "transfs", 3);
        }
        const gp_Vec vector(move.TranslationPart());
        if (vector.Magnitude() < units::lengthIn(kSmallestSize)) return;
        const std::optional<MovedFaces> moved = movedBySweep(in, vector);
        if (!moved) refuse(local, in.tags, in.body->tag);
        publishTransferred(TagTransfer({in.body}).transfer(moved->shape, moved->history));
    });
}

int PK_BODY_hollow_2(int body, double offset, double tolerance, const pkx::HollowOptions* options,
                     pkx::TrackResults* tracking, PK_TOPOL_local_r_t* local) {
    if (tracking) *tracking = pkx::TrackResults{};
    if (local) *local = PK_TOPOL_local_r_t{};
    return fenced("PK_BODY_hollow_2", [&] {
        if (!std::isfinite(offset) || std::abs(offset) < kSmallestSize) fail(pkx::err::bad_argument, "offset", 2);
        if (!std::isfinite(tolerance) || tolerance < 0) fail(pkx::err::bad_argument, "tolerance", 3);
        const RecordPtr record = liveBody(body, "body", 1);
        if (record->bodyType != PK_BODY_type_solid_c) fail(pkx::err::wrong_class, "body", 1, body);
        TopTools_ListOfShape open;
        std::vector<TopoDS_Face> openFaces;
        std::vector<int> openTags;
        if (options && options->n_open > 0) {
            const FacesOfBody faces = readFaces(options->n_open, options->open_faces, "options", 4);
            if (faces.body->tag != body) fail(pkx::err::bad_argument, "options", 4);
            for (const TopoDS_Face& f : faces.faces) open.Append(f);
            openFaces = faces.faces;
            openTags = faces.tags;
        }
        // OCCT puts the walls outside for a positive offset; ours keeps the outer shape.
        const double wall = -units::lengthIn(offset), tol = std::max(units::lengthIn(tolerance), 1e-5);
        // Walls inwards past a round with a bevel round its end: OCCT's shell may keep
        // the bevel's offset where it vanishes, which is not the shell.
        auto exact = [&](std::optional<ThickSolid> made) {
            if (made && offset > 0 && keepsVanishedBevel(*record, made->shape, units::lengthIn(offset)))
                made.reset();
            return made;
        };
        std::optional<ThickSolid> made = exact(thickSolid(record, open, wall, tol, false));
        // Intersecting every pair of offset faces, not only neighbours, finds walls that meet
        // across a bevel or a round; it costs more, so it is the second try.
        if (!made) made = exact(thickSolid(record, open, wall, tol, true));
        // Walls inwards that OCCT cannot join, often where a round is no thicker than
        // the wall: the body less its inner offset.
        if (!made && offset > 0)
            if (std::optional<HollowedBody> cut = hollowByCut(*record, openFaces, units::lengthIn(offset)))
                made = ThickSolid{std::move(cut->shape), std::move(cut->history)};
        if (!made) refuse(local, openTags, body);
        publishTransferred(TagTransfer({record}).transfer(made->shape, made->history));
    });
}
