// Removing a piece from a segment, an arc or a circle: what the trim tool keeps.
// The pieces are new curves with identity {0, 0, 0} and both flags false.
#pragma once

#include <memory>
#include <vector>

namespace zp {

class Arc2D;
class Circle2D;
class Geometry2D;
class Segment2D;

// The parts of the segment before and after the removed piece (which lies on it), 0 to 2.
std::vector<std::shared_ptr<Geometry2D>> subtractSegment2DFromSegment2D(std::shared_ptr<Segment2D> const& segment,
                                                                       std::shared_ptr<Segment2D> const& removed);
// Both read counter-clockwise from start to end, whatever their flags; 0 to 2 arcs.
std::vector<std::shared_ptr<Geometry2D>> subtractArc2DFromArc2D(std::shared_ptr<Arc2D> const& arc,
                                                               std::shared_ptr<Arc2D> const& removed);
// The rest of the circle as one counter-clockwise arc; a whole turn from polar angle 0
// when the removed arc does not lie on the circle.
std::vector<std::shared_ptr<Geometry2D>> subtractArc2DFromCircle2D(std::shared_ptr<Circle2D> const& circle,
                                                                  std::shared_ptr<Arc2D> const& removed);

}  // namespace zp
