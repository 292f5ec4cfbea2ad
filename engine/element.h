// The base of every model element (body, sketch, plane, mesh): its identity,
// visibility, name and the drawable it owns.
#pragma once

#include "engine/base/simd.h"
#include "engine/drawablegeometry.h"
#include "engine/touchevent.h"
#include "engine/zephanid.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zp {

// One drawable and the mutex every read and rebuild of it holds.
struct AtomicDrawableGeometry {
    std::shared_ptr<DrawableGeometry> geometry = std::make_shared<DrawableGeometry>();
    std::mutex mutex;
};

class Element {
public:
    // Only 1 counts as visible anywhere in the engine.
    using VisibilityMode = uint8_t;
    static constexpr VisibilityMode Hidden = 0;
    static constexpr VisibilityMode Visible = 1;

    // Process-wide element numbers; changed only by the thread holding the document lock.
    static uint32_t _nextElementId;

    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    virtual std::string name() const { return elementName; }
    virtual void setName(std::string const& newName) { elementName = newName; }
    // Rebuilds the drawable; fine asks a body for its fine tessellation.
    virtual void generateVertexBuffers(bool /*fine*/) {}
    // Finishes drawable work put off while the element was hidden; called before a
    // visible element's drawable is handed on.
    virtual void completeDrawable() {}
    virtual std::string baseElementName() const { return "undef"; }
    virtual float3 color() const { return {1, 1, 1}; }
    virtual void setColor(float3 const&) {}

    bool isVisible() const { return visibility == Visible; }

    // Locked reads of the drawable; a hidden element answers none.
    std::optional<Picking::PickResult> pickEdge(TouchEvent const& event,
                                                double beyond = -std::numeric_limits<double>::infinity()) const;
    std::optional<Picking::PickResult> pickFace(TouchEvent const& event) const;
    std::optional<Picking::PickResult> pickContour(TouchEvent const& event) const;
    // Bodies and meshes measure edges (or facets), sketches their curves, others everything.
    std::optional<BoundingBox> visibleBoundingBox(float4x4 const& transform) const;
    // A copy of each polyline's points, in drawable order.
    std::optional<std::vector<std::vector<float3>>> polylines() const;

    ZephanId zephanId;
    VisibilityMode visibility = Hidden;
    std::string elementName;
    const std::shared_ptr<AtomicDrawableGeometry> drawable = std::make_shared<AtomicDrawableGeometry>();

protected:
    // Takes the next element number; type 5, topology 0, hidden, unnamed.
    Element();

    // Runs a read of the drawable under its mutex; nothing for a hidden element.
    template <class F> auto readDrawable(F&& f) const -> decltype(f(std::declval<const DrawableGeometry&>())) {
        if (!isVisible()) return {};
        std::lock_guard lock(drawable->mutex);
        std::shared_ptr<const DrawableGeometry> keep = drawable->geometry;
        return f(*keep);
    }
};

}  // namespace zp
