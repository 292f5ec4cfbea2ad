// The move gizmo's grabs, drags, typed values and drawing. Arrow values are measured
// from the frame's own origin, so a drag changes a value by whole steps from the
// value it had at the grab.
#include "engine/manipulator/translategizmomanipulator3d.h"

#include "engine/engine.h"
#include "engine/formatter.h"
#include "engine/geometry2d/intersection2d.h"
#include "engine/manipulator/gizmohandleframes.h"
#include "engine/manipulator/gizmopicking.h"
#include "engine/manipulator/symbol3d.h"

#include <cmath>
#include <mutex>

namespace zp {

// Each id is stored at its HandleIndex minus one, the mapping the other methods index by, and an
// id of 0 leaves that handle out. The owner is not called here, because shared_from_this() needs a
// shared_ptr that already owns the object. needsRedraw makes the first drawableGeometry() call
// place the handles, and until then nearestHandle() hits nothing.
TranslateGizmoManipulator3D::TranslateGizmoManipulator3D(int64_t xId, int64_t yId, int64_t normalId,
                                                         int64_t originId, Workplane const& workplane,
                                                         std::weak_ptr<Manipulator3DDelegate> owner) {
    arrowSymbol = loadGizmoSymbol3D("up-arrow-manipulator", {0, 100});
    arrowActiveSymbol = loadGizmoSymbol3D("up-arrow-manipulator-active", {0, 100});
    arrowHoverSymbol = loadGizmoSymbol3D("up-arrow-manipulator-hover", {0, 100});
    originSymbol = loadGizmoSymbol3D("origin-manipulator", {0, 0});
    originActiveSymbol = loadGizmoSymbol3D("origin-manipulator-active", {0, 0});
    originHoverSymbol = loadGizmoSymbol3D("origin-manipulator-hover", {0, 0});
    handles[0].uniqueInputId = xId;
    handles[1].uniqueInputId = yId;
    handles[2].uniqueInputId = normalId;
    handles[3].uniqueInputId = originId;
    frame = workplane;
    delegate = std::move(owner);
    needsRedraw = true;
}

double3 TranslateGizmoManipulator3D::axisOf(int32_t handle) const {
    switch (handle) {
    case XArrow: return frame.xAxis;
    case YArrow: return frame.yAxis;
    default: return frame.normal;
    }
}

int64_t TranslateGizmoManipulator3D::uniqueInputId() const {
    return isArrow(activeHandle) ? handles[size_t(activeHandle - 1)].uniqueInputId : 0;
}

// Tests against the matrices stored by the last drawableGeometry() call, so hits match what was
// drawn and not a change still waiting for a redraw.
std::optional<std::pair<int32_t, double>> TranslateGizmoManipulator3D::nearestHandle(TouchEvent const& event,
                                                                                    bool withOrigin) const {
    if (!drawn) return std::nullopt;
    std::optional<std::pair<int32_t, double>> best;
    for (int32_t h = XArrow; h <= (withOrigin ? Origin : NormalArrow); ++h) {
        if (!isPresent(h)) continue;
        // The plain mesh is tested even while the active or hover one is drawn, so a highlight
        // does not alter the hit area.
        auto const& mesh = h == Origin ? originSymbol : arrowSymbol;
        auto distance =
            pickGizmoSymbol3D(mesh, handles[size_t(h - 1)].modelMatrix, event, event.rayDirection, event.pickTolerance);
        if (distance && (!best || *distance <= best->second)) best = std::pair{h, *distance};
    }
    return best;
}

std::optional<double> TranslateGizmoManipulator3D::hitTest(TouchEvent const& event) {
    if (auto hit = nearestHandle(event, false)) return hit->second;
    return std::nullopt;
}

std::optional<double> TranslateGizmoManipulator3D::hoverTest(TouchEvent const& event) {
    // An arrow stays active after its drag ends, so hover hits stay off after the release too.
    if (activeHandle != NoHandle) return std::nullopt;
    return hitTest(event);
}

std::optional<Manipulator3D::Pick> TranslateGizmoManipulator3D::pick(TouchEvent const& event) {
    if (auto hit = nearestHandle(event, true)) return Pick{hit->second, handles[size_t(hit->first - 1)].uniqueInputId};
    return std::nullopt;
}

// Takes the point on the axis line nearest the pointer ray, rounds its distance from the frame
// origin to a tenth of the grid step, adds the sign and takes off dragOffset. It reads
// activeHandle and dragOffset, so dragBegan() sets both before calling it.
std::optional<double> TranslateGizmoManipulator3D::valueAtPointer(TouchEvent const& event) const {
    if (!isArrow(activeHandle)) return std::nullopt;
    const double3 origin = frame.origin;
    const double3 axis = simd::normalize(axisOf(activeHandle));
    const double3 ray = simd::normalize(event.rayDirection);
    if (simd::length(axis) == 0 || simd::length(ray) == 0) return std::nullopt;
    const auto nearest = nearestPointOnLineFromAnotherLine(origin, axis, event.rayOrigin, ray);
    if (!nearest) return std::nullopt;
    const double3 fromNearest = origin - *nearest;
    const double distance = simd::length(fromNearest);
    // Rounding comes before dragOffset is taken off, so steps count from the value at the grab.
    // With a grid step of 0.1 the step here is 0.01: a value of 0.055 grabbed at 0.52 gives an
    // offset of 0.465, and a pointer at 0.548 rounds to 0.55 and gives 0.085, three steps more.
    const double step = Engine::shared().grid.step / 10.0;
    // Without a usable grid step the drag follows the pointer unsnapped.
    const double magnitude = step > 0 && std::isfinite(step) ? step * std::round(distance / step) : distance;
    // The distance has no sign, so the side comes from the vector running from the nearest point
    // back to the origin: if it points along the axis, the pointer is on the negative side.
    // Testing the distance first avoids dividing by zero at the origin.
    const bool behindOrigin = distance > 0 && simd::dot(fromNearest / distance, axis) > 0;
    const double v = (behindOrigin ? -magnitude : magnitude) - dragOffset;
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// Must follow a change to an arrow value or to frame, since currentTransform is built from both.
// Read right to left, a point goes into frame coordinates, moves by the three values and comes
// back to world space, so values of 1, 0 and 2 move it 1 along x and 2 along the normal.
void TranslateGizmoManipulator3D::recomputeTransform() {
    double4x4 shift = double4x4::identity();
    shift[3] = double4(double3{handles[0].value, handles[1].value, handles[2].value}, 1.0);
    currentTransform = frame.toWorld * shift * frame.toLocal;
    auto owner = lockedDelegate();
    if (owner) owner->manipulatorDidChange(shared_from_this());
}

// Frame and values stay as they are if the owner gives no frame. currentTransform still holds the
// old translation on return, so the caller must run recomputeTransform() next.
void TranslateGizmoManipulator3D::askForFrame(TouchEvent const& event, bool accumulate) {
    auto owner = lockedDelegate();
    if (!owner) return;
    auto newFrame = owner->workplaneForManipulator(shared_from_this(), frame, event);
    if (!newFrame) return;
    if (accumulate) accumulatedTransform = accumulatedTransform * currentTransform;
    frame = *newFrame;
    for (int i = 0; i < 3; ++i) handles[size_t(i)].value = 0;
    if (accumulate) owner->manipulatorDidSelectInput(0);
}

bool TranslateGizmoManipulator3D::dragBegan(TouchEvent const& event) {
    auto hit = nearestHandle(event, true);
    if (!hit) return false;
    auto owner = lockedDelegate();
    if (!owner) return false;
    dragOffset = 0;
    activeHandle = hit->first;
    if (isArrow(activeHandle)) {
        if (auto v = valueAtPointer(event)) {
            owner->manipulatorDidSelectInput(handles[size_t(activeHandle - 1)].uniqueInputId);
            // With this offset a pointer that has not moved gives back the value the arrow already
            // had, so the arrow does not jump at the grab.
            dragOffset = *v - handles[size_t(activeHandle - 1)].value;
        }
    } else {
        askForFrame(event, true);
    }
    needsRedraw = true;
    recomputeTransform();
    owner->manipulatorDidBeginDrag(shared_from_this());
    return true;
}

bool TranslateGizmoManipulator3D::dragMoved(TouchEvent const& event) {
    auto owner = lockedDelegate();
    if (!owner || activeHandle == NoHandle) return false;
    if (isArrow(activeHandle)) {
        // A pointer that gives no value, such as one looking along the axis, leaves the last value
        // in place, and the owner is still told of the move.
        if (auto v = valueAtPointer(event)) handles[size_t(activeHandle - 1)].value = *v;
    } else {
        askForFrame(event, false);
    }
    needsRedraw = true;
    recomputeTransform();
    owner->manipulatorDidDrag(shared_from_this());
    return true;
}

bool TranslateGizmoManipulator3D::dragEnded(TouchEvent const&) {
    if (activeHandle == NoHandle) return false;
    // An arrow stays grabbed, so its label and field stay until another grab.
    if (activeHandle == Origin) activeHandle = NoHandle;
    needsRedraw = true;
    recomputeTransform();
    if (auto owner = lockedDelegate()) {
        owner->manipulatorDidEndDrag(shared_from_this());
        owner->manipulatorDidUpdateValue(shared_from_this());
    }
    return true;
}

// An id that matches no present handle, 0 among them, clears the hover. Repeating the same id asks
// for no further redraw.
void TranslateGizmoManipulator3D::setHoveredInputId(int64_t id) {
    int32_t match = NoHandle;
    for (int32_t h = XArrow; h <= Origin && match == NoHandle; ++h)
        if (isPresent(h) && handles[size_t(h - 1)].uniqueInputId == id) match = h;
    if (match != NoHandle) {
        if (match != activeHandle && match != hoveredHandle) needsRedraw = true;
        if (match != activeHandle) hoveredHandle = match;
    } else if (hoveredHandle != NoHandle) {
        hoveredHandle = NoHandle;
        needsRedraw = true;
    }
}

// A typed value is taken as it is, without rounding to the grid step. A number that is not finite
// is dropped, yet the owner still gets manipulatorDidUpdateValue(), as it does for an id that
// matches no arrow.
void TranslateGizmoManipulator3D::setValue(int64_t id, double newValue) {
    for (int32_t h = XArrow; h <= NormalArrow; ++h) {
        if (!isPresent(h) || handles[size_t(h - 1)].uniqueInputId != id) continue;
        if (std::isfinite(newValue)) {
            handles[size_t(h - 1)].value = newValue;
            needsRedraw = true;
            recomputeTransform();
        }
        break;
    }
    if (auto owner = lockedDelegate()) owner->manipulatorDidUpdateValue(shared_from_this());
}

std::optional<Manipulator3D::Value> TranslateGizmoManipulator3D::value() const {
    if (!isArrow(activeHandle)) return std::nullopt;
    auto const& h = handles[size_t(activeHandle - 1)];
    return Value{h.value, h.uniqueInputId};
}

std::optional<double4x4> TranslateGizmoManipulator3D::transform() const {
    return accumulatedTransform * currentTransform;
}

Workplane TranslateGizmoManipulator3D::workplane() const { return frame.transformed(currentTransform); }

// Also refreshes the matrices that hits are tested against, so a change that moves a handle must
// set needsRedraw, or the handle is still picked at its old place.
std::shared_ptr<AtomicDrawableGeometry> TranslateGizmoManipulator3D::drawableGeometry() {
    if (!needsRedraw) return drawable;
    needsRedraw = false;
    std::lock_guard lock(drawable->mutex);
    auto& geometry = *drawable->geometry;
    geometry.clear();
    drawn = true;
    // accumulatedTransform stays out, because the frame was replaced when that part was folded in
    // and already stands at its new place.
    const double3 position = (currentTransform * double4(frame.origin, 1.0)).xyz();
    for (int32_t h = XArrow; h <= NormalArrow; ++h) {
        if (!isPresent(h)) continue;
        Handle& handle = handles[size_t(h - 1)];
        const double3 direction = (currentTransform * double4(axisOf(h), 0.0)).xyz();
        handle.modelMatrix = arrowHandleModelMatrix(position, direction);
        auto const& mesh =
            meshVariant(h == activeHandle, h == hoveredHandle, arrowSymbol, arrowActiveSymbol, arrowHoverSymbol);
        if (mesh) appendSymbol(geometry, *mesh, handle.modelMatrix);
        if (h == activeHandle)
            placeValueLabel(geometry, handle.modelMatrix, handle.uniqueInputId,
                            Formatter::formatLengthFromMeters(handle.value));
    }
    if (isPresent(Origin)) {
        Handle& handle = handles[3];
        handle.modelMatrix = originHandleModelMatrix(position);
        auto const& mesh = meshVariant(activeHandle == Origin, hoveredHandle == Origin, originSymbol,
                                       originActiveSymbol, originHoverSymbol);
        if (mesh) appendSymbol(geometry, *mesh, handle.modelMatrix);
    }
    return drawable;
}

}  // namespace zp
