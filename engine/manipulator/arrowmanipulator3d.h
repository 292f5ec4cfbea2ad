// A one-axis handle: an arrow dragged along its line to set a distance, snapped to
// tenths of the grid step, with the value shown beside its head.
#pragma once

#include "engine/manipulator/manipulator3d.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zp {

struct Symbol3D;

class ArrowManipulator3D : public Manipulator3D {
public:
    // The values a drag can produce: any sign, at most 0, at least 0.
    enum class Type : int32_t { Plain = 0, Down = 1, Up = 2 };

    // Any kind other than Down and Up is taken as Plain.
    ArrowManipulator3D(int64_t uniqueInputId, double3 origin, double3 direction, Type kind,
                       std::weak_ptr<Manipulator3DDelegate> owner);

    // Moves the arrow's base; the value stays, the arrow is drawn at the base until the next value.
    void setOriginAndDirection(double3 newOrigin, double3 newDirection);
    // The snapped signed distance from the origin to where the pointer ray passes the
    // arrow's line, less the grab offset, limited by the kind; none for a ray parallel to it.
    std::optional<double> valueAtPointer(TouchEvent const& event) const;
    // Tells the tool that the value changed (the magnitude for absolute arrows).
    void notifyDelegate();
    // Puts the handle and its label at a value the tool already holds, as the last one it
    // took after refusing another; nothing is reported back.
    void showValue(double newValue);

    std::optional<double> hitTest(TouchEvent const& event) override;
    std::optional<double> hoverTest(TouchEvent const& event) override;
    bool dragBegan(TouchEvent const& event) override;
    bool dragMoved(TouchEvent const& event) override;
    bool dragEnded(TouchEvent const& event) override;
    void setHoveredInputId(int64_t id) override;
    void setValue(int64_t id, double newValue) override;
    std::optional<Value> value() const override;
    std::optional<double4x4> transform() const override;
    std::shared_ptr<AtomicDrawableGeometry> drawableGeometry() override;

    Type type() const { return kind; }
    double3 base() const { return origin; }
    double3 axis() const { return direction; }
    bool isDragging() const { return dragging; }
    bool isHovered() const { return hovered; }

    // A Plain arrow reports and labels the magnitude of its value.
    bool absoluteValue = false;
    // No label is drawn, though the value field still floats where it would be.
    bool hideValueLabel = false;
    // The label's text for the shown value; the length itself when none is given.
    std::function<std::string(double)> labelText;
    // Value under the pointer minus the arrow's value when the drag began.
    double dragOffset = 0;

private:
    std::shared_ptr<Symbol3D> plainMesh;
    std::shared_ptr<Symbol3D> activeMesh;
    std::shared_ptr<Symbol3D> hoverMesh;
    double3 origin;
    double3 direction;
    double4x4 handleTransform = double4x4::identity();
    // How the arrow was last drawn; none before its first drawing, when it cannot be hit.
    std::optional<float4x4> modelMatrix;
    double currentValue = 0;
    bool dragging = false;
    bool hovered = false;
    Type kind = Type::Plain;
};

}  // namespace zp
