// The scale gizmo: an arrow on the frame's normal whose travel sets one factor for
// all directions, and an origin handle that moves the centre of the scale and starts
// the factor again from 1. The arrow moves with the pointer; one reach of the arrow
// (from the centre to its grip, as drawn) of travel is one unit of factor.
#pragma once

#include "engine/manipulator/manipulator3d.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zp {

struct Symbol3D;

class UniformScaleGizmoManipulator3D : public Manipulator3D {
public:
    enum HandleIndex : int32_t { NoHandle = 0, ScaleArrow = 1, Origin = 2 };
    // The smallest factor a drag gives: never 0, never a mirror image.
    static constexpr double kSmallestDraggedScale = 0.1;

    struct ScaleHandle {
        int64_t uniqueInputId = 0;
        float4x4 modelMatrix = float4x4::identity();
        // How far the arrow is moved along the normal, metres: (scale - 1) reaches.
        double handleOffset = 0;
        double scale = 1;
    };
    struct OriginHandle {
        int64_t uniqueInputId = 0;
        float4x4 modelMatrix = float4x4::identity();
    };

    UniformScaleGizmoManipulator3D(int64_t scaleId, int64_t originId, Workplane const& workplane,
                                   std::weak_ptr<Manipulator3DDelegate> owner);

    int64_t uniqueInputId() const override;
    std::optional<double> hitTest(TouchEvent const& event) override;
    std::optional<double> hoverTest(TouchEvent const& event) override;
    std::optional<Pick> pick(TouchEvent const& event) override;
    bool dragBegan(TouchEvent const& event) override;
    bool dragMoved(TouchEvent const& event) override;
    bool dragEnded(TouchEvent const& event) override;
    void setHoveredInputId(int64_t id) override;
    // A factor that is not a finite positive number is refused: it would collapse or
    // turn inside out what is scaled. The field is given the factor back.
    void setValue(int64_t id, double factor) override;
    void selectInput(int64_t id) override;
    std::optional<Value> value() const override;
    // The factors reached before origin moves, then the scale about the current centre.
    std::optional<double4x4> transform() const override;
    std::shared_ptr<AtomicDrawableGeometry> drawableGeometry() override;

    // Unsnapped signed travel of the pointer along the normal, less the grab offset.
    std::optional<double> valueAtPointer(TouchEvent const& event) const;
    // World length from the centre to the arrow's grip as drawn now: the travel that
    // adds one to the factor, so that the grip stays under the pointer.
    double reach() const;

    double4x4 currentTransform = double4x4::identity();
    // What earlier centres scaled; an origin grab folds the current scale into it.
    double4x4 accumulatedTransform = double4x4::identity();
    ScaleHandle scaleHandle;
    OriginHandle originHandle;
    int32_t activeHandle = NoHandle;
    int32_t hoveredHandle = NoHandle;
    double dragOffset = 0;
    // The reach when the arrow was grabbed, kept for the whole drag.
    double reachAtGrab = 0;

private:
    std::optional<std::pair<int32_t, double>> nearestHandle(TouchEvent const& event, bool withOrigin) const;
    void recomputeTransform();

    std::shared_ptr<Symbol3D> scaleSymbol, scaleActiveSymbol, scaleHoverSymbol;
    std::shared_ptr<Symbol3D> originSymbol, originActiveSymbol, originHoverSymbol;
    bool drawn = false;
};

}  // namespace zp
