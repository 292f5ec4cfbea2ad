// Fillets and chamfers: set on edges (computed at once, so a blend that does not fit
// is told apart from other failures), then fixed into the body with identity kept
// and a blend record on every new blend face.
#include "kernel/blendrecord.h"
#include "kernel/bodyops.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/edit.h"
#include "kernel/pkedits.h"
#include "kernel/units.h"

#include <BRepBndLib.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>

using namespace mk;

namespace mk {

namespace {

int blendAttdef() {
    const std::optional<int> tag = Session::get().attdefByName("MK_BLEND");
    return tag ? *tag : 0;
}

// The edge's images in the shape a history leads to.
std::vector<TopoDS_Edge> imagesOf(const TopoDS_Shape& edge, const BRepTools_History& history) {
    std::vector<TopoDS_Edge> out;
    if (history.IsRemoved(edge)) return out;
    const TopTools_ListOfShape& modified = history.Modified(edge);
    if (modified.IsEmpty()) out.push_back(TopoDS::Edge(edge));
    for (const TopoDS_Shape& image : modified)
        if (image.ShapeType() == TopAbs_EDGE) out.push_back(TopoDS::Edge(image));
    return out;
}

template <class Maker> std::optional<TopoDS_Shape> build(Maker& maker) {
    maker.Build();
    if (!maker.IsDone()) return std::nullopt;
    const TopoDS_Shape result = maker.Shape();
    if (lumpsOf(result).size() != 1) return std::nullopt;
    return result;
}

}  // namespace

std::optional<BlendRecord> blendRecordOf(const Record& body, int face) {
    const int attdef = blendAttdef();
    auto it = body.attribs.find(face);
    if (!attdef || it == body.attribs.end()) return std::nullopt;
    for (const Attrib& a : it->second) {
        if (a.attdef != attdef || a.fields.empty()) continue;
        const auto* values = std::get_if<std::vector<double>>(&a.fields[0]);
        if (!values || values->size() < 2) continue;
        return BlendRecord{(*values)[0] == 2 ? BlendKind::chamfer : BlendKind::fillet, (*values)[1]};
    }
    return std::nullopt;
}

void addBlendRecord(Record& body, int face, const BlendRecord& blend) {
    const int attdef = blendAttdef();
    if (!attdef) return;
    auto& list = body.attribs[face];
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Attrib& a) { return a.attdef == attdef; }),
               list.end());
    list.push_back(Attrib{Session::get().newTag(Kind::attrib, body.tag, face), attdef,
                          {std::vector<double>{double(blend.kind), blend.size}}});
}

std::optional<PendingBlends> applyBlends(const RecordPtr& record, std::vector<BlendSet> sets) {
    const Record& body = *record;
    PendingBlends out;
    out.sets = std::move(sets);
    TopoDS_Shape shape = body.topo->shape;
    TopTools_ListOfShape start;
    start.Append(shape);
    BRepTools_History history;
    bool first = true;
    for (size_t s = 0; s < out.sets.size(); ++s) {
        const BlendSet& set = out.sets[s];
        std::vector<TopoDS_Edge> edges;
        for (int tag : set.edges) {
            const auto found = body.topo->byTag.find(tag);
            if (found == body.topo->byTag.end()) return std::nullopt;
            const TopoDS_Shape& edge = body.topo->edges(found->second.index);
            for (const TopoDS_Edge& image : first ? std::vector<TopoDS_Edge>{TopoDS::Edge(edge)} : imagesOf(edge, history))
                edges.push_back(image);
        }
        if (edges.empty()) return std::nullopt;
        std::optional<TopoDS_Shape> result;
        BRepTools_History step;
        auto contourEdges = [&](auto& maker) {
            out.lastSetEdges.clear();
            for (int c = 1; c <= maker.NbContours(); ++c)
                for (int j = 1; j <= maker.NbEdges(c); ++j) {
                    const int tag = tagOfSubShape(body, maker.Edge(c, j));
                    if (tag && !std::count(out.lastSetEdges.begin(), out.lastSetEdges.end(), tag))
                        out.lastSetEdges.push_back(tag);
                }
        };
        if (set.kind == BlendKind::fillet) {
            BRepFilletAPI_MakeFillet maker(shape);
            for (const TopoDS_Edge& e : edges) maker.Add(set.size, e);
            contourEdges(maker);
            result = build(maker);
            if (result) {
                TopTools_ListOfShape args;
                args.Append(shape);
                step = BRepTools_History(args, maker);
            }
        } else {
            BRepFilletAPI_MakeChamfer maker(shape);
            for (const TopoDS_Edge& e : edges) maker.Add(set.size, e);
            contourEdges(maker);
            result = build(maker);
            if (result) {
                TopTools_ListOfShape args;
                args.Append(shape);
                step = BRepTools_History(args, maker);
            }
        }
        if (!result) return std::nullopt;
        // Faces neither kept nor modified from the input are this set's blends.
        TopTools_IndexedMapOfShape before;
        TopExp::MapShapes(shape, TopAbs_FACE, before);
        TopTools_IndexedMapOfShape kept;
        for (int i = 1; i <= before.Extent(); ++i) {
            for (const TopoDS_Shape& image : step.Modified(before(i))) kept.Add(image);
            if (!step.IsRemoved(before(i))) kept.Add(before(i));
        }
        for (auto& [face, from] : out.blendFaces) {
            const TopTools_ListOfShape& images = step.Modified(face);
            if (!images.IsEmpty()) face = images.First();
        }
        for (TopExp_Explorer it(*result, TopAbs_FACE); it.More(); it.Next())
            if (!kept.Contains(it.Current())) out.blendFaces.emplace_back(it.Current(), s);
        if (first) history = step;
        else history.Merge(step);
        first = false;
        shape = *result;
    }
    // Faces the blends left alone were checked when they were made.
    if (!changedFacesValid(shape, {record}, history)) return std::nullopt;
    out.shape = shape;
    out.history = history;
    return out;
}

}  // namespace mk

namespace {

struct BlendEdges {
    RecordPtr body;
    std::vector<int> tags;
};

BlendEdges readEdges(int n, const int* edges) {
    if (n <= 0 || !edges) fail(pkx::err::bad_argument, "edges", 2);
    BlendEdges out;
    for (int i = 0; i < n; ++i) {
        const std::optional<Resolved> found = Session::get().resolve(edges[i]);
        const Resolved& edge = requireKind(found, Kind::edge, "edges", 2, edges[i]);
        if (!out.body) out.body = edge.top;
        if (edge.top->tag != out.body->tag) fail(pkx::err::bad_argument, "edges", 2, edges[i]);
        if (std::count(out.tags.begin(), out.tags.end(), edges[i])) continue;
        out.tags.push_back(edges[i]);
    }
    if (out.body->bodyType != PK_BODY_type_solid_c) fail(pkx::err::wrong_class, "edges", 2, out.body->tag);
    return out;
}

int setBlend(const char* function, BlendKind kind, int n, const int* edges, double size, int* n_out, int** edges_out,
             int tooLarge) {
    if (n_out) *n_out = 0;
    if (edges_out) *edges_out = nullptr;
    return fenced(function, [&] {
        if (!std::isfinite(size) || size < kSmallestSize) fail(pkx::err::bad_argument, "size", 3);
        const BlendEdges in = readEdges(n, edges);
        const double inside = units::lengthIn(size);
        std::vector<BlendSet> sets = in.body->pendingBlends ? in.body->pendingBlends->sets : std::vector<BlendSet>{};
        sets.push_back(BlendSet{kind, inside, in.tags});
        std::optional<PendingBlends> pending = applyBlends(in.body, sets);
        if (!pending) {
            // A smaller size fitting tells a blend too large from a blend impossible: a tenth,
            // and no more than a hundredth of the body, so a size far beyond the body still
            // counts as too large.
            Bnd_Box extent;
            BRepBndLib::Add(in.body->topo->shape, extent, Standard_False);
            const double probe = std::min(inside / 10, std::sqrt(extent.SquareExtent()) / 100);
            const bool fitsSmaller = applyBlends(in.body, {BlendSet{kind, probe, in.tags}}).has_value();
            fail(fitsSmaller ? tooLarge : pkx::err::modelling_failure, "edges", 2, in.body->tag);
        }
        const std::vector<int> blended = pending->lastSetEdges;
        auto record = std::make_shared<Record>(*in.body);
        record->pendingBlends = std::make_shared<const PendingBlends>(std::move(*pending));
        Edit edit;
        edit.put(record);
        OutArrays arrays;
        if (edges_out) *edges_out = arrays.add(blended);
        edit.commit();
        if (n_out) *n_out = int(blended.size());
        arrays.keep();
    });
}

}  // namespace

int PK_EDGE_set_blend_constant(int n, const int* edges, double radius, const pkx::BlendOptions*, int* n_out,
                               int** edges_out) {
    return setBlend("PK_EDGE_set_blend_constant", BlendKind::fillet, n, edges, radius, n_out, edges_out,
                    pkx::err::radius_too_large);
}

int PK_EDGE_set_blend_chamfer(int n, const int* edges, double d1, double d2, const int* faces,
                              const pkx::ChamferOptions*, int* n_out, int** edges_out) {
    if (faces || !(std::abs(d1 - d2) <= 1e-12 * std::max(1.0, std::abs(d1)))) {
        if (n_out) *n_out = 0;
        if (edges_out) *edges_out = nullptr;
        return fenced("PK_EDGE_set_blend_chamfer", [] { fail(pkx::err::unsupported, "d2", 4); });
    }
    return setBlend("PK_EDGE_set_blend_chamfer", BlendKind::chamfer, n, edges, d1, n_out, edges_out,
                    pkx::err::chamfer_too_large);
}

int PK_BODY_fix_blends(int body, const pkx::FixBlendsOptions*, int* n_faces, int** blend_faces, pkx::BlendInfo** infos,
                       int* fault) {
    if (n_faces) *n_faces = 0;
    if (blend_faces) *blend_faces = nullptr;
    if (infos) *infos = nullptr;
    if (fault) *fault = pkx::token::fix_blends_failed;
    return fenced("PK_BODY_fix_blends", [&] {
        if (!n_faces || !blend_faces || !fault) fail(pkx::err::bad_argument, "n_faces", 3);
        const RecordPtr record = liveBody(body, "body", 1);
        if (!record->pendingBlends) {
            *fault = pkx::token::fix_blends_ok;
            return;
        }
        const PendingBlends& pending = *record->pendingBlends;
        Transferred transferred = TagTransfer({record}).transfer(pending.shape, pending.history);
        std::vector<int> faces;
        std::vector<pkx::BlendInfo> info;
        for (const auto& [face, set] : pending.blendFaces)
            for (auto& lump : transferred.bodies) {
                const int tag = tagOfSubShape(*lump, face);
                if (!tag) continue;
                const BlendSet& from = pending.sets[set];
                addBlendRecord(*lump, tag, BlendRecord{from.kind, from.size});
                faces.push_back(tag);
                info.push_back(pkx::BlendInfo{int(from.kind), int(set) + 1, 0});
            }
        publishTransferred(transferred);
        OutArrays arrays;
        *blend_faces = arrays.add(faces);
        if (infos) *infos = arrays.add(info);
        *n_faces = int(faces.size());
        *fault = pkx::token::fix_blends_ok;
        arrays.keep();
    });
}

int PK_FACE_cover(int, const int*, const pkx::CoverOptions*, pkx::TrackResults* tracking) {
    if (tracking) *tracking = pkx::TrackResults{};
    return fenced("PK_FACE_cover", [] { fail(pkx::err::unsupported, "faces", 2); });
}
