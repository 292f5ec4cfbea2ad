// Shared steps of body operations: live inputs, result checks, publication.
#include "kernel/bodyops.h"

#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/edit.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <Bnd_Box.hxx>
#include <BRep_Builder.hxx>
#include <BRepTools.hxx>
#include <TopoDS_Solid.hxx>
#include <BRep_Tool.hxx>
#include <BRepLib.hxx>
#include <OSD_Parallel.hxx>
#include <ShapeFix_Solid.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

namespace mk {

RecordPtr liveBody(int tag, const char* argument, int number) { return requireBody(tag, argument, number).top; }

std::vector<RecordPtr> liveBodies(int n, const int* tags, const char* argument, int number, int exclude) {
    if (n < 0 || (n > 0 && !tags)) fail(pkx::err::bad_argument, argument, number);
    std::vector<RecordPtr> bodies;
    for (int i = 0; i < n; ++i) {
        RecordPtr body = liveBody(tags[i], argument, number);
        bool repeated = std::any_of(bodies.begin(), bodies.end(), [&](const RecordPtr& b) { return b->tag == tags[i]; });
        if (tags[i] == exclude || repeated) fail(pkx::err::bad_argument, argument, number, tags[i]);
        bodies.push_back(std::move(body));
    }
    return bodies;
}

bool isValidShape(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return false;
    BRepCheck_Analyzer analyzer(shape, Standard_True);
    return analyzer.IsValid() == Standard_True;
}

bool oneValidSolid(const TopoDS_Shape& shape) {
    return !shape.IsNull() && lumpsOf(shape).size() == 1 && TopExp_Explorer(shape, TopAbs_SOLID).More() &&
           isValidShape(shape) && sizeOf(shape) > 0;
}

std::optional<ShapeBoolean> cutOrFuse(bool fuse, const TopoDS_Shape& argument, const TopoDS_Shape& tool) {
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    if (fuse)
        op = std::make_unique<BRepAlgoAPI_Fuse>();
    else
        op = std::make_unique<BRepAlgoAPI_Cut>();
    TopTools_ListOfShape arguments, tools;
    arguments.Append(argument);
    tools.Append(tool);
    op->SetArguments(arguments);
    op->SetTools(tools);
    op->SetNonDestructive(Standard_True);
    op->SetRunParallel(Standard_False);
    op->Build();
    if (!op->IsDone() || op->HasErrors()) return std::nullopt;
    return ShapeBoolean{op->Shape(), op->History()};
}

std::optional<TopoDS_Shape> solidOfClosedShell(const TopoDS_Shape& sewn) {
    TopExp_Explorer shells(sewn, TopAbs_SHELL);
    if (!shells.More() || !BRep_Tool::IsClosed(shells.Current())) return std::nullopt;
    BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(shells.Current()));
    if (!solid.IsDone()) return std::nullopt;
    TopoDS_Solid made = solid.Solid();
    BRepLib::OrientClosedSolid(made);
    return made;
}

TopoDS_Shape solidOfShells(const TopoDS_Shape& shape) {
    if (TopExp_Explorer(shape, TopAbs_SOLID).More()) return shape;
    BRepBuilderAPI_MakeSolid maker;
    for (TopExp_Explorer it(shape, TopAbs_SHELL); it.More(); it.Next()) maker.Add(TopoDS::Shell(it.Current()));
    if (!maker.IsDone()) return {};
    ShapeFix_Solid fix;
    fix.Init(maker.Solid());
    fix.Perform();
    return fix.Solid();
}

namespace {

constexpr int kFewLoops = 8;

// The input face the result face is an image of, if any.
std::optional<TopoDS_Face> ancestorOf(const TopoDS_Shape& face, const std::vector<RecordPtr>& inputs,
                                      const BRepTools_History& history) {
    for (const RecordPtr& in : inputs) {
        const TopTools_IndexedMapOfShape& faces = in->topo->faces;
        for (int i = 1; i <= faces.Extent(); ++i)
            for (const TopoDS_Shape& image : history.Modified(faces(i)))
                if (image.IsSame(face)) return TopoDS::Face(faces(i));
    }
    return std::nullopt;
}

Bnd_Box loopBox(const TopoDS_Shape& loop) {
    Bnd_Box box;
    BRepBndLib::Add(loop, box, Standard_False);
    return box;
}

int edgesOf(const TopoDS_Shape& shape) {
    int n = 0;
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) ++n;
    return n;
}

// New loops in batches, keeping loops whose boxes meet in one batch: on a plane two
// loops with apart boxes can neither cross nor nest, so the checks between loops lose
// nothing. Every batch is checked with the outer loop, and a face's check grows with
// the square of its edges: a batch takes a few loops, or as many edges as the outer
// loop has, so that a long outer loop (a pocket's floor notched by the holes it
// crosses) is not checked again for every few holes inside it.
std::vector<std::vector<TopoDS_Shape>> batchesOf(const std::vector<TopoDS_Shape>& loops, int outerEdges) {
    std::vector<Bnd_Box> boxes;
    for (const TopoDS_Shape& loop : loops) boxes.push_back(loopBox(loop));
    std::vector<size_t> group(loops.size());
    for (size_t i = 0; i < group.size(); ++i) group[i] = i;
    auto root = [&](size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    for (size_t i = 0; i < loops.size(); ++i)
        for (size_t j = i + 1; j < loops.size(); ++j)
            if (!boxes[i].IsOut(boxes[j])) group[root(i)] = root(j);
    std::vector<std::vector<TopoDS_Shape>> clusters(loops.size());
    for (size_t i = 0; i < loops.size(); ++i) clusters[root(i)].push_back(loops[i]);
    std::vector<std::vector<TopoDS_Shape>> batches(1);
    int batchEdges = 0;
    for (std::vector<TopoDS_Shape>& cluster : clusters) {
        if (cluster.empty()) continue;
        int edges = 0;
        for (const TopoDS_Shape& loop : cluster) edges += edgesOf(loop);
        const bool full = batches.back().size() + cluster.size() > size_t(kFewLoops) && batchEdges + edges > outerEdges;
        if (!batches.back().empty() && full) {
            batches.emplace_back();
            batchEdges = 0;
        }
        batches.back().insert(batches.back().end(), cluster.begin(), cluster.end());
        batchEdges += edges;
    }
    return batches;
}

// Faces on the same surface, each with the outer loop and some of the loops with edges
// the ancestor lacks (the boolean rebuilds every loop, so loops compare by their
// edges); together they hold every new loop. Without an ancestor every loop is new.
std::vector<TopoDS_Face> newLoopsOnly(const TopoDS_Face& face, const std::optional<TopoDS_Face>& ancestor) {
    TopTools_IndexedMapOfShape oldEdges;
    if (ancestor) TopExp::MapShapes(*ancestor, TopAbs_EDGE, oldEdges);
    const TopoDS_Wire outerWire = BRepTools::OuterWire(face);
    TopoDS_Shape outer;  // as the face uses it
    std::vector<TopoDS_Shape> added;
    for (TopoDS_Iterator it(face); it.More(); it.Next()) {
        if (it.Value().IsSame(outerWire)) {
            outer = it.Value();
            continue;
        }
        bool old = true;
        for (TopExp_Explorer edges(it.Value(), TopAbs_EDGE); edges.More() && old; edges.Next())
            old = oldEdges.Contains(edges.Current());
        if (!old) added.push_back(it.Value());
    }
    const bool plane = BRepAdaptor_Surface(face, Standard_False).GetType() == GeomAbs_Plane;
    std::vector<std::vector<TopoDS_Shape>> batches =
        plane && added.size() > size_t(kFewLoops) ? batchesOf(added, outer.IsNull() ? 0 : edgesOf(outer))
                                                  : std::vector<std::vector<TopoDS_Shape>>{added};
    std::vector<TopoDS_Face> faces;
    BRep_Builder builder;
    for (const std::vector<TopoDS_Shape>& batch : batches) {
        TopoDS_Face reduced = TopoDS::Face(face.EmptyCopied());
        if (!outer.IsNull()) builder.Add(reduced, outer);
        for (const TopoDS_Shape& loop : batch) builder.Add(reduced, loop);
        faces.push_back(reduced);
    }
    return faces;
}

}  // namespace

bool changedFacesValid(const TopoDS_Shape& result, const std::vector<RecordPtr>& inputs,
                       const BRepTools_History& history) {
    std::vector<TopoDS_Face> changed;
    for (TopExp_Explorer it(result, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        const bool known = std::any_of(inputs.begin(), inputs.end(),
                                       [&](const RecordPtr& in) { return in->topo->faces.Contains(face); });
        if (known) continue;
        TopTools_IndexedMapOfShape wires;
        TopExp::MapShapes(face, TopAbs_WIRE, wires);
        if (wires.Extent() <= kFewLoops) changed.push_back(face);
        else
            for (const TopoDS_Face& part : newLoopsOnly(face, ancestorOf(face, inputs, history))) changed.push_back(part);
    }
    if (changed.empty()) return true;
    if (changed.size() == 1) return BRepCheck_Analyzer(changed.front(), Standard_True, Standard_True).IsValid();
    // A face at a time on the pool: one analyser over all of them spreads its work
    // poorly, and a face's check needs nothing from the others. The faces of most edges
    // go first, so the longest checks start at once instead of last on one thread.
    std::vector<std::pair<int, size_t>> order;
    for (size_t i = 0; i < changed.size(); ++i) order.emplace_back(edgesOf(changed[i]), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::atomic<bool> valid{true};
    OSD_Parallel::For(0, int(changed.size()), [&](int i) {
        const TopoDS_Face& face = changed[order[size_t(i)].second];
        if (valid && !BRepCheck_Analyzer(face, Standard_True, Standard_False).IsValid()) valid = false;
    });
    return valid;
}

std::vector<int> publishTransferred(const Transferred& transferred) {
    Edit edit;
    for (int tag : transferred.consumed) edit.erase(tag);
    std::vector<int> tags;
    for (const auto& body : transferred.bodies) {
        edit.put(body);
        tags.push_back(body->tag);
    }
    edit.commit();
    return tags;
}

}  // namespace mk
