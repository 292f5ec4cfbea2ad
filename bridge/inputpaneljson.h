// The input panel's JSON text, the one form in which a panel crosses to the
// interface: compact, keys sorted, UTF-8 written raw, "options" never written.
#pragma once

#include "engine/bridgerecords.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zp {
void to_json(nlohmann::json& document, InputPanelField const& field);
void to_json(nlohmann::json& document, InputPanel const& panel);
}  // namespace zp

// The panel as text; none when a label is not valid UTF-8.
std::optional<std::string> writeInputPanelJson(zp::InputPanel const& panel);

// The panel a text describes. "fields" and "uniqueID", and "label", "formatterType"
// and "uniqueInputID" in every field, are required; numbers must be integers that
// fit 64 signed bits; other keys ("options" among them) are ignored. None, with
// the reason in error, for anything else.
std::optional<zp::InputPanel> readInputPanelJson(std::string_view text, std::string* error = nullptr);
