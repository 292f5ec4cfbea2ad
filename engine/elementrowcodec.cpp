#include "engine/elementrowcodec.h"

#include <stdexcept>

namespace zp {

// Element documents are not registered in this build yet: writing any element fails
// the way an unregistered class does, and no row reads as an element.
ElementRowCodec defaultElementRowCodec() {
    return {
        [](std::shared_ptr<Element> const& element) -> nlohmann::json {
            if (!element) return nullptr;
            throw std::out_of_range("unordered_map::at: key not found");
        },
        [](nlohmann::json const& document) -> std::shared_ptr<Element> {
            if (document.is_null()) return nullptr;
            throw std::out_of_range("unordered_map::at: key not found");
        },
    };
}

}  // namespace zp
