// The shape a dragged curve takes in the default sub-mode, by its class: key-point
// drags move that point, drags on the curve resize circles, arcs and ellipses and
// move segments and free-form curves; single round edits show their dimensions.
#include "engine/sketch/defaultsubmodemanager.h"

#include "engine/element.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/sketch/sketchconstants.h"
#include "engine/sketch/sketchcurvegenerators.h"
#include "engine/sketch/sketchpolylinegenerator.h"

#include <cmath>
#include <numbers>

namespace zp {

namespace {

// Points nearer than kSketchSamePoint count as one. Grabbed key points are recognised by this
// test, not by exact equality.
bool same(double2 a, double2 b) { return simd::distance(a, b) < kSketchSamePoint; }

// A zero vector stays zero, where a plain division would give NaN.
double2 unit(double2 v) {
    const double l = simd::length(v);
    return l > 0 ? v / l : double2{0, 0};
}

// Counterclockwise for a positive angle, in radians.
double2 rotated(double2 v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Zero counts as positive, so a factor made from this never cancels a drag.
double signOf(double v) { return v < 0 ? -1.0 : 1.0; }

// The dragged key point of a curve at k: the kind it has there, if any.
std::optional<KeyPoint::Kind> keyPointKindAt(Geometry2D const& curve, double2 k) {
    // The first key point close enough to k wins, so the order of keyPoints() decides between
    // coinciding ones.
    auto keys = curve.keyPoints();
    if (!keys) return std::nullopt;
    for (KeyPoint const& key : *keys)
        if (same(key.point, k)) return key.kind;
    return std::nullopt;
}

}  // namespace

// Takes the points in the order the generator expects its input: the last becomes the live point,
// the others are placed. The generator is kept in editGenerator only if it draws a preview.
void DefaultSubModeManager::setUpEditGenerator(std::unique_ptr<SketchElementGenerator> generator,
                                               std::vector<double2> const& shape) {
    dimensionOverlay->clear();
    points.clear();
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty shape.
    for (std::size_t i = 0; i + 1 < shape.size(); ++i) points.place(shape[i]);
    if (!shape.empty()) points.setLivePoint(shape.back());
    auto preview = generator->drawPreview(points, workplane.toWorld);
    if (!preview) return;
    editGenerator = std::move(generator);
    refreshValueFields();
    dimensionOverlay->append(preview);
}

// Builds a new curve and leaves the original unchanged. The drag leads to p, starting from the
// grabbed key point k or from the hit h on the curve; a pick takes precedence over a key point.
// Null means that this drag does not edit this curve. With single set, the dimension overlay may
// be refreshed as well.
std::shared_ptr<Geometry2D> DefaultSubModeManager::editCurve(std::shared_ptr<Geometry2D> const& original, double2 p,
                                                             bool single,
                                                             std::optional<Picking::PickResult> const& pick) {
    const bool keyDrag = dragKeyPoint.has_value() && !pick;
    const double2 k = dragKeyPoint ? dragKeyPoint->point : double2{0, 0};
    const std::optional<double2> h = pick ? std::optional<double2>(toPlane(pick->point)) : std::nullopt;
    std::shared_ptr<Geometry2D> result;

    if (auto circle = std::dynamic_pointer_cast<Circle2D>(original)) {
        if (!single || keyDrag) {
            result = std::make_shared<Circle2D>(p, circle->radius);
        } else if (h) {
            // The circle is made to pass through p: with the centre at (0, 0) and p at (3, 4) the
            // radius becomes 5.
            result = std::make_shared<Circle2D>(circle->center, simd::distance(circle->center, p));
            setUpEditGenerator(std::make_unique<SketchCircleGenerator>(sketch_field::Diameter), {circle->center, p});
        }
    } else if (auto segment = std::dynamic_pointer_cast<Segment2D>(original)) {
        double2 s = segment->startPoint, e = segment->endPoint;
        if (keyDrag) {
            // No key point at k is treated as a control point, which ends in the default case: the
            // segment is not edited.
            switch (keyPointKindAt(*segment, k).value_or(KeyPoint::Kind::ControlPoint)) {
            case KeyPoint::Kind::EndPoint: e = p; break;
            case KeyPoint::Kind::StartPoint: s = p; break;
            case KeyPoint::Kind::MidPoint:
                // Both ends take the same displacement, so length and direction stay.
                s = s + (p - k);
                e = e + (p - k);
                break;
            default: return nullptr;
            }
        } else if (h) {
            s = s + (p - *h);
            e = e + (p - *h);
        } else {
            return nullptr;
        }
        result = std::make_shared<Segment2D>(s, e);
        if (single) {
            // Uses its own points and generator instead of setUpEditGenerator, so a segment edit
            // draws dimensions without touching the members points and editGenerator.
            dimensionOverlay->clear();
            SketchInputPoints shape;
            shape.place(s);
            shape.setLivePoint(e);
            SketchPolylineGenerator dimensions(sketch_field::Length, sketch_field::Angle);
            if (auto preview = dimensions.drawPreview(shape, workplane.toWorld)) dimensionOverlay->append(preview);
        }
    } else if (auto nurbs = std::dynamic_pointer_cast<Nurbs2D>(original)) {
        // A curve that has interpolation points is edited and rebuilt through them, any other
        // through its control points.
        const bool throughPoints = !nurbs->interpolationPoints.empty();
        std::vector<double2> working = throughPoints ? nurbs->interpolationPoints : nurbs->controlPointsForSketchEdit();
        if (keyDrag) {
            // Moves every point lying at k, so a curve whose first and last points coincide there
            // stays closed.
            for (double2& q : working)
                if (same(q, k)) q = p;
        } else if (h) {
            for (double2& q : working) q = q + (p - *h);
        } else {
            return nullptr;
        }
        if (throughPoints)
            result = Nurbs2D::makeByInterpolation(working);
        else
            result = nurbs->makeByReplacingControlPointsFromSketch(working);
    } else if (auto arc = std::dynamic_pointer_cast<Arc2D>(original)) {
        const double2 c = arc->center, a = arc->startPoint, b = arc->endPoint;
        const double r = arc->radius;
        std::shared_ptr<Arc2D> made;
        if (keyDrag) {
            if (same(c, k)) {
                made = std::make_shared<Arc2D>(c + (p - k), r, a + (p - k), b + (p - k));
            } else if (same(a, k) || same(b, k)) {
                const double2 start = same(a, k) ? p : a;
                const double2 end = same(a, k) ? b : p;
                // Once the ends meet, the arc becomes a full circle. This sets result and not
                // made, so the arc steps below are skipped.
                if (same(start, end)) {
                    result = std::make_shared<Circle2D>(c, r);
                } else if (simd::distance(start, end) <= 2 * r) {
                    // Two points share a circle of radius r only up to a distance of 2r. Of the
                    // arcs that fit, the one running from start to end on the same side of a half
                    // turn as before is taken. For a former sweep of 90 degrees, a candidate of 80
                    // gives a positive product and passes, its counterpart of 280 a negative one.
                    // The small slack lets half turns through despite rounding.
                    const double sweep = arc->arcAngle();
                    for (Arc2D const& candidate : Arc2D::arcs2PointsAndRadius(start, end, r))
                        if (same(candidate.startPoint, start) &&
                            (sweep - std::numbers::pi) * (candidate.arcAngle() - std::numbers::pi) > -1e-11) {
                            made = std::make_shared<Arc2D>(candidate);
                            break;
                        }
                } else {
                    // The ends are too far apart for r, so they become the diameter of a half
                    // circle: with r = 5 and a distance of 12 the radius grows to 6.
                    auto halves = Arc2D::arcs2PointsAndAngle(start, end, std::numbers::pi);
                    if (!halves.empty()) made = std::make_shared<Arc2D>(halves.front());
                }
            }
        } else if (h) {
            const double2 u = unit(*h - c);
            // The radius changes by the pointer's travel along the direction of the hit, so a hit
            // slightly off the arc causes no jump: with r = 5, a hit at 5.1 and p projected to 7.1
            // give 7. Centre and end directions stay, and so does the sweep.
            const double radius = std::abs(r + simd::dot(p - c, u) - simd::distance(*h, c));
            made = std::make_shared<Arc2D>(c, radius, c + unit(a - c) * radius, c + unit(b - c) * radius);
        }
        if (made) {
            // None of the constructions above is given this flag, so it is copied here for all of
            // them.
            made->isReversed = arc->isReversed;
            result = made;
            if (single)
                if (auto middle = made->pointAt(0.5))
                    setUpEditGenerator(std::make_unique<SketchArcGenerator>(sketch_field::Radius, sketch_field::ArcAngle),
                                       {made->startPoint, made->endPoint, *middle});
        }
    } else if (auto ellipse = std::dynamic_pointer_cast<Ellipse2D>(original)) {
        const double2 c = ellipse->center;
        const double t = ellipse->rotationAngle;
        if (keyDrag) {
            // Of an ellipse's key points only the centre can be dragged.
            if (!same(c, k)) return nullptr;
            result = std::make_shared<Ellipse2D>(c + (p - k), ellipse->semiMajorAxis, ellipse->semiMinorAxis, t);
        } else if (h) {
            // Turned back by the ellipse's rotation, so that x and y run along its two axes.
            const double2 hl = rotated(*h - c, -t), pl = rotated(p - c, -t);
            const double2 axes{ellipse->semiMajorAxis, ellipse->semiMinorAxis};
            const double2 d = pl - hl;
            // The sign makes an outward drag grow the axis on either side: with a semi-axis of 4,
            // a hit at x = -4 and a move of -1 give 5.
            const double first = std::abs(signOf(hl.x) * d.x + axes.x);
            const double second = std::abs(signOf(hl.y) * d.y + axes.y);
            result = std::make_shared<Ellipse2D>(c, first, second, t);
            if (single)
                setUpEditGenerator(std::make_unique<SketchEllipseGenerator>(sketch_field::FirstAxis,
                                                                            sketch_field::SecondAxis),
                                   {c, c + double2{std::cos(t), std::sin(t)} * first,
                                    c + double2{-std::sin(t), std::cos(t)} * second});
        }
    }
    // Reached with no result for a curve class not handled above or when no arc could be made.
    if (!result) return nullptr;
    // The new curve takes over the original's id and construction flag, as the geometry
    // constructors above are not given them.
    result->zephanId = original->zephanId;
    result->isConstruction = original->isConstruction;
    return result;
}

}  // namespace zp
