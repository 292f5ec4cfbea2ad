// The document's two pushes to the user interface (the model and the active
// tool's preview) and its ray picks. Arrays go to the bridge by shared reference
// under their drawable's lock; the bridge copies what it needs during the call.
#include "engine/database.h"

#include "engine/engine.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/planeelement.h"
#include "engine/sketch/sketchelement.h"

#include <limits>
#include <mutex>

namespace zp {

void Database::rebuildGPUVertexBuffer(ElementExclusions const& exclusions) {
    std::lock_guard update(updateMutex);
    const std::shared_ptr<Bridge> bridge = Engine::shared().bridge;
    bridge->beginUpdatingBuffers();
    for (auto const& plane : originPlanes) {
        if (!plane) continue;
        std::lock_guard lock(plane->drawable->mutex);
        bridge->contourVertices(plane->drawable->geometry->meshContourTriangles);
    }
    for (auto const& element : elements) {
        if (!element->isVisible() || (exclusions && exclusions->contains(element))) continue;
        element->completeDrawable();
        std::lock_guard lock(element->drawable->mutex);
        auto const& g = *element->drawable->geometry;
        bridge->triangleVertices(g.meshElementTriangles);
        bridge->faceMeshes(g.faceMeshes);
        bridge->overlappedTriangleVertices(g.overlappedMeshTriangles);
        bridge->text(g.meshTextVertices);
        bridge->polyline(g.drawablePolylines);
        bridge->contourVertices(g.meshContourTriangles);
        bridge->symbol(g.meshSymbolVertices);
        bridge->tooltip(g.meshToolTips);
    }
    bridge->endUpdatingBuffers();
    bridge->elementDatabaseUpdateToObj(std::vector<std::shared_ptr<Element>>(elements));
}

void Database::rebuildGPUTemporaryVertexBuffer() {
    std::lock_guard update(updateMutex);
    const std::shared_ptr<Bridge> bridge = Engine::shared().bridge;
    bridge->beginUpdatingTemporaryBuffers();
    {
        std::lock_guard lock(temporaryDrawables->mutex);
        auto const& g = *temporaryDrawables->geometry;
        bridge->temporaryTriangleVertices(g.meshElementTriangles);
        bridge->temporaryFaceMeshes(g.faceMeshes);
        bridge->temporaryTransparentTriangleVertices(g.transparentMeshElementTriangles);
        bridge->overlappedTemporaryTriangleVertices(g.overlappedMeshTriangles);
        bridge->temporarySymbol(g.meshSymbolVertices);
        bridge->temporaryTooltip(g.meshToolTips);
        bridge->temporaryPolyline(g.drawablePolylines);
        bridge->temporaryText(g.meshTextVertices);
        bridge->temporaryContourVertices(g.meshContourTriangles);
    }
    bridge->endUpdatingTemporaryBuffers();
}

namespace {

// Lines behind faces an edge pick looks past before it gives up.
constexpr int kHiddenLinesPassedOver = 8;

// Visible elements of class E, asked in list order; the earlier wins ties.
template <class E, class Ask>
std::optional<Picking::PickResult> pickElements(std::vector<std::shared_ptr<Element>> const& elements, Ask ask) {
    std::optional<Picking::PickResult> best;
    for (auto const& e : elements) {
        if (!e->isVisible() || !dynamic_cast<E const*>(e.get())) continue;
        Picking::keepNearer(best, ask(*e));
    }
    return best;
}

}  // namespace

std::optional<Picking::PickResult> Database::pickEdge(TouchEvent const& event, LineOwners owners) const {
    auto nearest = [&](double beyond) {
        return pickElements<Element>(elements, [&](Element const& e) -> std::optional<Picking::PickResult> {
            const bool sketch = dynamic_cast<SketchElement const*>(&e) != nullptr;
            if ((owners == LineOwners::Sketches && !sketch) || (owners == LineOwners::NotSketches && sketch))
                return std::nullopt;
            return e.pickEdge(event, beyond);
        });
    };
    // A line within the pick radius of the ray may still lie behind a face, as the inner
    // edge of a thin wall does beside its outer edge: the nearest line in sight is picked.
    const double depthAtOrigin = double(clipDepth(event.cameraMatrix, event.rayOrigin));
    auto hidden = [&](Picking::PickResult const& hit) {
        const double3 toPoint = hit.point - event.rayOrigin;
        const double distance = simd::length(toPoint);
        if (!(distance > 0)) return false;
        TouchEvent sight = event;
        sight.rayDirection = toPoint / distance;
        auto face = pickElements<Element>(elements, [&](Element const& e) { return e.pickFace(sight); });
        // Slack of a quarter of the pick radius there: a face's own rim is in sight.
        const double radius = depthAtOrigin > 0 ? hit.tolerance / depthAtOrigin : hit.tolerance;
        return face && face->rayParameter < distance - radius / 4;
    };
    auto hit = nearest(-std::numeric_limits<double>::infinity());
    for (int tries = 0; hit; ++tries) {
        if (!hidden(*hit)) return hit;
        if (tries == kHiddenLinesPassedOver) break;
        hit = nearest(hit->rayParameter);
    }
    return std::nullopt;
}

std::optional<Picking::PickResult> Database::pickFace(TouchEvent const& event) const {
    return pickElements<ParasolidBodyElement>(elements, [&](Element const& e) { return e.pickFace(event); });
}

std::optional<Picking::PickResult> Database::pickFacet(TouchEvent const& event) const {
    return pickElements<MeshElement>(elements, [&](Element const& e) { return e.pickFace(event); });
}

std::optional<Picking::PickResult> Database::pickContour(TouchEvent const& event) const {
    return pickElements<SketchElement>(elements, [&](Element const& e) { return e.pickContour(event); });
}

std::optional<Picking::PickResult> Database::pickPlane(TouchEvent const& event) const {
    auto best = pickElements<PlaneElement>(elements, [&](Element const& e) { return e.pickContour(event); });
    if (showOriginPlanes)
        for (auto const& plane : originPlanes)
            if (plane) Picking::keepNearer(best, plane->pickContour(event));
    return best;
}

std::optional<Picking::PickResult> Database::pickAxis(TouchEvent const& event) const {
    const float4x4 frame = toFloat4x4(Engine::shared().getVisibleWorkplane().toWorld);
    const float3 origin = frame[3].xyz();
    const double3 r = event.rayOrigin;
    const double3 d = event.rayDirection;
    const double directionLength = simd::length(d);
    const double depthAtOrigin = double(clipDepth(event.cameraMatrix, r));
    std::optional<Picking::PickResult> best;
    for (uint32_t axis = 0; axis < 3; ++axis) {
        const float3 end = origin + frame[axis].xyz() * 10.0f;
        const double3 p =
            closestPointOnSegmentToRay(r, d, simd::convert<double>(origin), simd::convert<double>(end));
        const double distance = simd::length(simd::cross(d, r - p)) / directionLength;
        const double depth = double(clipDepth(event.cameraMatrix, p));
        if (!(distance <= event.pickTolerance / depthAtOrigin * depth)) continue;
        const double parameter = simd::dot(p - r, d) / directionLength;
        // Unlike the element picks, a later axis wins a tie (z over y over x at the origin).
        if (best && best->rayParameter < parameter) continue;
        best = Picking::PickResult{ZephanId(ZephanId::Type::Axis, ZephanId::kReferenceElementId, axis + 1), parameter,
                                   p, event.pickTolerance * depth, distance};
    }
    return best;
}

void Database::clearTemporaryDrawables() {
    {
        std::lock_guard lock(temporaryDrawables->mutex);
        temporaryDrawables->geometry->release();
    }
    rebuildGPUTemporaryVertexBuffer();
}

}  // namespace zp
