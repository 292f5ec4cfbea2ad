#include "engine/parasolid/parasolidelementdocument.h"

#include "engine/elementdocument.h"
#include "engine/typeparsetraits.h"

namespace zp {

std::shared_ptr<ParasolidBodyElement> readDocument(nlohmann::json const& document,
                                                   std::type_identity<ParasolidBodyElement>) {
    const auto data = document.at("data").get<std::string>();
    if (data.empty()) return std::make_shared<ParasolidBodyElement>();
    auto element = ParasolidBodyElement::makeFromTransmitString(data);
    if (!element) return nullptr;
    readElementBaseKeys(document, *element);
    return element;
}

}  // namespace zp

namespace nlohmann {

void adl_serializer<zp::ParasolidBodyElement>::to_json(json& document, zp::ParasolidBodyElement const& element) {
    zp::writeElementBaseKeys(document, element);
    document["_type"] = zp::TypeParseTraits<zp::ParasolidBodyElement>::name;
    document["data"] = element.transmitToString();
}

}  // namespace nlohmann
