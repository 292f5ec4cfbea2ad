// The base of the on-screen handles (arrow, rotate, translate and scale gizmos):
// each drives one value field of its tool, is drawn from gizmo meshes at constant
// screen size, and reports to its tool through a weakly held delegate.
#pragma once

#include "engine/base/simd.h"
#include "engine/element.h"
#include "engine/touchevent.h"
#include "engine/workplane.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zp {

class Manipulator3D;
struct Symbol3D;

// What a manipulator tells the tool that owns it. The tool implements it; a
// manipulator holds it only weakly, so it never keeps its tool alive.
class Manipulator3DDelegate {
public:
    virtual ~Manipulator3DDelegate() = default;

    // Its value or transform changed.
    virtual void manipulatorDidChange(std::shared_ptr<Manipulator3D> const& /*manipulator*/) {}
    virtual void manipulatorDidBeginDrag(std::shared_ptr<Manipulator3D> const& /*manipulator*/) {}
    virtual void manipulatorDidDrag(std::shared_ptr<Manipulator3D> const& /*manipulator*/) {}
    virtual void manipulatorDidEndDrag(std::shared_ptr<Manipulator3D> const& /*manipulator*/) {}
    // A value was set or a drag was committed.
    virtual void manipulatorDidUpdateValue(std::shared_ptr<Manipulator3D> const& /*manipulator*/) {}
    // A new frame for the manipulator's origin handle under the pointer; none keeps the frame.
    virtual std::optional<Workplane> workplaneForManipulator(std::shared_ptr<Manipulator3D> const& /*manipulator*/,
                                                             Workplane const& /*current*/, TouchEvent const&) {
        return std::nullopt;
    }
    // The handle of this input id was grabbed (0 after the origin handle took a new frame).
    virtual bool manipulatorDidSelectInput(int64_t /*uniqueInputId*/) { return false; }
    virtual void updateValue(int64_t /*uniqueInputId*/, double /*value*/) {}
    virtual bool updateTransform(double4x4 const& /*transform*/) { return true; }
};

class Manipulator3D : public std::enable_shared_from_this<Manipulator3D> {
public:
    struct Pick {
        double distance = 0;
        int64_t uniqueInputId = 0;
    };
    struct Value {
        double value = 0;
        int64_t uniqueInputId = 0;
    };

    Manipulator3D();
    Manipulator3D(const Manipulator3D&) = delete;
    Manipulator3D& operator=(const Manipulator3D&) = delete;
    virtual ~Manipulator3D();

    virtual int64_t uniqueInputId() const;
    // Distance of the pointer ray from a handle when it passes close enough.
    virtual std::optional<double> hitTest(TouchEvent const& event);
    virtual std::optional<double> hoverTest(TouchEvent const& event);
    // hoverTest's distance with this manipulator's input id.
    virtual std::optional<Pick> pick(TouchEvent const& event);
    // True when the event grabbed a handle.
    virtual bool dragBegan(TouchEvent const& event);
    virtual bool dragMoved(TouchEvent const& event);
    // True when a grab was released.
    virtual bool dragEnded(TouchEvent const& event);
    virtual void setNeedsRedraw();
    // 0 means nothing is hovered.
    virtual void setHoveredInputId(int64_t uniqueInputId);
    // Taken only when the id is the manipulator's own.
    virtual void setValue(int64_t uniqueInputId, double value);
    // Makes the handle of this field the grabbed one, as a click on it would, so that a
    // value typed before any grab goes to it; nothing moves. Other ids change nothing.
    virtual void selectInput(int64_t uniqueInputId);
    virtual std::optional<Value> value() const;
    virtual std::optional<double4x4> transform() const;
    virtual void setActive(bool isActive);
    virtual void setWorkplane(Workplane const& frame);
    virtual Workplane workplane() const;
    // What the manipulator draws; a subclass rebuilds it first when needsRedraw is set.
    virtual std::shared_ptr<AtomicDrawableGeometry> drawableGeometry();

    // Offers a click: a grabbed handle takes it, else a click near the value label
    // opens the keypad for the manipulator's field.
    bool pointerClick(TouchEvent const& event);
    // Within three pick tolerances of the ray, the tolerance scaled to the point's depth.
    static bool isNearPointer(TouchEvent const& event, double3 point);
    // Places a gizmo mesh in frame so that it keeps its size on screen.
    static float4x4 screenScaleMatrix(Workplane const& frame);
    // The world length that many mesh units are drawn with at that point.
    static double worldLengthOfMeshUnits(double3 at, double meshUnits);

    std::shared_ptr<AtomicDrawableGeometry> drawable = std::make_shared<AtomicDrawableGeometry>();
    bool active = false;
    bool needsRedraw = false;
    // World position of the value label drawn last; null until one was drawn.
    std::unique_ptr<float3> valueLabelPosition;

protected:
    // The tool, when it is still there.
    std::shared_ptr<Manipulator3DDelegate> lockedDelegate() const { return delegate.lock(); }

    // The mesh variant of a handle: grabbed, else hovered, else plain.
    static std::shared_ptr<Symbol3D> const& meshVariant(bool grabbed, bool hovered,
                                                        std::shared_ptr<Symbol3D> const& plain,
                                                        std::shared_ptr<Symbol3D> const& activeMesh,
                                                        std::shared_ptr<Symbol3D> const& hoverMesh);
    // Appends the mesh's triangles placed by model; normals, colour and id stay.
    static void appendSymbol(DrawableGeometry& geometry, Symbol3D const& mesh, float4x4 const& model);
    // Puts the label 800 mesh units along the handle's z axis, floats the value field
    // there and, when text is given, draws it as a tooltip.
    void placeValueLabel(DrawableGeometry& geometry, float4x4 const& model, int64_t labelInputId,
                         std::optional<std::string> const& text);

    Workplane frame;
    int64_t inputId = 0;
    std::weak_ptr<Manipulator3DDelegate> delegate;
};

}  // namespace zp
