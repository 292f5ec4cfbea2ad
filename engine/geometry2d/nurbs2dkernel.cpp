// The 2D NURBS curve and the kernel: its standard form as the kernel's record,
// temporary kernel curves, curves read back from the kernel, knot normalisation,
// and the NURBS equivalents of ellipses and elliptical arcs.
#include "engine/geometry2d/ellipticalarc2d.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/nurbskernel.h"
#include "engine/geometry2d/vector2d.h"

#include <cmath>

namespace zp {

using namespace nurbskernel;

PK_BCURVE_sf_s Nurbs2D::toParasolidSF() const { return nurbsform::toKernel(standardForm); }

void Nurbs2D::freeStandardForm(PK_BCURVE_sf_s const& record) { nurbsform::freeStandardForm(record); }

int Nurbs2D::parasolidCurve() const { return temporaryCurve(standardForm); }

Nurbs2D Nurbs2D::buildFromParasolidStandardForm(PK_BCURVE_sf_s const& record, std::vector<double2> interpolationPoints) {
    return Nurbs2D(nurbsform::fromKernel(record), std::move(interpolationPoints));
}

std::shared_ptr<Nurbs2D> Nurbs2D::makeFromParasolidBCurve(int bcurve) {
    PK_BCURVE_sf_s record;
    if (PK_BCURVE_ask(bcurve, &record) != 0) {
        report();
        return nullptr;
    }
    auto freeRecord = ScopeGuard([&record] { freeStandardForm(record); });
    return std::make_shared<Nurbs2D>(buildFromParasolidStandardForm(record, {}));
}

void Nurbs2D::normaliseKnots() {
    if (auto normalised = withNormalisedKnots(standardForm)) standardForm = std::move(*normalised);
}

std::optional<Polyline2D> Nurbs2D::isPolyline(int bcurve) {
    PK_BCURVE_sf_s record;
    if (PK_BCURVE_ask(bcurve, &record) != 0) {
        report();
        return std::nullopt;
    }
    auto freeRecord = ScopeGuard([&record] { freeStandardForm(record); });
    if (record.degree != 1 || record.is_rational || record.vertex_dim < 2) return std::nullopt;
    std::vector<double2> points;
    for (int i = 0; i < record.n_vertices; ++i) {
        const double* v = record.vertex + i * record.vertex_dim;
        points.push_back({v[0], v[1]});
    }
    return Polyline2D(std::move(points));
}

std::shared_ptr<Geometry2D> Nurbs2D::makeGeometry2DFromParasolidBCurve(int bcurve) {
    if (auto polyline = isPolyline(bcurve)) return std::make_shared<Polyline2D>(std::move(*polyline));
    return makeFromParasolidBCurve(bcurve);
}

namespace {

// A kernel ellipse with its first radius along the reference direction (cos φ, sin φ).
int kernelEllipse(double2 center, double r1, double r2, double rotationAngle) {
    pkx::EllipseSf sf;
    sf.basis_set.location[0] = center.x;
    sf.basis_set.location[1] = center.y;
    sf.basis_set.ref_direction[0] = std::cos(rotationAngle);
    sf.basis_set.ref_direction[1] = std::sin(rotationAngle);
    sf.R1 = r1;
    sf.R2 = r2;
    int ellipse = 0;
    if (PK_ELLIPSE_create(&sf, &ellipse) != 0) {
        report();
        return 0;
    }
    return ellipse;
}

std::shared_ptr<Nurbs2D> nurbsOver(int curve, PK_INTERVAL_s interval) {
    pkx::MakeBcurveOptions options;
    int bcurve = 0;
    bool exact = false;
    if (PK_CURVE_make_bcurve_2(curve, interval, &options, &bcurve, &exact) != 0) {
        report();
        return nullptr;
    }
    auto deleteBCurve = deleteEntity(bcurve);
    return Nurbs2D::makeFromParasolidBCurve(bcurve);
}

}  // namespace

std::shared_ptr<Nurbs2D> Nurbs2D::makeNurbs2DFromEllipse2D(std::shared_ptr<Ellipse2D> const& ellipse) {
    if (!ellipse) return nullptr;
    // The first radius is the semi-major axis as stored, along the rotation angle, so the
    // curve starts where pointAt(0) is even for a document whose minor axis is the longer.
    int curve = kernelEllipse(ellipse->center, ellipse->semiMajorAxis, ellipse->semiMinorAxis, ellipse->rotationAngle);
    if (curve == 0) return nullptr;
    auto deleteCurve = deleteEntity(curve);
    PK_INTERVAL_s interval{};
    if (PK_CURVE_ask_interval(curve, &interval) != 0) {
        report();
        return nullptr;
    }
    return nurbsOver(curve, interval);
}

std::shared_ptr<Nurbs2D> Nurbs2D::makeNurbs2DFromEllipticalArc2D(std::shared_ptr<EllipticalArc2D> arc) {
    if (!arc) return nullptr;
    int curve = kernelEllipse(arc->center, arc->semiMajorAxis, arc->semiMinorAxis, arc->rotationAngle);
    if (curve == 0) return nullptr;
    auto deleteCurve = deleteEntity(curve);
    const double start[3] = {arc->startPoint.x, arc->startPoint.y, 0};
    const double end[3] = {arc->endPoint.x, arc->endPoint.y, 0};
    double t0 = 0, t1 = 0;
    if (PK_CURVE_parameterise_vector(curve, start, &t0) != 0 || PK_CURVE_parameterise_vector(curve, end, &t1) != 0) {
        report();
        return nullptr;
    }
    // An arc that passes the reference direction ends at a smaller parameter than it
    // starts: it runs on over the seam into the next turn.
    if (t1 < t0) t1 += kTwoPi;
    return nurbsOver(curve, PK_INTERVAL_s{{t0, t1}});
}

}  // namespace zp
