#include "engine/parasolid/stlio.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zp::stlio {

namespace {

constexpr std::size_t recordSize = 50;
constexpr std::size_t recordsPerBlock = 50;
// What readAsciiStlFile answers for a file that ends inside a facet, and for one that is no text.
constexpr int cutShort = 5;
constexpr int notText = 6;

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

uint32_t littleEndianUint32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float littleEndianFloat(const unsigned char* p) {
    const uint32_t bits = littleEndianUint32(p);
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Lines of a text STL are short; a longer one means the file is no text STL, and it is
// never taken into memory whole (a file without a line end would be all one line).
constexpr std::size_t longestLine = 64 * 1024;

enum class Line { read, none, tooLong };

// Reads lines as std::getline does, into one buffer kept for every line.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in), buffer_(longestLine + 2) {}

    Line next() {
        in_.getline(buffer_.data(), std::streamsize(buffer_.size()));
        const auto got = std::size_t(in_.gcount());
        line_ = {};
        // Filled without meeting a line end: the line is longer than the buffer.
        if (in_.fail() && !in_.eof() && got == buffer_.size() - 1) return Line::tooLong;
        if (got == 0 && in_.fail()) return Line::none;
        // The line end is taken from the stream but not stored; the last line may have none.
        const std::size_t length = in_.eof() ? got : got - 1;
        if (length > longestLine) return Line::tooLong;
        line_ = std::string_view(buffer_.data(), length);
        return Line::read;
    }
    std::string_view line() const { return line_; }

private:
    std::istream& in_;
    std::vector<char> buffer_;
    std::string_view line_;
};

}  // namespace

bool isAsciiStlFile(std::istream& in) {
    LineReader lines(in);
    const bool first = lines.next() == Line::read && lines.line().find("solid") != std::string_view::npos;
    const bool second = first && lines.next() == Line::read && lines.line().find("facet normal") != std::string_view::npos;
    in.clear();
    in.seekg(0, std::ios::beg);
    return second;
}

int readAsciiStlFile(std::istream& in, TriangleCallback const& callback) {
    LineReader lines(in);
    // A facet is open from its "facet normal" line to its "endfacet" line; a file that
    // ends in between was cut short, and what it holds is not the whole model.
    bool facetOpen = false;
    bool tooLong = false;
    auto nextLine = [&] {
        const Line got = lines.next();
        tooLong = got == Line::tooLong;
        if (got != Line::read) return false;
        if (lines.line().find("endfacet") != std::string_view::npos) facetOpen = false;
        return true;
    };
    while (nextLine()) {
        if (lines.line().find("facet normal") == std::string_view::npos) continue;
        facetOpen = true;
        Triangle t;
        t.normal = readNumbers(lines.line(), 2);
        if (!nextLine()) return tooLong ? notText : cutShort;  // outer loop
        for (auto& corner : t.corners) {
            if (!nextLine()) return tooLong ? notText : cutShort;
            const std::string_view line = lines.line();
            corner = line.find("vertex") != std::string_view::npos ? readNumbers(line, 1) : float3{0, 0, 0};
        }
        callback(t);
    }
    if (tooLong) return notText;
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
    const uint64_t count = littleEndianUint32(countBytes);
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

namespace {

// What holdsWholeFacets reads of a text file at each end.
constexpr std::size_t endBytes = 1 << 20;

std::string bytesAt(std::istream& in, uint64_t from, std::size_t count) {
    std::string bytes(count, '\0');
    in.clear();
    in.seekg(std::streamoff(from));
    in.read(bytes.data(), std::streamsize(count));
    bytes.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

}  // namespace

bool holdsWholeFacets(std::istream& in) {
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(0, std::ios::beg);
    if (end < 0) return false;
    const uint64_t size = uint64_t(end);
    if (!isAsciiStlFile(in)) {
        // The records are where the count says, or the file is shorter than its count.
        unsigned char count[4];
        if (size < 84 || !in.seekg(80) || !in.read(reinterpret_cast<char*>(count), 4)) return false;
        const uint64_t records = littleEndianUint32(count);
        return records > 0 && size - 84 >= records * recordSize;
    }
    std::istringstream head(bytesAt(in, 0, std::size_t(std::min<uint64_t>(size, endBytes))));
    std::size_t facets = 0;
    const int read = readAsciiStlFile(head, [&](Triangle const&) { ++facets; });
    if (size <= endBytes) return read == 0 && facets > 0;
    // Larger: a whole facet in the first megabyte (the last one there may be cut off by
    // the cut), and the last facet begun in the last megabyte ended.
    if (facets == 0 || (read != 0 && read != cutShort)) return false;
    const std::string tail = bytesAt(in, size - endBytes, endBytes);
    const auto lastFacet = tail.rfind("facet normal");
    return lastFacet == std::string::npos || tail.find("endfacet", lastFacet) != std::string::npos;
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
            recordsLeft = littleEndianUint32(c);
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
    LineReader lines(*in);
    for (std::size_t read = 0; read < bytes;) {
        const Line got = lines.next();
        if (got == Line::tooLong) return fail();
        if (got == Line::none) {
            if (facetOpen) return fail();
            stage = Stage::settled;
            return false;
        }
        const std::string_view line = lines.line();
        read += line.size() + 1;
        if (line.find("endfacet") != std::string_view::npos) facetOpen = false;
        if (cornersLeft == -1) {
            if (line.find("facet normal") != std::string_view::npos) {
                cornersLeft = 4;
                facetOpen = true;
            }
            continue;
        }
        if (cornersLeft == 4) {  // outer loop
            cornersLeft = 3;
            continue;
        }
        include(line.find("vertex") != std::string_view::npos ? readNumbers(line, 1) : float3{0, 0, 0});
        if (--cornersLeft == 0) cornersLeft = -1;
    }
    return true;
}

}  // namespace zp::stlio
