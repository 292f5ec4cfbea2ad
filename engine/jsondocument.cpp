/*
 * Makes a document's text in one dump call; indent -1 means no line breaks.
 */
#include "engine/jsondocument.h"

namespace zp {

std::string documentText(nlohmann::json const& document) {
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zp
