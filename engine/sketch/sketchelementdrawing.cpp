// The sketch's derived data and drawable: regions rebuilt on every redraw, their
// fills, the points where contour pieces end, the curve polylines and the hit test
// of contour curves under the pointer.
#include "engine/atomicdatabase.h"
#include "engine/database.h"
#include "engine/engine.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/parasolidcontour.h"
#include "engine/sketch/sketchelement.h"

#include <cmath>
#include <mutex>

namespace zp {

namespace {

// Builds the sketch's drawable in two parts: the curve polylines, drawn on every rebuild, and the
// regions with their fills, which can be put off. Three flags steer the second part:
// contoursPending says the regions must be computed before they are read, fillsPending that the
// drawable still lacks its fills, and fillsDeferred that completeDrawable must leave them to
// completeDeferredFills. Fills and contour points are read from the contours, so these are
// computed first. Changes to the drawable's geometry are made with its mutex held.
constexpr double kSamePoint = 1e-8;
// Drawn geometry that names nothing pickable.
constexpr ZephanId kNoEntity{uint8_t(255), 65535, 65535};

// The type is left out, so a region's piece still matches the sketch curve it came from.
bool sameElementAndTopology(ZephanId const& a, ZephanId const& b) {
    return a.elementId == b.elementId && a.topologyId == b.topologyId;
}

// Every contour curve in picking order: secondary curves, boundary, then each hole.
template <class F> void forEachContourCurve(Contour const& contour, F&& f) {
    // The order decides picks: contourCurveAt keeps the first hit within a contour, so a secondary
    // curve wins over the boundary.
    for (auto const& curve : contour.secondaryCurves) f(curve);
    for (auto const& curve : contour.curves) f(curve);
    for (auto const& loop : contour.loops)
        for (auto const& curve : loop) f(curve);
}

// The curves that bound a region: its boundary and its holes.
template <class F> void forEachBoundingCurve(Contour const& contour, F&& f) {
    // Secondary curves are left out, so hiding one does not take away the region's fill.
    for (auto const& curve : contour.curves) f(curve);
    for (auto const& loop : contour.loops)
        for (auto const& curve : loop) f(curve);
}

// A region's piece carries its curve's id under another type.
ZephanId asSketchCurveId(ZephanId id) {
    id.type = uint8_t(ZephanId::Type::SketchGeometry);
    return id;
}

bool touchesAny(Contour const& contour, std::set<ZephanId, ZephanIdOrder> const& ids) {
    bool any = false;
    forEachBoundingCurve(contour, [&](std::shared_ptr<Geometry2D> const& curve) {
        if (ids.contains(asSketchCurveId(curve->zephanId))) any = true;
    });
    return any;
}

}  // namespace

void SketchElement::clearContours() { emptyContours(); }

void SketchElement::emptyContours() const {
    // The entries stay in the list after clearing, so a loop over contours can still meet cleared
    // ones.
    for (Contour& contour : contours) contour.clear();
}

void SketchElement::ensureContours() const {
    if (contoursPending) updateContours();
}

std::shared_ptr<std::vector<Contour>> SketchElement::contoursWithId(ZephanId const& id) const {
    // A hidden sketch may have put its regions off; searching before they are computed would miss
    // them.
    ensureContours();
    auto result = std::make_shared<std::vector<Contour>>();
    for (Contour const& contour : contours) {
        if (contour.id == id) {
            result->push_back(contour);
            break;
        }
    }
    return result;
}

void SketchElement::updateContours() const {
    // Lowered before the build, so a build that fails is not tried again at each request, only
    // when a redraw puts the regions off again or updates them.
    contoursPending = false;
    emptyContours();
    if (!geometries.empty()) {
        ParasolidContour builder(workplane, zephanId.elementId);
        // On failure the list keeps its cleared entries, never the regions of the earlier curves.
        if (builder.computeContours(geometries) && builder.contours) contours = std::move(*builder.contours);
    }
    updateContourPoints();
}

void SketchElement::updateContourPoints() const {
    contourPoints.clear();
    // A point counts as known when a curve's key point or an already gathered point lies within
    // kSamePoint, so two pieces meeting at (1, 0) add that corner once, or not at all if it is a
    // key point.
    auto isKnown = [&](double2 p) {
        for (SketchKeyPoint const& entry : keyPoints)
            if (simd::distance(entry.keyPoint.point, p) < kSamePoint) return true;
        for (double2 const& q : contourPoints)
            if (simd::distance(q, p) < kSamePoint) return true;
        return false;
    };
    for (Contour const& contour : contours) {
        forEachContourCurve(contour, [&](std::shared_ptr<Geometry2D> const& curve) {
            if (!curve) return;
            const auto start = curve->pointAt(0.0), end = curve->pointAt(1.0);
            // A whole circle or ellipse starts where it ends: its seam crosses nothing, and
            // would take the clicks meant for the centre of a small one.
            if (start && end && simd::distance(*start, *end) < kSamePoint) return;
            for (auto const& p : {start, end})
                if (p && !isKnown(*p)) contourPoints.push_back(*p);
        });
    }
}

void SketchElement::fillContours(DrawableGeometry& into) const {
    // Only the triangles are cleared, so fills can be added to a drawable that already holds its
    // curves, and a repeated call does not double them.
    into.meshContourTriangles->clear();
    if (!workplane) return;
    // An upper bound: regions skipped below during an edit are counted too.
    std::size_t total = 0;
    for (Contour const& contour : contours) total += contour.triangles.size();
    into.meshContourTriangles->reserve(total);
    const float4 color = Engine::shared().configuration.contourColor;
    auto place = [&](float2 p) {
        return simd::convert<float>((workplane->toWorld * double4(double(p.x), double(p.y), 0, 1)).xyz());
    };
    for (Contour const& contour : contours) {
        if (isEditing && !hiddenGeometryIds.empty() && touchesAny(contour, hiddenGeometryIds)) continue;
        for (ContourTesselatorMeshTriangle const& t : contour.triangles)
            into.append(MeshContourTriangle{place(t.p0), place(t.p1), place(t.p2), color, contour.id});
    }
}

bool SketchElement::boundedOnlyBy(Contour const& contour, std::set<ZephanId, ZephanIdOrder> const& ids) {
    // Starting from true without boundary curves would make an empty region count as bounded by
    // any set. Holes count as well: boundary curves 1 and 2 in the set but hole curve 3 outside it
    // give false.
    bool all = !contour.curves.empty();
    forEachBoundingCurve(contour, [&](std::shared_ptr<Geometry2D> const& curve) {
        if (!ids.contains(asSketchCurveId(curve->zephanId))) all = false;
    });
    return all;
}

void SketchElement::generateVertexBuffers(bool) {
    std::lock_guard lock(drawable->mutex);
    DrawableGeometry& into = *drawable->geometry;
    into.clear();
    // A full redraw ends an earlier deferral; left set, the flag would make completeDrawable skip
    // the fills of a sketch shown later.
    fillsDeferred = false;
    // Regions cost a kernel imprint each; a project opens with many hidden sketches.
    if (!isVisible() && !isEditing) {
        putOffFills();
    } else {
        updateContours();
        fillContours(into);
        fillsPending = false;
    }
    drawCurves(into);
}

void SketchElement::completeDrawable() {
    if (!fillsPending || fillsDeferred) return;
    std::lock_guard lock(drawable->mutex);
    // The regions may have been computed since by contoursWithId or contourCurveAt, which add no
    // fills; that is why regions and fills have separate flags.
    ensureContours();
    fillContours(*drawable->geometry);
    fillsPending = false;
}

void SketchElement::putOffFills() {
    // The old regions and points go at once, as they may no longer fit the curves.
    emptyContours();
    contourPoints.clear();
    // Without curves there is nothing to compute later, so neither flag is raised.
    contoursPending = fillsPending = !geometries.empty();
}

void SketchElement::drawCurvesDeferringFills() {
    std::lock_guard lock(drawable->mutex);
    DrawableGeometry& into = *drawable->geometry;
    into.clear();
    putOffFills();
    // Read after putOffFills has set it: an empty sketch defers nothing, and completeDeferredFills
    // then returns false.
    fillsDeferred = fillsPending;
    drawCurves(into);
}

bool SketchElement::completeDeferredFills() {
    if (!fillsDeferred) return false;
    // Must be lowered before completeDrawable, which returns at once while it is set. If the
    // sketch is hidden, fillsPending stays raised and the fills can still be added later.
    fillsDeferred = false;
    // Hidden meanwhile: its fills wait until it is shown, as any hidden sketch's do.
    if (!isVisible() && !isEditing) return false;
    completeDrawable();
    return true;
}

void SketchElement::drawCurves(DrawableGeometry& into) const {
    if (!workplane) return;
    const ZephanConfiguration settings = Engine::shared().configuration;
    const float4x4 toWorld = simd::convert<float>(workplane->toWorld);
    for (auto const& curve : geometries) {
        // Outside editing the hidden set is ignored and the curve is drawn.
        if (isEditing && hiddenGeometryIds.contains(curve->zephanId)) continue;
        auto points = curve->transformedFlatten3Df(toWorld);
        if (!points || points->empty()) continue;
        std::vector<float3> vertices;
        vertices.reserve(points->size());
        for (float4 const& p : *points) vertices.push_back(p.xyz());
        const bool construction = curve->isConstruction;
        into.append(DrawablePolyline(curve->zephanId,
                                     construction ? settings.sketchConstructionLineColor : settings.sketchColor,
                                     settings.lineWidth,
                                     construction ? DrawablePolyline::Construction : DrawablePolyline::Ordinary,
                                     vertices));

        // A curve shaped by its control points shows them while it can be edited.
        auto nurbs = std::dynamic_pointer_cast<Nurbs2D>(curve);
        if (!isEditing || !nurbs || !nurbs->interpolationPoints.empty()) continue;
        std::vector<float3> polygon;
        // This is toWorld times (x, y, 0, 1) written out: the third column drops out because the
        // points lie in the plane, and the fourth is the plane's origin.
        for (double2 const& p : nurbs->controlPointsForSketchEdit())
            polygon.push_back((toWorld[0] * float(p.x) + toWorld[1] * float(p.y) + toWorld[3]).xyz());
        into.append(DrawablePolyline(kNoEntity, settings.sketchTextColor, settings.lineWidth / 2,
                                     DrawablePolyline::Construction, polygon));
    }
}

void SketchElement::setEditing(bool editing) {
    // Set before the rebuild, which reads it: a hidden sketch gets its regions and fills on
    // entering and goes back to curves alone on leaving.
    isEditing = editing;
    generateVertexBuffers(false);
    if (!editing) return;
    auto& engine = Engine::shared();
    engine.setVisibleWorkplane(workplane);
    if (engine.database)
        engine.database->perform([](std::shared_ptr<Database> const& document) { document->rebuildGPUVertexBuffer(); });
}

void SketchElement::setContoursFromBody(int faceTag) {
    ParasolidContour builder(workplane, zephanId.elementId);
    // On failure both the contours and the curve list stay as they were.
    if (!builder.computeContoursFromBody(faceTag) || !builder.contours) return;
    contours = std::move(*builder.contours);
    adoptContourCurves();
}

void SketchElement::adoptContourCurves() {
    for (Contour const& contour : contours) {
        // assignId writes into the shared curve, so the contour's piece and the sketch's curve are
        // one object with one id. Secondary curves are not adopted.
        for (auto const& curve : contour.curves) addGeometry(assignId(curve));
        for (auto const& loop : contour.loops)
            for (auto const& curve : loop) addGeometry(assignId(curve));
    }
}

std::shared_ptr<Geometry2D> SketchElement::contourCurveAt(ZephanId const& id, double3 rayOrigin, double2 point,
                                                          double tolerance) const {
    if (!workplane) return nullptr;
    ensureContours();
    for (Contour const& contour : contours) {
        std::shared_ptr<Geometry2D> found;
        forEachContourCurve(contour, [&](std::shared_ptr<Geometry2D> const& curve) {
            // The walk cannot be stopped early, so once a curve is found the remaining ones are
            // passed over.
            if (found || !curve || !sameElementAndTopology(curve->zephanId, id)) return;
            if (isCurveHit(curve, *workplane, rayOrigin, point, tolerance)) found = curve;
        });
        if (found) return found;
    }
    return nullptr;
}

bool SketchElement::isCurveHit(std::shared_ptr<Geometry2D> const& curve, Workplane const& workplane,
                               double3 rayOrigin, double2 point, double tolerance) {
    if (!curve) return false;
    // The distance is measured to the flattened curve's straight pieces, not to the exact curve.
    auto flattened = curve->flatten();
    if (!flattened) return false;
    const std::vector<Segment2D> pieces = Polyline2D(flattened).getSegments();
    if (pieces.empty()) return false;

    // Scale the tolerance from the ray origin's depth to the pointer's point on the plane.
    const double4x4 pvm = simd::convert<double>(Engine::shared().projectionViewModelMatrix);
    const double3 onPlane = (workplane.toWorld * double4(point.x, point.y, 0, 1)).xyz();
    const double wOrigin = (pvm * double4(rayOrigin, 1)).w;
    const double wPoint = (pvm * double4(onPlane, 1)).w;
    // In perspective w grows with depth, so a farther point gets a wider tolerance on the plane:
    // 0.1 with w 2 at the origin and 6 at the point becomes 0.3. Equal w leaves it unchanged.
    double scaled = tolerance * wPoint / wOrigin;
    // An origin on the camera plane has no depth to scale from.
    if (!std::isfinite(scaled)) scaled = tolerance;

    for (Segment2D const& piece : pieces) {
        const double2 a = piece.startPoint, b = piece.endPoint, ab = b - a;
        double d;
        // A piece this short is treated as a point, since dividing by its squared length below
        // would give no usable u.
        if (simd::length(ab) < kSamePoint) {
            d = simd::distance(point, (a + b) * 0.5);
        } else {
            // u is the foot of the perpendicular along the piece, 0 at a and 1 at b. With a (0, 0)
            // and b (4, 0), the point (1, 3) gives u 0.25 and distance 3, while (6, 0) gives u
            // 1.5, past the end, and is measured to b as 2.
            const double u = simd::dot(point - a, ab) / simd::length_squared(ab);
            if (u > 1) d = simd::distance(point, b);
            else if (u < 0) d = simd::distance(point, a);
            else d = simd::distance(point, a + ab * u);
        }
        if (d <= scaled) return true;
    }
    return false;
}

}  // namespace zp
