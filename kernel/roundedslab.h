// Every edge of a box rounded at half its smallest side: the points within the radius
// of the rectangle at its mid-height. OCCT's fillet builder refuses it, the short sides
// shrinking to nothing, so it is made from its own faces.
#pragma once

#include <BRepTools_History.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>

#include <optional>
#include <vector>

namespace mk {

struct RoundedSlab {
    TopoDS_Shape shape;
    BRepTools_History history;  // from the box: its two broad faces kept, all else gone
    // The rounds, each with the box's edges it replaces.
    std::vector<std::pair<TopoDS_Shape, std::vector<TopoDS_Edge>>> rounds;
};

// Empty unless the shape is a box, the edges are all twelve of it, the radius is half its
// smallest side to well within the tolerance, and the other two sides are longer than
// twice the radius; the result is then a valid solid of the slab's exact volume.
std::optional<RoundedSlab> roundedSlab(const TopoDS_Shape& box, const std::vector<TopoDS_Edge>& edges, double radius);

}  // namespace mk
