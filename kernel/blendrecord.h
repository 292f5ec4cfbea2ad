// Blends inside the layer: the blends set on a body and waiting for their fix, and
// the record each blend face carries (kind and size) so it is recognised later.
#pragma once

#include "kernel/records.h"

#include <BRepTools_History.hxx>

#include <optional>
#include <vector>

namespace mk {

enum class BlendKind { fillet = 1, chamfer = 2 };

struct BlendSet {
    BlendKind kind = BlendKind::fillet;
    double size = 0;  // inside units
    std::vector<int> edges;
};

struct PendingBlends {
    std::vector<BlendSet> sets;
    TopoDS_Shape shape;         // the body with every set applied
    BRepTools_History history;  // from the body's shape to `shape`
    // Faces of `shape` the blends made, with the set each came from.
    std::vector<std::pair<TopoDS_Shape, size_t>> blendFaces;
    // Tags of the body's edges the last set rounds: OCCT runs every contour along its
    // tangent chain.
    std::vector<int> lastSetEdges;
};

struct BlendRecord {
    BlendKind kind;
    double size;  // inside units
};

// The blend record on a face of the body, if it carries one.
std::optional<BlendRecord> blendRecordOf(const Record& body, int face);
// Adds the record to a face of a body being built.
void addBlendRecord(Record& body, int face, const BlendRecord& blend);

// The blends applied to the shape one set after another; empty when OCCT refuses
// or the result is not one valid solid. Edges are tags of `body`.
std::optional<PendingBlends> applyBlends(const RecordPtr& body, std::vector<BlendSet> sets);

}  // namespace mk
