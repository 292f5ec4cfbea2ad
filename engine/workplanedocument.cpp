/*
 * Stores a work plane as one matrix and rebuilds the frame on reading: columns 0 to 2 give x, y
 * and normal, column 3 the origin.
 */
#include "engine/workplanedocument.h"

#include "engine/typeparsetraits.h"
#include "engine/valuedocuments.h"

namespace zp {

void to_json(nlohmann::json& document, Workplane const& workplane) {
    document = nlohmann::json{{"_type", TypeParseTraits<Workplane>::name}, {"toWorld", workplane.toWorld}};
}

void from_json(nlohmann::json const& document, Workplane& workplane) {
    const auto m = document.at("toWorld").get<double4x4>();
    workplane = Workplane::fromAxes(m[3].xyz(), m[0].xyz(), m[1].xyz(), m[2].xyz());
}

}  // namespace zp
