// The part of a large solid inside a small box, built from the few faces that reach
// the box, so a query about a small tool near a large target never touches the rest.
#pragma once

#include <Bnd_Box.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <optional>
#include <vector>

namespace mk {

struct BoxedFace {
    TopoDS_Face face;  // oriented as in its solid
    Bnd_Box box;
};

// The box of a face from its geometry, tolerance included.
Bnd_Box faceBox(const TopoDS_Face& face);

// A plane face of many loops cut down to its outer loop and the loops that reach the
// region: inside the region the same face. Other faces come back as they are.
TopoDS_Face loopsNear(const TopoDS_Face& face, const Bnd_Box& region);

// The solids of `solid` that lie inside `region` (a compound, empty when none),
// exact inside the region; `faces` are the solid's faces with their boxes. Empty
// optional when the part cannot be told apart locally, or when most of the solid's
// faces reach the region; the caller then works on the whole solid.
std::optional<TopoDS_Shape> partInside(const TopoDS_Shape& solid, const std::vector<BoxedFace>& faces,
                                       const Bnd_Box& region);

}  // namespace mk
