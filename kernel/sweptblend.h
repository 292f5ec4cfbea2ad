// A blend whose band on one of its faces runs out exactly to that face's far edge, as a
// fillet or chamfer as wide as a pocket's rim does: OCCT refuses it at the exact size,
// and a hair short it leaves a sliver of the face far narrower than the tolerance. The
// exact blend of a straight edge between planes, ending on walls square to it, is the
// body less the blend's cross-section swept along the edge.
#pragma once

#include "kernel/blendrecord.h"

#include <BRepTools_History.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <optional>
#include <vector>

namespace mk {

struct SweptEdge {
    TopoDS_Edge edge;
    BlendKind kind = BlendKind::fillet;
    double size = 0, size2 = 0;  // the radius; or the chamfer's distances, the first on `face`
    TopoDS_Face face;            // null: the distances are equal
};

struct SweptBlends {
    TopoDS_Shape shape;
    BRepTools_History history;        // from the input shape
    std::vector<TopoDS_Shape> blends;  // per edge, its blend face in `shape`
};

// Empty unless every edge is a line between two planes meeting convexly, each end of it
// a vertex of one more face, a plane square to the edge, no two edges sharing a vertex,
// and the swept cross-sections lying inside the shape with their bands on the edges'
// faces (the shape less them has no face but the blends that is not one of its own).
// The result is one solid, unchecked: the caller checks what it builds.
std::optional<SweptBlends> sweptBlends(const TopoDS_Shape& shape, const std::vector<SweptEdge>& edges);

}  // namespace mk
