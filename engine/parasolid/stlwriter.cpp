/*
 * Writes triangles to a file one at a time, as text or as binary records of 50 bytes, so no mesh
 * is held in memory. The order is open_stream, then start_solid, push_facet and end_solid for each
 * solid, then close_stream; asserts check it where they are compiled in. All binary solids share
 * one header and one count, which each end_solid rewrites with the total so far.
 */
#include "engine/parasolid/stlwriter.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <locale>

namespace zp {

namespace {

constexpr std::streamoff countOffset = 80;

// Shifting gives the same byte order on any host: 300 in two bytes goes out as 0x2C, 0x01. The
// buffer limits bytes to 4.
void putLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    char b[4];
    for (int i = 0; i < bytes; ++i) b[i] = char((value >> (8 * i)) & 0xff);
    out.write(b, bytes);
}

}  // namespace

float3 facetNormal(float3 p, float3 q, float3 r) {
    const float3 n = simd::cross(q - p, r - p);
    const float length = std::sqrt(simd::dot(n, n));
    // The negated test also catches a NaN length, which a plain comparison with 0 would let
    // through to the division.
    if (!(length > 0) || !std::isfinite(length)) return float3{0, 0, 0};
    return n / length;
}

StlWriter::StlWriter(std::string path_, int32_t format_) : path(std::move(path_)), format(format_) {}

StlWriter::~StlWriter() { close_stream(); }

bool StlWriter::open_stream() {
    out.open(path, format == Binary ? std::ios::out | std::ios::trunc | std::ios::binary
                                    : std::ios::out | std::ios::trunc);
    out.imbue(std::locale::classic());
    if (format == Ascii) {
        out.setf(std::ios::scientific, std::ios::floatfield);
        out.precision(6);
    }
    return out.is_open() && out.good();
}

bool StlWriter::start_solid(std::string const& name) {
    assert(out.is_open() && "stream must be open, call open_stream() first");
    assert(!insideSolid && "call end_solid() first");
    if (format == Binary) {
        // Later binary solids only add records; a second header would land among them and shift
        // what follows.
        if (solids == 0) {
            out << std::string(80, '-');
            out.write("0000", 4);
        }
    } else {
        out << "solid " << name << '\n';
        solidName = name;
    }
    ++solids;
    insideSolid = true;
    return out.good();
}

void StlWriter::writeFloat(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    putLittleEndian(out, bits, 4);
}

bool StlWriter::push_facet(float3 normal, float3 p1, float3 p2, float3 p3) {
    assert(out.is_open() && "stream must be open, call open_stream() first");
    assert(insideSolid && "a facet can only be added inside a solid. call start_solid() first");
    if (format == Binary) {
        for (float3 v : {normal, p1, p2, p3}) {
            writeFloat(v.x);
            writeFloat(v.y);
            writeFloat(v.z);
        }
        // The two attribute bytes that close a record carry the number of its solid, counted from
        // 1.
        putLittleEndian(out, solids, 2);
    } else {
        out << "facet normal " << normal.x << ' ' << normal.y << ' ' << normal.z << '\n' << "outer loop\n";
        for (float3 v : {p1, p2, p3}) out << "vertex " << v.x << ' ' << v.y << ' ' << v.z << '\n';
        out << "endloop\nendfacet\n";
    }
    ++facets;
    return out.good();
}

bool StlWriter::end_solid() {
    assert(out.is_open() && "stream must be open, call open_stream() first");
    assert(insideSolid && "call start_solid() first");
    if (format == Binary) {
        out.seekp(countOffset);
        putLittleEndian(out, facets, 4);
        // Back to the end, or the next solid's records would overwrite the first ones.
        out.seekp(0, std::ios::end);
    } else {
        out << "endsolid " << solidName << '\n';
        solidName.clear();
    }
    insideSolid = false;
    return out.good();
}

bool StlWriter::close_stream() {
    if (!out.is_open()) return out.good();
    // The last buffered bytes reach the disk only here.
    out.close();
    return out.good();
}

}  // namespace zp
