// Building the blends set on a body: runs of sets of one kind go into one OCCT
// builder, each edge at the size of the last set that names it, and every new face
// is told which set made it.
#include "kernel/blendrecord.h"
#include "kernel/bodyops.h"
#include "kernel/faceedit.h"
#include "kernel/roundedslab.h"
#include "kernel/sweptblend.h"
#include "kernel/tagtransfer.h"

#include <BRepBndLib.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>

namespace mk {

namespace {

// The shape's images in the shape a history leads to; itself before any history.
std::vector<TopoDS_Shape> imagesOf(const TopoDS_Shape& shape, const BRepTools_History* history) {
    if (!history) return {shape};
    std::vector<TopoDS_Shape> out;
    if (history->IsRemoved(shape)) return out;
    const TopTools_ListOfShape& modified = history->Modified(shape);
    if (modified.IsEmpty()) out.push_back(shape);
    for (const TopoDS_Shape& image : modified)
        if (image.ShapeType() == shape.ShapeType()) out.push_back(image);
    return out;
}

// One edge to blend in a builder, with the set that asks for it.
struct Request {
    TopoDS_Edge edge;
    TopoDS_Face face;  // uneven chamfers: the face of the first distance
    size_t set;
};

// The requests of a run of sets on the current shape: edges of the body's tags,
// carried through the history of the runs before.
std::optional<std::vector<Request>> requestsOf(const Record& body, const std::vector<BlendSet>& sets, size_t begin,
                                               size_t end, const BRepTools_History* history) {
    std::vector<Request> out;
    for (size_t s = begin; s < end; ++s) {
        const BlendSet& set = sets[s];
        const bool uneven = set.kind == BlendKind::chamfer && !set.faces.empty();
        for (size_t i = 0; i < set.edges.size(); ++i) {
            const auto found = body.topo->byTag.find(set.edges[i]);
            if (found == body.topo->byTag.end()) return std::nullopt;
            TopoDS_Face face;
            std::vector<TopoDS_Shape> faceImages;
            if (uneven) {
                const auto f = body.topo->byTag.find(set.faces[i]);
                if (f == body.topo->byTag.end()) return std::nullopt;
                faceImages = imagesOf(body.topo->faces(f->second.index), history);
            }
            for (const TopoDS_Shape& image : imagesOf(body.topo->edges(found->second.index), history)) {
                Request request{TopoDS::Edge(image), {}, s};
                if (uneven) {
                    auto on = std::find_if(faceImages.begin(), faceImages.end(),
                                           [&](const TopoDS_Shape& f) { return hasEdge(f, image); });
                    if (on == faceImages.end()) return std::nullopt;
                    request.face = TopoDS::Face(*on);
                }
                out.push_back(request);
            }
        }
    }
    return out;
}

void add(BRepFilletAPI_MakeFillet& maker, const BlendSet& set, const Request& r) { maker.Add(set.size, r.edge); }

void add(BRepFilletAPI_MakeChamfer& maker, const BlendSet& set, const Request& r) {
    if (r.face.IsNull()) maker.Add(set.size, r.edge);
    else maker.Add(set.size, set.size2, r.edge, r.face);
}

// Adds the requests in order; an edge already in a contour of an earlier set is
// taken out and added again, so the later set's size holds along its whole chain.
// Returns, per contour, the set that owns it.
using Owners = std::vector<std::pair<TopoDS_Edge, size_t>>;  // edges added on request, with their set

template <class Maker> std::optional<size_t> ownerOf(Maker& maker, const Owners& owners, int contour) {
    std::optional<size_t> owner;
    for (const auto& [edge, set] : owners)
        if (maker.Contour(edge) == contour) owner = set;
    return owner;
}

// One pass over the requests: the builder's contour lookup is itself a search, so
// asking it per contour and request grew with the cube of the edges.
template <class Maker> std::vector<size_t> contourOwners(Maker& maker, const Owners& owners, size_t lastSet) {
    std::vector<size_t> out(size_t(std::max(maker.NbContours(), 0)), lastSet);
    for (const auto& [edge, set] : owners)
        if (const int contour = maker.Contour(edge); contour >= 1 && size_t(contour) <= out.size())
            out[size_t(contour - 1)] = set;
    return out;
}

// Adds to what the builder holds, `owners` growing with it.
template <class Maker>
void addMore(Maker& maker, const std::vector<BlendSet>& sets, const std::vector<Request>& requests, Owners& owners) {
    for (const Request& r : requests) {
        const int contour = maker.Contour(r.edge);
        if (contour != 0) {
            if (ownerOf(maker, owners, contour) == r.set) continue;
            maker.Remove(r.edge);
        }
        add(maker, sets[r.set], r);
        owners.emplace_back(r.edge, r.set);
    }
}

template <class Maker>
std::vector<size_t> addAll(Maker& maker, const std::vector<BlendSet>& sets, const std::vector<Request>& requests) {
    Owners owners;
    addMore(maker, sets, requests, owners);
    return contourOwners(maker, owners, requests.back().set);
}

template <class Maker> std::vector<TopoDS_Edge> contourEdges(Maker& maker, const std::vector<size_t>& owners,
                                                             size_t set) {
    std::vector<TopoDS_Edge> out;
    for (int c = 1; c <= maker.NbContours(); ++c)
        if (owners[size_t(c - 1)] == set)
            for (int j = 1; j <= maker.NbEdges(c); ++j) out.push_back(maker.Edge(c, j));
    return out;
}

std::vector<int> tagsOfEdges(const Record& body, const std::vector<TopoDS_Edge>& edges) {
    std::vector<int> out;
    for (const TopoDS_Edge& e : edges) {
        const int tag = tagOfSubShape(body, e);
        if (tag && !std::count(out.begin(), out.end(), tag)) out.push_back(tag);
    }
    return out;
}

struct RunResult {
    TopoDS_Shape shape;
    BRepTools_History history;
    std::vector<std::pair<TopoDS_Shape, size_t>> made;  // new faces and their sets
};

// A builder holding its blends built on the shape, `owners` naming each contour's set;
// a corner meeting no blend of a set goes to the last.
template <class Maker>
std::optional<RunResult> finishRun(Maker& maker, const TopoDS_Shape& shape, const std::vector<size_t>& owners,
                                   size_t lastSet) {
    maker.Build();
    if (!maker.IsDone()) return std::nullopt;
    RunResult out;
    out.shape = maker.Shape();
    if (lumpsOf(out.shape).size() != 1) return std::nullopt;
    out.history = blendHistory(shape, out.shape, maker);

    // Faces neither kept nor modified from the input are the blends.
    TopTools_IndexedMapOfShape before, kept;
    TopExp::MapShapes(shape, TopAbs_FACE, before);
    for (int i = 1; i <= before.Extent(); ++i) {
        for (const TopoDS_Shape& image : out.history.Modified(before(i))) kept.Add(image);
        if (!out.history.IsRemoved(before(i))) kept.Add(before(i));
    }
    TopTools_DataMapOfShapeInteger setOf;
    for (int c = 1; c <= maker.NbContours(); ++c)
        for (int j = 1; j <= maker.NbEdges(c); ++j)
            for (const TopoDS_Shape& face : maker.Generated(maker.Edge(c, j)))
                setOf.Bind(face, int(owners[size_t(c - 1)]));
    std::vector<TopoDS_Shape> corners;
    for (TopExp_Explorer it(out.shape, TopAbs_FACE); it.More(); it.Next()) {
        if (kept.Contains(it.Current())) continue;
        if (setOf.IsBound(it.Current())) out.made.emplace_back(it.Current(), size_t(setOf(it.Current())));
        else corners.push_back(it.Current());
    }
    if (corners.empty()) return out;
    // A corner patch belongs to the latest set among the blends it meets.
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopExp::MapShapesAndAncestors(out.shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    for (const TopoDS_Shape& corner : corners) {
        std::optional<size_t> set;
        for (TopExp_Explorer e(corner, TopAbs_EDGE); e.More(); e.Next())
            for (const TopoDS_Shape& next : facesOfEdge.FindFromKey(e.Current()))
                if (setOf.IsBound(next)) set = std::max(set.value_or(0), size_t(setOf(next)));
        out.made.emplace_back(corner, set.value_or(lastSet));
    }
    return out;
}

// One run of sets of one kind on the shape.
template <class Maker>
std::optional<RunResult> buildRun(const TopoDS_Shape& shape, const std::vector<BlendSet>& sets,
                                  const std::vector<Request>& requests, std::vector<TopoDS_Edge>* lastSetEdges) {
    Maker maker(shape);
    const std::vector<size_t> owners = addAll(maker, sets, requests);
    if (maker.NbContours() == 0) return std::nullopt;
    if (lastSetEdges) *lastSetEdges = contourEdges(maker, owners, sets.size() - 1);
    return finishRun(maker, shape, owners, requests.back().set);
}

// A blend that takes a face's whole width (a full round, a fillet as thick as its wall,
// rounds meeting where a side shrinks to nothing, a blend as wide as a pocket's rim) is
// refused by OCCT at the exact size. A hair smaller it leaves what vanishes as strips
// far narrower than the tolerance: whole faces, or bands of a face along its far edge.
constexpr double kSizeShortfall = 1e-8;  // relative
constexpr double kStripWidth = 1e-5;     // inside units: the layer's tolerance

// Faces narrower than a strip: twice the area over the perimeter is the width of a
// long thin face.
std::vector<TopoDS_Face> stripsOf(const TopoDS_Shape& shape) {
    std::vector<TopoDS_Face> out;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        GProp_GProps surface, boundary;
        BRepGProp::SurfaceProperties(it.Current(), surface);
        BRepGProp::LinearProperties(it.Current(), boundary);
        if (boundary.Mass() > 0 && 2 * surface.Mass() / boundary.Mass() < kStripWidth)
            out.push_back(TopoDS::Face(it.Current()));
    }
    return out;
}

// The run as OCCT builds it a hair short of its sizes.
std::optional<RunResult> buildRunJustShort(const TopoDS_Shape& shape, const std::vector<BlendSet>& sets,
                                           const std::vector<Request>& requests, std::vector<TopoDS_Edge>* lastSetEdges) {
    std::vector<BlendSet> shorter = sets;
    for (BlendSet& set : shorter) {
        set.size *= 1 - kSizeShortfall;
        set.size2 *= 1 - kSizeShortfall;
    }
    try {
        return sets[requests.front().set].kind == BlendKind::fillet
                   ? buildRun<BRepFilletAPI_MakeFillet>(shape, shorter, requests, lastSetEdges)
                   : buildRun<BRepFilletAPI_MakeChamfer>(shape, shorter, requests, lastSetEdges);
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

// The run built a hair short with its strip faces taken out: the exact shape to well
// within the tolerance. Empty when it left no strip face.
std::optional<RunResult> withoutStrips(RunResult run) {
    const std::vector<TopoDS_Face> strips = stripsOf(run.shape);
    if (strips.empty()) return std::nullopt;
    const std::optional<DeletedFaces> removed = removeFacesUnchecked(run.shape, strips);
    if (!removed || !stripsOf(removed->shape).empty()) return std::nullopt;
    for (auto& [face, set] : run.made) {
        if (removed->history.IsRemoved(face)) face.Nullify();
        else if (const TopTools_ListOfShape& images = removed->history.Modified(face); !images.IsEmpty())
            face = images.First();
    }
    run.made.erase(std::remove_if(run.made.begin(), run.made.end(), [](const auto& m) { return m.first.IsNull(); }),
                   run.made.end());
    run.history.Merge(removed->history);
    run.shape = removed->shape;
    return run;
}

// The exact blends of the requests as the body less their cross-sections swept along
// their edges, each edge at the size of the last set that names it.
std::optional<RunResult> buildSweptRun(const TopoDS_Shape& shape, const std::vector<BlendSet>& sets,
                                       const std::vector<Request>& requests) {
    std::vector<SweptEdge> edges;
    std::vector<size_t> setOf;
    for (const Request& r : requests) {
        const BlendSet& set = sets[r.set];
        const SweptEdge edge{r.edge, set.kind, set.size, set.size2, r.face};
        auto same = std::find_if(edges.begin(), edges.end(), [&](const SweptEdge& e) { return e.edge.IsSame(r.edge); });
        if (same == edges.end()) {
            edges.push_back(edge);
            setOf.push_back(r.set);
        } else {
            *same = edge;
            setOf[size_t(same - edges.begin())] = r.set;
        }
    }
    std::optional<SweptBlends> swept = sweptBlends(shape, edges);
    if (!swept) return std::nullopt;
    RunResult out;
    out.shape = swept->shape;
    out.history = std::move(swept->history);
    for (size_t i = 0; i < swept->blends.size(); ++i) out.made.emplace_back(swept->blends[i], setOf[i]);
    return out;
}

// Every edge of a box at half its smallest side, made as its own shape; each round goes
// to the latest set among the edges it replaces.
std::optional<RunResult> buildRoundedSlab(const TopoDS_Shape& shape, const std::vector<BlendSet>& sets,
                                          const std::vector<Request>& requests, std::vector<TopoDS_Edge>* lastSetEdges) {
    const double radius = sets[requests.front().set].size;
    std::vector<TopoDS_Edge> edges;
    for (const Request& r : requests) {
        if (sets[r.set].size != radius) return std::nullopt;
        edges.push_back(r.edge);
    }
    std::optional<RoundedSlab> slab = roundedSlab(shape, edges, radius);
    if (!slab) return std::nullopt;
    RunResult out;
    out.shape = slab->shape;
    out.history = std::move(slab->history);
    for (const auto& [round, replaced] : slab->rounds) {
        std::optional<size_t> set;
        for (const Request& r : requests)
            if (std::any_of(replaced.begin(), replaced.end(), [&](const TopoDS_Edge& e) { return e.IsSame(r.edge); }))
                set = std::max(set.value_or(0), r.set);
        out.made.emplace_back(round, set.value_or(requests.back().set));
    }
    if (lastSetEdges)
        for (const Request& r : requests)
            if (r.set == sets.size() - 1) lastSetEdges->push_back(r.edge);
    return out;
}

bool sameSet(const BlendSet& a, const BlendSet& b) {
    return a.kind == b.kind && a.size == b.size && a.size2 == b.size2 && a.edges == b.edges && a.faces == b.faces;
}

bool sameSets(const std::vector<BlendSet>& a, const std::vector<BlendSet>& b, size_t n) {
    if (a.size() < n || b.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!sameSet(a[i], b[i])) return false;
    return true;
}

}  // namespace

bool hasEdge(const TopoDS_Shape& face, const TopoDS_Shape& edge) {
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next())
        if (it.Current().IsSame(edge)) return true;
    return false;
}

struct OpenFillets {
    std::shared_ptr<const BodyTopology> from;
    std::optional<BRepFilletAPI_MakeFillet> maker;  // let go once built: undo marks keep this
    Owners owners;
    std::vector<BlendSet> sets;  // those it holds; none once built
    explicit OpenFillets(const std::shared_ptr<const BodyTopology>& topo) : from(topo) { maker.emplace(topo->shape); }
};

namespace {

template <class Modified>
BRepTools_History historyOfInput(const TopoDS_Shape& input, const TopoDS_Shape& result, Modified modified) {
    BRepTools_History out;
    for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
        TopTools_IndexedMapOfShape before, after;
        TopExp::MapShapes(input, type, before);
        TopExp::MapShapes(result, type, after);
        for (int i = 1; i <= before.Extent(); ++i) {
            const TopoDS_Shape& s = before(i);
            if (after.Contains(s)) continue;
            bool changed = false;
            for (const TopoDS_Shape& image : modified(s))
                if (!image.IsSame(s) && image.ShapeType() == type) out.AddModified(s, image), changed = true;
            if (!changed) out.Remove(s);
        }
    }
    return out;
}

}  // namespace

BRepTools_History blendHistory(const TopoDS_Shape& input, const TopoDS_Shape& result, BRepBuilderAPI_MakeShape& maker) {
    return historyOfInput(input, result, [&](const TopoDS_Shape& s) -> const TopTools_ListOfShape& { return maker.Modified(s); });
}

BRepTools_History blendHistory(const TopoDS_Shape& input, const TopoDS_Shape& result, const BRepTools_History& steps) {
    return historyOfInput(input, result, [&](const TopoDS_Shape& s) -> const TopTools_ListOfShape& { return steps.Modified(s); });
}

BlendBuild buildBlends(const RecordPtr& record, const std::vector<BlendSet>& sets, std::vector<int>* lastSetEdges,
                       bool check) {
    const Record& body = *record;
    BlendBuild out;
    BuiltBlends built;
    built.from = body.topo;
    TopoDS_Shape shape = body.topo->shape;
    bool first = true;
    for (size_t begin = 0; begin < sets.size();) {
        size_t end = begin + 1;
        while (end < sets.size() && sets[end].kind == sets[begin].kind) ++end;
        out.failedKind = sets[begin].kind;
        const std::optional<std::vector<Request>> requests =
            requestsOf(body, sets, begin, end, first ? nullptr : &built.history);
        if (!requests || requests->empty()) return out;
        const bool last = end == sets.size();
        std::vector<TopoDS_Edge> rounded;
        std::optional<RunResult> run =
            sets[begin].kind == BlendKind::fillet
                ? buildRun<BRepFilletAPI_MakeFillet>(shape, sets, *requests, last ? &rounded : nullptr)
                : buildRun<BRepFilletAPI_MakeChamfer>(shape, sets, *requests, last ? &rounded : nullptr);
        if (!run) {
            // Whether it fits a hair short tells a blend taking a face's whole width.
            std::optional<RunResult> justShort = buildRunJustShort(shape, sets, *requests, last ? &rounded : nullptr);
            if (justShort && sets[begin].kind == BlendKind::fillet) run = withoutStrips(*justShort);
            if (justShort && !run) run = buildSweptRun(shape, sets, *requests);
        }
        if (!run && sets[begin].kind == BlendKind::fillet && first && last)
            run = buildRoundedSlab(shape, sets, *requests, &rounded);
        if (!run) return out;
        // Faces of earlier runs follow this one's history.
        for (auto& [face, from] : built.blendFaces) {
            const TopTools_ListOfShape& images = run->history.Modified(face);
            if (!images.IsEmpty()) face = images.First();
        }
        built.blendFaces.insert(built.blendFaces.end(), run->made.begin(), run->made.end());
        if (first) built.history = run->history;
        else built.history.Merge(run->history);
        first = false;
        shape = run->shape;
        if (last && lastSetEdges) *lastSetEdges = tagsOfEdges(body, rounded);
        begin = end;
    }
    // Faces the blends left alone were checked when they were made.
    if (check && !changedFacesValid(shape, {record}, built.history)) return out;
    built.checked = check;
    built.shape = shape;
    out.built = std::move(built);
    return out;
}

std::vector<int> roundedEdges(const Record& body, const BlendSet& set) {
    const std::vector<BlendSet> one{set};
    const std::optional<std::vector<Request>> requests = requestsOf(body, one, 0, 1, nullptr);
    if (!requests || requests->empty()) return {};
    auto rounded = [&](auto& maker) {
        const std::vector<size_t> owners = addAll(maker, one, *requests);
        return tagsOfEdges(body, contourEdges(maker, owners, 0));
    };
    if (set.kind == BlendKind::fillet) {
        BRepFilletAPI_MakeFillet maker(body.topo->shape);
        return rounded(maker);
    }
    BRepFilletAPI_MakeChamfer maker(body.topo->shape);
    return rounded(maker);
}

BlendFault classifyFailure(const RecordPtr& body, const std::vector<BlendSet>& sets) {
    // Smaller sizes fitting tell blends too large from blends impossible: a tenth, and
    // no more than a hundredth of the body, so a size far beyond the body still counts
    // as too large.
    Bnd_Box extent;
    BRepBndLib::Add(body->topo->shape, extent, Standard_False);
    const double cap = std::sqrt(extent.SquareExtent()) / 100;
    std::vector<BlendSet> smaller = sets;
    for (BlendSet& set : smaller) {
        const double largest = std::max(set.size, set.size2);
        const double scale = std::min(0.1, cap / largest);
        set.size *= scale;
        set.size2 *= scale;
    }
    return buildBlends(body, smaller, nullptr).built ? BlendFault::too_large : BlendFault::impossible;
}

std::shared_ptr<OpenFillets> addFillets(const Record& body, const std::vector<BlendSet>& sets,
                                        const std::shared_ptr<OpenFillets>& open, std::vector<int>& lastSetEdges) {
    if (sets.empty() || std::any_of(sets.begin(), sets.end(), [](const BlendSet& s) { return s.kind != BlendKind::fillet; }))
        return nullptr;
    // A builder is taken over only from the sets it holds: one left behind by an
    // undone set, or since built, starts again.
    const size_t held = sets.size() - 1;
    const bool extends = open && open->from == body.topo && open->sets.size() == held && sameSets(open->sets, sets, held);
    std::shared_ptr<OpenFillets> out = extends ? open : std::make_shared<OpenFillets>(body.topo);
    const size_t begin = extends ? held : 0;
    const std::optional<std::vector<Request>> requests = requestsOf(body, sets, begin, sets.size(), nullptr);
    if (!requests || requests->empty()) return nullptr;
    if (extends) out->sets.clear();  // partly added: held by nobody until done
    addMore(*out->maker, sets, *requests, out->owners);
    const std::vector<size_t> owners = contourOwners(*out->maker, out->owners, sets.size() - 1);
    lastSetEdges = tagsOfEdges(body, contourEdges(*out->maker, owners, sets.size() - 1));
    if (lastSetEdges.empty()) return nullptr;
    out->sets = sets;
    return out;
}

std::optional<BlendBuild> buildOpenFillets(const RecordPtr& record, const std::vector<BlendSet>& sets,
                                           const std::shared_ptr<OpenFillets>& open) {
    if (!open || open->from != record->topo || open->sets.size() != sets.size() || !sameSets(open->sets, sets, sets.size()))
        return std::nullopt;
    open->sets.clear();  // built once
    BlendBuild out;
    if (!open->maker || open->maker->NbContours() == 0) return out;
    const std::vector<size_t> owners = contourOwners(*open->maker, open->owners, sets.size() - 1);
    std::optional<RunResult> run = finishRun(*open->maker, record->topo->shape, owners, sets.size() - 1);
    open->maker.reset();
    open->owners.clear();
    if (!run || !changedFacesValid(run->shape, {record}, run->history)) return out;
    BuiltBlends built;
    built.from = record->topo;
    built.shape = run->shape;
    built.history = std::move(run->history);
    built.blendFaces = std::move(run->made);
    out.built = std::move(built);
    return out;
}

}  // namespace mk
