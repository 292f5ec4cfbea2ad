/*
 * Writes a mesh element to JSON and rebuilds one from it, with the keys shared by all elements
 * handled by common helpers.
 */
#include "engine/parasolid/meshelementdocument.h"

#include "engine/elementdocument.h"
#include "engine/meshtrianglesdocument.h"
#include "engine/typeparsetraits.h"
#include "engine/valuedocuments.h"

#include <vector>

using nlohmann::json;

namespace zp {

void to_json(json& document, MeshElement const& mesh) {
    document = json::object();
    writeElementBaseKeys(document, mesh);
    document["_type"] = TypeParseTraits<MeshElement>::name;
    // A null list is written as an empty one, because the reader requires this key.
    document["triangles"] = mesh.triangles ? *mesh.triangles : std::vector<BaseTriangle<float3>>{};
    document["color"] = mesh.meshColor;
}

std::shared_ptr<MeshElement> readDocument(json const& document, std::type_identity<MeshElement>) {
    const auto triangles = document.at("triangles").get<std::vector<BaseTriangle<float3>>>();
    auto mesh = MeshElement::makeMeshElementFromTriangle(triangles);
    mesh->setColor(document.at("color").get<float3>());
    // Read last, so stored base values win over those set while making the mesh.
    readElementBaseKeys(document, *mesh);
    return mesh;
}

}  // namespace zp
