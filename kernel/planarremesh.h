// Meshing a changed planar face from the facets of the face it replaced: a big plate
// face that an operation touched in one place keeps its triangles elsewhere.
#pragma once

#include "kernel/meshing.h"

#include <TopoDS_Face.hxx>

namespace mk {

// Gives `face` a triangulation made of the former face's triangles that lie clear of
// the edges that changed between them, the gap to the new edges filled, and points on
// the face's edges for the neighbours to share. False, with nothing changed, when the
// faces are not on one plane, the former one has no fine enough triangulation, or the
// gap cannot be filled; the caller then meshes the face in full.
bool remeshFromFormer(const TopoDS_Face& face, const TopoDS_Face& former, const Tolerances& tol);

}  // namespace mk
