/*
 * Writes a plane element to JSON as its base keys, type name and work plane, and builds it again
 * from them.
 */
#include "engine/sketch/planeelementdocument.h"

#include "engine/elementdocument.h"
#include "engine/typeparsetraits.h"
#include "engine/workplanedocument.h"

using nlohmann::json;

namespace zp {

void to_json(json& document, PlaneElement const& plane) {
    document = json::object();
    writeElementBaseKeys(document, plane);
    document["_type"] = TypeParseTraits<PlaneElement>::name;
    // The reader's at() throws on a missing key, so an element without a work plane writes a
    // default one.
    document["workplane"] = plane.workplane ? *plane.workplane : Workplane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
}

std::shared_ptr<PlaneElement> readDocument(json const& document, std::type_identity<PlaneElement>) {
    auto plane = std::make_shared<PlaneElement>(document.at("workplane").get<Workplane>());
    readElementBaseKeys(document, *plane);
    return plane;
}

}  // namespace zp
