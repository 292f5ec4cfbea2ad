// Blends inside the layer: the blends set on a body and waiting for their fix, and
// the record each blend face carries (kind and size) so it is recognised later.
#pragma once

#include "kernel/records.h"

#include <BRepBuilderAPI_MakeShape.hxx>
#include <BRepTools_History.hxx>

#include <memory>
#include <optional>
#include <vector>

namespace mk {

enum class BlendKind { fillet = 1, chamfer = 2 };

struct BlendSet {
    BlendKind kind = BlendKind::fillet;
    double size = 0;   // inside units: the radius, or the chamfer's first distance
    double size2 = 0;  // a chamfer's second distance (equal to `size` for an even chamfer)
    std::vector<int> edges;
    // A chamfer with two distances: per edge, the face its first distance lies on.
    std::vector<int> faces;
};

// The body with blend sets applied.
struct BuiltBlends {
    std::shared_ptr<const BodyTopology> from;  // the topology they were built on
    TopoDS_Shape shape;
    BRepTools_History history;  // from the body's shape to `shape`
    // Faces of `shape` the blends made, with the set each came from.
    std::vector<std::pair<TopoDS_Shape, size_t>> blendFaces;
    bool checked = true;  // the faces it changed were checked
};

// Fillets added to one OCCT builder set by set and not yet built, so the fix does
// not find every tangent chain again.
struct OpenFillets;

struct PendingBlends {
    std::vector<BlendSet> sets;
    std::shared_ptr<OpenFillets> open;  // holding these sets, when it still does
    // The first set is built when it is set, so whether it fits is known at once,
    // unless it plainly fits; sets added later are built together with it at the fix.
    // That build is checked only if the fix publishes it.
    std::shared_ptr<const BuiltBlends> built;
};

struct BlendRecord {
    BlendKind kind;
    double size;  // inside units
};

// The blend record on a face of the body, if it carries one.
std::optional<BlendRecord> blendRecordOf(const Record& body, int face);
// Adds the record to a face of a body being built.
void addBlendRecord(Record& body, int face, const BlendRecord& blend);

// The history of a blend maker from its input to its result. OCCT's blend makers
// call the edges and vertices they leave alone deleted; what is still in the result
// is kept here, so those keep their tags.
BRepTools_History blendHistory(const TopoDS_Shape& input, const TopoDS_Shape& result, BRepBuilderAPI_MakeShape& maker);
// The same from the steps' history, of the input and of shapes built beside it.
BRepTools_History blendHistory(const TopoDS_Shape& input, const TopoDS_Shape& result, const BRepTools_History& steps);

// Why a build of blend sets failed.
enum class BlendFault { none, too_large, impossible };

struct BlendBuild {
    std::optional<BuiltBlends> built;
    BlendKind failedKind = BlendKind::fillet;  // the kind of the sets that failed
};

// The sets applied to the body's shape: consecutive sets of one kind in one OCCT
// builder (so blends of several sizes meeting at a corner are made together), later
// sets winning an edge named twice. Empty when OCCT refuses or the result is not one
// valid solid (unless `check` is off: then the changed faces are left unchecked).
// Edges are tags of `body`. `lastSetEdges` (may be null) receives the tags of the
// body's edges the last set rounds, tangent chains included.
BlendBuild buildBlends(const RecordPtr& body, const std::vector<BlendSet>& sets, std::vector<int>* lastSetEdges,
                       bool check = true);
// Tags of the body's edges a set rounds (its tangent chains); empty when OCCT finds
// none of them blendable.
std::vector<int> roundedEdges(const Record& body, const BlendSet& set);

// Whether the edge bounds the face.
bool hasEdge(const TopoDS_Shape& face, const TopoDS_Shape& edge);
// Fillet sets (the last one new) added to a builder: the one holding the sets before
// the last, when it does, else a new one. `lastSetEdges` receives what
// `roundedEdges` gives for the last set. Null when the sets are not all fillets or
// OCCT finds the last set's edges not blendable.
std::shared_ptr<OpenFillets> addFillets(const Record& body, const std::vector<BlendSet>& sets,
                                        const std::shared_ptr<OpenFillets>& open, std::vector<int>& lastSetEdges);
// The sets built from the builder holding them, as `buildBlends` would; nullopt when
// it holds other sets or was built already.
std::optional<BlendBuild> buildOpenFillets(const RecordPtr& body, const std::vector<BlendSet>& sets,
                                           const std::shared_ptr<OpenFillets>& open);
// After a failed build: whether the same sets at a fraction of their sizes fit, so
// the sizes are what failed.
BlendFault classifyFailure(const RecordPtr& body, const std::vector<BlendSet>& sets);

}  // namespace mk
