// The "sketchel" document: a sketch's work plane and its curves in order. Its next
// topology id is derived on reading, never stored.
#pragma once

#include "engine/sketch/sketchelement.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <type_traits>

namespace zp {

void to_json(nlohmann::json& document, SketchElement const& sketch);
// Curves with topology id 0 are left out; the next topology id is one past the
// highest kept one (unsigned), 1 without curves.
std::shared_ptr<SketchElement> readDocument(nlohmann::json const& document, std::type_identity<SketchElement>);

}  // namespace zp
