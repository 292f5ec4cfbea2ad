// The free-form curve of a sketch: a NURBS curve kept as the kernel's standard form
// (plus the points it was drawn through, if any). Every question builds a temporary
// kernel B-curve, asks the kernel and deletes the curve again; nothing is cached.
#pragma once

#include "engine/geometry2d/geometry2d.h"
#include "engine/geometry2d/nurbsstandardform.h"
#include "engine/geometry2d/polyline2d.h"

#include <span>

namespace zp {

class Nurbs2D : public Geometry2D {
public:
    NurbsStandardForm standardForm;
    // Non-empty for a curve through points: its key points and its editing use them.
    std::vector<double2> interpolationPoints;

    Nurbs2D(NurbsStandardForm form, std::vector<double2> interpolationPoints);
    explicit Nurbs2D(NurbsStandardForm form);

    // Positions from the kernel in the curve's own direction (isReversed is not applied);
    // a shared empty list when the kernel fails.
    std::shared_ptr<std::vector<double2>> flatten() const override;
    void transform(double4x4 const& matrix) override;
    // One kernel transform of the product c · a · b.
    void transformOnWorkplane(double4x4 const& a, double4x4 const& b, double4x4 const& c) override;
    // A new curve running the other way, with no interpolation points, zero identity and both flags false.
    std::shared_ptr<Geometry2D> reverse() const override;
    // The tolerance is not used: the kernel's own on-curve test decides.
    std::optional<std::vector<double>> parametersAt(double2 point, double tolerance) const override;
    bool update(std::shared_ptr<Geometry2D> const& other) override;
    // The parameter goes to the kernel unchanged.
    std::optional<double2> pointAt(double t) const override;
    std::optional<double2> firstDerivativeAt(double t) const override;
    std::optional<double2> tangentAt(double t) const override;
    std::optional<double2> secondDerivativeAt(double t) const override;
    // The direction of curvature; nothing where the curve does not bend.
    std::optional<double2> normalAt(double t) const override;
    std::pair<std::optional<double2>, std::optional<double2>> tangentAndNormalAt(double t) const override;
    std::shared_ptr<std::vector<KeyPoint>> keyPoints() const override;
    // The smallest parameter at which the curve passes through p.
    virtual std::optional<double> parameterAt(double2 const& p) const;

    // --- the kernel curve -------------------------------------------------------
    PK_BCURVE_sf_s toParasolidSF() const;
    static void freeStandardForm(PK_BCURVE_sf_s const& record);
    // A new kernel B-curve of this curve (the caller deletes it), 0 on failure.
    int parasolidCurve() const;
    static Nurbs2D buildFromParasolidStandardForm(PK_BCURVE_sf_s const& record, std::vector<double2> interpolationPoints);
    // The kernel curve stays the caller's.
    static std::shared_ptr<Nurbs2D> makeFromParasolidBCurve(int bcurve);
    // Reparameterises onto [0, 1]; unchanged when the kernel fails.
    void normaliseKnots();

    // --- location and editing ---------------------------------------------------
    // New kernel curves free of self-intersection; the caller deletes them.
    std::vector<int> curvesFromPotentialSelfIntersectingNurbs() const;
    static std::vector<int> curvesFromPotentialSelfIntersectingNurbs(int curve);
    std::optional<double> parameterOnNonSelfintersectingCurvesAt(int curve, double2 const& p) const;
    // One point per vertex, weights divided out; a periodic curve leaves out its repeated start.
    std::vector<double2> controlPointsForSketchEdit() const;

    // --- conversions ------------------------------------------------------------
    static std::optional<Polyline2D> isPolyline(int bcurve);
    static std::shared_ptr<Geometry2D> makeGeometry2DFromParasolidBCurve(int bcurve);
    static std::shared_ptr<Nurbs2D> makeNurbs2DFromEllipse2D(std::shared_ptr<Ellipse2D> const& ellipse);
    static std::shared_ptr<Nurbs2D> makeNurbs2DFromEllipticalArc2D(std::shared_ptr<EllipticalArc2D> arc);

    // --- curves from sketch points ----------------------------------------------
    static std::shared_ptr<Nurbs2D> makeByInterpolation(std::span<const double2> points);
    static std::shared_ptr<Nurbs2D> makeByControlPoints(std::span<const double2> points);
    std::shared_ptr<Nurbs2D> makeByReplacingControlPointsFromSketch(std::span<const double2> points) const;

    // --- trimming and projection ------------------------------------------------
    // The pieces left when the stretch that `other` covers is removed, in this curve's order.
    std::vector<std::shared_ptr<Nurbs2D>> makeNurbsBySutractingNurbs(Nurbs2D const& other) const;
    // A new kernel B-curve over the interval, 0 on failure (silently for a zero-length interval).
    static int makeCurveFromInterval(int curve, PK_INTERVAL_s interval);
    std::optional<double2> projectPointOnNurbs(double2 const& p) const;

protected:
    std::shared_ptr<Geometry2D> copy() const override { return std::make_shared<Nurbs2D>(*this); }
    std::shared_ptr<Geometry2D> reversedGeometry() const override;
    void applyPointMap(PointMap const& map) override;

private:
    std::optional<double2> derivative(double t, int order) const;
    // Moves the curve by the kernel transform of m and the interpolation points by `points`.
    void transformWith(double4x4 const& m, PointMap const& points);
};

}  // namespace zp
