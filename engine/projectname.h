// How long a project's name and its "property.json" may be: what a rename gives, with
// room to spare. Whatever lies in a folder or comes in an archive is held to them where
// it is read, so that one project's file never costs the others their start.
#pragma once

#include <cstdint>
#include <string>

namespace zp {

// Characters (code points), as the name field counts them at most.
inline constexpr std::size_t kMostProjectNameCharacters = 255;
// A name of that many characters written as JSON, escapes included, fits many times.
inline constexpr std::uintmax_t kMostPropertyFileBytes = 16384;

// The name cut to kMostProjectNameCharacters, never inside a character.
std::string boundedProjectName(std::string name);

}  // namespace zp
