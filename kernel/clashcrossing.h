// A clash settled from the faces near a tool: one face of the tool crossing a face of
// the target proves that the two overlap in part, so the holes and faces it crosses
// besides need no boolean; a face the two share then tells the kind of overlap.
#pragma once

#include "kernel/localpart.h"

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <optional>
#include <vector>

namespace mk {

// True when the faces lie on one plane or one cylinder, false when their surfaces
// differ; empty for other kinds of surface, which only a boolean can tell apart.
std::optional<bool> onOneSurface(const TopoDS_Face& a, const TopoDS_Face& b);

// The clash type (overlap, or overlap on the boundary when a face of the tool lies on a
// face of the target with both solids on its same side) when a face of the tool
// crosses a face of the target inside both. Empty when no crossing was found or a face
// the two may share could not be settled: the caller then works it out in full.
std::optional<int> clashByCrossing(const std::vector<BoxedFace>& targetFaces, const TopoDS_Shape& tool,
                                   const Bnd_Box& toolBox);

}  // namespace mk
