// Streams solids of triangles into one STL file, text or binary; the binary facet
// count is patched at the end of each solid, and the text is written in the C locale
// whatever locale the user interface installed.
#pragma once

#include "engine/base/simd.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace zp {

class StlWriter {
public:
    enum Format : int32_t { Ascii = 0, Binary = 1 };

    StlWriter(std::string path, int32_t format);
    ~StlWriter();

    bool open_stream();
    bool start_solid(std::string const& name);
    bool push_facet(float3 normal, float3 p1, float3 p2, float3 p3);
    bool end_solid();
    // False when the last bytes could not be written: the file is incomplete.
    bool close_stream();

    uint32_t facetCount() const { return facets; }
    uint16_t solidCount() const { return solids; }

private:
    void writeFloat(float value);

    std::string path;
    int32_t format;
    std::ofstream out;
    uint32_t facets = 0;
    bool insideSolid = false;
    uint16_t solids = 0;
    std::string solidName;
};

// The unit normal of a triangle; zero for a triangle without area.
float3 facetNormal(float3 p, float3 q, float3 r);

}  // namespace zp
