// Writes an 8-bit greyscale image as a PNG file, with zlib and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontatlas {

// pixels holds height rows of width bytes, top row first. False when the file
// could not be written completely.
bool writeGreyPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);

}  // namespace fontatlas
