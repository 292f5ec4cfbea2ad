// The rotate gizmo: up to three rings, one per axis of its frame, turned in whole
// degrees by dragging or by typed angles, and an origin handle that moves the frame.
// Every turn is kept in one accumulated transform that the tool applies to its preview.
#pragma once

#include "engine/manipulator/manipulator3d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zp {

struct Symbol3D;

// The angle from a to b about axis (both projected onto the plane across it); 0 when
// the axis or either projection vanishes.
double signedAngleAbout(double3 a, double3 b, double3 axis);

class RotateGizmoManipulator3D : public Manipulator3D {
public:
    // Handle numbers: 0 none, 1 to 3 the rings about x, -y and -z, 4 the origin handle.
    static constexpr int kNoHandle = 0;
    static constexpr int kOriginHandle = 4;

    struct Handle {
        int64_t inputId = 0;
        // Where the handle was last drawn; none before, when it cannot be hit.
        std::optional<float4x4> modelMatrix;
        // Angle of the current or last drag or typed value; the ring's value is base + delta.
        double delta = 0;
        double base = 0;
        // From the ring's centre to where the drag began, in the drag plane.
        std::optional<double3> startDirection;
        // A ring: centre and axis (local directions); the origin handle: the frame given.
        Workplane frame;
    };

    // An id of 0 leaves that handle out; with exactly one id the gizmo is a single ring.
    RotateGizmoManipulator3D(int64_t ring1Id, int64_t ring2Id, int64_t ring3Id, int64_t originId,
                             Workplane const& frame, std::weak_ptr<Manipulator3DDelegate> owner);

    // An extra rotation applied only when drawing, in the frame's local coordinates.
    void setDisplayRotation(double4x4 const& rotation);

    int64_t uniqueInputId() const override;
    std::optional<double> hitTest(TouchEvent const& event) override;
    std::optional<double> hoverTest(TouchEvent const& event) override;
    std::optional<Pick> pick(TouchEvent const& event) override;
    bool dragBegan(TouchEvent const& event) override;
    bool dragMoved(TouchEvent const& event) override;
    bool dragEnded(TouchEvent const& event) override;
    void setHoveredInputId(int64_t id) override;
    void setValue(int64_t id, double value) override;
    // Turns the grabbed ring back to a value without telling the owner: the angle still in
    // force after the owner refused the last one.
    void showValue(int64_t id, double value);
    // A ring taken up this way has no start direction; its angle so far stays.
    void selectInput(int64_t id) override;
    std::optional<Value> value() const override;
    std::optional<double4x4> transform() const override;
    // Keeps the shown frame's origin where the new frame puts it; ring values start at 0.
    void setWorkplane(Workplane const& frame) override;
    // The frame as shown: the stored frame carried by the accumulated transform.
    Workplane workplane() const override;
    std::shared_ptr<AtomicDrawableGeometry> drawableGeometry() override;

    // Draws ring k (1 to 3) placed by D; returns its model matrix.
    float4x4 drawRing(DrawableGeometry& geometry, int ring, double4x4 const& placement, bool isActive,
                      bool isHovered, double angle);
    // Draws the origin handle facing the viewer; returns its model matrix.
    float4x4 drawOriginHandle(DrawableGeometry& geometry, double4x4 const& placement, bool isActive,
                              bool isHovered);
    // The accumulated transform from the committed turns and the pending one; tells the tool.
    void composeTransform();
    // The turns made so far, with none told.
    void accumulateTurns();
    // Unit direction from the active ring's centre to where the pointer ray meets its plane.
    std::optional<double3> ringDirectionAtPointer(TouchEvent const& event) const;
    // The active ring's turn from its start direction to the pointer, in whole degrees.
    std::optional<double> angleAtPointer(TouchEvent const& event) const;

    int activeHandle() const { return active_; }
    int hoveredHandle() const { return hovered_; }
    bool isSingleRing() const { return singleRing; }
    Handle const& handle(int number) const { return handles[std::size_t(number - 1)]; }
    std::vector<double4x4> const& committedRotations() const { return committed; }

private:
    Handle& ring(int k) { return handles[std::size_t(k - 1)]; }
    Handle const& ring(int k) const { return handles[std::size_t(k - 1)]; }
    // The handle a pick lands on, with its distance; rings first, ties to the later.
    std::optional<std::pair<int, double>> nearestHandle(TouchEvent const& event) const;
    // A pending turn becomes a committed one.
    void commitPending();
    // W R(axis of ring k, angle) L: the turn about ring k's axis through the stored origin.
    double4x4 ringRotation(int k, double angle) const;
    void notify(void (Manipulator3DDelegate::*callback)(std::shared_ptr<Manipulator3D> const&));

    std::shared_ptr<Symbol3D> ringMesh, ringActiveMesh, ringHoverMesh;
    std::shared_ptr<Symbol3D> originMesh, originActiveMesh, originHoverMesh;
    std::shared_ptr<Symbol3D> circleMesh;
    std::array<int64_t, 4> ids{};
    double4x4 accumulated = double4x4::identity();
    double4x4 displayRotation = double4x4::identity();
    std::array<Handle, 4> handles{};
    int active_ = kNoHandle;
    int hovered_ = kNoHandle;
    double4x4 pending = double4x4::identity();
    bool pendingSet = false;
    std::vector<double4x4> committed;
    bool singleRing = false;
};

}  // namespace zp
