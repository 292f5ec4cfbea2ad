// Named theme colours as the 3D view asks for them: a lookup handed in by the
// application shell, with a small built-in table so the view works on its own.
#pragma once

#include "engine/base/simd.h"

#include <functional>
#include <optional>
#include <string>

namespace view3d {

enum class ColorScheme { Light, Dark };

// A colour by name, resolved for a scheme, or without one (the light variant).
// Unknown names give opaque black.
using ThemeColorLookup = std::function<simd::float4(std::string const& name, std::optional<ColorScheme>)>;

simd::float4 builtInThemeColor(std::string const& name, std::optional<ColorScheme> scheme);

}  // namespace view3d
