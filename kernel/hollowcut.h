// Hollowing as a cut: the body less its inner offset, the offset carried out through
// the open faces. Taken where OCCT's thick-solid maker refuses, above all where a
// convex round is no thicker than the wall, so its inner offset shrinks to an edge.
#pragma once

#include "kernel/records.h"

#include <BRepTools_History.hxx>
#include <TopoDS_Face.hxx>

#include <optional>
#include <vector>

namespace mk {

struct HollowedBody {
    TopoDS_Shape shape;
    BRepTools_History history;  // from the body's shape; open faces removed
};

// The body hollowed inwards by `wall` (inside units, positive) with `open` left open.
// Empty unless the result is one valid solid whose inner walls lie at the wall's
// distance from the outer faces.
std::optional<HollowedBody> hollowByCut(const Record& body, const std::vector<TopoDS_Face>& open, double wall);

// True when a hollow of the body by `wall` (inside units, positive) has an inner wall on
// the offset of a bevel that runs round a convex round no thicker than the wall. Such a
// bevel vanishes inside with the round; OCCT's maker offsets its whole cone and so cuts
// slivers off the sharp inner corner.
bool keepsVanishedBevel(const Record& body, const TopoDS_Shape& hollowed, double wall);

}  // namespace mk
