/*
 * Answers picks, bounds and curve copies from an element's drawable, and numbers new elements.
 * Each query hands a closure to readDrawable, which runs it with the drawable's mutex held, so
 * whatever a closure returns has to be a value that stays good after the lock is gone.
 */
#include "engine/element.h"

namespace zp {

uint32_t Element::_nextElementId = 0;

// Incremented before use: with the counter at 0 the first element gets number 1.
Element::Element() : zephanId(ZephanId::Type::ElementDefault, ++_nextElementId, 0) {}

std::optional<Picking::PickResult> Element::pickEdge(TouchEvent const& event, double beyond) const {
    return readDrawable([&](DrawableGeometry const& g) { return g.pickFromPolylineBuffer(event, beyond); });
}

std::optional<Picking::PickResult> Element::pickFace(TouchEvent const& event) const {
    return readDrawable([&](DrawableGeometry const& g) { return g.pickFromTriangleBuffer(event); });
}

std::optional<Picking::PickResult> Element::pickContour(TouchEvent const& event) const {
    return readDrawable([&](DrawableGeometry const& g) { return g.pickFromContourBuffer(event); });
}

std::optional<BoundingBox> Element::visibleBoundingBox(float4x4 const& transform) const {
    const auto type = ZephanId::Type(zephanId.type);
    return readDrawable([&](DrawableGeometry const& g) {
        if (type == ZephanId::Type::Body || type == ZephanId::Type::Mesh)
            return g.visiblePolylineOrTriangleBoundingBox(transform);
        if (type == ZephanId::Type::Sketch) return g.visiblePolylineBoundingBox(transform);
        return g.visibleBoundingBox(transform);
    });
}

std::optional<std::vector<std::vector<float3>>> Element::polylines() const {
    // The return type is spelled out so that a hidden element gives no value; a deduced plain
    // vector would make it look like a visible element without polylines.
    return readDrawable([](DrawableGeometry const& g) -> std::optional<std::vector<std::vector<float3>>> {
        std::vector<std::vector<float3>> out;
        out.reserve(g.drawablePolylines->size());
        // Entries without vertices are skipped, so indices can shift: if the second of three has
        // none, the third comes out at index 1.
        for (auto const& p : *g.drawablePolylines)
            if (p.vertices) out.push_back(*p.vertices);
        return out;
    });
}

}  // namespace zp
