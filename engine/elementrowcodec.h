// How the store turns an element into the JSON document of its row and back.
// The element document registry supplies the real pair; the store only calls it.
#pragma once

#include "engine/element.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace zp {

struct ElementRowCodec {
    // Throws when the element's class has no document.
    std::function<nlohmann::json(std::shared_ptr<Element> const&)> write;
    // Throws on a document it cannot read; null when the document names no element.
    std::function<std::shared_ptr<Element>(nlohmann::json const&)> read;
};

// The codec a store uses unless it is given another.
ElementRowCodec defaultElementRowCodec();

}  // namespace zp
