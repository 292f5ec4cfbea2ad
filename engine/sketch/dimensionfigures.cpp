// Dimension lines, arrowheads and arcs of the live dimensions.
#include "engine/sketch/dimensionfigures.h"

#include "engine/engine.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/intersection2d.h"
#include "engine/geometry2d/vector2d.h"
#include "engine/sketch/sketchconstants.h"
#include "engine/sketch/sketchelementgenerator.h"

#include <cmath>
#include <numbers>

namespace zp {

namespace {

// Builds the lines and arrowheads of dimensions from points in the sketch plane and appends them
// to the caller's drawable in world coordinates. The offset, radial and angular figures all send
// their lines through addDimensionPolyline and add arrowheads separately. The parameter t scales
// offsets and arrowheads.
constexpr double kHalfPi = std::numbers::pi / 2;

double directionAngle(double2 from, double2 to) { return std::atan2(to.y - from.y, to.x - from.x); }

}  // namespace

float4 dimensionColor() { return Engine::shared().configuration.sketchConstructionColor; }

void addDimensionPolyline(DrawableGeometry& into, double4x4 const& toWorld, std::vector<double2> const& points,
                          float4 color) {
    std::vector<float3> vertices;
    vertices.reserve(points.size());
    // The mapping is done in double precision and rounded to float at the end, which loses less
    // for planes far from the origin.
    for (double2 p : points) vertices.push_back(simd::convert<float>((toWorld * double4(p.x, p.y, 0, 1)).xyz()));
    into.append(DrawablePolyline(kSketchNoEntity, color, Engine::shared().configuration.lineWidth,
                                 DrawablePolyline::Ordinary, vertices));
}

void addOffsetDimension(DrawableGeometry& into, double4x4 const& toWorld, double2 a, double2 b, float t) {
    auto direction = unitOrNothing(b - a);
    // Two points in the same place give no direction, so nothing is drawn.
    if (!direction) return;
    double2 u = *direction;
    // Flipping a leftward direction puts the dimension on the same side whichever end comes first.
    // With t = 0.1, the points (0, 0) and (4, 0) give e = (0, 1) in either order.
    if (u.x < 0) u = -u;
    const double2 e = turnedLeft(u) * (10.0 * t);
    addDimensionPolyline(into, toWorld, {a, a + e, b + e, b}, dimensionColor());
    const double theta = directionAngle(a, b);
    // The angle is the direction from the tip back along the line, less a quarter turn. At b that
    // direction is theta plus a half turn, hence the plus sign there.
    into.append(SketchElementGenerator::makeArrowhead(toWorld, a + e, theta - kHalfPi, t));
    into.append(SketchElementGenerator::makeArrowhead(toWorld, b + e, theta + kHalfPi, t));
}

void addRadialLine(DrawableGeometry& into, double4x4 const& toWorld, double2 centre, double2 p, float t) {
    addDimensionPolyline(into, toWorld, {p, centre}, dimensionColor());
    into.append(SketchElementGenerator::makeArrowhead(toWorld, p, directionAngle(p, centre) - kHalfPi, t));
}

void addAngularDimension(DrawableGeometry& into, double4x4 const& toWorld, double2 vertex, double2 a, double2 b,
                         double r, float t) {
    // The directions a and b must have unit length for r to be the radius.
    const double2 start = vertex + a * r, end = vertex + b * r;
    Arc2D arc(vertex, simd::distance(start, vertex), start, end);
    if (auto points = arc.flatten(); points && points->size() > 1)
        addDimensionPolyline(into, toWorld, *points, dimensionColor());
    // Each arrowhead lies along the arc: its base where a small circle round its tip meets the arc.
    const double small = 5.0 * t;
    // The intersection is a share of a full turn round the small circle, so 0.25 means a quarter
    // turn. An arc too short to meet the circle gets no arrowhead.
    if (auto at = intersectCircle2DArc2D(Circle2D(start, small), arc); at && !at->empty())
        into.append(SketchElementGenerator::makeArrowhead(toWorld, start, at->front() * kTwoPi - kHalfPi, t));
    if (auto at = intersectCircle2DArc2D(Circle2D(end, small), arc); at && !at->empty())
        into.append(SketchElementGenerator::makeArrowhead(toWorld, end, at->back() * kTwoPi - kHalfPi, t));
}

}  // namespace zp
