// The free-form edge curve of a body: a NURBS curve in world coordinates kept as
// the kernel's standard form. Every question builds a temporary kernel B-curve,
// asks the kernel and deletes the curve again; nothing is cached.
#pragma once

#include "engine/geometry2d/nurbsstandardform.h"
#include "engine/geometry3d/geometry3d.h"

namespace zp {

class Nurbs3D : public Geometry3D {
public:
    NurbsStandardForm standardForm;  // vertices (x, y, z) in metres, or (x·w, y·w, z·w, w)

    // No identity, no kernel tag, not reversed: the modelling layer sets those.
    explicit Nurbs3D(NurbsStandardForm form);
    Nurbs3D(NurbsStandardForm form, ZephanId zephanId, int32_t kernelTag, bool isReversed = false);

    // Positions from the kernel in the curve's own direction (isReversed is not applied),
    // both ends included; a shared empty list when the kernel fails.
    std::shared_ptr<std::vector<double3>> flatten() const override;
    // The curve in the plane's frame, projected onto the plane: a Polyline2D for a
    // degree-1 non-rational curve, else a Nurbs2D; isReversed carries over.
    std::shared_ptr<Geometry2D> transformTo2D(Workplane const& workplane) const override;

    // The same standard form, with no identity and not reversed.
    virtual std::shared_ptr<Nurbs3D> clone() const;
    // A new curve running the other way, with no identity and not reversed.
    virtual std::shared_ptr<Nurbs3D> reverse() const;
    // The one parameter of p; the tolerance is not used: the kernel's on-curve test decides.
    virtual std::optional<std::vector<double>> parametersAt(double3 const& p, double tolerance) const;
    // The parameter goes to the kernel unchanged.
    virtual std::optional<double3> pointAt(double t) const;
    virtual std::optional<double3> firstDerivativeAt(double t) const;
    // Nothing where the derivative vanishes.
    virtual std::optional<double3> tangentAt(double t) const;
    virtual std::optional<double3> secondDerivativeAt(double t) const;
    // The direction of curvature; nothing where the curve does not bend.
    virtual std::optional<double3> normalAt(double t) const;

    // The first three numbers of every vertex as stored: weights are not divided out.
    std::vector<double3> controlPoints() const;

    // --- the kernel curve -------------------------------------------------------
    PK_BCURVE_sf_s toParasolidSF() const;
    static void freeStandardForm(PK_BCURVE_sf_s const& record);
    // A new kernel B-curve of this curve (the caller deletes it), 0 on failure.
    int parasolidCurve() const;
    static Nurbs3D buildFromParasolidStandardForm(PK_BCURVE_sf_s const& record);
    // The kernel curve stays the caller's.
    static std::shared_ptr<Nurbs3D> makeFromParasolidBCurve(int bcurve);
    // Any kernel curve over the interval as a NURBS curve; the curve stays the caller's.
    static std::shared_ptr<Nurbs3D> makeParasolidBCurve(int curve, PK_INTERVAL_s interval);
    // The same with its knots on [0, 1], reparameterised while the B-curve is still
    // in the kernel; the knots stay as made when the kernel fails.
    static std::shared_ptr<Nurbs3D> makeNormalisedParasolidBCurve(int curve, PK_INTERVAL_s interval);
    // Reparameterises onto [0, 1]; unchanged when the kernel fails.
    void normaliseKnots();

private:
    std::optional<double3> derivative(double t, int order) const;
};

}  // namespace zp
