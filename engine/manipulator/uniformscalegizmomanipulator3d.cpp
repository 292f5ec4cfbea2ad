// The scale gizmo's grabs, drags, typed factors and drawing. The arrow keeps its
// size on screen and stands (factor - 1) reaches out along the normal.
#include "engine/manipulator/uniformscalegizmomanipulator3d.h"

#include "engine/engine.h"
#include "engine/formatter.h"
#include "engine/geometry2d/intersection2d.h"
#include "engine/manipulator/gizmohandleframes.h"
#include "engine/manipulator/gizmopicking.h"
#include "engine/manipulator/symbol3d.h"

#include <cmath>
#include <mutex>

namespace zp {

namespace {
// The arrow mesh runs from 100 to 750 mesh units out, its grip box centred at 700.
constexpr double kGripMeshUnits = 700;
}  // namespace

// A mesh that could not be loaded comes back as an empty symbol, so its handle draws no triangles.
// needsRedraw makes the first drawableGeometry() call place both handles, and nearestHandle()
// gives no hit until drawn is set there.
UniformScaleGizmoManipulator3D::UniformScaleGizmoManipulator3D(int64_t scaleId, int64_t originId,
                                                               Workplane const& workplane,
                                                               std::weak_ptr<Manipulator3DDelegate> owner) {
    scaleSymbol = loadGizmoSymbol3D("scale-manipulator", {0, 100});
    scaleActiveSymbol = loadGizmoSymbol3D("scale-manipulator-active", {0, 100});
    scaleHoverSymbol = loadGizmoSymbol3D("scale-manipulator-hover", {0, 100});
    originSymbol = loadGizmoSymbol3D("origin-manipulator", {0, 0});
    originActiveSymbol = loadGizmoSymbol3D("origin-manipulator-active", {0, 0});
    originHoverSymbol = loadGizmoSymbol3D("origin-manipulator-hover", {0, 0});
    scaleHandle.uniqueInputId = scaleId;
    originHandle.uniqueInputId = originId;
    frame = workplane;
    delegate = std::move(owner);
    needsRedraw = true;
}

int64_t UniformScaleGizmoManipulator3D::uniqueInputId() const {
    return activeHandle == ScaleArrow ? scaleHandle.uniqueInputId : 0;
}

// Tests the plain meshes at the matrices left by the last drawableGeometry() call, so a highlight
// does not change the hit area and hits match what was drawn.
std::optional<std::pair<int32_t, double>> UniformScaleGizmoManipulator3D::nearestHandle(TouchEvent const& event,
                                                                                       bool withOrigin) const {
    if (!drawn) return std::nullopt;
    std::optional<std::pair<int32_t, double>> best;
    if (auto d = pickGizmoSymbol3D(scaleSymbol, scaleHandle.modelMatrix, event, event.rayDirection,
                                   event.pickTolerance))
        best = std::pair{int32_t(ScaleArrow), *d};
    if (!withOrigin) return best;
    // The origin handle wins a tie.
    if (auto d = pickGizmoSymbol3D(originSymbol, originHandle.modelMatrix, event, event.rayDirection,
                                   event.pickTolerance);
        d && (!best || *d <= best->second))
        best = std::pair{int32_t(Origin), *d};
    return best;
}

std::optional<double> UniformScaleGizmoManipulator3D::hitTest(TouchEvent const& event) {
    if (auto hit = nearestHandle(event, false)) return hit->second;
    return std::nullopt;
}

std::optional<double> UniformScaleGizmoManipulator3D::hoverTest(TouchEvent const& event) {
    // selectInput() also makes the arrow active, so a selected field turns hover hits off just as
    // a grab does.
    if (activeHandle != NoHandle) return std::nullopt;
    return hitTest(event);
}

std::optional<Manipulator3D::Pick> UniformScaleGizmoManipulator3D::pick(TouchEvent const& event) {
    auto hit = nearestHandle(event, true);
    if (!hit) return std::nullopt;
    return Pick{hit->second, hit->first == Origin ? originHandle.uniqueInputId : scaleHandle.uniqueInputId};
}

// Gives a signed length along the normal from the frame origin, less dragOffset, and not a factor;
// dragMoved() does the conversion. Unlike the arrows of the move gizmo, it is not rounded to the
// grid.
std::optional<double> UniformScaleGizmoManipulator3D::valueAtPointer(TouchEvent const& event) const {
    if (activeHandle != ScaleArrow) return std::nullopt;
    const double3 axis = simd::normalize(frame.normal);
    const double3 ray = simd::normalize(event.rayDirection);
    if (simd::length(axis) == 0 || simd::length(ray) == 0) return std::nullopt;
    const auto nearest = nearestPointOnLineFromAnotherLine(frame.origin, axis, event.rayOrigin, ray);
    if (!nearest) return std::nullopt;
    const double3 fromNearest = frame.origin - *nearest;
    const double distance = simd::length(fromNearest);
    const bool behindOrigin = distance > 0 && simd::dot(fromNearest / distance, axis) > 0;
    const double v = (behindOrigin ? -distance : distance) - dragOffset;
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// The world distance from the centre to the grip at factor 1. The arrow is pushed out by a further
// (factor - 1) reaches, so the grip stands at factor times this length: with a reach of 0.2 and a
// factor of 1.5 it is at 0.3.
double UniformScaleGizmoManipulator3D::reach() const {
    const double3 centre = (currentTransform * double4(frame.origin, 1.0)).xyz();
    return worldLengthOfMeshUnits(centre, kGripMeshUnits);
}

// Goes into frame coordinates, scales all three axes alike and comes back, so the factor works
// about the frame. It has to run after a change to scale or frame and before the owner hears of
// the drag, so that the owner finds transform() up to date.
void UniformScaleGizmoManipulator3D::recomputeTransform() {
    double4x4 scale = double4x4::identity();
    scale[0].x = scale[1].y = scale[2].z = scaleHandle.scale;
    currentTransform = frame.toWorld * scale * frame.toLocal;
    if (auto owner = lockedDelegate()) owner->manipulatorDidChange(shared_from_this());
}

bool UniformScaleGizmoManipulator3D::dragBegan(TouchEvent const& event) {
    auto hit = nearestHandle(event, true);
    if (!hit) return false;
    auto owner = lockedDelegate();
    if (!owner) return false;
    dragOffset = 0;
    activeHandle = hit->first;
    if (activeHandle == ScaleArrow) {
        // Kept for the whole drag, so a zoom change on the way does not alter how much pointer
        // travel makes a given factor.
        reachAtGrab = reach();
        scaleHandle.handleOffset = (scaleHandle.scale - 1) * reachAtGrab;
        if (auto v = valueAtPointer(event)) {
            owner->manipulatorDidSelectInput(scaleHandle.uniqueInputId);
            // Takes up the gap between pointer and arrow, so the factor does not jump. With a
            // reach of 0.2 and a factor of 1.5 handleOffset is 0.1; a grab at 0.29 gives 0.19
            // here, and a pointer moved to 0.39 then gives 0.2, which is a factor of 2.
            dragOffset = *v - scaleHandle.handleOffset;
        }
    } else {
        // The factor reached stays in the transform; a new one starts at 1 about the new
        // centre, and applies after it, since the new centre is picked on what it shows.
        accumulatedTransform = currentTransform * accumulatedTransform;
        scaleHandle.scale = 1;
        scaleHandle.handleOffset = 0;
        // Runs before the owner is asked for a frame, because currentTransform still holds the
        // factor just folded in: transform() would count it twice, a first factor of 2 showing as
        // 4.
        recomputeTransform();
        if (auto newFrame = owner->workplaneForManipulator(shared_from_this(), frame, event)) {
            frame = *newFrame;
            owner->manipulatorDidSelectInput(0);
        }
    }
    needsRedraw = true;
    recomputeTransform();
    owner->manipulatorDidBeginDrag(shared_from_this());
    return true;
}

bool UniformScaleGizmoManipulator3D::dragMoved(TouchEvent const& event) {
    auto owner = lockedDelegate();
    if (!owner || activeHandle == NoHandle) return false;
    if (activeHandle == Origin) {
        if (auto newFrame = owner->workplaneForManipulator(shared_from_this(), frame, event)) frame = *newFrame;
    } else if (auto v = valueAtPointer(event)) {
        const double r = reachAtGrab;
        // Testing r first avoids a division by zero. With a reach of 0.2 a value of -0.05 works
        // out at 0.75; a factor not above kSmallestDraggedScale is replaced by it, and
        // handleOffset is set to match.
        if (r > 0 && *v / r + 1 > kSmallestDraggedScale) {
            scaleHandle.handleOffset = *v;
            scaleHandle.scale = *v / r + 1;
        } else {
            scaleHandle.scale = kSmallestDraggedScale;
            scaleHandle.handleOffset = (kSmallestDraggedScale - 1) * r;
        }
    }
    needsRedraw = true;
    recomputeTransform();
    owner->manipulatorDidDrag(shared_from_this());
    return true;
}

bool UniformScaleGizmoManipulator3D::dragEnded(TouchEvent const&) {
    if (activeHandle == NoHandle) return false;
    if (activeHandle == Origin) activeHandle = NoHandle;
    needsRedraw = true;
    recomputeTransform();
    if (auto owner = lockedDelegate()) {
        owner->manipulatorDidEndDrag(shared_from_this());
        owner->manipulatorDidUpdateValue(shared_from_this());
    }
    return true;
}

void UniformScaleGizmoManipulator3D::setHoveredInputId(int64_t id) {
    int32_t match = NoHandle;
    if (id == scaleHandle.uniqueInputId) match = ScaleArrow;
    else if (id == originHandle.uniqueInputId) match = Origin;
    if (match != NoHandle) {
        if (match != activeHandle && match != hoveredHandle) needsRedraw = true;
        if (match != activeHandle) hoveredHandle = match;
    } else if (hoveredHandle != NoHandle) {
        hoveredHandle = NoHandle;
        needsRedraw = true;
    }
}

void UniformScaleGizmoManipulator3D::setValue(int64_t id, double factor) {
    auto owner = lockedDelegate();
    if (id == scaleHandle.uniqueInputId) {
        // A factor of 0 would flatten everything to a point and a negative one would mirror it, so
        // both are refused and the field gets back the factor in force. The lower limit for drags
        // does not apply to typed factors.
        if (!std::isfinite(factor) || factor <= 0) {
            Engine::shared().bridge->setValueToUniqueInput(id, scaleHandle.scale);
            return;
        }
        scaleHandle.handleOffset = (factor - 1) * reach();
        scaleHandle.scale = factor;
        needsRedraw = true;
        recomputeTransform();
    }
    if (owner) owner->manipulatorDidUpdateValue(shared_from_this());
}

// Makes the arrow active without a grab, so its label is drawn and value() answers. The owner is
// not called, so a selection that came from it is not sent back.
void UniformScaleGizmoManipulator3D::selectInput(int64_t id) {
    if (id == 0 || id != scaleHandle.uniqueInputId || activeHandle == ScaleArrow) return;
    activeHandle = ScaleArrow;
    needsRedraw = true;
}

std::optional<Manipulator3D::Value> UniformScaleGizmoManipulator3D::value() const {
    if (activeHandle != ScaleArrow) return std::nullopt;
    return Value{scaleHandle.scale, scaleHandle.uniqueInputId};
}

// Earlier factors apply first, then the current one. The order matters once the centres differ:
// scaling by 2 about 0 and then by 3 about 10 takes 1 to 2 and on to -14, while the other way
// round gives -34.
std::optional<double4x4> UniformScaleGizmoManipulator3D::transform() const {
    return currentTransform * accumulatedTransform;
}

std::shared_ptr<AtomicDrawableGeometry> UniformScaleGizmoManipulator3D::drawableGeometry() {
    if (!needsRedraw) return drawable;
    needsRedraw = false;
    std::lock_guard lock(drawable->mutex);
    auto& geometry = *drawable->geometry;
    geometry.clear();
    drawn = true;
    const double3 centre = (currentTransform * double4(frame.origin, 1.0)).xyz();
    // currentTransform stretches the normal by the factor, so it is brought back to unit length;
    // otherwise handleOffset, already a world length, would be scaled a second time.
    const double3 direction = simd::normalize((currentTransform * double4(frame.normal, 0.0)).xyz());
    // Drawn where the factor puts it at the present zoom, so a later grab finds it there.
    scaleHandle.handleOffset = (scaleHandle.scale - 1) * reach();
    scaleHandle.modelMatrix = arrowHandleModelMatrix(centre + direction * scaleHandle.handleOffset, direction);
    auto const& arrowMesh = meshVariant(activeHandle == ScaleArrow, hoveredHandle == ScaleArrow, scaleSymbol,
                                        scaleActiveSymbol, scaleHoverSymbol);
    if (arrowMesh) appendSymbol(geometry, *arrowMesh, scaleHandle.modelMatrix);
    if (activeHandle == ScaleArrow)
        placeValueLabel(geometry, scaleHandle.modelMatrix, scaleHandle.uniqueInputId,
                        Formatter::formatScaleValue(scaleHandle.scale));
    originHandle.modelMatrix = originHandleModelMatrix(centre);
    auto const& originMesh = meshVariant(activeHandle == Origin, hoveredHandle == Origin, originSymbol,
                                         originActiveSymbol, originHoverSymbol);
    if (originMesh) appendSymbol(geometry, *originMesh, originHandle.modelMatrix);
    return drawable;
}

}  // namespace zp
