// Curves through points and by control points: closing on the first point ends
// them, previews show the points (and the control polygon), drags continue curves.
#include "engine/sketch/sketchnurbsgenerators.h"

#include "engine/engine.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/sketch/sketchconstants.h"

#include <algorithm>

namespace zp {

namespace {

// Builds NURBS curves from entered points; curveOf is the step that decides whether the points are
// interpolated or used as control points. The preview polyline and the finished geometry both go
// through it, so from three points on they show the same curve. For a drag, endList recovers the
// points of an existing curve and pointsForDrag extends them by the release point.
bool same(double2 a, double2 b) { return simd::distance(a, b) < kSketchSamePoint; }

// Sketch points lie at z = 0 of the sketch's own frame. Narrowing to float comes after the
// transform, so the multiplication keeps double precision.
float3 onPlane(double4x4 const& toWorld, double2 p) {
    return simd::convert<float>((toWorld * double4(p.x, p.y, 0, 1)).xyz());
}

void addPointSymbols(DrawableGeometry& into, double4x4 const& toWorld, std::vector<double2> const& points) {
    for (double2 p : points) into.append(MeshSymbolVertex{onPlane(toWorld, p), 2});
}

}  // namespace

std::vector<double2> SketchFreeFormGenerator::endList(std::shared_ptr<Geometry2D> const& curve) {
    auto nurbs = std::dynamic_pointer_cast<Nurbs2D>(curve);
    if (!nurbs) return {};
    // Interpolation points take precedence; control points serve only a curve that has none.
    if (!nurbs->interpolationPoints.empty()) return nurbs->interpolationPoints;
    return nurbs->controlPointsForSketchEdit();
}

std::shared_ptr<Polyline2D> SketchFreeFormGenerator::previewPolyline(SketchInputPoints const& points) const {
    auto const& p = points.points;
    // Fewer than three points, a failed curve or an empty flattening all fall back to straight
    // lines between the points.
    if (p.size() >= 3)
        if (auto curve = curveOf(p))
            if (auto flattened = curve->flatten(); flattened && !flattened->empty())
                return std::make_shared<Polyline2D>(flattened);
    return std::make_shared<Polyline2D>(p);
}

// Four entries are three points plus a return to the first: A, B, C, A ends the curve, A, B, A
// does not. The live point counts as an entry.
bool SketchFreeFormGenerator::hasEnoughPoints(SketchInputPoints const& points) const {
    auto const& p = points.points;
    return p.size() >= 4 && same(p.front(), p.back());
}

std::shared_ptr<Geometry2D> SketchFreeFormGenerator::makeGeometry(SketchInputPoints const& points) const {
    if (points.points.size() < 2) return nullptr;
    return curveOf(points.points);
}

std::vector<double2> SketchFreeFormGenerator::pointsForDrag(std::shared_ptr<Geometry2D> const& curve, double2 press,
                                                            double2 release) const {
    std::vector<double2> list = endList(curve);
    if (!list.empty()) {
        if (same(press, list.back())) {
            list.push_back(release);
            return list;
        }
        // The list must end at the pressed point before it can grow. For A, B, C pressed at A and
        // released at D, the result is C, B, A, D. The back is tested first, so a closed curve
        // grows from its back.
        if (same(press, list.front())) {
            std::reverse(list.begin(), list.end());
            list.push_back(release);
            return list;
        }
    }
    // Reached for other geometry or a press away from both ends: the drag starts a new two-point
    // curve.
    return {press, release};
}

bool SketchFreeFormGenerator::touchesCurveEnd(std::shared_ptr<Geometry2D> const& curve, double2 point) const {
    auto list = endList(curve);
    return !list.empty() && (same(point, list.front()) || same(point, list.back()));
}

std::shared_ptr<Nurbs2D> SketchNurbsGenerator::curveOf(std::vector<double2> const& points) const {
    return Nurbs2D::makeByInterpolation(points);
}

std::shared_ptr<DrawableGeometry> SketchNurbsGenerator::drawPreview(SketchInputPoints const& points,
                                                                    double4x4 const& toWorld) const {
    auto const& p = points.points;
    // Once the last point meets the first, the symbols are no longer drawn.
    if (p.size() < 3 || same(p.front(), p.back())) return nullptr;
    auto drawable = std::make_shared<DrawableGeometry>();
    addPointSymbols(*drawable, toWorld, p);
    return drawable;
}

std::shared_ptr<Nurbs2D> SketchNurbsCtrlPntsGenerator::curveOf(std::vector<double2> const& points) const {
    return Nurbs2D::makeByControlPoints(points);
}

std::shared_ptr<DrawableGeometry> SketchNurbsCtrlPntsGenerator::drawPreview(SketchInputPoints const& points,
                                                                            double4x4 const& toWorld) const {
    auto const& p = points.points;
    if (p.size() < 3) return nullptr;
    auto drawable = std::make_shared<DrawableGeometry>();
    std::vector<float3> polygon;
    for (double2 q : p) polygon.push_back(onPlane(toWorld, q));
    auto const& settings = Engine::shared().configuration;
    // The polygon carries kSketchNoEntity, which pickSketch passes over, so it cannot be hit in
    // place of a curve.
    drawable->append(DrawablePolyline(kSketchNoEntity, settings.sketchTextColor, settings.lineWidth * 0.5f,
                                      DrawablePolyline::Construction, polygon));
    addPointSymbols(*drawable, toWorld, p);
    return drawable;
}

}  // namespace zp
