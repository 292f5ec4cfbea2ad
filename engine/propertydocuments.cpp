/*
 * Turns the unit settings, the configuration holding them and the current view's matrices to JSON
 * and back. nlohmann::json finds these pairs by argument-dependent lookup, so converting the
 * configuration also runs the units pair for its nested object. The writers tag each object with
 * "_type", which the readers here do not look at.
 */
#include "engine/propertydocuments.h"

#include "engine/jsondocument.h"
#include "engine/typeparsetraits.h"
#include "engine/valuedocuments.h"

using nlohmann::json;

namespace zp {

void to_json(json& document, UnitsConfiguration const& units) {
    document = json{{"_type", TypeParseTraits<UnitsConfiguration>::name},
                    {"length", int32_t(units.length)},
                    {"degree", int32_t(units.degree)}};
}

// The units travel as plain int32_t numbers, so the numeric values of UnitLength and UnitAngle
// belong to the document format. Both keys are required.
void from_json(json const& document, UnitsConfiguration& units) {
    units.length = UnitLength(readInteger<int32_t>(document.at("length")));
    units.degree = UnitAngle(readInteger<int32_t>(document.at("degree")));
}

void to_json(json& document, DatabasePropertyConfiguration const& configuration) {
    document = json{{"_type", TypeParseTraits<DatabasePropertyConfiguration>::name}, {"units", configuration.units}};
}

void from_json(json const& document, DatabasePropertyConfiguration& configuration) {
    document.at("units").get_to(configuration.units);
}

void to_json(json& document, DatabasePropertyCurrentView const& view) {
    document = json{{"_type", TypeParseTraits<DatabasePropertyCurrentView>::name},
                    {"projectionMatrix", view.projectionMatrix},
                    {"viewMatrix", view.viewMatrix},
                    {"modelMatrix", view.modelMatrix}};
}

void from_json(json const& document, DatabasePropertyCurrentView& view) {
    document.at("projectionMatrix").get_to(view.projectionMatrix);
    document.at("viewMatrix").get_to(view.viewMatrix);
    document.at("modelMatrix").get_to(view.modelMatrix);
}

}  // namespace zp
