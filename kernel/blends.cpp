// Fillets and chamfers: set on edges, then fixed into the body with identity kept and
// a blend record on every new blend face. A body's first set is built when it is set,
// so a blend OCCT cannot make is told apart from other failures at once, unless it
// plainly fits: then it waits for the fix with the sets after it.
#include "kernel/blendcorners.h"
#include "kernel/blendfit.h"
#include "kernel/blendrecord.h"
#include "kernel/bodyops.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/edit.h"
#include "kernel/pkedits.h"
#include "kernel/units.h"

#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>

using namespace mk;

namespace mk {

namespace {

// Zero stands for no MK_BLEND definition. The two callers below then find no record or add none,
// without failing.
int blendAttdef() {
    const std::optional<int> tag = Session::get().attdefByName("MK_BLEND");
    return tag ? *tag : 0;
}

}  // namespace

std::optional<BlendRecord> blendRecordOf(const Record& body, int face) {
    const int attdef = blendAttdef();
    auto it = body.attribs.find(face);
    if (!attdef || it == body.attribs.end()) return std::nullopt;
    for (const Attrib& a : it->second) {
        // A face's list can hold attributes of other definitions. One whose first field is not at
        // least two doubles is passed over too, and the search goes on.
        if (a.attdef != attdef || a.fields.empty()) continue;
        const auto* values = std::get_if<std::vector<double>>(&a.fields[0]);
        if (!values || values->size() < 2) continue;
        // The layout is the one addBlendRecord writes: the kind, then the size in inside units.
        // Only exactly 2 reads as a chamfer; another number gives a fillet.
        return BlendRecord{(*values)[0] == 2 ? BlendKind::chamfer : BlendKind::fillet, (*values)[1]};
    }
    return std::nullopt;
}

void addBlendRecord(Record& body, int face, const BlendRecord& blend) {
    const int attdef = blendAttdef();
    if (!attdef) return;
    auto& list = body.attribs[face];
    // The old record goes first, so a face carries at most one and a second call replaces the size
    // instead of adding to it.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Attrib& a) { return a.attdef == attdef; }),
               list.end());
    list.push_back(Attrib{Session::get().newTag(Kind::attrib, body.tag, face), attdef,
                          {std::vector<double>{double(blend.kind), blend.size}}});
}

}  // namespace mk

namespace {

// The edges of one set call after readEdges has checked them: all of one body, no tag twice.
// `faces` is either empty or runs parallel to `tags`.
struct BlendEdges {
    RecordPtr body;
    std::vector<int> tags;
    std::vector<int> faces;  // per edge, when faces were given
};

// The first face of the body, in body order, that the edge bounds.
int firstFaceOf(const Record& body, const TopoDS_Shape& edge) {
    // OCCT's indexed maps count from 1 and faceTags from 0, so face i has its tag at i - 1.
    for (int i = 1; i <= body.topo->faces.Extent(); ++i)
        if (hasEdge(body.topo->faces(i), edge)) return body.topo->faceTags[size_t(i - 1)];
    return 0;
}

// Turns the caller's arrays into checked tags. The first edge settles the body, and an edge of
// another body is refused, since a blend set is kept on one body's record.
BlendEdges readEdges(int n, const int* edges, const int* faces) {
    if (n <= 0 || !edges) fail(pkx::err::bad_argument, "edges", 2);
    BlendEdges out;
    for (int i = 0; i < n; ++i) {
        const std::optional<Resolved> found = Session::get().resolve(edges[i]);
        const Resolved& edge = requireKind(found, Kind::edge, "edges", 2, edges[i]);
        if (!out.body) out.body = edge.top;
        if (edge.top->tag != out.body->tag) fail(pkx::err::bad_argument, "edges", 2, edges[i]);
        // A repeated edge is dropped together with its face, which keeps the two lists parallel:
        // edges 7, 9, 7 give tags 7, 9, and the third face is not looked at.
        if (std::count(out.tags.begin(), out.tags.end(), edges[i])) continue;
        out.tags.push_back(edges[i]);
        if (!faces) continue;
        const std::optional<Resolved> on = Session::get().resolve(faces[i]);
        const Resolved& face = requireKind(on, Kind::face, "faces", 5, faces[i]);
        if (face.top->tag != out.body->tag || !hasEdge(faceShape(face), edgeShape(edge)))
            fail(pkx::err::bad_argument, "faces", 5, faces[i]);
        out.faces.push_back(faces[i]);
    }
    if (out.body->bodyType != PK_BODY_type_solid_c) fail(pkx::err::wrong_class, "edges", 2, out.body->tag);
    return out;
}

// Shared by both set calls. It leaves the body's shape alone: the set joins the pending ones on a
// new record of the body, and PK_BODY_fix_blends applies them later. The edges handed back are
// those the blend takes, tangent chains included, so there can be more than were asked for.
int setBlend(const char* function, BlendSet set, int n, const int* edges, const int* faces, int* n_out,
             int** edges_out, int tooLarge) {
    if (n_out) *n_out = 0;
    if (edges_out) *edges_out = nullptr;
    return fenced(function, [&] {
        // Both sizes are tested before conversion, in the caller's units. A NaN would slip through
        // the comparison alone, hence isfinite.
        for (double size : {set.size, set.size2})
            if (!std::isfinite(size) || size < kSmallestSize) fail(pkx::err::bad_argument, "size", 3);
        BlendEdges in = readEdges(n, edges, faces);
        set.size = units::lengthIn(set.size);
        set.size2 = units::lengthIn(set.size2);
        set.edges = in.tags;
        // With equal distances it does not matter which face the first lies on, so `faces` stays
        // empty even if the caller gave some.
        if (set.kind == BlendKind::chamfer && set.size != set.size2) {
            // The first distance lies on the given face, else on the edge's first face.
            set.faces = std::move(in.faces);
            if (set.faces.empty())
                for (int tag : set.edges) {
                    const Resolved edge = requireSub(tag, Kind::edge, "edges");
                    set.faces.push_back(firstFaceOf(*in.body, edgeShape(edge)));
                }
        }
        // A fresh object, so the record in use keeps its own list if this call fails. An earlier
        // `built` is not carried over: it lacks the set added here, and the fix must build them
        // all together.
        auto pending = std::make_shared<PendingBlends>();
        if (in.body->pendingBlends) pending->sets = in.body->pendingBlends->sets;
        pending->sets.push_back(set);
        std::vector<int> blended;
        if (pending->sets.size() == 1 && !fitsAtAGlance(*in.body->topo, set)) {
            // Built now: the set call answers whether it fits, and the fix publishes it,
            // checked there, unless later sets have it built again with them.
            BlendBuild build = buildBlends(in.body, pending->sets, &blended, false);
            if (!build.built) {
                // The same sets are tried at a fraction of their size. If those fit, the size was
                // at fault and the caller's own code is reported.
                const bool large = classifyFailure(in.body, pending->sets) == BlendFault::too_large;
                fail(large ? tooLarge : pkx::err::modelling_failure, "edges", 2, in.body->tag);
            }
            pending->built = std::make_shared<const BuiltBlends>(std::move(*build.built));
        } else {
            // Built with the sets before it at the fix, where blends meeting at a
            // corner are made together; the fix tells a blend too large.
            const std::shared_ptr<OpenFillets> before = in.body->pendingBlends ? in.body->pendingBlends->open : nullptr;
            // The builder left by the previous set call is passed on, so the tangent chains it
            // already found need not be found again.
            pending->open = addFillets(*in.body, pending->sets, before, blended);
            // No builder comes back when a chamfer is among the sets, for one. The edges of this
            // set are then asked for on their own; if there are still none, the call fails before
            // the body is touched.
            if (!pending->open) blended = roundedEdges(*in.body, set);
            if (blended.empty()) fail(pkx::err::modelling_failure, "edges", 2, in.body->tag);
        }
        auto record = std::make_shared<Record>(*in.body);
        record->pendingBlends = std::move(pending);
        Edit edit;
        edit.put(record);
        OutArrays arrays;
        if (edges_out) *edges_out = arrays.add(blended);
        edit.commit();
        if (n_out) *n_out = int(blended.size());
        arrays.keep();
    });
}

// Setback corners asked for at vertices where fillets meet: opened when every set is a
// fillet and the corners open cleanly, else the corners stay as the blends made them.
std::optional<OpenedCorners> setBack(const Record& body, const std::vector<BlendSet>& sets,
                                     const pkx::FixBlendsOptions* options, const TopoDS_Shape& blended,
                                     std::vector<int>& meeting) {
    // Without this token or any vertices no corner is opened, and the fix goes on with the plain
    // blends.
    if (!options || options->vertex_token != pkx::token::setback_corners || options->n_vertices <= 0 ||
        !options->vertices)
        return std::nullopt;
    double largest = 0;
    for (const BlendSet& set : sets) {
        if (set.kind != BlendKind::fillet) return std::nullopt;
        // The largest radius of all the sets serves every corner: with radii 2 and 5, each corner
        // is set back by 10, even one where only the smaller fillets meet.
        largest = std::max(largest, set.size);
    }
    std::vector<SetbackCorner> corners;
    // May be left partly filled when a later vertex is refused; the caller reads it only if the
    // corners were opened.
    meeting.clear();
    for (int i = 0; i < options->n_vertices; ++i) {
        const auto found = body.topo->byTag.find(options->vertices[i]);
        if (found == body.topo->byTag.end() || found->second.kind != Kind::vertex) return std::nullopt;
        const TopoDS_Vertex vertex = TopoDS::Vertex(body.topo->vertices(found->second.index));
        int blends = 0;
        for (const BlendSet& set : sets)
            for (int tag : set.edges)
                if (const auto e = body.topo->byTag.find(tag); e != body.topo->byTag.end()) {
                    TopoDS_Vertex first, last;
                    TopExp::Vertices(TopoDS::Edge(body.topo->edges(e->second.index)), first, last);
                    // Only edges named in the sets count, not those reached through a tangent
                    // chain. A closed edge with both ends here counts once.
                    if (first.IsSame(vertex) || last.IsSame(vertex)) ++blends;
                }
        // One vertex with fewer than three blends leaves all the corners unopened, not just its
        // own.
        if (blends < 3) return std::nullopt;
        // Twice the radius clears the corner patch of rounds meeting square.
        corners.push_back(SetbackCorner{BRep_Tool::Pnt(vertex), 2 * largest});
        meeting.push_back(blends);
    }
    return openCorners(blended, corners);
}

int tooLargeCode(BlendKind kind) {
    return kind == BlendKind::fillet ? pkx::err::radius_too_large : pkx::err::chamfer_too_large;
}

}  // namespace

// The radius is passed as both sizes because setBlend tests both.
int PK_EDGE_set_blend_constant(int n, const int* edges, double radius, const pkx::BlendOptions*, int* n_out,
                               int** edges_out) {
    return setBlend("PK_EDGE_set_blend_constant", BlendSet{BlendKind::fillet, radius, radius, {}, {}}, n, edges,
                    nullptr, n_out, edges_out, pkx::err::radius_too_large);
}

// `faces` may be null, else it holds one face per edge. They are checked even when d1 equals d2,
// though only unequal distances use them.
int PK_EDGE_set_blend_chamfer(int n, const int* edges, double d1, double d2, const int* faces,
                              const pkx::ChamferOptions*, int* n_out, int** edges_out) {
    return setBlend("PK_EDGE_set_blend_chamfer", BlendSet{BlendKind::chamfer, d1, d2, {}, {}}, n, edges, faces, n_out,
                    edges_out, pkx::err::chamfer_too_large);
}

// Takes the build made at set time if it still applies, else builds all pending sets; then opens
// setback corners if asked, carries tags over to the result, records the blend on each new face
// and publishes the bodies.
int PK_BODY_fix_blends(int body, const pkx::FixBlendsOptions* options, int* n_faces, int** blend_faces,
                       pkx::BlendInfo** infos, int* fault) {
    if (n_faces) *n_faces = 0;
    if (blend_faces) *blend_faces = nullptr;
    if (infos) *infos = nullptr;
    // Starts as failed and turns to ok only at the end or when nothing is pending, so leaving
    // early through fail reports a failure.
    if (fault) *fault = pkx::token::fix_blends_failed;
    return fenced("PK_BODY_fix_blends", [&] {
        if (!n_faces || !blend_faces || !fault) fail(pkx::err::bad_argument, "n_faces", 3);
        const RecordPtr record = liveBody(body, "body", 1);
        if (!record->pendingBlends) {
            *fault = pkx::token::fix_blends_ok;
            return;
        }
        const PendingBlends& pending = *record->pendingBlends;
        std::shared_ptr<const BuiltBlends> built = pending.built;
        // Must not return: the code after it takes the build as present.
        auto refuse = [&](BlendKind kind) {
            const bool large = classifyFailure(record, pending.sets) == BlendFault::too_large;
            fail(large ? tooLargeCode(kind) : pkx::err::modelling_failure, "body", 1, body);
        };
        // A build made on another topology than the body has now cannot be used, as its history
        // starts from shapes the body no longer holds.
        if (!built || built->from != record->topo) {
            std::optional<BlendBuild> open = buildOpenFillets(record, pending.sets, pending.open);
            BlendBuild build = open ? std::move(*open) : buildBlends(record, pending.sets, nullptr);
            // The held builder knows only OCCT's own way; the other ways are tried anew.
            if (open && !build.built) build = buildBlends(record, pending.sets, nullptr);
            if (!build.built) refuse(build.failedKind);
            built = std::make_shared<const BuiltBlends>(std::move(*build.built));
        } else if (!built->checked && !changedFacesValid(built->shape, {record}, built->history)) {
            // A build made at set time holds exactly one set, so the last set is the one that
            // failed.
            refuse(pending.sets.back().kind);
        }
        // Copies, because the build is const and still held by the body's record, while opening
        // corners changes all three.
        TopoDS_Shape shape = built->shape;
        BRepTools_History history = built->history;
        std::vector<std::pair<TopoDS_Shape, size_t>> blendFaces = built->blendFaces;
        std::vector<int> corners;  // per opened corner, the blends meeting there
        std::optional<OpenedCorners> opened = setBack(*record, pending.sets, options, shape, corners);
        if (opened) {
            shape = opened->shape;
            // Joins the two steps into one history from the body's shape to the final one, which
            // the tag transfer needs.
            history.Merge(opened->history);
            for (auto& [face, set] : blendFaces) {
                const TopTools_ListOfShape& images = opened->history.Modified(face);
                // A blend face trimmed by a corner is followed to its new shape, or its tag would
                // not be found below. Untouched faces have no image and stay as they are.
                if (!images.IsEmpty()) face = images.First();
            }
        }
        Transferred transferred = TagTransfer({record}).transfer(shape, history);
        std::vector<int> faces;
        std::vector<pkx::BlendInfo> info;
        for (const auto& [face, set] : blendFaces)
            for (auto& lump : transferred.bodies) {
                const int tag = tagOfSubShape(*lump, face);
                // The result may be several bodies; zero means the face is not in this one.
                if (!tag) continue;
                const BlendSet& from = pending.sets[set];
                // Written before publishing, while the bodies are still being put together. Only
                // the first distance of a chamfer is recorded.
                addBlendRecord(*lump, tag, BlendRecord{from.kind, from.size});
                faces.push_back(tag);
                // Sets are numbered from 1 here, in the order they were set; 0 is left for the
                // corner faces.
                info.push_back(pkx::BlendInfo{int(from.kind), int(set) + 1, 0});
            }
        // The faces around each opened corner follow, six to a corner, for the cover.
        if (opened)
            for (size_t c = 0; c < opened->around.size(); ++c)
                for (const TopoDS_Face& face : opened->around[c])
                    for (auto& lump : transferred.bodies)
                        if (const int tag = tagOfSubShape(*lump, face)) {
                            faces.push_back(tag);
                            // `corners` follows the order of the opened corners. Where three
                            // fillets meet, each face around the corner is reported as {1, 0, 3}:
                            // fillet, no set, three blends.
                            info.push_back(pkx::BlendInfo{int(BlendKind::fillet), 0, corners[c]});
                        }
        publishTransferred(transferred);
        OutArrays arrays;
        *blend_faces = arrays.add(faces);
        // Parallel to the faces, since each tag was pushed together with its info.
        if (infos) *infos = arrays.add(info);
        *n_faces = int(faces.size());
        *fault = pkx::token::fix_blends_ok;
        arrays.keep();
    });
}
