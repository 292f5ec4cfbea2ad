// Records the engine hands to the user interface besides render buffers.
#pragma once

#include "engine/units.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zp {

// One option toggle of a tool.
struct OptionIcon {
    std::string label;  // localised caption
    std::string icon;   // image resource name
    int64_t uniqueId = 0;
    bool operator==(const OptionIcon&) const = default;
};

// The measurement of the current selection shown in the info bar.
struct GeometryInfo {
    std::string info;
    std::optional<std::string> icon;
    std::string textToCopy;
    bool operator==(const GeometryInfo&) const = default;
};

struct InputPanelField {
    std::string label;  // already localised
    FormatterType formatterType = FormatterType::Length;
    int64_t uniqueInputID = 0;
    // False for a size that has no sign: the field refuses a value below zero.
    bool negativeAllowed = true;
    bool operator==(const InputPanelField&) const = default;
};

// A tool's value fields; no fields and id 0 is the empty panel.
struct InputPanel {
    std::vector<InputPanelField> fields;
    int64_t uniqueID = 0;
    bool operator==(const InputPanel&) const = default;
};

// How many things of each kind are selected.
struct InputCurrentSelection {
    int32_t sketchGeometries = 0;
    int32_t contours = 0;
    int32_t edges = 0;
    int32_t bodies = 0;
    int32_t faces = 0;
    int32_t axis = 0;
    int32_t planes = 0;
    int32_t meshes = 0;
    int32_t meshFacet = 0;
    bool operator==(const InputCurrentSelection&) const = default;
};

}  // namespace zp
