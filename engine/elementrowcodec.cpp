#include "engine/elementrowcodec.h"

#include "engine/elementdocument.h"

namespace zp {

// The element registry: a row is the element's document, chosen by its "_type".
ElementRowCodec defaultElementRowCodec() {
    return {
        [](std::shared_ptr<Element> const& element) -> nlohmann::json { return element; },
        [](nlohmann::json const& document) { return document.get<std::shared_ptr<Element>>(); },
    };
}

}  // namespace zp
