#include "engine/parasolid/meshelement.h"

#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelservices.h"

#include <mutex>
#include <utility>

namespace zp {

MeshElement::MeshElement() { zephanId.type = uint8_t(ZephanId::Type::Mesh); }

std::shared_ptr<MeshElement> MeshElement::makeMeshElementFromTriangle(std::vector<BaseTriangle<float3>> const& list) {
    auto mesh = std::make_shared<MeshElement>();
    *mesh->triangles = list;
    const float4 c = Engine::shared().configuration.meshColor;
    mesh->meshColor = {c.x, c.y, c.z};
    mesh->visibility = Visible;
    return mesh;
}

std::vector<std::shared_ptr<MeshElement>> MeshElement::makeMeshElementsFromStlFile(std::string const& path,
                                                                                 UnitLength unit) {
    std::vector<std::shared_ptr<MeshElement>> meshes;
    const MeshFileSolids read = Engine::shared().kernel->readMeshFileSolids(path, unit);
    if (read.corrupt) {
        Engine::shared().setUiMessage(Localization::localized("STL file is corrupt"));
        return meshes;
    }
    for (auto const& solid : read.solids) meshes.push_back(makeMeshElementFromTriangle(solid));
    if (meshes.empty()) Engine::shared().setUiMessage(Localization::localized("Impossible to import STL file"));
    return meshes;
}

std::shared_ptr<MeshElement> MeshElement::makeCopy(MeshElement const& source) {
    auto mesh = std::make_shared<MeshElement>();
    *mesh->triangles = *source.triangles;
    mesh->meshColor = source.meshColor;
    mesh->visibility = Visible;
    return mesh;
}

void MeshElement::transform(double4x4 const& matrix) {
    for (auto& t : *triangles)
        for (auto& corner : t.corners) {
            const double4 moved = matrix * double4{double(corner.x), double(corner.y), double(corner.z), 1.0};
            corner = float3{float(moved.x), float(moved.y), float(moved.z)};
        }
}

void MeshElement::flipOrientation() {
    for (auto& t : *triangles) std::swap(t.corners[1], t.corners[2]);
}

std::string MeshElement::baseElementName() const { return Localization::localized("Mesh"); }

void MeshElement::generateVertexBuffers(bool) {
    std::lock_guard lock(drawable->mutex);
    auto& g = *drawable->geometry;
    g.clear();
    g.meshElementTriangles->reserve(triangles->size());
    uint32_t facet = 0;
    for (auto const& t : *triangles) {
        auto const& [p0, p1, p2] = t.corners;
        const float3 n = simd::normalize(simd::cross(p1 - p0, p2 - p0));
        MeshElementTriangle r{p0, n, p1, n, p2, n, float4(meshColor, 1.0f),
                              ZephanId(ZephanId::Type::MeshFacet, zephanId.elementId, ++facet)};
        g.append(r);
    }
}

}  // namespace zp
