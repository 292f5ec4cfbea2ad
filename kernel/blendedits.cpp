// Blends found again and changed: faces carrying the layer's blend record (or
// analytic faces of other bodies that meet both neighbours smoothly), grown into
// tangent chains; a chain's size changed by removing it and blending the recovered
// sharp edges again, the new faces keeping the old faces' tags.
#include "kernel/blendrecord.h"
#include "kernel/bodyops.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/faceedit.h"
#include "kernel/pkedits.h"
#include "kernel/smoothness.h"
#include "kernel/units.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

using namespace mk;

namespace {

// Shared by recognition, chain growth and the search for supports, so that all three agree on
// which edges count as smooth.
constexpr double kSmoothAngle = 0.08;

// A face next to another one, with the edge that leads to it.
struct Neighbour {
    TopoDS_Face face;
    TopoDS_Edge across;
};

// A neighbour appears once for each shared edge, so two faces meeting along two edges give two
// entries. A seam adds nothing, because its only face is the one asked about. The edge map of the
// whole body is built again on each call, which makes this costly inside loops.
std::vector<Neighbour> neighboursOf(const TopoDS_Shape& body, const TopoDS_Face& face) {
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndUniqueAncestors(body, TopAbs_EDGE, TopAbs_FACE, faces);
    std::vector<Neighbour> out;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        const int i = faces.FindIndex(it.Current());
        if (i == 0) continue;
        for (const TopoDS_Shape& other : faces(i))
            if (!other.IsSame(face)) out.push_back({TopoDS::Face(other), TopoDS::Edge(it.Current())});
    }
    return out;
}

// The blend a face is: its record, or for a face without one an analytic face meeting
// at least two neighbours smoothly (a rolling-ball blend of another system).
std::optional<BlendRecord> blendOf(const Record& body, const TopoDS_Face& face) {
    const int tag = tagOfSubShape(body, face);
    // A record wins over the geometry, so chamfers and blends on other surface types are
    // recognised through their record alone.
    if (auto record = blendRecordOf(body, tag)) return record;
    BRepAdaptor_Surface surface(face, Standard_False);
    double radius = 0;
    switch (surface.GetType()) {
    case GeomAbs_Cylinder: radius = surface.Cylinder().Radius(); break;
    // The minor radius is that of the rolling ball; the major radius only describes the path it
    // follows.
    case GeomAbs_Torus: radius = surface.Torus().MinorRadius(); break;
    case GeomAbs_Sphere: radius = surface.Sphere().Radius(); break;
    default: return std::nullopt;
    }
    // Counted per shared edge, so a plain cylinder with sharp rims stays at 0 and is not taken for
    // a blend.
    int smooth = 0;
    for (const Neighbour& n : neighboursOf(body.topo->shape, face))
        if (edgeIsSmooth(body.topo->shape, n.across, kSmoothAngle)) ++smooth;
    if (smooth < 2) return std::nullopt;
    // This record is worked out on the spot and not stored on the body, so it is derived again at
    // the next call.
    return BlendRecord{BlendKind::fillet, radius};
}

// The tolerance is relative above 1 and absolute below: a size of 50 may differ by 5e-5, a size of
// 0.2 by 1e-6.
bool sameBlend(const BlendRecord& a, const BlendRecord& b) {
    return a.kind == b.kind && std::abs(a.size - b.size) <= 1e-6 * std::max(1.0, a.size);
}

struct FoundBlend {
    std::vector<TopoDS_Face> faces;
    BlendRecord blend;
};

// The blend holding the face: grown across smooth edges to faces of the same blend,
// only through the allowed faces when given.
FoundBlend growBlend(const Record& body, const TopoDS_Face& start, const BlendRecord& blend,
                     const TopTools_IndexedMapOfShape* allowed) {
    // The search goes breadth first, and the result list doubles as the visited list: a face
    // enters it before it is queued, so none is walked twice and closed chains end. Candidates are
    // compared with the starting blend, not with the face just left, so small differences cannot
    // add up along the chain.
    FoundBlend out{{start}, blend};
    std::deque<TopoDS_Face> todo{start};
    while (!todo.empty()) {
        const TopoDS_Face face = todo.front();
        todo.pop_front();
        for (const Neighbour& n : neighboursOf(body.topo->shape, face)) {
            // Growth does not pass through a face outside the allowed set, so two given faces
            // joined only by such a face come out as two blends.
            if (allowed && !allowed->Contains(n.face)) continue;
            if (std::any_of(out.faces.begin(), out.faces.end(), [&](const TopoDS_Face& f) { return f.IsSame(n.face); }))
                continue;
            if (!edgeIsSmooth(body.topo->shape, n.across, kSmoothAngle)) continue;
            // Asked last, since a face without a record makes blendOf map the edges of the whole
            // body again.
            const std::optional<BlendRecord> other = blendOf(body, n.face);
            if (!other || !sameBlend(*other, blend)) continue;
            out.faces.push_back(n.face);
            todo.push_back(n.face);
        }
    }
    return out;
}

// The area centroid may lie off a curved face, which does no harm as it is only used to compare
// distances.
gp_Pnt centreOf(const TopoDS_Shape& face) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    return props.CentreOfMass();
}

}  // namespace

int PK_FACE_identify_blends_2(int n, const int* faces, const pkx::IdentifyBlendsOptions* options,
                              pkx::BlendIdentification* result) {
    // Cleared ahead of the fenced part, so the caller finds an empty result even when the call
    // fails.
    if (result) *result = pkx::BlendIdentification{};
    return fenced("PK_FACE_identify_blends_2", [&] {
        if (!result) fail(pkx::err::bad_argument, "result", 4);
        const FacesOfBody in = readFaces(n, faces, "faces", 2);
        // Without options whole chains are returned; only identify_given keeps the growth within
        // the given faces.
        const bool chains = !options || options->which != pkx::token::identify_given;
        TopTools_IndexedMapOfShape given;
        for (const TopoDS_Face& f : in.faces) given.Add(f);
        std::vector<FoundBlend> blends;
        for (const TopoDS_Face& face : in.faces) {
            // A face already reached by an earlier blend is skipped, so three given faces of one
            // chain yield one entry, not three.
            const bool known = std::any_of(blends.begin(), blends.end(), [&](const FoundBlend& b) {
                return std::any_of(b.faces.begin(), b.faces.end(), [&](const TopoDS_Face& f) { return f.IsSame(face); });
            });
            if (known) continue;
            const std::optional<BlendRecord> blend = blendOf(*in.body, face);
            // A face that is no blend is passed over without an error, so zero blends is a valid
            // answer.
            if (!blend) continue;
            blends.push_back(growBlend(*in.body, face, *blend, chains ? nullptr : &given));
        }
        Session& session = Session::get();
        std::vector<pkx::IdentifiedBlend> out;
        for (const FoundBlend& b : blends) {
            std::vector<int> tags;
            for (const TopoDS_Face& f : b.faces) tags.push_back(tagOfSubShape(*in.body, f));
            pkx::IdentifiedBlend record;
            record.n_faces = int(tags.size());
            // These copies stay with the caller until PK_FACE_identify_blends_2_r_f releases them.
            record.faces = session.copyOut(tags);
            record.n_doubles = 1;
            // Sizes are held in inside units and converted only here, on the way out.
            record.doubles = session.copyOut(std::vector<double>{units::lengthOut(b.blend.size)});
            out.push_back(record);
        }
        result->blends = session.copyOut(out);
        result->n_blends = int(out.size());
    });
}

int PK_FACE_identify_blends_2_r_f(pkx::BlendIdentification* result) {
    return fenced(
        "PK_FACE_identify_blends_2_r_f",
        [&] {
            if (!result) return;
            // The inner arrays go first, because they can be reached only through the blends array
            // that is released after them.
            for (int i = 0; i < result->n_blends; ++i) {
                Session::get().release(result->blends[i].faces);
                Session::get().release(result->blends[i].doubles);
            }
            Session::get().release(result->blends);
            *result = pkx::BlendIdentification{};
        },
        Needs::nothing);
}

// Resizes a blend by taking its faces away, finding the sharp edges that come back, and blending
// those at the new size. Two histories arise, old body to sharp body and sharp body to result, and
// they are joined so that tags can follow from start to end.
int PK_FACE_change(int n, const int* faces, const int* change_index, int n_changes, const pkx::FaceChange* changes,
                   const pkx::FaceChangeOptions*, pkx::TrackResults* tracking, PK_TOPOL_local_r_t* local, double) {
    if (tracking) *tracking = pkx::TrackResults{};
    if (local) *local = PK_TOPOL_local_r_t{};
    return fenced("PK_FACE_change", [&] {
        // One change record is accepted, so each face's index must be 0.
        if (n_changes != 1 || !changes || !change_index) fail(pkx::err::unsupported, "changes", 5);
        for (int i = 0; i < n; ++i)
            if (change_index[i] != 0) fail(pkx::err::bad_argument, "change_index", 3);
        const pkx::FaceChange& change = changes[0];
        if (change.type != pkx::token::change_blend) fail(pkx::err::unsupported, "changes", 5);
        // NaN compares false with everything, so the size test alone would let it through.
        if (!std::isfinite(change.radius) || change.radius < kSmallestSize) fail(pkx::err::bad_argument, "changes", 5);
        const FacesOfBody in = readFaces(n, faces, "faces", 2);
        const TopoDS_Shape& shape = in.body->topo->shape;
        // Fills in the local status with the given faces before failing. The code after each call
        // relies on control not coming back, for example when it reads blend or sharp without
        // another test.
        auto refuse = [&]() {
            if (local) {
                local->status = pkx::token::local_status_failed;
                local->n_entities = int(in.tags.size());
                local->entities = Session::get().copyOut(in.tags);
            }
            fail(pkx::err::modelling_failure, "faces", 2, in.body->tag);
        };
        // Each given face must be a blend. Only the kind found here is used later, since the new
        // size comes from the change.
        std::optional<BlendRecord> blend;
        for (const TopoDS_Face& f : in.faces) {
            const std::optional<BlendRecord> b = blendOf(*in.body, f);
            if (!b) refuse();
            blend = b;
        }
        // Support faces: the neighbours the blend meets smoothly, in pairs per blend face.
        TopTools_IndexedMapOfShape blendFaces;
        for (const TopoDS_Face& f : in.faces) blendFaces.Add(f);
        std::vector<std::pair<TopoDS_Face, TopoDS_Face>> supportPairs;
        for (const TopoDS_Face& f : in.faces) {
            std::vector<TopoDS_Face> supports;
            for (const Neighbour& nb : neighboursOf(shape, f)) {
                // Other faces of the selection are links of the same chain, not supports. A face
                // met at a sharp edge, such as the flat end of a fillet, is left out too.
                if (blendFaces.Contains(nb.face) || !edgeIsSmooth(shape, nb.across, kSmoothAngle)) continue;
                if (std::none_of(supports.begin(), supports.end(), [&](const TopoDS_Face& s) { return s.IsSame(nb.face); }))
                    supports.push_back(nb.face);
            }
            // Three supports give the pairs 0-1, 0-2 and 1-2, as any two of them may meet in a
            // recovered edge; a single support gives none.
            for (size_t a = 0; a < supports.size(); ++a)
                for (size_t b = a + 1; b < supports.size(); ++b) supportPairs.emplace_back(supports[a], supports[b]);
        }
        // The sharp body is only a step: the re-blended body is checked whole below,
        // which covers every face it keeps from the sharp one.
        const std::optional<DeletedFaces> sharp = removeFacesUnchecked(shape, in.faces);
        if (!sharp || supportPairs.empty()) refuse();
        // What a support has become in the sharp body: its images if it was modified, itself if
        // the history does not mention it, and nothing if it was removed.
        auto imagesIn = [&](const TopoDS_Shape& x) {
            TopTools_IndexedMapOfShape out;
            const TopTools_ListOfShape& modified = sharp->history.Modified(x);
            if (modified.IsEmpty() && !sharp->history.IsRemoved(x)) out.Add(x);
            for (const TopoDS_Shape& m : modified) out.Add(m);
            return out;
        };
        // The recovered sharp edges: shared by the images of two supports.
        TopTools_IndexedMapOfShape recovered;
        // Supports count as meeting when their images share the same edge, not merely coincident
        // ones. The map keeps an edge once even if several pairs lead to it.
        for (const auto& [a, b] : supportPairs) {
            const TopTools_IndexedMapOfShape imagesA = imagesIn(a), imagesB = imagesIn(b);
            for (int i = 1; i <= imagesA.Extent(); ++i)
                for (TopExp_Explorer ea(imagesA(i), TopAbs_EDGE); ea.More(); ea.Next())
                    for (int j = 1; j <= imagesB.Extent(); ++j)
                        for (TopExp_Explorer eb(imagesB(j), TopAbs_EDGE); eb.More(); eb.Next())
                            if (ea.Current().IsSame(eb.Current())) recovered.Add(ea.Current());
        }
        if (recovered.IsEmpty()) refuse();
        const double size = units::lengthIn(change.radius);
        TopoDS_Shape result;
        BRepTools_History step;
        // Written once for both makers, as each takes a size and an edge. When building fails,
        // result stays null and the check after the branches refuses. The history is read here
        // because the maker lives only within its branch.
        auto run = [&](auto& maker) {
            for (int i = 1; i <= recovered.Extent(); ++i) maker.Add(size, TopoDS::Edge(recovered(i)));
            maker.Build();
            if (!maker.IsDone()) return;
            result = maker.Shape();
            step = blendHistory(sharp->shape, result, maker);
        };
        if (blend->kind == BlendKind::chamfer) {
            BRepFilletAPI_MakeChamfer maker(sharp->shape);
            run(maker);
        } else {
            BRepFilletAPI_MakeFillet maker(sharp->shape);
            run(maker);
        }
        // The resized body must be a single valid lump; a blend that splits it is refused.
        if (result.IsNull() || lumpsOf(result).size() != 1 || !isValidShape(result)) refuse();
        // The order matters: merging appends the blend step to the removal. The step also stays on
        // its own, because the next loop asks about faces of the sharp body, not of the original.
        BRepTools_History merged = sharp->history;
        merged.Merge(step);
        // New blend faces: neither kept nor modified from the sharp body.
        TopTools_IndexedMapOfShape kept;
        // A modified face is added along with its images. That is harmless, since the set is only
        // used to test faces of the result.
        for (TopExp_Explorer it(sharp->shape, TopAbs_FACE); it.More(); it.Next()) {
            if (!step.IsRemoved(it.Current())) kept.Add(it.Current());
            for (const TopoDS_Shape& m : step.Modified(it.Current())) kept.Add(m);
        }
        std::vector<TopoDS_Shape> made;
        for (TopExp_Explorer it(result, TopAbs_FACE); it.More(); it.Next())
            if (!kept.Contains(it.Current())) made.push_back(it.Current());
        // Each old face's tag goes to the nearest new face; extra new faces get new tags.
        std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> carried;
        std::vector<bool> taken(made.size(), false);
        // Filled on demand, because each centre needs an integration over the face, and a blend of
        // one face replaced by one face needs none.
        std::vector<std::optional<gp_Pnt>> centres(made.size());
        auto centreOfMade = [&](size_t k) -> const gp_Pnt& {
            if (!centres[k]) centres[k] = centreOf(made[k]);
            return *centres[k];
        };
        // Old faces choose in the order given, each taking the nearest face still free. With two
        // old and three new faces, the first picks from three, the second from two, and the last
        // one is left for a new tag. With two of each, only the first is measured.
        for (const TopoDS_Face& old : in.faces) {
            // With one face left to take there is nothing to measure.
            const size_t left = size_t(std::count(taken.begin(), taken.end(), false));
            std::optional<size_t> best;
            if (left == 1) best = size_t(std::find(taken.begin(), taken.end(), false) - taken.begin());
            else if (left > 1) {
                const gp_Pnt c = centreOf(old);
                for (size_t k = 0; k < made.size(); ++k)
                    if (!taken[k] && (!best || centreOfMade(k).Distance(c) < centreOfMade(*best).Distance(c))) best = k;
            }
            // All new faces are taken, or none was made, so the remaining old faces get no
            // partner.
            if (!best) break;
            taken[*best] = true;
            carried.emplace_back(old, made[*best]);
        }
        // The merged history covers the faces that live on, and the carried pairs link old blend
        // faces to new ones, which the history alone would not match.
        Transferred transferred = TagTransfer({in.body}).transfer(result, historyOfBody(*in.body, merged, carried));
        // A tag of 0 means the face is not in that lump. The record holds the size in inside
        // units, so a later call recognises the new faces through it without looking at their
        // geometry.
        for (auto& lump : transferred.bodies)
            for (const TopoDS_Shape& face : made)
                if (const int tag = tagOfSubShape(*lump, face)) addBlendRecord(*lump, tag, BlendRecord{blend->kind, size});
        // Each refusal lies before this point, so only a checked result is published.
        publishTransferred(transferred);
    });
}

// Checks the face list and clears the tracking; the geometry stays as it is.
int PK_FACE_simplify_geom(int n, const int* faces, const pkx::SimplifyOptions*, pkx::TrackResults* tracking) {
    if (tracking) *tracking = pkx::TrackResults{};
    return fenced("PK_FACE_simplify_geom", [&] { readFaces(n, faces, "faces", 2); });
}
