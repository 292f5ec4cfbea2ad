#include "engine/parasolid/meshelement.h"

#include "engine/engine.h"

#include <mutex>

namespace zp {

MeshElement::MeshElement() { zephanId.type = uint8_t(ZephanId::Type::Mesh); }

std::shared_ptr<MeshElement> MeshElement::makeWithTriangles(std::vector<BaseTriangle<float3>> const& list) {
    auto mesh = std::make_shared<MeshElement>();
    *mesh->triangles = list;
    const float4 c = Engine::shared().configuration.meshColor;
    mesh->meshColor = {c.x, c.y, c.z};
    mesh->visibility = Visible;
    return mesh;
}

void MeshElement::generateVertexBuffers(bool) {
    std::lock_guard lock(drawable->mutex);
    auto& g = *drawable->geometry;
    g.clear();
    g.meshElementTriangles->reserve(triangles->size());
    uint32_t facet = 0;
    for (auto const& t : *triangles) {
        const float3 n = simd::normalize(simd::cross(t.p1 - t.p0, t.p2 - t.p0));
        MeshElementTriangle r{t.p0, n, t.p1, n, t.p2, n, float4(meshColor, 1.0f),
                              ZephanId(ZephanId::Type::MeshFacet, zephanId.elementId, ++facet)};
        g.append(r);
    }
}

}  // namespace zp
