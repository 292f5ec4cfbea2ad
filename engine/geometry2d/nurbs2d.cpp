// The 2D NURBS curve through the temporary-kernel-curve pattern: evaluation,
// flattening, transforms, reversal, updates, control points and key points.
#include "engine/geometry2d/nurbs2d.h"

#include "engine/geometry2d/nurbskernel.h"
#include "engine/geometry2d/pointmap.h"
#include "engine/geometry2d/vector2d.h"
#include "engine/parasolid/transformation.h"

namespace zp {

using namespace nurbskernel;

// Evaluation, transforms and reversal turn the stored standard form into a temporary kernel curve,
// call the kernel and let a scope guard delete the curve on each way out. Transforms and reversal
// then read the changed kernel curve back into a standard form. Control-point work runs on the
// stored vertices directly, without the kernel. The interpolation points describe the same shape a
// second time, so code that moves the curve has to move them too.
Nurbs2D::Nurbs2D(NurbsStandardForm form, std::vector<double2> interpolationPoints)
    : standardForm(std::move(form)), interpolationPoints(std::move(interpolationPoints)) {}

Nurbs2D::Nurbs2D(NurbsStandardForm form) : standardForm(std::move(form)) {}

// order runs from 0 to 2 and picks the result row: 0 is the position, 1 the first derivative, 2
// the second.
std::optional<double2> Nurbs2D::derivative(double t, int order) const {
    int curve = parasolidCurve();
    auto guard = deleteEntity(curve);
    // The kernel's second derivative needs no third; three are asked as the curve code always did.
    const int count = order == 2 ? 3 : order;
    // The kernel fills count + 1 rows of x, y, z, so asking for three derivatives takes all four
    // rows.
    double out[4][3] = {};
    if (PK_CURVE_eval(curve, t, count, out) != 0) {
        report();
        return std::nullopt;
    }
    return finiteOrNothing(double2{out[order][0], out[order][1]});
}

std::optional<double2> Nurbs2D::pointAt(double t) const { return derivative(t, 0); }
std::optional<double2> Nurbs2D::firstDerivativeAt(double t) const { return derivative(t, 1); }
std::optional<double2> Nurbs2D::secondDerivativeAt(double t) const { return derivative(t, 2); }

std::optional<double2> Nurbs2D::tangentAt(double t) const {
    auto first = firstDerivativeAt(t);
    return first ? unitOrNothing(*first) : std::nullopt;
}

std::optional<double2> Nurbs2D::normalAt(double t) const {
    auto second = secondDerivativeAt(t);
    return second ? unitOrNothing(*second) : std::nullopt;
}

std::pair<std::optional<double2>, std::optional<double2>> Nurbs2D::tangentAndNormalAt(double t) const {
    int curve = parasolidCurve();
    auto guard = deleteEntity(curve);
    double out[3][3] = {};
    if (int code = PK_CURVE_eval(curve, t, 2, out); code != 0) {
        // An evaluation failure gives two empty values without a report; other errors are reported
        // first.
        if (code != pkx::err::eval_failed) report();
        return {};
    }
    // A zero derivative gives no direction rather than NaN (a straight stretch has no normal).
    return {unitOrNothing(double2{out[1][0], out[1][1]}), unitOrNothing(double2{out[2][0], out[2][1]})};
}

std::shared_ptr<std::vector<double2>> Nurbs2D::flatten() const {
    auto points = std::make_shared<std::vector<double2>>();
    const std::vector<double> positions = flattenedPositions(standardForm);
    points->reserve(positions.size() / 3);
    // Positions come as x, y, z triples and z is dropped; the bound skips an incomplete tail, so
    // seven values would give two points.
    for (std::size_t i = 0; i + 2 < positions.size(); i += 3) points->push_back({positions[i], positions[i + 1]});
    return points;
}

void Nurbs2D::transformWith(double4x4 const& m, PointMap const& pointMap) {
    int curve = parasolidCurve();
    auto deleteCurve = deleteEntity(curve);
    int transf = parasolid::createTransf(m);
    auto deleteTransf = deleteEntity(transf);
    pkx::GeomTransformOptions options;
    if (PK_GEOM_transform_2(1, &curve, transf, 0, &options, nullptr, nullptr) != 0) {
        report();
        return;
    }
    PK_BCURVE_sf_s record;
    if (PK_BCURVE_ask(curve, &record) != 0) {
        report();
        return;
    }
    auto freeRecord = ScopeGuard([&record] { freeStandardForm(record); });
    // Nothing is assigned until both kernel calls have succeeded, so a failure leaves the form and
    // the interpolation points unchanged and still in step.
    standardForm = nurbsform::fromKernel(record);
    for (double2& p : interpolationPoints) p = pointMap.position(p);
}

void Nurbs2D::transform(double4x4 const& matrix) { transformWith(matrix, PointMap(matrix)); }

void Nurbs2D::transformOnWorkplane(double4x4 const& a, double4x4 const& b, double4x4 const& c) {
    // The rightmost factor acts first, so the product applies b, then a, then c, the same order as
    // the point map used for the interpolation points.
    transformWith(c * a * b, PointMap(a, b, c));
}

std::shared_ptr<Geometry2D> Nurbs2D::reversedGeometry() const {
    int curve = parasolidCurve();
    auto deleteCurve = deleteEntity(curve);
    int reversed = 0;
    if (PK_CURVE_make_curve_reversed(curve, &reversed) != 0) {
        report();
        return nullptr;
    }
    // makeFromParasolidBCurve leaves the kernel curve to its caller, so the reversed curve needs a
    // guard of its own besides the source curve's.
    auto deleteReversed = deleteEntity(reversed);
    return makeFromParasolidBCurve(reversed);
}

std::shared_ptr<Geometry2D> Nurbs2D::reverse() const { return reversedGeometry(); }

bool Nurbs2D::update(std::shared_ptr<Geometry2D> const& other) {
    auto nurbs = std::dynamic_pointer_cast<Nurbs2D>(other);
    // The cast yields null both for a null pointer and for another curve class, and this curve
    // then stays untouched.
    if (!nurbs) return false;
    if (nurbs.get() != this) {
        interpolationPoints = nurbs->interpolationPoints;
        standardForm = nurbs->standardForm;
    }
    return true;
}

void Nurbs2D::applyPointMap(PointMap const& map) {
    // Affine maps commute with the curve: moving the Cartesian control points moves the curve.
    const int dim = standardForm.vertexDim;
    if (dim >= 2) {
        for (std::size_t i = 0; i + std::size_t(dim) <= standardForm.vertex.size(); i += std::size_t(dim)) {
            double w = standardForm.isRational && dim == 4 ? standardForm.vertex[i + 3] : 1.0;
            // A zero weight has no Cartesian position to map, and dividing by it would spoil the
            // vertex.
            if (w == 0) continue;
            // Rational vertices are stored multiplied by their weight, which a translation must
            // not see: (4, 2, 0, 2) is the point (2, 1), a shift by (1, 0) makes it (3, 1), and it
            // is stored as (6, 2, 0, 2).
            double2 p = map.position(double2{standardForm.vertex[i] / w, standardForm.vertex[i + 1] / w});
            standardForm.vertex[i] = p.x * w;
            standardForm.vertex[i + 1] = p.y * w;
        }
    }
    for (double2& p : interpolationPoints) p = map.position(p);
}

std::vector<double2> Nurbs2D::controlPointsForSketchEdit() const {
    std::vector<double2> points;
    const int dim = standardForm.vertexDim;
    if (dim < 2) return points;
    for (std::size_t i = 0; i + std::size_t(dim) <= standardForm.vertex.size(); i += std::size_t(dim)) {
        double2 p{standardForm.vertex[i], standardForm.vertex[i + 1]};
        if (standardForm.isRational) p = p / standardForm.vertex[i + std::size_t(dim) - 1];
        points.push_back(p);
    }
    const int d = standardForm.degree;
    // A periodic polygon ends with d copied vertices, of which d - 1 go: at degree 2, A B C D A B
    // becomes A B C D A, closed by one repeat of the start.
    if (standardForm.isPeriodic && d > 1) points.resize(points.size() > std::size_t(d - 1) ? points.size() - std::size_t(d - 1) : 0);
    return points;
}

std::shared_ptr<std::vector<KeyPoint>> Nurbs2D::keyPoints() const {
    auto keys = std::make_shared<std::vector<KeyPoint>>();
    auto kindOf = [](std::size_t i, std::size_t n) {
        if (i == 0) return KeyPoint::Kind::StartPoint;
        return i + 1 == n ? KeyPoint::Kind::EndPoint : KeyPoint::Kind::Center;
    };
    if (!interpolationPoints.empty()) {
        const std::size_t n = interpolationPoints.size();
        for (std::size_t i = 0; i < n; ++i) {
            // A point that cannot be located on the curve gets no key point; the others keep the
            // kind given by their place in the full list.
            auto t = parameterAt(interpolationPoints[i]);
            if (!t) continue;
            auto [tangent, normal] = tangentAndNormalAt(*t);
            appendKeyPoint(*keys, kindOf(i, n), interpolationPoints[i], tangent, normal);
        }
        return keys;
    }
    std::vector<double2> points = controlPointsForSketchEdit();
    // The remaining repeat of the start goes as well, so the first vertex is not offered twice.
    if (standardForm.isPeriodic && !points.empty()) points.pop_back();
    for (std::size_t i = 0; i < points.size(); ++i) appendKeyPoint(*keys, kindOf(i, points.size()), points[i]);
    return keys;
}

}  // namespace zp
