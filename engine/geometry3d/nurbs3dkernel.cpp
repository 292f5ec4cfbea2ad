// The 3D NURBS curve and the kernel: its standard form as the kernel's record,
// temporary kernel curves, curves read back from the kernel, knot normalisation,
// and the mapping into a work plane as a 2D curve.
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry2d/nurbskernel.h"
#include "engine/geometry3d/nurbs3d.h"
#include "engine/parasolid/transformation.h"
#include "engine/workplane.h"

namespace zp {

using namespace nurbskernel;

PK_BCURVE_sf_s Nurbs3D::toParasolidSF() const { return nurbsform::toKernel(standardForm); }

void Nurbs3D::freeStandardForm(PK_BCURVE_sf_s const& record) { nurbsform::freeStandardForm(record); }

int Nurbs3D::parasolidCurve() const { return temporaryCurve(standardForm); }

Nurbs3D Nurbs3D::buildFromParasolidStandardForm(PK_BCURVE_sf_s const& record) {
    return Nurbs3D(nurbsform::fromKernel(record));
}

std::shared_ptr<Nurbs3D> Nurbs3D::makeFromParasolidBCurve(int bcurve) {
    PK_BCURVE_sf_s record;
    if (PK_BCURVE_ask(bcurve, &record) != 0) {
        report();
        return nullptr;
    }
    auto freeRecord = ScopeGuard([&record] { freeStandardForm(record); });
    return std::make_shared<Nurbs3D>(buildFromParasolidStandardForm(record));
}

namespace {

std::shared_ptr<Nurbs3D> bcurveOver(int curve, PK_INTERVAL_s interval, bool normalised) {
    pkx::MakeBcurveOptions options;
    int bcurve = 0;
    bool exact = false;
    if (PK_CURVE_make_bcurve_2(curve, interval, &options, &bcurve, &exact) != 0) {
        report();
        return nullptr;
    }
    auto deleteBCurve = deleteEntity(bcurve);
    if (normalised) {
        pkx::ReparamOptions reparam;
        if (PK_BCURVE_reparameterise(bcurve, PK_INTERVAL_s{{0, 1}}, &reparam) != 0) report();
    }
    return Nurbs3D::makeFromParasolidBCurve(bcurve);
}

}  // namespace

std::shared_ptr<Nurbs3D> Nurbs3D::makeParasolidBCurve(int curve, PK_INTERVAL_s interval) {
    return bcurveOver(curve, interval, false);
}

std::shared_ptr<Nurbs3D> Nurbs3D::makeNormalisedParasolidBCurve(int curve, PK_INTERVAL_s interval) {
    return bcurveOver(curve, interval, true);
}

void Nurbs3D::normaliseKnots() {
    if (auto normalised = withNormalisedKnots(standardForm)) standardForm = std::move(*normalised);
}

namespace {

// The control points in the plane's frame with the part along its normal dropped: a
// NURBS curve's shape follows its control points under this affine map and parallel
// projection, and 2D location asks the kernel at z = 0. Weighted vertices carry their
// weight through the map. Equal weights are no weights, as the kernel reads them.
NurbsStandardForm mappedIntoPlane(NurbsStandardForm form, Workplane const& workplane) {
    const std::size_t dim = std::size_t(form.vertexDim);
    const bool weighted = dim == 4;
    for (std::size_t i = 0; i + dim <= form.vertex.size(); i += dim) {
        double* v = form.vertex.data() + i;
        const double4 local = workplane.toLocal * double4(v[0], v[1], v[2], weighted ? v[3] : 1.0);
        v[0] = local.x;
        v[1] = local.y;
        v[2] = 0;
    }
    if (!weighted) return form;
    const double w = form.vertex[3];
    for (std::size_t i = 3; i < form.vertex.size(); i += 4)
        if (form.vertex[i] != w) return form;
    std::vector<double> plain;
    plain.reserve(form.vertex.size() / 4 * 3);
    for (std::size_t i = 0; i + 4 <= form.vertex.size(); i += 4)
        plain.insert(plain.end(), {form.vertex[i] / w, form.vertex[i + 1] / w, 0.0});
    form.vertex = std::move(plain);
    form.vertexDim = 3;
    form.isRational = false;
    return form;
}

}  // namespace

std::shared_ptr<Geometry2D> Nurbs3D::transformTo2D(Workplane const& workplane) const {
    // The kernel still judges the curve and the plane's frame, and reports what it
    // refuses; the mapping itself is done on the control points.
    int transf = parasolid::createTransf(workplane.toLocal);
    int curve = parasolidCurve();
    auto deleteBoth = ScopeGuard([&transf, &curve] {
        if (transf) PK_ENTITY_delete(1, &transf);
        if (curve) PK_ENTITY_delete(1, &curve);
    });
    if (transf == 0 || curve == 0) return nullptr;
    NurbsStandardForm flat = mappedIntoPlane(standardForm, workplane);
    std::shared_ptr<Geometry2D> result;
    if (flat.degree == 1 && !flat.isRational) {
        std::vector<double2> points;
        for (std::size_t i = 0; i + 3 <= flat.vertex.size(); i += 3) points.push_back({flat.vertex[i], flat.vertex[i + 1]});
        result = std::make_shared<Polyline2D>(std::move(points));
    } else {
        result = std::make_shared<Nurbs2D>(std::move(flat));
    }
    result->isReversed = isReversed;
    return result;
}

}  // namespace zp
