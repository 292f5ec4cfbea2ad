// Reading STL files, text or binary, triangle by triangle. Numbers are read in the C
// locale whatever the user's locale.
#pragma once

#include "engine/base/simd.h"
#include "engine/units.h"

#include <cstdint>
#include <functional>
#include <istream>

namespace zp::stlio {

struct Triangle {
    float3 normal;
    float3 corners[3];
    uint16_t attribute = 0;
};

using TriangleCallback = std::function<void(Triangle const&)>;

// "solid" on the first line and "facet normal" on the second; rewinds the stream.
bool isAsciiStlFile(std::istream& in);
// Lines it does not understand are passed over. 0 read; 5 the file ends inside a facet
// (before the "endfacet" of the last "facet normal"): a file cut short.
int readAsciiStlFile(std::istream& in, TriangleCallback const& callback);
// 0 read; 1 shorter than a header and count; 2 short header; 3 bad count or fewer
// records than it claims; 4 a record block could not be read.
int readBinaryStlFile(std::istream& in, TriangleCallback const& callback);
// Detects the format and reads.
int readStlFile(std::istream& in, TriangleCallback const& callback);
// True when the file reads to its end without an error and holds at least one facet.
bool holdsWholeFacets(std::istream& in);

// Millimetre for a model of one unit or more on some axis, metre for a smaller one;
// millimetre when the file cannot be read.
UnitLength guessUnitFromStlFile(std::istream& in);

}  // namespace zp::stlio
