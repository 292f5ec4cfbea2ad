// The two project properties kept in the project database beside the elements:
// the unit configuration and the last camera view, each under a fixed row id.
#pragma once

#include "engine/base/simd.h"
#include "engine/units.h"

#include <string_view>

namespace zp {

struct DatabasePropertyConfiguration {
    static constexpr std::string_view c_dbkey = "project_configuration";
    UnitsConfiguration units;
    bool operator==(const DatabasePropertyConfiguration&) const = default;
};

struct DatabasePropertyCurrentView {
    static constexpr std::string_view c_dbkey = "propertyCurrentView";
    float4x4 projectionMatrix;
    float4x4 viewMatrix;
    float4x4 modelMatrix;
    bool operator==(const DatabasePropertyCurrentView&) const = default;
};

}  // namespace zp
