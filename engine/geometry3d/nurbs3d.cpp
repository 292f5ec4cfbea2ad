// The 3D NURBS curve through the temporary-kernel-curve pattern: evaluation,
// flattening, point location, reversal and control points.
#include "engine/geometry3d/nurbs3d.h"

#include "engine/geometry2d/nurbskernel.h"

#include <cmath>

namespace zp {

using namespace nurbskernel;

namespace {

bool isFinite(double3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The unit vector along v; nothing for a zero or non-finite vector.
std::optional<double3> unitOrNothing(double3 v) {
    const double l = simd::length(v);
    // The negated comparison catches zero and NaN lengths; the second test catches infinite ones.
    if (!(l > 0) || !std::isfinite(l)) return std::nullopt;
    return v / l;
}

}  // namespace

Nurbs3D::Nurbs3D(NurbsStandardForm form) : standardForm(std::move(form)) {}

Nurbs3D::Nurbs3D(NurbsStandardForm form, ZephanId id, int32_t tag, bool reversed) : standardForm(std::move(form)) {
    // These fields belong to Geometry3D, so they are assigned here and cannot stand in the
    // initialiser list.
    zephanId = id;
    kernelTag = tag;
    isReversed = reversed;
}

// Shared by the point and derivative queries. The order must be 0 to 2, because out has three
// rows.
std::optional<double3> Nurbs3D::derivative(double t, int order) const {
    int curve = parasolidCurve();
    // The guard deletes the temporary curve on every return path, including the failing ones.
    auto deleteCurve = deleteEntity(curve);
    double out[3][3] = {};
    if (PK_CURVE_eval(curve, t, order, out) != 0) {
        report();
        return std::nullopt;
    }
    // Row k of out holds the k-th derivative, and row 0 is the position itself.
    const double3 v{out[order][0], out[order][1], out[order][2]};
    if (!isFinite(v)) return std::nullopt;
    return v;
}

std::optional<double3> Nurbs3D::pointAt(double t) const { return derivative(t, 0); }
std::optional<double3> Nurbs3D::firstDerivativeAt(double t) const { return derivative(t, 1); }
std::optional<double3> Nurbs3D::secondDerivativeAt(double t) const { return derivative(t, 2); }

std::optional<double3> Nurbs3D::tangentAt(double t) const {
    auto first = firstDerivativeAt(t);
    // A failed evaluation and a zero derivative both end as nothing; a derivative of (0, 3, 4)
    // becomes (0, 0.6, 0.8).
    return first ? unitOrNothing(*first) : std::nullopt;
}

std::optional<double3> Nurbs3D::normalAt(double t) const {
    auto second = secondDerivativeAt(t);
    return second ? unitOrNothing(*second) : std::nullopt;
}

std::shared_ptr<std::vector<double3>> Nurbs3D::flatten() const {
    auto points = std::make_shared<std::vector<double3>>();
    const std::vector<double> positions = flattenedPositions(standardForm);
    points->reserve(positions.size() / 3);
    // The positions come as one flat x, y, z list. Testing i + 2 avoids reading past an incomplete
    // last triple and, unlike size() - 2, cannot wrap round on an empty list.
    for (std::size_t i = 0; i + 2 < positions.size(); i += 3) points->push_back({positions[i], positions[i + 1], positions[i + 2]});
    return points;
}

// Passes only the standard form, not *this, so the identity, tag and flags fall back to their
// defaults.
std::shared_ptr<Nurbs3D> Nurbs3D::clone() const { return std::make_shared<Nurbs3D>(standardForm); }

std::shared_ptr<Nurbs3D> Nurbs3D::reverse() const {
    int curve = parasolidCurve();
    auto deleteCurve = deleteEntity(curve);
    int reversed = 0;
    if (PK_CURVE_make_curve_reversed(curve, &reversed) != 0) {
        report();
        return nullptr;
    }
    // Guarded only once the call has succeeded. The new Nurbs3D is read from the kernel curve
    // before the guards delete both temporaries.
    auto deleteReversed = deleteEntity(reversed);
    return makeFromParasolidBCurve(reversed);
}

std::optional<std::vector<double>> Nurbs3D::parametersAt(double3 const& p, double) const {
    int curve = parasolidCurve();
    auto deleteCurve = deleteEntity(curve);
    const double position[3] = {p.x, p.y, p.z};
    double t = 0;
    // A refusal by the kernel gives nullopt, whereas Segment2D::parametersAt answers a miss with
    // an empty list.
    if (PK_CURVE_parameterise_vector(curve, position, &t) != 0) {
        report();
        return std::nullopt;
    }
    return std::vector<double>{t};
}

std::vector<double3> Nurbs3D::controlPoints() const {
    std::vector<double3> points;
    const int dim = standardForm.vertexDim;
    // Fewer than three numbers per vertex make no 3D point, and a stride of zero would keep the
    // loop below from ending.
    if (dim < 3) return points;
    const auto& v = standardForm.vertex;
    // Steps by the full vertex size, so with four numbers per vertex the points start at 0, 4, 8
    // and the weight is skipped.
    for (std::size_t i = 0; i + std::size_t(dim) <= v.size(); i += std::size_t(dim)) points.push_back({v[i], v[i + 1], v[i + 2]});
    return points;
}

}  // namespace zp
