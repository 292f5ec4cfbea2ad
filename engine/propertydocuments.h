// The property documents: "units" (inside "dbpropconf"), "dbpropconf" and "dbpropview".
#pragma once

#include "engine/databaseproperties.h"
#include "engine/units.h"

#include <nlohmann/json.hpp>

namespace zp {

// The JSON library finds these pairs by argument-dependent lookup, so they stay in the namespace
// of their types.
void to_json(nlohmann::json& document, UnitsConfiguration const& units);
void from_json(nlohmann::json const& document, UnitsConfiguration& units);
void to_json(nlohmann::json& document, DatabasePropertyConfiguration const& configuration);
// Throws when "units" is missing, as at() does, and passes on whatever the units reader throws.
void from_json(nlohmann::json const& document, DatabasePropertyConfiguration& configuration);
void to_json(nlohmann::json& document, DatabasePropertyCurrentView const& view);
void from_json(nlohmann::json const& document, DatabasePropertyCurrentView& view);

}  // namespace zp
