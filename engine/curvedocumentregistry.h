// The conversion of a shared 2D curve pointer through the curve registry, chosen
// by "_type"; an empty pointer is null. A sketch's curve list converts to and from
// an array of curve documents through it.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>

namespace zp {
class Geometry2D;
}

namespace nlohmann {

// Defined beside the curve documents, where the registered curve classes are complete:
// both forward to PolymorphicJsonSerializer<Geometry2D, Polyline2D, Circle2D, ...>.
template <> struct adl_serializer<std::shared_ptr<zp::Geometry2D>> {
    static void to_json(json& document, std::shared_ptr<zp::Geometry2D> const& curve);
    static void from_json(json const& document, std::shared_ptr<zp::Geometry2D>& curve);
};

}  // namespace nlohmann
