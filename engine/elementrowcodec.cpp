#include "engine/elementrowcodec.h"

#include "engine/elementdocument.h"

namespace zp {

// The element registry: a row is the element's document, chosen by its "_type".
ElementRowCodec defaultElementRowCodec() {
    return {
        [](std::shared_ptr<Element> const& element) {
            // Filled after construction: a writer that throws inside the json
            // constructor would leave the half-built document unreleased.
            nlohmann::json document;
            nlohmann::adl_serializer<std::shared_ptr<Element>>::to_json(document, element);
            return document;
        },
        [](nlohmann::json const& document) { return document.get<std::shared_ptr<Element>>(); },
    };
}

}  // namespace zp
