/*
 * Gives face meshes their default path: their triangles are gathered in list order into one new
 * shared vector and sent to the matching triangle callback, permanent or temporary. An empty list
 * causes no call.
 */
#include "engine/bridge.h"

#include "engine/drawablegeometry.h"

namespace zp {

namespace {

SharedVector<MeshElementTriangle> recordsOf(std::vector<SharedFaceMesh> const& meshes) {
    auto records = std::make_shared<std::vector<MeshElementTriangle>>();
    for (auto const& mesh : meshes) mesh->appendTriangles(*records);
    return records;
}

}  // namespace

void Bridge::faceMeshes(std::vector<SharedFaceMesh> const& meshes) {
    if (!meshes.empty()) triangleVertices(recordsOf(meshes));
}

void Bridge::temporaryFaceMeshes(std::vector<SharedFaceMesh> const& meshes) {
    if (!meshes.empty()) temporaryTriangleVertices(recordsOf(meshes));
}

}  // namespace zp
