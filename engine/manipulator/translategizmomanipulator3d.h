// The move gizmo: arrows along the x axis, y axis and normal of its frame, dragged
// in tenths of the grid step, and an origin handle that places the frame elsewhere
// (where the tool answers) while the translation made so far is kept.
#pragma once

#include "engine/manipulator/manipulator3d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace zp {

struct Symbol3D;

class TranslateGizmoManipulator3D : public Manipulator3D {
public:
    enum HandleIndex : int32_t { NoHandle = 0, XArrow = 1, YArrow = 2, NormalArrow = 3, Origin = 4 };

    struct Handle {
        // The value field this handle drives; 0 means the handle is absent.
        int64_t uniqueInputId = 0;
        // Where the handle was last drawn.
        float4x4 modelMatrix = float4x4::identity();
        // Translation along the axis from the frame origin, metres (arrows only).
        double value = 0;
    };

    TranslateGizmoManipulator3D(int64_t xId, int64_t yId, int64_t normalId, int64_t originId,
                                Workplane const& workplane, std::weak_ptr<Manipulator3DDelegate> owner);

    int64_t uniqueInputId() const override;
    std::optional<double> hitTest(TouchEvent const& event) override;
    std::optional<double> hoverTest(TouchEvent const& event) override;
    std::optional<Pick> pick(TouchEvent const& event) override;
    bool dragBegan(TouchEvent const& event) override;
    bool dragMoved(TouchEvent const& event) override;
    bool dragEnded(TouchEvent const& event) override;
    void setHoveredInputId(int64_t id) override;
    void setValue(int64_t id, double newValue) override;
    std::optional<Value> value() const override;
    // The translations before the last origin move, then the current one.
    std::optional<double4x4> transform() const override;
    // The frame moved by the current translation.
    Workplane workplane() const override;
    std::shared_ptr<AtomicDrawableGeometry> drawableGeometry() override;

    // The snapped signed value of the active arrow under the pointer, less the grab
    // offset; none for no active arrow or a ray parallel to its axis.
    std::optional<double> valueAtPointer(TouchEvent const& event) const;

    double4x4 currentTransform = double4x4::identity();
    double4x4 accumulatedTransform = double4x4::identity();
    std::array<Handle, 4> handles;
    int32_t activeHandle = NoHandle;
    int32_t hoveredHandle = NoHandle;
    double dragOffset = 0;

private:
    bool isPresent(int32_t handle) const { return handles[size_t(handle - 1)].uniqueInputId != 0; }
    bool isArrow(int32_t handle) const { return handle >= XArrow && handle <= NormalArrow; }
    double3 axisOf(int32_t handle) const;
    // The nearest present handle hit by the ray; ties go to the later one.
    std::optional<std::pair<int32_t, double>> nearestHandle(TouchEvent const& event, bool withOrigin) const;
    void recomputeTransform();
    void askForFrame(TouchEvent const& event, bool accumulate);

    std::shared_ptr<Symbol3D> arrowSymbol, arrowActiveSymbol, arrowHoverSymbol;
    std::shared_ptr<Symbol3D> originSymbol, originActiveSymbol, originHoverSymbol;
    // Handles cannot be hit before they were drawn once.
    bool drawn = false;
};

}  // namespace zp
