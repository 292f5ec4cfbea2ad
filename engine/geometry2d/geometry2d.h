// The abstract 2D sketch curve: identity and flags, evaluation, derivatives,
// flattening, transforms, reversal and key points. Coordinates are in the
// workplane's frame (metres, radians); t runs from 0 (first point) to 1 (last).
#pragma once

#include "engine/base/simd.h"
#include "engine/geometry2d/keypoint.h"
#include "engine/zephanid.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zp {

class PointMap;

// Curves built from the kernel's NURBS form come with the NURBS work; they derive
// from Geometry2D like the analytic curves below.
class Ellipse2D;
class EllipticalArc2D;
class Nurbs2D;

class Geometry2D {
public:
    ZephanId zephanId;
    bool isConstruction = false;
    bool isReversed = false;

    virtual ~Geometry2D() = default;

    // Polyline approximation in the curve's orientation; null or empty when there is none.
    virtual std::shared_ptr<std::vector<double2>> flatten() const = 0;
    // Same class and geometry, flags copied, identity {0, 0, 0}.
    virtual std::shared_ptr<Geometry2D> clone() const;
    virtual std::shared_ptr<Geometry2D> transformClone(double4x4 const& matrix) const;
    virtual void transform(double4x4 const& matrix);
    // Every defining point is mapped by b, then a, then c (see PointMap).
    virtual void transformOnWorkplane(double4x4 const& a, double4x4 const& b, double4x4 const& c);
    virtual std::shared_ptr<std::vector<double3>> transformedFlatten3D(double4x4 const& matrix) const;
    virtual std::shared_ptr<std::vector<float4>> transformedFlatten3Df(float4x4 const& matrix) const;
    // Reversed copy that keeps the identity, with isConstruction false and isReversed true.
    virtual std::shared_ptr<Geometry2D> reverse() const;
    virtual std::optional<std::vector<double>> parametersAt(double2 point, double tolerance) const = 0;
    // Copies the geometry (not identity or flags) of a curve of the same class.
    virtual bool update(std::shared_ptr<Geometry2D> const& other);
    virtual std::optional<double2> pointAt(double t) const = 0;
    virtual std::optional<double2> firstDerivativeAt(double t) const;
    virtual std::optional<double2> tangentAt(double t) const;
    virtual std::optional<double2> secondDerivativeAt(double t) const;
    virtual std::optional<double2> normalAt(double t) const;
    virtual std::pair<std::optional<double2>, std::optional<double2>> tangentAndNormalAt(double t) const;
    virtual std::shared_ptr<std::vector<KeyPoint>> keyPoints() const = 0;
    virtual double calcCurveLength() const;

    double curveLength() const { return calcCurveLength(); }

protected:
    Geometry2D() = default;
    Geometry2D(Geometry2D const&) = default;
    Geometry2D& operator=(Geometry2D const&) = default;

    // An exact copy, identity and flags included.
    virtual std::shared_ptr<Geometry2D> copy() const = 0;
    // A copy with the geometry reversed; reverse() sets identity and flags.
    virtual std::shared_ptr<Geometry2D> reversedGeometry() const = 0;
    // Moves every defining point (and direction) in place.
    virtual void applyPointMap(PointMap const& map) = 0;
};

}  // namespace zp
