/*
 * Turns an input panel into JSON text and such text back into a panel. Writing goes through the
 * to_json overloads, which the JSON library finds by argument type; reading checks each key by
 * hand. Both directions use exceptions inside and catch them at their public function, so callers
 * see only an empty optional.
 */
#include "bridge/inputpaneljson.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zp {

// Must stay in namespace zp: the library finds it through the namespace of InputPanelField.
void to_json(nlohmann::json& document, InputPanelField const& field) {
    document = nlohmann::json{{"label", field.label},
                              {"formatterType", static_cast<int64_t>(field.formatterType)},
                              {"uniqueInputID", field.uniqueInputID}};
    // Written only when false, since the reader takes a missing key as true.
    if (!field.negativeAllowed) document["negativeAllowed"] = false;
}

void to_json(nlohmann::json& document, InputPanel const& panel) {
    document = nlohmann::json{{"fields", panel.fields}, {"uniqueID", panel.uniqueID}};
}

}  // namespace zp

std::optional<std::string> writeInputPanelJson(zp::InputPanel const& panel) {
    try {
        // An indent of -1 puts all on one line; strict makes invalid UTF-8 throw instead of being
        // replaced.
        return nlohmann::json(panel).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (std::exception const&) {
        return std::nullopt;
    }
}

namespace {

// The reference points into object, so it must not outlive the document.
nlohmann::json const& required(nlohmann::json const& object, char const* key) {
    auto found = object.find(key);
    if (found == object.end()) throw std::runtime_error(std::string("missing key \"") + key + "\"");
    return *found;
}

int64_t requiredInteger(nlohmann::json const& object, char const* key) {
    auto const& value = required(object, key);
    if (value.is_number_integer()) {
        // An unsigned number counts as an integer too: 9223372036854775808 would turn negative in
        // the conversion below. 5.0 is a floating-point number and fails the test above.
        if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX))
            throw std::runtime_error(std::string("\"") + key + "\" does not fit 64 signed bits");
        return value.get<int64_t>();
    }
    throw std::runtime_error(std::string("\"") + key + "\" is not an integer");
}

}  // namespace

std::optional<zp::InputPanel> readInputPanelJson(std::string_view text, std::string* error) {
    try {
        auto const document = nlohmann::json::parse(text);
        if (!document.is_object()) throw std::runtime_error("the panel is not an object");
        auto const& fields = required(document, "fields");
        if (!fields.is_array()) throw std::runtime_error("\"fields\" is not an array");
        // Filled locally, so a bad third field discards the first two as well.
        zp::InputPanel panel;
        panel.uniqueID = requiredInteger(document, "uniqueID");
        for (auto const& field : fields) {
            if (!field.is_object()) throw std::runtime_error("a field is not an object");
            auto const& label = required(field, "label");
            if (!label.is_string()) throw std::runtime_error("\"label\" is not a string");
            bool negativeAllowed = true;
            if (auto sign = field.find("negativeAllowed"); sign != field.end()) {
                if (!sign->is_boolean()) throw std::runtime_error("\"negativeAllowed\" is not a boolean");
                negativeAllowed = sign->get<bool>();
            }
            panel.fields.push_back({label.get<std::string>(),
                                    static_cast<zp::FormatterType>(requiredInteger(field, "formatterType")),
                                    requiredInteger(field, "uniqueInputID"), negativeAllowed});
        }
        return panel;
    } catch (std::exception const& e) {
        // Written on failure only; after a success the caller's string is unchanged.
        if (error) *error = e.what();
        return std::nullopt;
    }
}
