// Whether two sketch curves lie on each other: what a face boundary taken into a
// sketch a second time must not add again.
#pragma once

#include <memory>

namespace zp {

class Geometry2D;

// Same class and the same points within 1e-8 (a segment either way round); curves of
// other classes compare their flattened points.
bool sameShape(std::shared_ptr<Geometry2D> const& a, std::shared_ptr<Geometry2D> const& b);

}  // namespace zp
