// The rotate gizmo's bookkeeping of turns (committed, pending, per-ring values),
// its drag plane and angle snapping, its picking and its drawing.
#include "engine/manipulator/rotategizmomanipulator3d.h"

#include "engine/engine.h"
#include "engine/formatter.h"
#include "engine/manipulator/gizmopicking.h"
#include "engine/manipulator/symbol3d.h"

#include <cmath>
#include <mutex>

namespace zp {

namespace {

// Keeps a gizmo's turns as a list of committed matrices plus at most one pending matrix, whose
// product is the accumulated transform; the stored frame stays unturned and is carried by that
// product when shown. A drag or a typed value replaces the pending matrix, composeTransform
// rebuilds the product and tells the delegate, and a release or the next grab commits it. Picking
// uses the model matrices left by the last drawableGeometry call, so a handle has to be drawn
// before it can be hit. Code that changes what is shown must set needsRedraw, or drawableGeometry
// returns the earlier drawing.
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Below this the pointer ray runs along the ring's plane.
constexpr double kParallel = 2.220446049250313e-16;
// Smallest ray parameter accepted for a plane hit; smaller or negative ones lie at or behind the
// ray's origin.
constexpr double kBehindEye = 1e-8;

// One ring's axes in the gizmo's local coordinates. The drawn frame is the
// frame normal and up turned by the map x -> z, y -> -x, z -> -y, because the
// ring mesh lies in its own x-z plane.
struct RingAxes {
    double3 axis;
    double3 frameNormal, frameUp;
    // In each row drawnUp lies along the turning axis, up to sign, so the flat ring mesh stands
    // across that axis.
    double3 drawnNormal, drawnUp;
};

constexpr RingAxes kRings[3] = {
    {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
    {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
    {{0, 0, -1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
};

// Ring numbers start at 1, so k must be 1 to 3; the handle numbers 0 and 4 have no row here.
RingAxes const& axesOf(int k) { return kRings[k - 1]; }

// With w = 0 the matrix's translation drops out; asPoint uses w = 1 to keep it.
double3 asDirection(double4x4 const& m, double3 v) { return (m * double4(v, 0)).xyz(); }
double3 asPoint(double4x4 const& m, double3 p) { return (m * double4(p, 1)).xyz(); }

// The rotation by angle about the unit axis, from the quaternion (a sin(angle/2), cos(angle/2)).
double4x4 rotationAbout(double3 a, double angle) {
    const double s = std::sin(angle / 2), w = std::cos(angle / 2);
    const double x = a.x * s, y = a.y * s, z = a.z * s;
    double4x4 r = double4x4::identity();
    // The r[i] are columns. A quarter turn about z has w and z both near 0.7071, so this column
    // becomes (0, 1, 0): x goes to y, the right-handed sense.
    r[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0};
    r[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0};
    r[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0};
    return r;
}

}  // namespace

// Removes from a and b their parts along the axis, then takes the angle from atan2 and its sign
// from which side of the axis the cross product falls. From x to y about z gives +90 degrees, from
// y to x gives -90. Opposite directions have a zero cross product and give +180.
double signedAngleAbout(double3 a, double3 b, double3 axis) {
    const double axisLength = simd::length(axis);
    // Written as a negated comparison so that a NaN length also ends here instead of passing into
    // the division.
    if (!(axisLength > 0)) return 0;
    const double3 n = axis / axisLength;
    double3 ap = a - n * simd::dot(a, n);
    double3 bp = b - n * simd::dot(b, n);
    if (!(simd::length(ap) > 0) || !(simd::length(bp) > 0)) return 0;
    ap = simd::normalize(ap);
    bp = simd::normalize(bp);
    const double3 across = simd::cross(ap, bp);
    const double theta = std::atan2(simd::length(across), simd::dot(ap, bp));
    return simd::dot(across, n) < 0 ? -theta : theta;
}

RotateGizmoManipulator3D::RotateGizmoManipulator3D(int64_t ring1Id, int64_t ring2Id, int64_t ring3Id,
                                                   int64_t originId, Workplane const& initialFrame,
                                                   std::weak_ptr<Manipulator3DDelegate> owner)
    : ids{ring1Id, ring2Id, ring3Id, originId} {
    ringMesh = loadGizmoSymbol3D("rotation-manipulator", {0, 0});
    ringActiveMesh = loadGizmoSymbol3D("rotation-manipulator-active", {0, 0});
    ringHoverMesh = loadGizmoSymbol3D("rotation-manipulator-hover", {0, 0});
    originMesh = loadGizmoSymbol3D("origin-manipulator", {0, 0});
    originActiveMesh = loadGizmoSymbol3D("origin-manipulator-active", {0, 0});
    originHoverMesh = loadGizmoSymbol3D("origin-manipulator-hover", {0, 0});
    circleMesh = loadGizmoSymbol3D("rotation-manipulator-circle", {0, 0});
    int used = 0;
    // The origin handle's id counts too, so one ring together with an origin handle is not a
    // single ring.
    for (int64_t id : ids) used += id != 0 ? 1 : 0;
    singleRing = used == 1;
    delegate = std::move(owner);
    // Needs ids already filled, since it copies them into the handles. The accumulated transform
    // is still the identity here, so the stored frame starts equal to the one given.
    RotateGizmoManipulator3D::setWorkplane(initialFrame);
    needsRedraw = true;
}

void RotateGizmoManipulator3D::setDisplayRotation(double4x4 const& rotation) {
    displayRotation = rotation;
    needsRedraw = true;
}

// Rebuilds all four handles, which sets ring values to 0 and forgets start directions and model
// matrices, but keeps the committed turns and the active handle. A pending turn worth keeping has
// to be committed first, as dragBegan does, because the flag is cleared here.
void RotateGizmoManipulator3D::setWorkplane(Workplane const& newFrame) {
    // Stored so that the turns already made carry it onto the new frame: its origin
    // and its axes, or a frame taken from a turned face would show turned twice.
    frame = newFrame.transformed(simd::inverse(accumulated));
    for (int k = 1; k <= 4; ++k) {
        Handle& h = handles[std::size_t(k - 1)];
        h = Handle{};
        h.inputId = ids[std::size_t(k - 1)];
        h.frame = k == kOriginHandle
                      ? newFrame
                      : Workplane::fromOriginNormalAndUp(newFrame.origin, axesOf(k).frameNormal, axesOf(k).frameUp);
    }
    pendingSet = false;
    // The handles are drawn at the new place before they can be hit again.
    needsRedraw = true;
}

// Undoes the inverse applied in setWorkplane, so right after that call it gives back the frame
// that was passed in.
Workplane RotateGizmoManipulator3D::workplane() const { return frame.transformed(accumulated); }

void RotateGizmoManipulator3D::notify(void (Manipulator3DDelegate::*callback)(std::shared_ptr<Manipulator3D> const&)) {
    auto owner = lockedDelegate();
    // Empty when no shared_ptr owns the gizmo, as during construction; the callback is then
    // skipped. Holding both pointers keeps gizmo and delegate alive until the callback returns.
    auto self = weak_from_this().lock();
    if (owner && self) (owner.get()->*callback)(self);
}

void RotateGizmoManipulator3D::composeTransform() {
    accumulateTurns();
    notify(&Manipulator3DDelegate::manipulatorDidChange);
}

// Newer turns are multiplied on the right, because each is written in the stored, unturned frame.
// With W the frame's toWorld and L its toLocal, two turns give W R1 L W R2 L = W R1 R2 L, so the
// second acts about the axes as the first left them. Reversing the order would turn about the
// unturned axes.
void RotateGizmoManipulator3D::accumulateTurns() {
    double4x4 t = double4x4::identity();
    for (auto const& rotation : committed) t = t * rotation;
    if (pendingSet) t = t * pending;
    accumulated = t;
}

// Leaves accumulated alone: the product is the same whether its last factor is pending or
// committed. Doing it twice is harmless because the flag is cleared.
void RotateGizmoManipulator3D::commitPending() {
    if (!pendingSet) return;
    committed.push_back(pending);
    pendingSet = false;
}

double4x4 RotateGizmoManipulator3D::ringRotation(int k, double angle) const {
    // Read from right to left: world to frame coordinates, the turn about the local axis, and back
    // to world, so the frame's origin stays fixed.
    return frame.toWorld * rotationAbout(axesOf(k).axis, angle) * frame.toLocal;
}

std::optional<double3> RotateGizmoManipulator3D::ringDirectionAtPointer(TouchEvent const& event) const {
    if (active_ < 1 || active_ > 3) return std::nullopt;
    Handle const& h = ring(active_);
    // Leaves out displayRotation, which affects drawing alone. The pending turn is included but
    // does not tilt the active ring's plane, since it turns about that plane's normal.
    const double4x4 placement = accumulated * frame.toWorld;
    const double3 n = asDirection(placement, h.frame.normal);
    const double3 c = h.frame.origin;
    const double3 o = event.rayOrigin, d = event.rayDirection;
    const double along = simd::dot(n, d);
    if (!(std::fabs(along) >= kParallel)) return std::nullopt;
    // Solves n·(o + t d - c) = 0 for t. With n = (0, 0, 1), c at zero, o = (0, 0, 5) and d = (0,
    // 0, -1), t = -5 / -1 = 5.
    const double t = simd::dot(n, c - o) / along;
    if (!(t > kBehindEye)) return std::nullopt;
    const double3 fromCentre = o + d * t - c;
    // A hit exactly on the centre has no direction to normalize.
    if (!(simd::length(fromCentre) > 0)) return std::nullopt;
    return simd::normalize(fromCentre);
}

std::optional<double> RotateGizmoManipulator3D::angleAtPointer(TouchEvent const& event) const {
    if (active_ < 1 || active_ > 3) return std::nullopt;
    // Without a start direction the zero vector makes signedAngleAbout return 0, so dragging a
    // ring grabbed that way leaves it where it was.
    const double3 start = ring(active_).startDirection.value_or(double3{});
    // Both the axis and the argument order below are reversed, and the two signs cancel: the
    // result is the turn from start to pointer about the ring's own axis.
    const double3 turnAxis = asDirection(accumulated * frame.toWorld, -axesOf(active_).axis);
    const auto pointer = ringDirectionAtPointer(event);
    if (!pointer) return std::nullopt;
    const double theta = signedAngleAbout(*pointer, start, turnAxis);
    // Snaps the drag's own angle, not the ring's total: 0.4 rad is 22.9 degrees and becomes 23, or
    // about 0.4014 rad. The result lies within half a turn either way.
    return std::round(theta / kRadiansPerDegree) * kRadiansPerDegree;
}

std::optional<std::pair<int, double>> RotateGizmoManipulator3D::nearestHandle(TouchEvent const& event) const {
    std::optional<std::pair<int, double>> nearest;
    // Tests the resting mesh even when the active or hover variant is drawn. Since equal distances
    // replace the earlier find, the origin handle, tried last, wins a tie with a ring.
    const auto consider = [&](int k, std::shared_ptr<Symbol3D> const& mesh) {
        Handle const& h = handles[std::size_t(k - 1)];
        if (h.inputId == 0 || !h.modelMatrix) return;
        auto distance = pickGizmoSymbol3D(mesh, *h.modelMatrix, event, event.rayDirection, event.pickTolerance);
        if (distance && (!nearest || *distance <= nearest->second)) nearest = std::pair{k, *distance};
    };
    for (int k = 1; k <= 3; ++k) consider(k, ringMesh);
    consider(kOriginHandle, originMesh);
    return nearest;
}

// Covers the rings but not the origin handle; pick and dragBegan go through nearestHandle, which
// covers both.
std::optional<double> RotateGizmoManipulator3D::hitTest(TouchEvent const& event) {
    std::optional<double> best;
    for (int k = 1; k <= 3; ++k) {
        Handle const& h = ring(k);
        if (h.inputId == 0 || !h.modelMatrix) continue;
        auto distance = pickGizmoSymbol3D(ringMesh, *h.modelMatrix, event, event.rayDirection, event.pickTolerance);
        if (distance && (!best || *distance < *best)) best = distance;
    }
    return best;
}

std::optional<double> RotateGizmoManipulator3D::hoverTest(TouchEvent const& event) {
    if (active_ != kNoHandle) return std::nullopt;
    return hitTest(event);
}

std::optional<Manipulator3D::Pick> RotateGizmoManipulator3D::pick(TouchEvent const& event) {
    auto nearest = nearestHandle(event);
    if (!nearest) return std::nullopt;
    return Pick{nearest->second, handles[std::size_t(nearest->first - 1)].inputId};
}

bool RotateGizmoManipulator3D::dragBegan(TouchEvent const& event) {
    auto nearest = nearestHandle(event);
    if (!nearest) return false;
    auto owner = lockedDelegate();
    // Checked before any state changes, so a refused drag leaves the active handle and turns as
    // they were.
    if (!owner) return false;
    active_ = nearest->first;
    if (active_ == kOriginHandle) {
        // A typed turn still pending is kept: it is already shown and may be recorded.
        commitPending();
        // The tool snaps against the frame as it is shown.
        if (auto moved = owner->workplaneForManipulator(shared_from_this(), workplane(), event)) {
            setWorkplane(*moved);
            owner->manipulatorDidSelectInput(0);
        }
    } else {
        Handle& h = ring(active_);
        // Relies on active_ being set above, because ringDirectionAtPointer works on the active
        // ring.
        h.startDirection = ringDirectionAtPointer(event);
        if (h.startDirection) owner->manipulatorDidSelectInput(h.inputId);
        // Even without a start direction the turn so far stays and the drag starts from it.
        commitPending();
        // Folds the last turn into base, so this drag's delta counts from 0 while the displayed
        // value does not jump.
        h.base += h.delta;
        h.delta = 0;
    }
    needsRedraw = true;
    composeTransform();
    notify(&Manipulator3DDelegate::manipulatorDidBeginDrag);
    return true;
}

bool RotateGizmoManipulator3D::dragMoved(TouchEvent const& event) {
    auto owner = lockedDelegate();
    if (!owner || active_ == kNoHandle) return false;
    if (active_ == kOriginHandle) {
        if (auto moved = owner->workplaneForManipulator(shared_from_this(), workplane(), event)) setWorkplane(*moved);
    } else if (auto theta = angleAtPointer(event)) {
        // The angle is measured from the drag's start, so it replaces delta and the pending turn
        // instead of adding to them. When the pointer gives no angle, the last turn stays and the
        // callbacks still go out.
        ring(active_).delta = *theta;
        pending = ringRotation(active_, *theta);
        pendingSet = true;
    }
    needsRedraw = true;
    composeTransform();
    notify(&Manipulator3DDelegate::manipulatorDidDrag);
    return true;
}

bool RotateGizmoManipulator3D::dragEnded(TouchEvent const&) {
    if (active_ == kNoHandle) return false;
    // A ring stays grabbed, so the next typed value turns it.
    if (active_ == kOriginHandle) active_ = kNoHandle;
    commitPending();
    needsRedraw = true;
    composeTransform();
    notify(&Manipulator3DDelegate::manipulatorDidEndDrag);
    notify(&Manipulator3DDelegate::manipulatorDidUpdateValue);
    return true;
}

// Takes x as the ring's total in radians and turns by the difference. With base 0 and a pending
// delta of 0.5, a value of 0.8 commits the 0.5, sets base to 0.5 and makes 0.3 pending. An id that
// is not the active ring's turns nothing.
void RotateGizmoManipulator3D::setValue(int64_t id, double x) {
    if (id != 0) {
        // A single ring takes its field's values without being grabbed first.
        if (singleRing && active_ == kNoHandle)
            for (int k = 1; k <= 3; ++k)
                if (ring(k).inputId == id) active_ = k;
        if (active_ >= 1 && active_ <= 3 && ring(active_).inputId == id) {
            Handle& h = ring(active_);
            commitPending();
            h.base += h.delta;
            h.delta = x - h.base;
            pending = ringRotation(active_, h.delta);
            pendingSet = true;
            needsRedraw = true;
            composeTransform();
        }
    }
    // Sent even when no ring took the value.
    notify(&Manipulator3DDelegate::manipulatorDidUpdateValue);
}

void RotateGizmoManipulator3D::showValue(int64_t id, double x) {
    if (active_ < 1 || active_ > 3 || ring(active_).inputId != id) return;
    // Only the turn under way changes: a drag goes on from where it began.
    Handle& h = ring(active_);
    // Unlike setValue, this neither commits nor moves base: with base 0.5, a value of 0.7 gives a
    // delta of 0.2.
    h.delta = x - h.base;
    pending = ringRotation(active_, h.delta);
    pendingSet = true;
    needsRedraw = true;
    // Rebuilds the product without composeTransform, which would call the delegate back.
    accumulateTurns();
}

void RotateGizmoManipulator3D::selectInput(int64_t id) {
    if (id == 0) return;
    for (int k = 1; k <= 3; ++k) {
        Handle& h = ring(k);
        // Selecting the ring already active changes nothing, so its pending turn and start
        // direction survive.
        if (h.inputId != id || active_ == k) continue;
        // The pending turn belongs to the ring active until now; left pending, it would be
        // overwritten by this ring's first turn.
        commitPending();
        h.base += h.delta;
        h.delta = 0;
        h.startDirection.reset();
        active_ = k;
        needsRedraw = true;
        return;
    }
}

std::optional<Manipulator3D::Value> RotateGizmoManipulator3D::value() const {
    if (active_ < 1 || active_ > 3) return std::nullopt;
    Handle const& h = ring(active_);
    return Value{h.base + h.delta, h.inputId};
}

int64_t RotateGizmoManipulator3D::uniqueInputId() const {
    return active_ >= 1 && active_ <= 3 ? ring(active_).inputId : 0;
}

std::optional<double4x4> RotateGizmoManipulator3D::transform() const { return accumulated; }

// An id no handle has, or 0, ends the hover. Naming the active or already hovered handle changes
// nothing and asks for no redraw.
void RotateGizmoManipulator3D::setHoveredInputId(int64_t id) {
    int found = kNoHandle;
    if (id != 0)
        for (int k = 1; k <= 4 && found == kNoHandle; ++k)
            if (handles[std::size_t(k - 1)].inputId == id) found = k;
    if (found != kNoHandle) {
        if (found == active_ || found == hovered_) return;
        hovered_ = found;
        needsRedraw = true;
    } else if (hovered_ != kNoHandle) {
        hovered_ = kNoHandle;
        needsRedraw = true;
    }
}

float4x4 RotateGizmoManipulator3D::drawRing(DrawableGeometry& geometry, int k, double4x4 const& placement,
                                            bool isActive, bool isHovered, double angle) {
    const double3 centre = asPoint(placement, {0, 0, 0});
    const Workplane ringFrame = Workplane::fromOriginNormalAndUp(
        centre, asDirection(placement, axesOf(k).drawnNormal), asDirection(placement, axesOf(k).drawnUp));
    const float4x4 model = screenScaleMatrix(ringFrame);
    if (auto const& mesh = meshVariant(isActive, isHovered, ringMesh, ringActiveMesh, ringHoverMesh))
        appendSymbol(geometry, *mesh, model);
    if ((isActive || isHovered || singleRing) && circleMesh) appendSymbol(geometry, *circleMesh, model);
    // The label shows the ring's total, base plus delta, not just the turn under way.
    if (isActive) placeValueLabel(geometry, model, ring(k).inputId, Formatter::formatAngleFromRadians(angle));
    return model;
}

float4x4 RotateGizmoManipulator3D::drawOriginHandle(DrawableGeometry& geometry, double4x4 const& placement,
                                                    bool isActive, bool isHovered) {
    const double3 centre = asPoint(placement, {0, 0, 0});
    const Workplane facing = Workplane::fromOriginAndNormal(centre, -Engine::shared().viewWorkplane.normal);
    // The view direction goes in as up, not as normal, matching the rings, whose drawnUp lies
    // along their axis.
    const Workplane handleFrame = Workplane::fromOriginNormalAndUp(centre, facing.yAxis, facing.normal);
    const float4x4 model = screenScaleMatrix(handleFrame);
    if (auto const& mesh = meshVariant(isActive, isHovered, originMesh, originActiveMesh, originHoverMesh))
        appendSymbol(geometry, *mesh, model);
    return model;
}

std::shared_ptr<AtomicDrawableGeometry> RotateGizmoManipulator3D::drawableGeometry() {
    if (!needsRedraw) return drawable;
    needsRedraw = false;
    // Held until return, so that a reader taking the same mutex does not see the geometry half
    // rebuilt.
    std::lock_guard lock(drawable->mutex);
    // displayRotation stands rightmost, so it acts in the frame's local coordinates before the
    // frame and the turns are applied.
    const double4x4 placement = accumulated * frame.toWorld * displayRotation;
    auto& geometry = *drawable->geometry;
    geometry.clear();
    for (int k = 1; k <= 3; ++k) {
        Handle& h = ring(k);
        if (h.inputId == 0) continue;
        // The matrix kept here is what picking tests against until the next redraw.
        h.modelMatrix = drawRing(geometry, k, placement, active_ == k, hovered_ == k, h.base + h.delta);
    }
    Handle& origin = handles[kOriginHandle - 1];
    if (origin.inputId != 0)
        origin.modelMatrix =
            drawOriginHandle(geometry, placement, active_ == kOriginHandle, hovered_ == kOriginHandle);
    return drawable;
}

}  // namespace zp
