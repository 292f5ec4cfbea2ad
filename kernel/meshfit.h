// Analytic surfaces fitted to the positions of a smooth mesh region: least squares
// first, then accepted only when no position lies farther than the tolerance.
#pragma once

#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <optional>
#include <vector>

namespace mk {

enum class FitKind { plane, cylinder, cone, sphere };

struct SurfaceFit {
    FitKind kind = FitKind::plane;
    // Plane: origin and normal along the region's facets. Cylinder and cone: the axis
    // (a cone widens along it, its location on the axis where the radius is `radius`).
    // Sphere: the centre.
    gp_Ax3 frame;
    double radius = 0;
    double semiAngle = 0;  // cone
};

// How far points lie from the fitted surface.
class SurfaceDistance {
public:
    explicit SurfaceDistance(const SurfaceFit& fit);
    double operator()(const gp_Pnt& p) const;

private:
    SurfaceFit fit;
    double slope = 0, cosine = 1;  // cone
};

// `areaNormals`: per facet, its normal times its area (any positive multiple).
// Tried in the order plane, cylinder, cone, sphere.
std::optional<SurfaceFit> fitSurface(const std::vector<gp_Pnt>& points, const std::vector<gp_Vec>& areaNormals,
                                     double tolerance);

// The fit fitSurface gives when that is a cylinder, and none otherwise.
std::optional<SurfaceFit> fitSurfaceIfCylinder(const std::vector<gp_Pnt>& points, const std::vector<gp_Vec>& areaNormals,
                                                double tolerance);

}  // namespace mk
