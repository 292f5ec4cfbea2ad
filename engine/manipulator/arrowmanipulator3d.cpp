// The arrow handle: snapping drags to the grid, following typed values, and
// drawing itself face-on to the viewer at constant screen size.
#include "engine/manipulator/arrowmanipulator3d.h"

#include "engine/engine.h"
#include "engine/formatter.h"
#include "engine/geometry2d/intersection2d.h"
#include "engine/manipulator/gizmopicking.h"
#include "engine/manipulator/symbol3d.h"

#include <cmath>
#include <mutex>

namespace zp {

namespace {

char const* meshBaseName(ArrowManipulator3D::Type kind) {
    switch (kind) {
    case ArrowManipulator3D::Type::Down: return "down-arrow-manipulator";
    case ArrowManipulator3D::Type::Up: return "up-arrow-manipulator";
    default: return "arrow-manipulator";
    }
}

// The fourth component decides whether the matrix's translation applies: 1 moves a point, 0 leaves
// a direction only turned and scaled.
double3 asPoint(double4x4 const& m, double3 p) { return (m * double4(p, 1.0)).xyz(); }
double3 asVector(double4x4 const& m, double3 v) { return (m * double4(v, 0.0)).xyz(); }

}  // namespace

// Any kind but Down and Up is stored as Plain, so later code has three cases to handle. The owner
// is held weakly: the arrow does not keep it alive.
ArrowManipulator3D::ArrowManipulator3D(int64_t uniqueInputId, double3 origin_, double3 direction_, Type kind_,
                                       std::weak_ptr<Manipulator3DDelegate> owner)
    : origin(origin_), direction(direction_),
      kind(kind_ == Type::Down || kind_ == Type::Up ? kind_ : Type::Plain) {
    // The three looks share a base name: Up loads "up-arrow-manipulator" and the same with
    // "-active" and "-hover".
    const std::string name = meshBaseName(kind);
    plainMesh = loadGizmoSymbol3D(name, {0, 0});
    activeMesh = loadGizmoSymbol3D(name + "-active", {0, 0});
    hoverMesh = loadGizmoSymbol3D(name + "-hover", {0, 0});
    inputId = uniqueInputId;
    delegate = std::move(owner);
    needsRedraw = true;
}

void ArrowManipulator3D::setOriginAndDirection(double3 newOrigin, double3 newDirection) {
    origin = newOrigin;
    direction = newDirection;
    // The arrow returns to the bare origin. currentValue is kept, and the next showValue moves the
    // arrow away again.
    handleTransform = double4x4::identity();
    needsRedraw = true;
}

// Finds the point of the arrow's axis nearest to the pointer's ray and gives its signed distance
// from the origin, less dragOffset. The base leaves out handleTransform, so the measure does not
// shift as the arrow moves. None when no such point can be found.
std::optional<double> ArrowManipulator3D::valueAtPointer(TouchEvent const& event) const {
    const double4x4& toWorld = frame.toWorld;
    const double3 base = asPoint(toWorld, origin);
    const double3 axis = simd::normalize(asVector(toWorld, direction));
    const double3 ray = simd::normalize(event.rayDirection);
    if (simd::length(axis) == 0 || simd::length(ray) == 0) return std::nullopt;
    const auto nearest = nearestPointOnLineFromAnotherLine(base, axis, event.rayOrigin, ray);
    if (!nearest) return std::nullopt;

    // Drags snap to a tenth of the grid step: with a step of 0.001 m, a distance of 0.01234 m
    // becomes 0.0123 m.
    const double step = Engine::shared().grid.step / 10.0;
    const double3 fromNearest = base - *nearest;
    const double distance = simd::length(fromNearest);
    // Without a usable grid step the drag follows the pointer unsnapped.
    const double snapped = step > 0 && std::isfinite(step) ? step * std::round(distance / step) : distance;
    // fromNearest points from the pointer's spot back to the base, so agreeing with the axis means
    // the spot lies behind the origin and the value is negative. The test for a positive distance
    // keeps the division from being by zero.
    const bool behindOrigin = distance > 0 && simd::dot(fromNearest / distance, axis) > 0;
    double v = (behindOrigin ? -snapped : snapped) - dragOffset;
    // Down arrows give only values up to zero and Up arrows only values from zero; this comes
    // after the offset so that the final value is the one limited.
    if (kind == Type::Down && v > 0) v = 0;
    if (kind == Type::Up && v < 0) v = 0;
    return v;
}

// The sign is dropped from the stored value only; handleTransform keeps the signed offset, so an
// arrow pulled to -0.003 stays on that side and reports 0.003. Nothing is sent when the owner is
// gone or no shared_ptr holds this arrow.
void ArrowManipulator3D::notifyDelegate() {
    if (kind == Type::Plain && absoluteValue) currentValue = std::fabs(currentValue);
    auto owner = lockedDelegate();
    auto self = weak_from_this().lock();
    if (owner && self) owner->manipulatorDidChange(self);
}

std::optional<double> ArrowManipulator3D::hitTest(TouchEvent const& event) {
    // The matrix is first set by drawableGeometry, so an arrow not yet drawn cannot be hit.
    if (!modelMatrix) return std::nullopt;
    // The plain mesh is tested whichever look is drawn, so the area that can be grabbed does not
    // change with hovering.
    return pickGizmoSymbol3D(plainMesh, *modelMatrix, event, event.rayDirection, event.pickTolerance);
}

std::optional<double> ArrowManipulator3D::hoverTest(TouchEvent const& event) {
    if (dragging) return std::nullopt;
    return hitTest(event);
}

bool ArrowManipulator3D::dragBegan(TouchEvent const& event) {
    // Cleared first because valueAtPointer subtracts it, and the raw value is needed below.
    dragOffset = 0;
    dragging = false;
    if (hitTest(event)) {
        if (auto v = valueAtPointer(event)) {
            // Keeps the arrow from jumping to the pointer: grabbed at 0.012 with value 0.005, the
            // offset is 0.007, and moving to 0.014 gives 0.007.
            dragOffset = *v - currentValue;
            dragging = true;
        }
    }
    return dragging;
}

bool ArrowManipulator3D::dragMoved(TouchEvent const& event) {
    if (dragging) {
        // A pointer position without a value leaves the last one standing, and the drag goes on.
        if (auto v = valueAtPointer(event)) setValue(inputId, *v);
    }
    return dragging;
}

bool ArrowManipulator3D::dragEnded(TouchEvent const&) {
    if (!dragging) return false;
    dragging = false;
    needsRedraw = true;
    notifyDelegate();
    return true;
}

void ArrowManipulator3D::setHoveredInputId(int64_t id) {
    // The hover state is frozen during a drag, even if the pointer leaves the arrow.
    if (dragging) return;
    const bool h = id == inputId;
    if (h != hovered) needsRedraw = true;
    hovered = h;
}

// Moves the arrow without telling the delegate; setValue does both.
void ArrowManipulator3D::showValue(double newValue) {
    currentValue = newValue;
    handleTransform = double4x4::identity();
    // The last column is the translation. It is in world space, which is why drawableGeometry
    // applies handleTransform after frame.toWorld.
    handleTransform[3] = double4(newValue * asVector(frame.toWorld, direction), 1.0);
    needsRedraw = true;
}

void ArrowManipulator3D::setValue(int64_t id, double newValue) {
    if (id != inputId) return;
    showValue(newValue);
    notifyDelegate();
}

std::optional<Manipulator3D::Value> ArrowManipulator3D::value() const { return Value{currentValue, inputId}; }

std::optional<double4x4> ArrowManipulator3D::transform() const { return handleTransform; }

std::shared_ptr<AtomicDrawableGeometry> ArrowManipulator3D::drawableGeometry() {
    // Without the flag the cached drawable comes back, so a change that should show has to set it.
    if (!needsRedraw) return drawable;
    needsRedraw = false;
    // Held while the geometry is emptied and refilled, so a reader taking the same mutex does not
    // meet it half built.
    std::lock_guard lock(drawable->mutex);

    const double4x4 placement = handleTransform * frame.toWorld;
    const double3 base = asPoint(placement, origin);
    const double3 axis = asVector(placement, direction);
    auto const& view = Engine::shared().viewWorkplane;
    // Local z runs along the arrow and local x across the line of sight, so the arrow faces the
    // viewer. An arrow pointing along the line of sight takes the screen's up instead, so it
    // is still drawn (end-on) rather than collapsing to a line.
    double3 up = -view.normal;
    // The cross product of two unit vectors is as long as the sine of their angle, so this catches
    // both pointing toward the viewer and pointing away.
    if (simd::length(simd::cross(simd::normalize(axis), simd::normalize(up))) < 1e-6) up = view.yAxis;
    const Workplane handleFrame = Workplane::fromOriginNormalAndUp(base, axis, up);
    // Kept for hitTest, so picking uses the placement last drawn.
    modelMatrix = screenScaleMatrix(handleFrame);

    auto& geometry = *drawable->geometry;
    geometry.clear();
    auto const& mesh = meshVariant(dragging, hovered, plainMesh, activeMesh, hoverMesh);
    if (mesh) appendSymbol(geometry, *mesh, *modelMatrix);

    // showValue can store a negative value without going through notifyDelegate, so the sign is
    // dropped here again for the label.
    const double shown = kind == Type::Plain && absoluteValue ? std::fabs(currentValue) : currentValue;
    std::optional<std::string> label;
    if (!hideValueLabel) label = labelText ? labelText(shown) : Formatter::formatLengthFromMeters(shown);
    placeValueLabel(geometry, *modelMatrix, inputId, label);
    return drawable;
}

}  // namespace zp
