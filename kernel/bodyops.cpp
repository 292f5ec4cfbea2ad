// Shared steps of body operations: live inputs, result checks, publication.
#include "kernel/bodyops.h"

#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/edit.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <BRepTools.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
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

// The face on the same surface with only its outer loop and the loops with edges the
// ancestor lacks (the boolean rebuilds every loop, so loops compare by their edges).
TopoDS_Face newLoopsOnly(const TopoDS_Face& face, const TopoDS_Face& ancestor) {
    TopTools_IndexedMapOfShape oldEdges;
    TopExp::MapShapes(ancestor, TopAbs_EDGE, oldEdges);
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    TopoDS_Face reduced = TopoDS::Face(face.EmptyCopied());
    BRep_Builder builder;
    for (TopoDS_Iterator it(face); it.More(); it.Next()) {
        bool old = true;
        for (TopExp_Explorer edges(it.Value(), TopAbs_EDGE); edges.More() && old; edges.Next())
            old = oldEdges.Contains(edges.Current());
        if (it.Value().IsSame(outer) || !old) builder.Add(reduced, it.Value());
    }
    return reduced;
}

}  // namespace

bool changedFacesValid(const TopoDS_Shape& result, const std::vector<RecordPtr>& inputs,
                       const BRepTools_History& history) {
    TopoDS_Compound changed;
    BRep_Builder builder;
    builder.MakeCompound(changed);
    int count = 0;
    for (TopExp_Explorer it(result, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        const bool known = std::any_of(inputs.begin(), inputs.end(),
                                       [&](const RecordPtr& in) { return in->topo->faces.Contains(face); });
        if (known) continue;
        TopTools_IndexedMapOfShape wires;
        TopExp::MapShapes(face, TopAbs_WIRE, wires);
        std::optional<TopoDS_Face> ancestor;
        if (wires.Extent() > kFewLoops) ancestor = ancestorOf(face, inputs, history);
        builder.Add(changed, ancestor ? newLoopsOnly(face, *ancestor) : face);
        ++count;
    }
    if (count == 0) return true;
    BRepCheck_Analyzer analyzer(changed, Standard_True, Standard_True);
    return analyzer.IsValid() == Standard_True;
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
