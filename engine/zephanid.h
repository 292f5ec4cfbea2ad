// The identity of everything the user can see, select or name: an element, a part
// of one, or a fixed reference entity (world axes, default planes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>

namespace zp {

struct ZephanId {
    enum class Type : uint8_t {
        SketchGeometry = 1,
        SketchCurveOnSheetEdge = 2,
        Edge = 3,
        Face = 4,
        ElementDefault = 5,
        Body = 6,
        Sketch = 7,
        Contour = 8,
        Axis = 9,
        Plane = 10,
        Mesh = 11,
        MeshFacet = 12,
        OriginPlane = 13,
    };

    // Marks the fixed reference entities that are not in the element list.
    static constexpr uint32_t kReferenceElementId = 4294967295u;

    uint8_t type = 0;
    uint32_t elementId = 0;
    uint32_t topologyId = 0;

    constexpr ZephanId() = default;
    constexpr ZephanId(uint8_t t, uint32_t e, uint32_t topo) : type(t), elementId(e), topologyId(topo) {}
    constexpr ZephanId(Type t, uint32_t e, uint32_t topo) : type(uint8_t(t)), elementId(e), topologyId(topo) {}

    constexpr bool operator==(const ZephanId&) const = default;
    constexpr bool isZero() const { return type == 0 && elementId == 0 && topologyId == 0; }

    // Row id in the project database, "type:elementId:topologyId".
    std::string toStorageKey() const;
    // Identifier of an element-list row in the user interface, "type-elementId-topologyId".
    std::string toUiIdentifier() const;
    std::size_t hash() const;

    // The id of the element that owns the thing this id names.
    static ZephanId ownerElementId(ZephanId id);
};

// Orders ids by type, then element, then topology.
struct ZephanIdOrder {
    bool operator()(ZephanId const& a, ZephanId const& b) const {
        return std::tie(a.type, a.elementId, a.topologyId) < std::tie(b.type, b.elementId, b.topologyId);
    }
};

}  // namespace zp

template <> struct std::hash<zp::ZephanId> {
    std::size_t operator()(const zp::ZephanId& id) const noexcept { return id.hash(); }
};
