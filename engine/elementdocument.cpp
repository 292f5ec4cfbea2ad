/*
 * Turns elements into JSON documents and back. The registry picks the class from the document's
 * type name, and that class's own reader or writer uses the two helpers here for the keys shared
 * by all elements.
 */
#include "engine/elementdocument.h"

#include "engine/parasolid/meshelementdocument.h"
#include "engine/parasolid/parasolidelementdocument.h"
#include "engine/polymorphicjsonserializer.h"
#include "engine/sketch/planeelementdocument.h"
#include "engine/sketch/sketchelementdocument.h"
#include "engine/typeparsetraits.h"
#include "engine/valuedocuments.h"

using nlohmann::json;

namespace zp {

namespace {

// The element classes with documents, one line each, in this order: sketch, body,
// mesh, plane. Each brings its writer and its readDocument next to its class.
using ElementRegistry = PolymorphicJsonSerializer<Element,
                                                  SketchElement,
                                                  ParasolidBodyElement,
                                                  MeshElement,
                                                  PlaneElement>;

// Built during static initialisation, before any engine object exists.
[[maybe_unused]] const bool elementTablesBuilt = (ElementRegistry::_type_names(), ElementRegistry::_serializers(), true);

}  // namespace

// Any mode other than Visible is written as "i", matching isVisible, so a mode of 2 would read
// back as 0.
void to_json(json& document, VisibilityDocument const& visibility) {
    document = json{{"_type", TypeParseTraits<VisibilityDocument>::name},
                    {"data", visibility.mode == Element::Visible ? "d" : "i"}};
}

void from_json(json const& document, VisibilityDocument& visibility) {
    visibility.mode = document.at("data").get<std::string>() == "i" ? Element::Hidden : Element::Visible;
}

// name() is virtual, so a class that overrides it has its own answer written rather than the
// elementName field.
void writeElementBaseKeys(json& document, Element const& element) {
    document["name"] = element.name();
    document["zephanid"] = element.zephanId;
    document["visibility"] = VisibilityDocument{element.visibility};
}

void readElementBaseKeys(json const& document, Element& element) {
    // Read for a body as well, although its value is then dropped, so a document without this key
    // throws whatever the type.
    const auto name = document.at("name").get<std::string>();
    const auto id = document.at("zephanid").get<ZephanId>();
    const auto visibility = document.at("visibility").get<VisibilityDocument>();
    // Tests the type from the document, because the element still carries the identity its
    // constructor gave it.
    if (id.type != uint8_t(ZephanId::Type::Body)) element.setName(name);
    // Replaces the number taken at construction; the counter _nextElementId is not moved here.
    element.zephanId = id;
    element.visibility = visibility.mode;
}

}  // namespace zp

namespace nlohmann {

void adl_serializer<std::shared_ptr<zp::Element>>::to_json(json& document, std::shared_ptr<zp::Element> const& element) {
    zp::ElementRegistry::to_json(document, element);
}

void adl_serializer<std::shared_ptr<zp::Element>>::from_json(json const& document, std::shared_ptr<zp::Element>& element) {
    element = zp::ElementRegistry::from_json(document);
}

}  // namespace nlohmann
