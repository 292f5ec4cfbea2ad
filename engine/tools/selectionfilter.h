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
    // A tool that takes an axis but no edges turns about a body edge it is given: its
    // polyline pick offers edges, and a straight one is as good an axis as a sketch line.
    constexpr bool takesEdgesAsAxes() const { return has(Axis) && !has(Edge); }
    constexpr bool operator==(const SelectionFilter&) const = default;

    uint16_t bits = 0;
};

}  // namespace zp
