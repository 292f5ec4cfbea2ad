// Snapping a pointer ray to the sketch: grid node, curve crossings, key points,
// the nearest point of a curve and alignment guides, by fixed priorities.
#include "engine/engine.h"
#include "engine/geometry2d/line2d.h"
#include "engine/geometry2d/intersection2d.h"
#include "engine/geometry2d/vector2d.h"
#include "engine/sketch/inputsubmodemanager.h"
#include "engine/sketch/sketchconstants.h"
#include "engine/sketch/sketchelement.h"

#include <cmath>
#include <map>

namespace zp {

namespace {

// Priorities of the candidates: the highest present wins.
constexpr uint8_t kFree = 0, kAlignment = 5, kOnCurve = 10, kKeyPoint = 15, kCrossing = 20;

bool parallelToAxis(double2 d) {
    return std::abs(std::abs(d.x) - 1) < 1e-7 || std::abs(std::abs(d.y) - 1) < 1e-7;
}

}  // namespace

std::optional<double2> InputSubModeManager::planeHit(TouchEvent const& event) const {
    if (!sketch || !sketch->workplane) return std::nullopt;
    const double3 n = workplane.normal, r = event.rayDirection;
    const double a = simd::dot(n, r);
    if (!(std::abs(a) >= 2.220446049250313e-16)) return std::nullopt;
    const double t = simd::dot(n, workplane.origin - event.rayOrigin) / a;
    const double2 h = toPlane(event.rayOrigin + r * t);
    if (!isFinite(h)) return std::nullopt;
    return h;
}

std::vector<SketchKeyPoint> InputSubModeManager::keyPointsNearRay(TouchEvent const& event,
                                                                  std::vector<SketchKeyPoint> const& list) const {
    std::vector<SketchKeyPoint> found;
    for (SketchKeyPoint const& entry : list)
        if (zp::isNearRay(event, toWorld(entry.keyPoint.point))) found.push_back(entry);
    return found;
}

std::vector<double2> InputSubModeManager::contourPointsNearRay(TouchEvent const& event) const {
    std::vector<double2> found;
    if (!sketch) return found;
    for (double2 p : sketch->contourPoints)
        if (zp::isNearRay(event, toWorld(p))) found.push_back(p);
    return found;
}

std::optional<SketchSnap> InputSubModeManager::snapPoint(TouchEvent const& event) const {
    auto h = planeHit(event);
    if (!h) return std::nullopt;
    std::map<uint8_t, SketchSnap> candidates;
    candidates[kFree] = SketchSnap{SketchSnap::Free, gridSnapped(*h)};

    std::vector<SketchKeyPoint> keys = sketch->keyPoints;
    // The shape's own first point comes last so that it wins: a polyline closes exactly.
    if (points.placedCount() >= 2) {
        KeyPoint first;
        first.kind = KeyPoint::Kind::StartPoint;
        first.point = points.points.front();
        keys.push_back(SketchKeyPoint{kSketchNoEntity, first});
    }
    for (SketchKeyPoint const& entry : keyPointsNearRay(event, keys)) {
        SketchSnap s{SketchSnap::KeyPoint, entry.keyPoint.point};
        s.tangent = entry.keyPoint.tangent;
        s.normal = entry.keyPoint.normal;
        s.curveId = entry.geometryId;
        candidates[kKeyPoint] = s;
    }
    for (double2 p : contourPointsNearRay(event)) candidates[kCrossing] = SketchSnap{SketchSnap::Intersection, p};

    for (Picking::PickResult const& pick : pickSketch(event)) {
        if (pick.zephanId.type != uint8_t(ZephanId::Type::SketchGeometry)) continue;
        auto curve = sketch->geometryWithId(pick.zephanId);
        if (!curve) break;
        const double2 hit = toPlane(pick.point);
        double2 point = hit;
        if (auto q = closestPointOnCurve(curve, gridSnapped(hit))) {
            point = *q;
            const double2 g = gridSnapped(*q);
            if (simd::distance(g, *q) < kSketchSamePoint) point = g;
        }
        SketchSnap s{SketchSnap::OnCurve, point};
        s.curveId = pick.zephanId;
        candidates[kOnCurve] = s;
        break;
    }
    if (auto aligned = alignmentSnap(event, *h)) candidates[kAlignment] = *aligned;
    return candidates.rbegin()->second;
}

std::optional<SketchSnap> InputSubModeManager::alignmentSnap(TouchEvent const& event, double2 h) const {
    struct Guide {
        double3 direction;  // world, unit
        double2 planeDirection;
        bool axis;
    };
    std::map<double, SketchSnap> byDistance;
    const double3 r = event.rayDirection;
    const double rayLength = simd::length(r);
    if (!(rayLength > 0)) return std::nullopt;
    const double3 u = r / rayLength;
    for (SketchSnap const& remembered : rememberedKeyPoints) {
        const double2 P = remembered.point;
        const double3 P3 = toWorld(P);
        std::vector<Guide> guides;
        for (auto const& along : {remembered.tangent, remembered.normal}) {
            if (!along) continue;
            auto d = unitOrNothing(*along);
            if (!d || parallelToAxis(*d)) continue;
            const double3 D = (workplane.toWorld * double4(d->x, d->y, 0, 0)).xyz();
            guides.push_back({simd::normalize(D), *d, false});
        }
        guides.push_back({workplane.xAxis, {1, 0}, true});
        guides.push_back({workplane.yAxis, {0, 1}, true});

        for (Guide const& guide : guides) {
            const float3 uf = simd::convert<float>(u), Df = simd::convert<float>(guide.direction);
            const float3 wf = simd::convert<float>(event.rayOrigin - P3);
            const float uu = simd::dot(uf, uf), DD = simd::dot(Df, Df), Du = simd::dot(Df, uf);
            const float k = uu * DD - Du * Du;
            double s;
            if (std::abs(k) >= 1e-6f)
                s = double((uu * simd::dot(Df, wf) - Du * simd::dot(uf, wf)) / k);
            else
                s = simd::dot(guide.direction, event.rayOrigin - P3) / simd::dot(guide.direction, guide.direction);
            const double3 Q = P3 + guide.direction * s;
            if (!zp::isNearRay(event, Q)) continue;
            SketchSnap snap{SketchSnap::Alignment, toPlane(Q)};
            snap.guideFrom = P;
            snap.guideDirection = guide.planeDirection;
            if (guide.axis) {
                // Stay on the guide: only a grid node on it is taken.
                const double2 g = gridSnapped(snap.point);
                auto toGrid = unitOrNothing(g - snap.point);
                if (!toGrid || std::abs(std::abs(simd::dot(*toGrid, guide.planeDirection)) - 1) < 1e-7)
                    snap.point = g;
            }
            byDistance[distanceToRay(event, Q)] = snap;
        }
    }
    if (byDistance.empty()) return std::nullopt;
    if (byDistance.size() >= 2) {
        auto it = byDistance.begin();
        SketchSnap const& nearest = it->second;
        SketchSnap const& second = (++it)->second;
        auto crossing = intersectLine2DLine2D(Line2D(nearest.point, *nearest.guideDirection),
                                              Line2D(second.point, *second.guideDirection));
        if (crossing && simd::distance(*crossing, h) < 5 * Engine::shared().grid.step) {
            SketchSnap snap{SketchSnap::Intersection, *crossing};
            snap.guideFrom = nearest.guideFrom;
            snap.secondGuideFrom = second.guideFrom;
            return snap;
        }
    }
    return byDistance.begin()->second;
}

}  // namespace zp
