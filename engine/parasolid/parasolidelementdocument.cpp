#include "engine/parasolid/parasolidelementdocument.h"

#include "engine/elementdocument.h"
#include "engine/typeparsetraits.h"

#include <stdexcept>
#include <string>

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
    auto data = element.transmitToString();
    // A body the kernel could not transmit must not replace its last good row
    // with an empty one: the store keeps that row and tells the user.
    if (data.empty() && element.bodyTag != 0)
        throw std::runtime_error("body " + std::to_string(element.bodyTag) + " could not be transmitted");
    document["data"] = std::move(data);
}

}  // namespace nlohmann
