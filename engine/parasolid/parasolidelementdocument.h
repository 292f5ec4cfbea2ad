// The "pbel" document: a body element as the base64 text of its kernel transmit
// blob beside the keys every element document shares.
#pragma once

#include "engine/parasolid/parasolidelement.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <type_traits>

namespace zp {

// An empty "data" gives a hidden element without a body and a fresh identity; a
// blob the kernel refuses gives no element.
std::shared_ptr<ParasolidBodyElement> readDocument(nlohmann::json const& document,
                                                   std::type_identity<ParasolidBodyElement>);

}  // namespace zp

namespace nlohmann {

template <> struct adl_serializer<zp::ParasolidBodyElement> {
    static void to_json(json& document, zp::ParasolidBodyElement const& element);
};

}  // namespace nlohmann
