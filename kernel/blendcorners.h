// Setback corners: where three or more fillets meet at a vertex the corner is opened,
// every face within the setback of the vertex taken away, so the hole is bounded by
// the rounds and the faces between them, six faces at a corner of three, for the
// caller to cover with one smooth patch.
#pragma once

#include <BRepTools_History.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

#include <optional>
#include <vector>

namespace mk {

struct SetbackCorner {
    gp_Pnt vertex;   // where the edges met before the blends
    double setback;  // inside units
};

struct OpenedCorners {
    TopoDS_Shape shape;         // a shell with one hole per corner
    BRepTools_History history;  // from the blended shape
    // Per corner, the six faces around its hole, in the corners' order.
    std::vector<std::vector<TopoDS_Face>> around;
};

// Empty unless every corner opens into one hole of six edges on six faces, away from
// the other corners, and the holes can be covered back into one valid solid.
std::optional<OpenedCorners> openCorners(const TopoDS_Shape& blended, const std::vector<SetbackCorner>& corners);

}  // namespace mk
