// The side of a plane face an edge of it bounds: its outward normal and the way into it.
#pragma once

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Dir.hxx>

#include <optional>

namespace mk {

// The outward normal of a plane face; empty for a face on another surface.
std::optional<gp_Dir> planeNormal(const TopoDS_Face& face);
// Square to a straight edge of the face, into the face; `along` is the edge's direction
// as its curve runs. Empty when the edge does not bound the face.
std::optional<gp_Dir> intoFace(const TopoDS_Face& face, const gp_Dir& normal, const TopoDS_Edge& edge,
                               const gp_Dir& along);

}  // namespace mk
