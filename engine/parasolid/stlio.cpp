#include "engine/parasolid/stlio.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zp::stlio {

namespace {

constexpr std::size_t recordSize = 50;
constexpr std::size_t recordsPerBlock = 50;

std::string_view nextWord(std::string_view& rest) {
    const auto start = rest.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const auto end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// Skips the given number of words, then reads three numbers; missing ones stay 0.
float3 readNumbers(std::string_view line, int skipWords) {
    for (int i = 0; i < skipWords; ++i) nextWord(line);
    float v[3] = {0, 0, 0};
    for (float& x : v) {
        std::string_view word = nextWord(line);
        if (word.empty()) break;
        if (word.front() == '+') word.remove_prefix(1);
        std::from_chars(word.data(), word.data() + word.size(), x);
    }
    return {v[0], v[1], v[2]};
}

float littleEndianFloat(const unsigned char* p) {
    const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

}  // namespace

bool isAsciiStlFile(std::istream& in) {
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    in.clear();
    in.seekg(0, std::ios::beg);
    return first.find("solid") != std::string::npos && second.find("facet normal") != std::string::npos;
}

int readAsciiStlFile(std::istream& in, TriangleCallback const& callback) {
    constexpr int cutShort = 5;
    std::string line;
    // A facet is open from its "facet normal" line to its "endfacet" line; a file that
    // ends in between was cut short, and what it holds is not the whole model.
    bool facetOpen = false;
    auto readLine = [&] {
        if (!std::getline(in, line)) return false;
        if (line.find("endfacet") != std::string::npos) facetOpen = false;
        return true;
    };
    while (readLine()) {
        if (line.find("facet normal") == std::string::npos) continue;
        facetOpen = true;
        Triangle t;
        t.normal = readNumbers(line, 2);
        if (!readLine()) return cutShort;  // outer loop
        for (auto& corner : t.corners) {
            if (!readLine()) return cutShort;
            corner = line.find("vertex") != std::string::npos ? readNumbers(line, 1) : float3{0, 0, 0};
        }
        callback(t);
    }
    return facetOpen ? cutShort : 0;
}

int readBinaryStlFile(std::istream& in, TriangleCallback const& callback) {
    const auto start = in.tellg();
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(start);
    if (start < 0 || end < 0) return 1;
    const uint64_t size = uint64_t(end - start);
    if (size < 84) return 1;
    char header[80];
    if (!in.read(header, 80)) return 2;
    unsigned char countBytes[4];
    if (!in.read(reinterpret_cast<char*>(countBytes), 4)) return 3;
    const uint64_t count = uint64_t(countBytes[0]) | uint64_t(countBytes[1]) << 8 | uint64_t(countBytes[2]) << 16 |
                           uint64_t(countBytes[3]) << 24;
    if (size - 84 < count * recordSize) return 3;
    std::vector<unsigned char> block(recordSize * recordsPerBlock);
    for (uint64_t done = 0; done < count;) {
        const uint64_t n = std::min<uint64_t>(recordsPerBlock, count - done);
        if (!in.read(reinterpret_cast<char*>(block.data()), std::streamsize(n * recordSize))) return 4;
        for (uint64_t r = 0; r < n; ++r) {
            const unsigned char* p = block.data() + r * recordSize;
            Triangle t;
            t.normal = {littleEndianFloat(p), littleEndianFloat(p + 4), littleEndianFloat(p + 8)};
            for (int c = 0; c < 3; ++c) {
                const unsigned char* q = p + 12 + 12 * c;
                t.corners[c] = {littleEndianFloat(q), littleEndianFloat(q + 4), littleEndianFloat(q + 8)};
            }
            t.attribute = uint16_t(p[48] | p[49] << 8);
            callback(t);
        }
        done += n;
    }
    return 0;
}

int readStlFile(std::istream& in, TriangleCallback const& callback) {
    return isAsciiStlFile(in) ? readAsciiStlFile(in, callback) : readBinaryStlFile(in, callback);
}

bool holdsWholeFacets(std::istream& in) {
    std::size_t facets = 0;
    return readStlFile(in, [&](Triangle const&) { ++facets; }) == 0 && facets > 0;
}

UnitLength guessUnitFromStlFile(std::istream& in) {
    UnitGuess guess(in);
    while (guess.readOn(std::numeric_limits<std::size_t>::max())) {
    }
    return guess.unit();
}

namespace {
constexpr float kBig = std::numeric_limits<float>::max();
}  // namespace

UnitGuess::UnitGuess() : low{kBig, kBig, kBig}, high{-kBig, -kBig, -kBig} {}

UnitGuess::UnitGuess(std::string const& path) : UnitGuess() {
    owned = std::make_unique<std::ifstream>(path, std::ios::binary);
    in = owned.get();
    if (!*in) fail();
}

UnitGuess::UnitGuess(std::istream& stream) : UnitGuess() { in = &stream; }

UnitGuess::~UnitGuess() = default;

std::unique_ptr<UnitGuess> UnitGuess::settled(UnitLength unit) {
    std::unique_ptr<UnitGuess> guess(new UnitGuess());
    guess->stage = Stage::settled;
    guess->given = unit;
    return guess;
}

bool UnitGuess::fail() {
    failed = true;
    stage = Stage::settled;
    return false;
}

void UnitGuess::include(float3 p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
}

UnitLength UnitGuess::unit() const {
    if (given) return *given;
    if (failed) return UnitLength::Millimeter;
    // No triangle at all: the extent is negative, so metre, as a whole read would guess.
    const float extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    return extent < 1 ? UnitLength::Meter : UnitLength::Millimeter;
}

bool UnitGuess::readOn(std::size_t bytes) {
    if (stage == Stage::start) {
        if (isAsciiStlFile(*in)) {
            stage = Stage::text;
        } else {
            // The same checks as readBinaryStlFile before any record is read.
            const auto start = in->tellg();
            in->seekg(0, std::ios::end);
            const auto end = in->tellg();
            in->seekg(start);
            if (start < 0 || end < 0 || uint64_t(end - start) < 84) return fail();
            char header[84];
            if (!in->read(header, 84)) return fail();
            const auto* c = reinterpret_cast<const unsigned char*>(header + 80);
            recordsLeft = uint64_t(c[0]) | uint64_t(c[1]) << 8 | uint64_t(c[2]) << 16 | uint64_t(c[3]) << 24;
            if (uint64_t(end - start) - 84 < recordsLeft * recordSize) return fail();
            stage = Stage::binary;
        }
    }
    if (stage == Stage::binary) return readBinary(bytes);
    if (stage == Stage::text) return readText(bytes);
    return false;
}

bool UnitGuess::readBinary(std::size_t bytes) {
    std::vector<unsigned char> block(recordSize * recordsPerBlock);
    for (std::size_t read = 0; recordsLeft > 0 && read < bytes;) {
        const uint64_t n = std::min<uint64_t>(recordsPerBlock, recordsLeft);
        if (!in->read(reinterpret_cast<char*>(block.data()), std::streamsize(n * recordSize))) return fail();
        for (uint64_t r = 0; r < n; ++r)
            for (int k = 0; k < 3; ++k) {
                const unsigned char* q = block.data() + r * recordSize + 12 + 12 * k;
                include({littleEndianFloat(q), littleEndianFloat(q + 4), littleEndianFloat(q + 8)});
            }
        recordsLeft -= n;
        read += std::size_t(n * recordSize);
    }
    if (recordsLeft > 0) return true;
    stage = Stage::settled;
    return false;
}

// As readAsciiStlFile: after "facet normal" one line is passed over, then three
// corners, a line without "vertex" counting as the origin; a file that ends inside a
// facet was cut short and settles on millimetre, as a failed whole read does.
bool UnitGuess::readText(std::size_t bytes) {
    std::string line;
    for (std::size_t read = 0; read < bytes;) {
        if (!std::getline(*in, line)) {
            if (facetOpen) return fail();
            stage = Stage::settled;
            return false;
        }
        read += line.size() + 1;
        if (line.find("endfacet") != std::string::npos) facetOpen = false;
        if (cornersLeft == -1) {
            if (line.find("facet normal") != std::string::npos) {
                cornersLeft = 4;
                facetOpen = true;
            }
            continue;
        }
        if (cornersLeft == 4) {  // outer loop
            cornersLeft = 3;
            continue;
        }
        include(line.find("vertex") != std::string::npos ? readNumbers(line, 1) : float3{0, 0, 0});
        if (--cornersLeft == 0) cornersLeft = -1;
    }
    return true;
}

}  // namespace zp::stlio
