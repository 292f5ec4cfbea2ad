// Copies and rigid or scaling motions of mesh elements, as the tools that move
// meshes need them.
#include "engine/parasolid/meshelement.h"

namespace zp {

std::shared_ptr<MeshElement> MeshElement::makeCopy() const {
    auto copy = std::make_shared<MeshElement>();
    *copy->triangles = *triangles;
    copy->meshColor = meshColor;
    copy->visibility = Visible;
    return copy;
}

void MeshElement::transform(double4x4 const& M) {
    auto moved = std::make_shared<std::vector<BaseTriangle<float3>>>(*triangles);
    for (auto& t : *moved)
        for (auto& p : t.corners) p = simd::convert<float>((M * double4(simd::convert<double>(p), 1.0)).xyz());
    triangles = moved;
}

}  // namespace zp
