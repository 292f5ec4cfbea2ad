// A stand-in element with a row document of its own ("_type" "testel"), and the
// codec that writes and reads it the way the element registry does.
#pragma once

#include "engine/element.h"
#include "engine/elementrowcodec.h"

#include <stdexcept>

namespace zp::test {

// Gives tests an element with one extra field, payload, and a codec that turns it into a JSON
// document and back. The codec is a pair of functions, writer first and reader second, and the two
// must agree on the keys: the reader uses at(), which throws when one is missing.
struct StoredElement : Element {
    StoredElement(ZephanId id, std::string name, VisibilityMode mode = Visible, std::string payload = {}) {
        zephanId = id;
        elementName = std::move(name);
        visibility = mode;
        this->payload = std::move(payload);
    }
    std::string payload;
};

inline ElementRowCodec storedElementCodec() {
    return {
        [](std::shared_ptr<Element> const& element) -> nlohmann::json {
            // A cast to a reference throws std::bad_cast for another element type, so a wrong
            // element can't be written as "testel".
            auto const& stored = dynamic_cast<StoredElement const&>(*element);
            return {{"_type", "testel"},
                    {"name", stored.elementName},
                    {"payload", stored.payload},
                    {"visibility", {{"_type", "visibility"}, {"data", stored.visibility == 1 ? "d" : "i"}}},
                    {"zephanid",
                     {{"_type", "id"},
                      {"type", stored.zephanId.type},
                      {"elementid", stored.zephanId.elementId},
                      {"topology", stored.zephanId.topologyId}}}};
        },
        [](nlohmann::json const& document) -> std::shared_ptr<Element> {
            // A JSON null reads as no element, while a document with a different "_type" throws.
            if (document.is_null()) return nullptr;
            if (document.at("_type").get<std::string>() != "testel")
                throw std::out_of_range("unordered_map::at: key not found");
            auto const& id = document.at("zephanid");
            return std::make_shared<StoredElement>(
                ZephanId(id.at("type").get<uint8_t>(), id.at("elementid").get<uint32_t>(),
                         id.at("topology").get<uint32_t>()),
                document.at("name").get<std::string>(),
                document.at("visibility").at("data").get<std::string>() == "d" ? Element::Visible : Element::Hidden,
                document.at("payload").get<std::string>());
        },
    };
}

}  // namespace zp::test
