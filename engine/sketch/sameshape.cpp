// Curve coincidence by class: ends, centres and radii, else the flattened points.
#include "engine/sketch/sameshape.h"

#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/sketch/sketchconstants.h"

#include <cmath>
#include <typeinfo>

namespace zp {

namespace {

// Strictly less than the limit, so points exactly kSketchSamePoint apart are different.
bool same(double2 a, double2 b) { return simd::distance(a, b) < kSketchSamePoint; }
bool same(double a, double b) { return std::abs(a - b) < kSketchSamePoint; }

}  // namespace

bool sameShape(std::shared_ptr<Geometry2D> const& a, std::shared_ptr<Geometry2D> const& b) {
    // Two null curves do not match. The exact class has to agree, which is what makes the static
    // casts below valid once the cast of a has succeeded.
    if (!a || !b || typeid(*a) != typeid(*b)) return false;
    if (auto s = std::dynamic_pointer_cast<Segment2D>(a)) {
        auto t = std::static_pointer_cast<Segment2D>(b);
        return (same(s->startPoint, t->startPoint) && same(s->endPoint, t->endPoint)) ||
               (same(s->startPoint, t->endPoint) && same(s->endPoint, t->startPoint));
    }
    if (auto c = std::dynamic_pointer_cast<Circle2D>(a)) {
        auto d = std::static_pointer_cast<Circle2D>(b);
        return same(c->center, d->center) && same(c->radius, d->radius);
    }
    if (auto c = std::dynamic_pointer_cast<Arc2D>(a)) {
        auto d = std::static_pointer_cast<Arc2D>(b);
        // Centre and radius alone would also match another arc of the same circle, so the ends are
        // compared too, start with start.
        return same(c->center, d->center) && same(c->radius, d->radius) && same(c->startPoint, d->startPoint) &&
               same(c->endPoint, d->endPoint);
    }
    auto pa = a->flatten(), pb = b->flatten();
    // Points are paired by index, so unequal counts cannot match. A curve that gives no points
    // counts as different, since the loop would otherwise accept two empty lists.
    if (!pa || !pb || pa->size() != pb->size() || pa->empty()) return false;
    for (std::size_t i = 0; i < pa->size(); ++i)
        if (!same((*pa)[i], (*pb)[i])) return false;
    return true;
}

}  // namespace zp
