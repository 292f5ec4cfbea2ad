// Camera commands: fitting the view to the model or one element, looking at the
// sketch being edited, the rotation pivot, and the work plane drawn as the grid.
#include "engine/engine.h"

#include "engine/atomicdatabase.h"
#include "engine/geometry3d/geometry3d.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/picking.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"
#include "engine/tools/selection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace zp {
namespace {

float4x4 translation(float3 v) {
    float4x4 m = float4x4::identity();
    m[3] = float4(v, 1.0f);
    return m;
}

float4x4 scaling(float s) {
    float4x4 m = float4x4::identity();
    m[0].x = m[1].y = m[2].z = s;
    return m;
}

float3 centre(BoundingBox const& b) { return (b.min + b.max) * 0.5f; }

bool allFinite(double4x4 const& m) {
    for (int c = 0; c < 4; ++c)
        if (!std::isfinite(m[c].x + m[c].y + m[c].z + m[c].w)) return false;
    return true;
}

// The view to fit from: the camera's turn kept, the model's centre put on its axis
// at a depth the clipping planes keep (its own depth when they keep that) and at
// about the size the fit ends at. Worked out in double precision, so that a camera
// zoomed or moved however far away leaves the fit no numbers that single precision
// cannot tell apart.
float4x4 viewToFitFrom(float4x4 const& projection, float4x4 const& view, float4x4 const& model,
                       BoundingBox const& world) {
    const double4x4 P = simd::convert<double>(projection), V = simd::convert<double>(view),
                    M = simd::convert<double>(model);
    if (!allFinite(P) || !allFinite(V) || !allFinite(M)) return view;
    const double3 c = (M * double4(simd::convert<double>(centre(world)), 1)).xyz();
    const double radius = simd::length(simd::convert<double>(world.max - world.min)) / 2 * simd::length(M[0].xyz());
    const double scale = simd::length(V[0].xyz());
    if (!(scale > 0)) return view;
    const double3 x = V[0].xyz() / scale;
    const double3 y = simd::normalize(V[1].xyz() - x * simd::dot(x, V[1].xyz()));
    const double3 z = simd::cross(x, y) * (simd::dot(simd::cross(x, y), V[2].xyz()) < 0 ? -1.0 : 1.0);
    double depth = (V * double4(c, 1)).z;
    double size;  // the model's radius in view space
    if (P[2].w != 0) {
        // Perspective: visible from z = -near to z = -far.
        const double near = P[3].z / (P[2].z - 1), far = P[3].z / (P[2].z + 1);
        if (!(-depth > 4 * near && -depth < far / 4)) depth = -std::sqrt(near * far);
        size = 0.25 * -depth;
    } else {
        // Orthographic: depth 0 to 1 over the visible z.
        const double z0 = -P[3].z / P[2].z, z1 = (1 - P[3].z) / P[2].z;
        const double lo = std::min(z0, z1), hi = std::max(z0, z1);
        size = 0.5 / std::fabs(P[1].y);
        if (!(depth > lo + 2 * size && depth < hi - 2 * size)) depth = (lo + hi) / 2;
    }
    const double k = radius > 0 ? size / radius : scale;
    double4x4 result = double4x4::identity();
    result[0] = double4(x * k, 0);
    result[1] = double4(y * k, 0);
    result[2] = double4(z * k, 0);
    result[3] = double4(double3{0, 0, depth} - (x * c.x + y * c.y + z * c.z) * k, 1);
    if (!allFinite(result)) return view;
    return simd::convert<float>(result);
}

}  // namespace

void Engine::zoomToFit() {
    if (!database) return;
    auto document = database;
    zoomToFitBox([document](float4x4 const& m) {
        return document->perform([&](std::shared_ptr<Database> const& db) { return db->visibleBoundingBox(m); });
    });
}

void Engine::zoomToFitElement(ZephanId const& id) {
    if (!database) return;
    auto document = database;
    zoomToFitBox([document, id](float4x4 const& m) {
        return document->perform(
            [&](std::shared_ptr<Database> const& db) { return db->elementVisibleBoundingBox(id, m); });
    });
}

void Engine::zoomToFitBox(BoxUnderTransform const& box) {
    const float4x4 P = projectionMatrix;
    const float4x4 M = modelMatrix;
    float4x4 V = viewMatrix;
    const float w = viewPort.x, h = viewPort.y;
    const float left = viewPortSafeOffset.x, top = viewPortSafeOffset.y;
    const float right = viewPortSafeFarOffset.x, bottom = viewPortSafeFarOffset.y;
    // Where the middle of the free part lies in clip space, and how much of the view it leaves.
    const float freeCentreX = (left - right) / w, freeCentreY = (bottom - top) / h;
    const float freeWidth = (w - left - right) / w, freeHeight = (h - top - bottom) / h;

    const auto world = box(float4x4::identity());
    if (!world) return;
    const float3 c = centre(*world);
    V = viewToFitFrom(P, V, M, *world);
    const auto initial = box(P * V * M);
    if (!initial) return;

    // Make the model far smaller than the view first.
    const float3 m0 = centre(*initial);
    if (std::fabs(m0.x) > 1 || std::fabs(m0.y) > 1)
        V = V * scaling(0.001f);
    else
        V = V * translation(c) * scaling(0.001f) * translation(-c);

    const float target = 2.0f * (std::min(freeWidth, freeHeight) - 0.1f);
    const float4x4 inverseProjection = simd::inverse(P);
    float3 previous{FLT_MAX, FLT_MAX, FLT_MAX};
    for (int iteration = 0; iteration < 20; ++iteration) {
        auto b = box(P * V * M);
        if (!b) return;
        const float3 m = centre(*b);
        float4 e = inverseProjection * float4(m.x - freeCentreX, m.y - freeCentreY, m.z, 1.0f);
        e = e / e.w;
        if (simd::length(e.xyz() - previous) < 1e-5f) break;
        previous = e.xyz();
        V = translation({-e.x, -e.y, 0}) * V;

        b = box(P * V * M);
        if (!b) return;
        const float extent = std::max(b->max.x - b->min.x, b->max.y - b->min.y);
        // A point, or a segment seen end-on, has nothing to scale: only recentre.
        if (!(extent > 1e-12f) || !std::isfinite(extent)) continue;
        const float s = target / extent;
        V = V * translation(c) * scaling(s) * translation(-c);
    }
    bridge->setProjectionMatrix(P, V, M, true);
}

void Engine::setViewNormalToSketch() {
    auto tool = std::dynamic_pointer_cast<SketchInputManager>(inputManager);
    if (!tool || !tool->sketch || !tool->sketch->workplane) return;
    // Centred on what the sketch holds (a face's sketch holds the face's outline), not on
    // its plane's origin, which may lie far from both.
    const Workplane& plane = *tool->sketch->workplane;
    const ZephanId id = tool->sketch->zephanId;
    const auto box = database->perform([&](std::shared_ptr<Database> const& db) {
        return db->elementVisibleBoundingBox(id, float4x4::identity());
    });
    const double2 middle = box ? mapIntoWorkplane(simd::convert<double>(centre(*box)), plane) : double2{0, 0};
    bridge->setViewFromWorkplane(tool->sketch->workplane, middle);
    selection->clear();
}

double3 Engine::getViewManipulationCenter() {
    if (!pivotNeedsUpdate) return viewManipulationCenter;
    if (lastPointerMove) {
        const double3 o = lastPointerMove->rayOrigin;
        const double3 d = lastPointerMove->rayDirection;
        const double3 n = visibleWorkplane.normal;
        const double3 q = visibleWorkplane.origin;
        const double along = simd::dot(n, d);
        viewManipulationCenter = std::fabs(along) < 2.220446049250313e-16 ? q : o + d * (simd::dot(n, q - o) / along);
    }
    if (centerOfBodies) {
        const float4 p = projectionViewModelMatrix * float4(simd::convert<float>(*centerOfBodies), 1.0f);
        if (p.w > 0 && std::fabs(p.x / p.w) <= 0.5f && std::fabs(p.y / p.w) <= 0.5f && p.z / p.w >= 0 &&
            p.z / p.w <= 1)
            viewManipulationCenter = *centerOfBodies;
    }
    if (lastPointerMove) {
        if (auto hit = kernel->nearestPointOnAllBodies(*lastPointerMove, 5000.0)) {
            viewManipulationCenter = *hit;
            pivotNeedsUpdate = false;
            const double3 o = lastPointerMove->rayOrigin;
            if (auto s = nearestPointOnAllVisibleSketches(); s && simd::distance(o, *s) < simd::distance(o, *hit))
                viewManipulationCenter = *s;
            return viewManipulationCenter;
        }
    }
    if (auto s = nearestPointOnAllVisibleSketches()) {
        viewManipulationCenter = *s;
        pivotNeedsUpdate = false;
    }
    return viewManipulationCenter;
}

std::optional<double3> Engine::nearestPointOnAllVisibleSketches() {
    if (!lastPointerMove || !database) return std::nullopt;
    auto ids = database->perform([](std::shared_ptr<Database> const& db) { return db->getAllVisibleSketch(); });
    std::vector<std::vector<float3>> polylines;
    for (auto const& id : *ids) {
        auto lines = database->perform([&](std::shared_ptr<Database> const& db) { return db->elementVisiblePolylines(id); });
        if (lines) polylines.insert(polylines.end(), lines->begin(), lines->end());
    }
    const double3 o = lastPointerMove->rayOrigin;
    const double3 d = lastPointerMove->rayDirection;
    std::optional<double3> best;
    double bestDistance = 0;
    for (auto const& points : polylines) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const double3 q = closestPointOnSegmentToRay(o, d, simd::convert<double>(points[i]),
                                                         simd::convert<double>(points[i + 1]));
            const double distance = simd::length(simd::cross(o - q, d)) / simd::length(d);
            if (!best || distance < bestDistance) {
                best = q;
                bestDistance = distance;
            }
        }
    }
    return best;
}

void Engine::setVisibleWorkplane(std::shared_ptr<Workplane> const& workplane) {
    visibleWorkplane = workplane ? *workplane : Workplane(double3{}, double3{1, 0, 0}, double3{0, 1, 0});
    bridge->setWorkplane(visibleWorkplane, configuration.gridColor);
    dispatchOnMainQueue([] {
        auto& engine = Engine::shared();
        if (!engine.database) return;
        engine.database->perform([](std::shared_ptr<Database> const& db) { db->updateDefaultPlanes(); });
    });
}

}  // namespace zp
