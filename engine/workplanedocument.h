// The "wpl" document: a work plane stored as its local-to-world matrix alone.
#pragma once

#include "engine/workplane.h"

#include <nlohmann/json.hpp>

namespace zp {

void to_json(nlohmann::json& document, Workplane const& workplane);
// Origin and axes are the matrix columns as stored (not normalised); toLocal is
// recomputed as the inverse.
void from_json(nlohmann::json const& document, Workplane& workplane);

}  // namespace zp
