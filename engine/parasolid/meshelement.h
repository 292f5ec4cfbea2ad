// The element of an imported triangle mesh: its triangles and one colour.
#pragma once

#include "engine/basetriangle.h"
#include "engine/element.h"
#include "engine/importrefusal.h"
#include "engine/units.h"

#include <memory>
#include <vector>

namespace zp {

class MeshElement : public Element {
public:
    MeshElement();

    // A new visible mesh holding its own copy of the triangles.
    static std::shared_ptr<MeshElement> makeMeshElementFromTriangle(std::vector<BaseTriangle<float3>> const& triangles);
    // The solids of an STL file, text or binary, in file order, each visible; none when the
    // file gives no mesh, and why in refusal, or, without one, told to the user.
    static std::vector<std::shared_ptr<MeshElement>> makeMeshElementsFromStlFile(std::string const& path,
                                                                                 UnitLength unit,
                                                                                 ImportRefusal* refusal = nullptr);

    // A new visible, unnamed mesh with a copy of the triangles and the colour.
    std::shared_ptr<MeshElement> makeCopy() const;
    // Every corner p becomes M (p, 1), worked in double and kept as float.
    void transform(double4x4 const& M);
    // Reverses the winding of every triangle, so each faces the other way.
    void flipOrientation();

    // One facet per triangle, numbered from 1, with the flat normal of its corners.
    void generateVertexBuffers(bool fine) override;
    std::string baseElementName() const override;
    float3 color() const override { return meshColor; }
    void setColor(float3 const& rgb) override { meshColor = rgb; }

    std::shared_ptr<std::vector<BaseTriangle<float3>>> triangles =
        std::make_shared<std::vector<BaseTriangle<float3>>>();
    float3 meshColor{0.7f, 0.7f, 0.7f};
};

}  // namespace zp
