// Smooth joints inside the layer: faces meeting without a crease across an edge,
// and chains of edges continuing each other with tangent continuity.
#pragma once

#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Dir.hxx>

#include <optional>
#include <vector>

namespace mk {

// The faces on either side of the edge in the body meet within the angle all along it.
bool edgeIsSmooth(const TopoDS_Shape& body, const TopoDS_Edge& edge, double angle);
// The edge's unit tangent at its end that touches the vertex, pointing away from it.
std::optional<gp_Dir> tangentAway(const TopoDS_Edge& edge, const TopoDS_Vertex& vertex);
// The edge first, then every edge of the body reached across tangent joints.
std::vector<TopoDS_Edge> tangentChain(const TopoDS_Shape& body, const TopoDS_Edge& edge);

}  // namespace mk
