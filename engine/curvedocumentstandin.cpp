// Stands in for the curve documents until they land: a curve registry without
// classes, so a sketch converts only while it holds no curves. Remove this file
// when the curve documents define the conversion below.
#include "engine/curvedocumentregistry.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/polymorphicjsonserializer.h"

namespace nlohmann {

void adl_serializer<std::shared_ptr<zp::Geometry2D>>::to_json(json& document, std::shared_ptr<zp::Geometry2D> const& curve) {
    zp::PolymorphicJsonSerializer<zp::Geometry2D>::to_json(document, curve);
}

void adl_serializer<std::shared_ptr<zp::Geometry2D>>::from_json(json const& document, std::shared_ptr<zp::Geometry2D>& curve) {
    curve = zp::PolymorphicJsonSerializer<zp::Geometry2D>::from_json(document);
}

}  // namespace nlohmann
