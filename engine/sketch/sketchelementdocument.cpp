#include "engine/sketch/sketchelementdocument.h"

#include "engine/curvedocumentregistry.h"
#include "engine/elementdocument.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/base/log.h"
#include "engine/typeparsetraits.h"
#include "engine/workplanedocument.h"

#include <cmath>
#include <string>
#include <vector>

using nlohmann::json;

namespace zp {

namespace {

// The JSON writer turns NaN and infinity into null, which no curve reader accepts.
bool allNumbersFinite(json const& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_structured())
        for (json const& item : value)
            if (!allNumbersFinite(item)) return false;
    return true;
}

}  // namespace

void to_json(json& document, SketchElement const& sketch) {
    document = json::object();
    writeElementBaseKeys(document, sketch);
    document["_type"] = TypeParseTraits<SketchElement>::name;
    // Every sketch is made on a plane; one without would otherwise be stored unreadable.
    document["workplane"] =
        sketch.workplane ? *sketch.workplane : Workplane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    json curves = json::array();
    for (auto const& curve : sketch.geometries) {
        json written = curve;
        // One broken curve must not make the whole sketch unreadable: leave it out.
        if (!allNumbersFinite(written)) {
            ZP_LOG("curve with a non-finite value left out of the sketch document");
            continue;
        }
        curves.push_back(std::move(written));
    }
    document["geometry2D"] = std::move(curves);
}

std::shared_ptr<SketchElement> readDocument(json const& document, std::type_identity<SketchElement>) {
    auto workplane = std::make_shared<Workplane>(document.at("workplane").get<Workplane>());
    json const& list = document.at("geometry2D");
    if (!list.is_array())
        throw json::type_error::create(302, std::string("type must be array, but is ") + list.type_name(), &list);
    std::vector<std::shared_ptr<Geometry2D>> curves;
    curves.reserve(list.size());
    for (json const& item : list) curves.push_back(item.get<std::shared_ptr<Geometry2D>>());

    auto sketch = std::make_shared<SketchElement>();
    sketch->workplane = std::move(workplane);
    for (auto const& curve : curves) sketch->addGeometry(curve);
    sketch->updateNextTopologyId();
    readElementBaseKeys(document, *sketch);
    return sketch;
}

}  // namespace zp
