// What every element document shares: the "visibility" value document, the keys
// "name", "zephanid" and "visibility" beside each element's own keys, and the
// conversion of a shared element pointer through the element registry.
#pragma once

#include "engine/element.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace zp {

// The visibility mode as its own document type ("data": "d" visible, "i" hidden).
struct VisibilityDocument {
    Element::VisibilityMode mode = Element::Hidden;
};

void to_json(nlohmann::json& document, VisibilityDocument const& visibility);
// Only the string "i" hides; any other string, the empty one too, shows.
void from_json(nlohmann::json const& document, VisibilityDocument& visibility);

// Written first by every element writer, before its "_type" and its own keys.
void writeElementBaseKeys(nlohmann::json& document, Element const& element);
// Read last, after the element's own part is built: all three keys are read before
// anything changes. A body (identity type 6) keeps the name its kernel data carries.
void readElementBaseKeys(nlohmann::json const& document, Element& element);

}  // namespace zp

namespace nlohmann {

// An element of any registered class by its "_type"; an empty pointer is null.
template <> struct adl_serializer<std::shared_ptr<zp::Element>> {
    static void to_json(json& document, std::shared_ptr<zp::Element> const& element);
    static void from_json(json const& document, std::shared_ptr<zp::Element>& element);
};

}  // namespace nlohmann
