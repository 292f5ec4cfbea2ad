// The "meshel" document: a mesh's triangles (packed as "meshtrivec") and its colour.
#pragma once

#include "engine/parasolid/meshelement.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <type_traits>

namespace zp {

void to_json(nlohmann::json& document, MeshElement const& mesh);
// The stored colour replaces the default colour a new mesh takes.
std::shared_ptr<MeshElement> readDocument(nlohmann::json const& document, std::type_identity<MeshElement>);

}  // namespace zp
