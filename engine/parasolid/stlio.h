// Reading STL files, text or binary, triangle by triangle. Numbers are read in the C
// locale whatever the user's locale.
#pragma once

#include "engine/base/simd.h"
#include "engine/units.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace zp::stlio {

struct Triangle {
    float3 normal;
    float3 corners[3];
    uint16_t attribute = 0;
};

using TriangleCallback = std::function<void(Triangle const&)>;

// "solid" on the first line and "facet normal" on the second, neither longer than a
// text STL's lines are (64 KiB); rewinds the stream.
bool isAsciiStlFile(std::istream& in);
// Lines it does not understand are passed over. 0 read; 5 the file ends inside a facet
// (before the "endfacet" of the last "facet normal"): a file cut short; 6 a line longer
// than 64 KiB: no text STL.
int readAsciiStlFile(std::istream& in, TriangleCallback const& callback);
// 0 read; 1 shorter than a header and count; 2 short header; 3 bad count or fewer
// records than it claims; 4 a record block could not be read.
int readBinaryStlFile(std::istream& in, TriangleCallback const& callback);
// Detects the format and reads.
int readStlFile(std::istream& in, TriangleCallback const& callback);
// Whether the file looks whole and holds at least one facet, from a bounded read: a
// binary file by its count and size, a text file by its first and last megabyte (a
// whole facet at the start, the last facet ended). The import still reads it all.
bool holdsWholeFacets(std::istream& in);

// Millimetre for a model of one unit or more on some axis, metre for a smaller one;
// millimetre when the file cannot be read.
UnitLength guessUnitFromStlFile(std::istream& in);

// The same guess read a slice at a time, so that a caller on the main thread keeps
// its window painting between slices.
class UnitGuess {
public:
    // Reads the file at path; a file that cannot be opened settles on millimetre.
    explicit UnitGuess(std::string const& path);
    explicit UnitGuess(std::istream& in);
    // Already settled: nothing is read.
    static std::unique_ptr<UnitGuess> settled(UnitLength unit);
    ~UnitGuess();

    // Reads on for about that many more bytes; false once the guess is settled.
    bool readOn(std::size_t bytes);
    // The guess; final once readOn has answered false.
    UnitLength unit() const;

private:
    UnitGuess();
    bool fail();
    bool readBinary(std::size_t bytes);
    bool readText(std::size_t bytes);
    void include(float3 p);

    std::unique_ptr<std::istream> owned;
    std::istream* in = nullptr;
    enum class Stage { start, binary, text, settled } stage = Stage::start;
    uint64_t recordsLeft = 0;
    int cornersLeft = -1;  // in a text facet: the corners still to read; -1 outside one
    bool facetOpen = false;  // between "facet normal" and "endfacet"
    bool failed = false;
    std::optional<UnitLength> given;
    float3 low, high;
};

}  // namespace zp::stlio
