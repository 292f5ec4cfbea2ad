// The operations every 2D curve shares: copies, transforms, 3D flattening and the
// numeric derivatives by finite differences over P(t).
#include "engine/geometry2d/geometry2d.h"

#include "engine/geometry2d/pointmap.h"
#include "engine/geometry2d/vector2d.h"

#include <algorithm>

namespace zp {

namespace {
// Builds the shared behaviour of 2D curves on a few operations that each curve type supplies.
// Copies and transforms go through copy and applyPointMap, so a type only has to say how it
// duplicates itself and how its points move. Lengths and 3D point lists are made from flatten,
// whereas derivatives, tangents and normals sample pointAt at small parameter steps. Missing
// samples travel up as empty optionals.
constexpr double kStep = 1e-5;
constexpr double kStepSquared = 1e-5 * 1e-5;

// Finite differences of a straight curve are rounding noise of about 4e-6 times the
// coordinates; below this they carry no bending direction.
bool isNegligibleSecondDerivative(double2 second, double2 point, double2 first) {
    // The added 1 keeps the limit above zero near the origin. With the point 3 from the origin and
    // a first derivative of length 6, the limit is 1e-4.
    return simd::length(second) <= 1e-5 * (1 + simd::length(point) + simd::length(first));
}
}  // namespace

std::shared_ptr<Geometry2D> Geometry2D::clone() const {
    auto copied = copy();
    // The copy must not share the source's id; reverse, in contrast, carries it over.
    copied->zephanId = {};
    return copied;
}

std::shared_ptr<Geometry2D> Geometry2D::transformClone(double4x4 const& matrix) const {
    auto copied = clone();
    copied->transform(matrix);
    return copied;
}

void Geometry2D::transform(double4x4 const& matrix) { applyPointMap(PointMap(matrix)); }

void Geometry2D::transformOnWorkplane(double4x4 const& a, double4x4 const& b, double4x4 const& c) {
    applyPointMap(PointMap(a, b, c));
}

std::shared_ptr<std::vector<double3>> Geometry2D::transformedFlatten3D(double4x4 const& matrix) const {
    auto result = std::make_shared<std::vector<double3>>();
    auto points = flatten();
    // flatten may return null, as the ellipse does when its conversion fails; callers of this
    // method get an empty list instead.
    if (!points) return result;
    result->reserve(points->size());
    // z = 0 places the curve in the matrix's xy plane, and w = 1 lets its translation act. The
    // resulting w is dropped without a division.
    for (const auto& p : *points) result->push_back((matrix * double4(p.x, p.y, 0, 1)).xyz());
    return result;
}

std::shared_ptr<std::vector<float4>> Geometry2D::transformedFlatten3Df(float4x4 const& matrix) const {
    auto result = std::make_shared<std::vector<float4>>();
    auto points = flatten();
    if (!points) return result;
    result->reserve(points->size());
    // Unlike the double version, this keeps all four components, w included.
    for (const auto& p : *points) result->push_back(matrix * float4(float(p.x), float(p.y), 0, 1));
    return result;
}

std::shared_ptr<Geometry2D> Geometry2D::reverse() const {
    auto reversed = reversedGeometry();
    reversed->zephanId = zephanId;
    reversed->isConstruction = false;
    reversed->isReversed = true;
    return reversed;
}

// A type that does not override this refuses every update.
bool Geometry2D::update(std::shared_ptr<Geometry2D> const&) { return false; }

std::optional<double2> Geometry2D::firstDerivativeAt(double t) const {
    if (!(t >= 0 && t <= 1)) return std::nullopt;
    std::optional<double2> a, b;
    double span = kStep;
    // Near an end the samples shift inward, since pointAt may refuse parameters outside [0, 1]. At
    // t = 0 they are 0 and 1e-5 with a span of 1e-5; at t = 0.5 they are 0.49999 and 0.50001 with
    // a span of 2e-5.
    if (t < kStep) {
        a = pointAt(0);
        b = pointAt(kStep);
    } else if (t > 1 - kStep) {
        a = pointAt(1 - kStep);
        b = pointAt(1);
    } else {
        a = pointAt(t - kStep);
        b = pointAt(t + kStep);
        span = 2 * kStep;
    }
    if (!a || !b) return std::nullopt;
    return finiteOrNothing((*b - *a) / span);
}

std::optional<double2> Geometry2D::secondDerivativeAt(double t) const {
    if (!(t >= 0 && t <= 1)) return std::nullopt;
    std::optional<double2> a, m, b;
    // The formula needs three evenly spaced samples, so the whole window moves inward at the ends.
    // For a coordinate t² at t = 0 it gives (0 - 2e-10 + 4e-10) / 1e-10 = 2.
    if (t < kStep) {
        a = pointAt(0);
        m = pointAt(kStep);
        b = pointAt(2 * kStep);
    } else if (t > 1 - kStep) {
        a = pointAt(1 - 2 * kStep);
        m = pointAt(1 - kStep);
        b = pointAt(1);
    } else {
        a = pointAt(t - kStep);
        m = pointAt(t);
        b = pointAt(t + kStep);
    }
    if (!a || !m || !b) return std::nullopt;
    return finiteOrNothing((*a - 2.0 * *m + *b) / kStepSquared);
}

std::optional<double2> Geometry2D::tangentAt(double t) const {
    if (t >= 0 && t <= 1) {
        auto first = firstDerivativeAt(t);
        return first ? unitOrNothing(*first) : std::nullopt;
    }
    // Reached for parameters outside [0, 1] and for NaN; only a curve whose pointAt accepts such a
    // t gets a tangent here.
    if (!pointAt(t)) return std::nullopt;
    auto a = pointAt(t - kStep);
    auto b = pointAt(t + kStep);
    if (!a || !b) return std::nullopt;
    return unitOrNothing((*b - *a) / (2 * kStep));
}

std::optional<double2> Geometry2D::normalAt(double t) const {
    if (t > 0 && t < 1) {
        auto tangent = tangentAt(t);
        return tangent ? std::optional(turnedLeft(*tangent)) : std::nullopt;
    }
    // From here t is an end, or outside the range, where secondDerivativeAt returns nothing and so
    // does this method. At an end the normal is the direction the curve bends towards.
    auto second = secondDerivativeAt(t);
    if (!second) return std::nullopt;
    // A straight end has no side it bends to: give the left normal, as inside the curve.
    auto point = pointAt(t);
    auto first = firstDerivativeAt(t);
    if (point && first && isNegligibleSecondDerivative(*second, *point, *first)) {
        auto tangent = unitOrNothing(*first);
        return tangent ? std::optional(turnedLeft(*tangent)) : std::nullopt;
    }
    return unitOrNothing(*second);
}

std::pair<std::optional<double2>, std::optional<double2>> Geometry2D::tangentAndNormalAt(double t) const {
    return {tangentAt(t), normalAt(t)};
}

double Geometry2D::calcCurveLength() const {
    auto points = flatten();
    // No polyline, or a single point, has no length.
    if (!points || points->size() < 2) return 0;
    double length = 0;
    // Summing chords makes the result depend on the tolerances flatten uses; a type with an exact
    // formula, such as the circle, overrides this.
    for (std::size_t i = 1; i < points->size(); ++i) length += simd::distance((*points)[i - 1], (*points)[i]);
    return length;
}

}  // namespace zp
