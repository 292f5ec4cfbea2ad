// The element of an imported triangle mesh: its triangles and one colour.
#pragma once

#include "engine/element.h"

#include <memory>
#include <vector>

namespace zp {

template <class V> struct BaseTriangle {
    V p0;
    V p1;
    V p2;
};

class MeshElement : public Element {
public:
    MeshElement();

    // A new visible mesh holding its own copy of the triangles.
    static std::shared_ptr<MeshElement> makeWithTriangles(std::vector<BaseTriangle<float3>> const& triangles);

    // One facet per triangle, numbered from 1, with the flat normal of its corners.
    void generateVertexBuffers(bool fine) override;
    std::string baseElementName() const override { return "Mesh"; }
    float3 color() const override { return meshColor; }
    void setColor(float3 const& rgb) override { meshColor = rgb; }

    std::shared_ptr<std::vector<BaseTriangle<float3>>> triangles =
        std::make_shared<std::vector<BaseTriangle<float3>>>();
    float3 meshColor{0.7f, 0.7f, 0.7f};
};

}  // namespace zp
