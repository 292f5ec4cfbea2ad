// Field-by-field equality of two 2D curves for tests: same class, same identity
// and flags, and every defining value exactly equal (documents must not round).
#pragma once

#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/cubicbezier2d.h"
#include "engine/geometry2d/line2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry2d/quadraticbezier2d.h"
#include "engine/geometry2d/segment2d.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace zp::test {

namespace curveequality_detail {

// Seventeen significant digits tell any two different doubles apart, so points that compare
// unequal also print differently: 0.1 + 0.2 comes out as 0.30000000000000004 and 0.3 as
// 0.29999999999999999.
inline std::string text(double2 p) {
    std::ostringstream out;
    out.precision(17);
    out << "(" << p.x << ", " << p.y << ")";
    return out.str();
}

// Gathers the mismatches as text instead of stopping at the first, so one failed test shows them
// together. A mismatch must set any as well as write to out, because sameCurve decides by any
// alone.
struct Differences {
    std::ostringstream out;
    bool any = false;
    void value(char const* field, double a, double b) {
        // Exact comparison without a tolerance: 0.0 and -0.0 count as equal, and a NaN differs
        // even from itself.
        if (a == b) return;
        any = true;
        out.precision(17);
        out << " " << field << ": " << a << " vs " << b << ";";
    }
    void point(char const* field, double2 a, double2 b) {
        if (a == b) return;
        any = true;
        out << " " << field << ": " << text(a) << " vs " << text(b) << ";";
    }
    // A null list counts as an empty one, so null against an empty vector is no difference.
    void points(char const* field, std::vector<double2> const* a, std::vector<double2> const* b) {
        const std::size_t na = a ? a->size() : 0, nb = b ? b->size() : 0;
        if (na != nb) {
            any = true;
            out << " " << field << ": " << na << " vs " << nb << " points;";
            // Stops here because the loop below indexes both lists up to na: 3 points against 2
            // report just the two counts.
            return;
        }
        // When both sizes are 0 the body never runs, so a null list is not dereferenced.
        for (std::size_t i = 0; i < na; ++i) point(field, (*a)[i], (*b)[i]);
    }
};

// Gives null when the curve is not a T, which lets sameCurve use the cast itself as the test for
// its branches.
template <class T> T const* as(Geometry2D const& c) { return dynamic_cast<T const*>(&c); }

}  // namespace curveequality_detail

inline ::testing::AssertionResult sameCurve(Geometry2D const* a, Geometry2D const* b) {
    using namespace curveequality_detail;
    // Two nulls are equal and a single null is a failure; past this block both pointers can be
    // dereferenced.
    if (!a || !b) {
        if (!a && !b) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "one curve is null";
    }
    // Compares the dynamic classes. The branches below test only a's class and then use the cast
    // of b unchecked, which relies on this return.
    if (typeid(*a) != typeid(*b))
        return ::testing::AssertionFailure() << "classes differ: " << typeid(*a).name() << " vs " << typeid(*b).name();
    Differences d;
    if (!(a->zephanId == b->zephanId)) {
        d.any = true;
        d.out << " zephanId differs;";
    }
    if (a->isConstruction != b->isConstruction) {
        d.any = true;
        d.out << " isConstruction differs;";
    }
    if (a->isReversed != b->isReversed) {
        d.any = true;
        d.out << " isReversed differs;";
    }
    // The first class that a casts to decides which fields are compared; the differences found
    // above stay in d and are reported along with these.
    if (auto x = as<Segment2D>(*a)) {
        auto y = as<Segment2D>(*b);
        d.point("startPoint", x->startPoint, y->startPoint);
        d.point("endPoint", x->endPoint, y->endPoint);
    } else if (auto x = as<Polyline2D>(*a)) {
        d.points("points", x->points.get(), as<Polyline2D>(*b)->points.get());
    } else if (auto x = as<Circle2D>(*a)) {
        auto y = as<Circle2D>(*b);
        d.point("center", x->center, y->center);
        d.value("radius", x->radius, y->radius);
    } else if (auto x = as<Arc2D>(*a)) {
        auto y = as<Arc2D>(*b);
        d.point("center", x->center, y->center);
        d.value("radius", x->radius, y->radius);
        d.point("startPoint", x->startPoint, y->startPoint);
        d.point("endPoint", x->endPoint, y->endPoint);
    } else if (auto x = as<QuadraticBezier2D>(*a)) {
        auto y = as<QuadraticBezier2D>(*b);
        d.point("p0", x->p0, y->p0);
        d.point("p1", x->p1, y->p1);
        d.point("p2", x->p2, y->p2);
    } else if (auto x = as<CubicBezier2D>(*a)) {
        auto y = as<CubicBezier2D>(*b);
        d.point("p0", x->p0, y->p0);
        d.point("p1", x->p1, y->p1);
        d.point("p2", x->p2, y->p2);
        d.point("p3", x->p3, y->p3);
    } else if (auto x = as<Line2D>(*a)) {
        auto y = as<Line2D>(*b);
        d.point("point", x->point, y->point);
        d.point("direction", x->direction, y->direction);
    } else {
        // A class without a branch fails even when the common fields agree, so a new curve class
        // cannot pass uncompared. It needs its own branch above.
        return ::testing::AssertionFailure() << "no comparison for " << typeid(*a).name();
    }
    if (d.any) return ::testing::AssertionFailure() << "curves differ:" << d.out.str();
    return ::testing::AssertionSuccess();
}

}  // namespace zp::test
