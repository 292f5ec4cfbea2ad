// The 3D NURBS curve and the kernel: its standard form as the kernel's record,
// temporary kernel curves, curves read back from the kernel, knot normalisation,
// and the mapping into a work plane as a 2D curve.
#include "engine/geometry2d/nurbs2d.h"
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

std::shared_ptr<Nurbs3D> Nurbs3D::makeParasolidBCurve(int curve, PK_INTERVAL_s interval) {
    pkx::MakeBcurveOptions options;
    int bcurve = 0;
    bool exact = false;
    if (PK_CURVE_make_bcurve_2(curve, interval, &options, &bcurve, &exact) != 0) {
        report();
        return nullptr;
    }
    auto deleteBCurve = deleteEntity(bcurve);
    return makeFromParasolidBCurve(bcurve);
}

std::shared_ptr<Nurbs3D> Nurbs3D::makeNormalisedParasolidBCurve(int curve, PK_INTERVAL_s interval) {
    pkx::MakeBcurveOptions options;
    int bcurve = 0;
    bool exact = false;
    if (PK_CURVE_make_bcurve_2(curve, interval, &options, &bcurve, &exact) != 0) {
        report();
        return nullptr;
    }
    auto deleteBCurve = deleteEntity(bcurve);
    pkx::ReparamOptions reparam;
    if (PK_BCURVE_reparameterise(bcurve, PK_INTERVAL_s{{0, 1}}, &reparam) != 0) report();
    return makeFromParasolidBCurve(bcurve);
}

void Nurbs3D::normaliseKnots() {
    if (auto normalised = withNormalisedKnots(standardForm)) standardForm = std::move(*normalised);
}

namespace {

// Drops the part along the plane's normal, as every 3D curve maps its points: a
// NURBS curve's shape follows its control points under this parallel projection,
// and 2D location asks the kernel at z = 0.
void projectOntoPlane(Nurbs2D& curve) {
    NurbsStandardForm& form = curve.standardForm;
    const std::size_t dim = std::size_t(form.vertexDim);
    if (dim < 3) return;
    for (std::size_t i = 0; i + dim <= form.vertex.size(); i += dim) form.vertex[i + 2] = 0;
}

}  // namespace

std::shared_ptr<Geometry2D> Nurbs3D::transformTo2D(Workplane const& workplane) const {
    int transf = parasolid::createTransf(workplane.toLocal);
    int curve = parasolidCurve();
    auto deleteBoth = ScopeGuard([&transf, &curve] {
        PK_ENTITY_delete(1, &transf);
        PK_ENTITY_delete(1, &curve);
    });
    pkx::GeomTransformOptions options;
    options.tolerance = 1e-8;
    if (PK_GEOM_transform_2(1, &curve, transf, 0, &options, nullptr, nullptr) != 0) {
        report();
        return nullptr;
    }
    auto result = Nurbs2D::makeGeometry2DFromParasolidBCurve(curve);
    if (!result) return nullptr;
    if (auto nurbs = std::dynamic_pointer_cast<Nurbs2D>(result)) projectOntoPlane(*nurbs);
    result->isReversed = isReversed;
    return result;
}

}  // namespace zp
