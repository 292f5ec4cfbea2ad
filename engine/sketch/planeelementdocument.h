// The "planeel" document: a construction plane stored as its work plane alone.
#pragma once

#include "engine/sketch/planeelement.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <type_traits>

namespace zp {

void to_json(nlohmann::json& document, PlaneElement const& plane);
std::shared_ptr<PlaneElement> readDocument(nlohmann::json const& document, std::type_identity<PlaneElement>);

}  // namespace zp
