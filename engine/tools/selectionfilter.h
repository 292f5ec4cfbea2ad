// The kinds of entity a tool accepts in its selection, as a set of flags fixed per tool.
#pragma once

#include <cstdint>

namespace zp {

struct SelectionFilter {
    enum Flag : uint16_t {
        Multiple = 0x001,
        Contour = 0x002,
        Axis = 0x004,
        Face = 0x008,
        Edge = 0x010,
        SketchCurve = 0x020,
        Body = 0x040,
        Plane = 0x080,
        Mesh = 0x100,
        MeshFacet = 0x200,
    };

    constexpr SelectionFilter() = default;
    constexpr SelectionFilter(uint16_t flags) : bits(flags) {}

    constexpr bool has(uint16_t flags) const { return (bits & flags) == flags; }
    constexpr bool hasAny(uint16_t flags) const { return (bits & flags) != 0; }
    constexpr bool operator==(const SelectionFilter&) const = default;

    uint16_t bits = 0;
};

}  // namespace zp
