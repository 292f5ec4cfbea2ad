// Encoding and checked decoding of the layer's transmit format. Every count and
// length is checked against the bytes left and the whole payload carries a
// checksum, so damaged bytes never reach the shape reader.
#include "kernel/xmtformat.h"

#include "kernel/pk.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace mk::xmt {

namespace {

// Version 2 has a faster checksum and promises the plane curves with the shape;
// version 3 leaves them out again. All three are read.
constexpr uint32_t kVersion = 3;
// Stands in the binary header right after the version, where the text form writes "unit mm".
// decode refuses a stream that names any other unit, so no lengths are ever converted here.
constexpr uint32_t kUnitMillimetre = 1;

constexpr uint64_t kFnvBasis = 1469598103934665603ull, kFnvPrime = 1099511628211ull;

// The start value is a parameter so that wordChecksum can carry on from a lane over its leftover
// bytes.
uint64_t bytewiseChecksum(std::string_view bytes, uint64_t h = kFnvBasis) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= kFnvPrime;
    }
    return h;
}

// FNV-1a over 8-byte words in four independent lanes: a byte at a time the multiply
// chain alone took as long as writing the shape of a large body.
uint64_t wordChecksum(std::string_view bytes) {
    // The lanes start from different values, so equal words in different lanes do not give equal
    // results.
    uint64_t lanes[4] = {kFnvBasis, kFnvBasis ^ 1, kFnvBasis ^ 2, kFnvBasis ^ 3};
    size_t at = 0;
    // Only full 32-byte blocks are taken here. With 70 bytes the loop runs at 0 and 32, and the
    // last 6 bytes go through the bytewise sum below.
    for (; at + 32 <= bytes.size(); at += 32)
        for (int i = 0; i < 4; ++i) {
            uint64_t word;
            // Copied rather than read through a cast pointer, because the view may start at any
            // address.
            std::memcpy(&word, bytes.data() + at + 8 * size_t(i), 8);
            lanes[i] = (lanes[i] ^ word) * kFnvPrime;
        }
    uint64_t h = bytewiseChecksum(bytes.substr(at), lanes[0]);
    for (int i = 1; i < 4; ++i) h = (h ^ lanes[i]) * kFnvPrime;
    // The length goes in last, so that it counts as well as the bytes.
    return (h ^ uint64_t(bytes.size())) * kFnvPrime;
}

// Version 1 streams were summed byte by byte, 2 and 3 by words. encode and decode both choose
// here, so changing either sum makes streams already written with it unreadable.
uint64_t checksum(std::string_view bytes, uint32_t version) {
    return version == 1 ? bytewiseChecksum(bytes) : wordChecksum(bytes);
}

// Thrown by Source, readField and parse at the first value that cannot be right. decode catches it
// and returns an empty result, so it never reaches a caller.
struct Damaged {};

// Writes the same sequence of values in either form. Binary numbers are 8 raw bytes in the
// machine's own byte order; text numbers are decimal, each followed by a space.
class Sink {
public:
    // The bytes go after the prefix, in a string already the size the caller expects.
    Sink(bool text, std::string prefix, size_t expected) : text_(text), out_(std::move(prefix)) {
        out_.reserve(out_.size() + expected);
    }
    void integer(int64_t v) {
        if (!text_) return raw(&v, 8);
        out_ += std::to_string(v);
        out_ += ' ';
    }
    void real(double v) {
        if (!text_) return raw(&v, 8);
        char buf[32];
        // Without a precision, to_chars writes the shortest digits that read back as the same
        // double, which fit well inside 32 characters. It adds no terminator, so the end comes
        // from res.ptr.
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, res.ptr);
        out_ += ' ';
    }
    // The length goes first, so the content may hold spaces, line breaks or zero bytes without
    // escaping. In text "ab" becomes "2 ab" and a line break.
    void bytes(std::string_view b) {
        integer(int64_t(b.size()));
        out_.append(b);
        if (text_) out_ += '\n';
    }
    void line() {
        if (text_) out_ += '\n';
    }
    std::string take() { return std::move(out_); }

private:
    void raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    bool text_;
    std::string out_;
};

// Reads back what Sink wrote, in the same order. It only views the input, and pos_ never passes
// its end, which keeps left() from wrapping around.
class Source {
public:
    Source(std::string_view in, bool text) : in_(in), text_(text) {}
    int64_t integer() {
        if (!text_) {
            int64_t v;
            std::memcpy(&v, take(8).data(), 8);
            return v;
        }
        // from_chars does not skip leading blanks itself, so the separators have to go first.
        skipSpace();
        int64_t v = 0;
        auto res = std::from_chars(in_.data() + pos_, in_.data() + in_.size(), v);
        if (res.ec != std::errc{}) throw Damaged{};
        pos_ = size_t(res.ptr - in_.data());
        return v;
    }
    // Each counted element takes at least one byte, so a count above the bytes left cannot be
    // true. With 40 bytes left a count of 1000 is refused before a vector of that size is
    // allocated.
    int count() {
        int64_t v = integer();
        if (v < 0 || uint64_t(v) > left()) throw Damaged{};
        return int(v);
    }
    double real() {
        if (!text_) {
            double v;
            std::memcpy(&v, take(8).data(), 8);
            return v;
        }
        skipSpace();
        double v = 0;
        auto res = std::from_chars(in_.data() + pos_, in_.data() + in_.size(), v);
        if (res.ec != std::errc{}) throw Damaged{};
        pos_ = size_t(res.ptr - in_.data());
        return v;
    }
    std::string_view bytes() {
        int64_t n = integer();
        if (text_) {
            // Exactly one space is consumed, not a run of them: content that itself begins with a
            // blank or a line break must keep it.
            if (pos_ >= in_.size() || in_[pos_] != ' ') throw Damaged{};
            ++pos_;
        }
        // The sign is tested first, since a negative length would turn into a huge unsigned one.
        if (n < 0 || uint64_t(n) > left()) throw Damaged{};
        return take(size_t(n));
    }
    // The text form ends in line breaks that belong to no value, so they are skipped before the
    // comparison. Binary has to end exactly.
    bool atEnd() {
        if (text_) skipSpace();
        return pos_ == in_.size();
    }

private:
    size_t left() const { return in_.size() - pos_; }
    std::string_view take(size_t n) {
        if (n > left()) throw Damaged{};
        auto v = in_.substr(pos_, n);
        pos_ += n;
        return v;
    }
    void skipSpace() {
        while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\n')) ++pos_;
    }
    std::string_view in_;
    bool text_;
    size_t pos_ = 0;
};

void writeInts(Sink& s, const std::vector<int>& v) {
    s.integer(int64_t(v.size()));
    for (int x : v) s.integer(x);
}

std::vector<int> readInts(Source& s) {
    std::vector<int> v(size_t(s.count()));
    for (int& x : v) x = int(s.integer());
    return v;
}

// The kind of the field is not written. The reader learns it from the definition, so an
// attribute's fields must match its definition's list in number, order and type.
void writeField(Sink& s, const Field& field) {
    if (auto ints = std::get_if<std::vector<int>>(&field)) {
        writeInts(s, *ints);
    } else if (auto reals = std::get_if<std::vector<double>>(&field)) {
        s.integer(int64_t(reals->size()));
        for (double x : *reals) s.real(x);
    } else if (auto text = std::get_if<std::string>(&field)) {
        s.bytes(*text);
    } else {
        const auto& u = std::get<std::u16string>(field);
        s.integer(int64_t(u.size()));
        // Each UTF-16 unit is written as a number, so in binary it takes 8 bytes.
        for (char16_t c : u) s.integer(c);
    }
}

// The type comes from the definition's field list in the same stream; an unknown code ends the
// decoding.
Field readField(Source& s, int type) {
    switch (type) {
    case pkx::field::ints: return readInts(s);
    case pkx::field::reals: {
        std::vector<double> v(size_t(s.count()));
        for (double& x : v) x = s.real();
        return v;
    }
    case pkx::field::string: return std::string(s.bytes());
    case pkx::field::ustring: {
        std::u16string u(size_t(s.count()), u'\0');
        for (char16_t& c : u) {
            int64_t v = s.integer();
            if (v < 0 || v > 0xffff) throw Damaged{};
            c = char16_t(v);
        }
        return u;
    }
    default: throw Damaged{};
    }
}

// A rough size of the payload, so that it is written without growing.
size_t expectedSize(const Content& c) {
    // Used only to reserve memory: a low guess costs a reallocation, never a wrong stream.
    size_t n = 64 * c.defs.size() + 64;
    for (const Part& p : c.parts) n += p.shape.size() + 96 * p.attributes.size() + 64;
    return n;
}

// parse reads these values back in the same order, so any change here needs its match there and a
// new version. The definitions go before the parts because the attributes cannot be read without
// them.
std::string payload(const Content& c, std::string prefix) {
    Sink s(c.text, std::move(prefix), expectedSize(c));
    s.integer(int64_t(c.defs.size()));
    s.line();
    for (const Def& d : c.defs) {
        s.bytes(d.name);
        s.integer(d.attdefClass);
        writeInts(s, d.owners);
        writeInts(s, d.owners2);
        writeInts(s, d.fields);
        s.line();
    }
    s.integer(int64_t(c.parts.size()));
    s.line();
    for (const Part& p : c.parts) {
        s.integer(p.bodyType);
        s.integer(p.facet ? 1 : 0);
        s.line();
        s.bytes(p.shape);
        s.integer(int64_t(p.attributes.size()));
        s.line();
        for (const Attribute& a : p.attributes) {
            s.integer(int64_t(a.ownerKind));
            s.integer(a.ownerIndex);
            s.integer(a.def);
            for (const Field& f : a.fields) writeField(s, f);
            s.line();
        }
    }
    return s.take();
}

Content parse(std::string_view bytes, bool text) {
    Source s(bytes, text);
    Content c;
    c.text = text;
    c.defs.resize(size_t(s.count()));
    for (Def& d : c.defs) {
        d.name = std::string(s.bytes());
        d.attdefClass = int(s.integer());
        d.owners = readInts(s);
        d.owners2 = readInts(s);
        d.fields = readInts(s);
    }
    c.parts.resize(size_t(s.count()));
    for (Part& p : c.parts) {
        p.bodyType = int(s.integer());
        p.facet = s.integer() != 0;
        // The name above is copied, but the shape stays a view into the input, which saves copying
        // a large body.
        p.shape = s.bytes();
        p.attributes.resize(size_t(s.count()));
        for (Attribute& a : p.attributes) {
            int64_t kind = s.integer();
            if (kind < 0 || kind > 4) throw Damaged{};
            a.ownerKind = OwnerKind(kind);
            a.ownerIndex = int(s.integer());
            int64_t def = s.integer();
            // Checked before the index is used below: with 3 definitions only 0, 1 and 2 pass.
            if (def < 0 || def >= int64_t(c.defs.size())) throw Damaged{};
            a.def = int(def);
            for (int type : c.defs[size_t(def)].fields) a.fields.push_back(readField(s, type));
        }
    }
    // Bytes left over mean that the counts and the content disagree, even when each value could be
    // read.
    if (!s.atEnd()) throw Damaged{};
    return c;
}

template <class T> void put(std::string& out, T v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

// Does not check the range itself; decode makes sure of the whole header before calling it.
template <class T> T get(std::string_view in, size_t at) {
    T v;
    std::memcpy(&v, in.data() + at, sizeof v);
    return v;
}

}  // namespace

// Always writes the current version, whatever content.version says; that member is filled by
// decode.
std::string encode(const Content& content) {
    if (content.text) {
        std::string body = payload(content, {});
        char hex[17];
        // Sixteen digits, padded with zeros, and the terminator make up the 17 characters.
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(checksum(body, kVersion)));
        std::string out = "MKXT " + std::to_string(kVersion) + "\nunit mm\nlength " + std::to_string(body.size()) +
                          "\nchecksum " + hex + "\n";
        out.reserve(out.size() + body.size());
        out += body;
        return out;
    }
    // The payload is written behind the header, whose length and checksum follow once
    // it is known: a large body is not copied again to put the header in front.
    std::string header = "MKXB";
    put<uint32_t>(header, kVersion);
    put<uint32_t>(header, kUnitMillimetre);
    // Length and checksum are held open as zeros at offsets 12 and 20, after three 4-byte entries,
    // and filled in below.
    put<uint64_t>(header, 0);
    put<uint64_t>(header, 0);
    constexpr size_t kHeader = 4 + 4 + 4 + 8 + 8;
    std::string out = payload(content, std::move(header));
    // The view stays valid because out no longer changes size; the two copies below touch only the
    // header, which the checksum does not cover.
    const std::string_view body = std::string_view(out).substr(kHeader);
    const uint64_t length = body.size(), sum = checksum(body, kVersion);
    std::memcpy(out.data() + 12, &length, 8);
    std::memcpy(out.data() + 20, &sum, 8);
    return out;
}

std::optional<Content> decode(std::string_view bytes) {
    try {
        if (bytes.substr(0, 4) == "MKXB") {
            constexpr size_t kHeader = 4 + 4 + 4 + 8 + 8;
            if (bytes.size() < kHeader) return std::nullopt;
            const uint32_t version = get<uint32_t>(bytes, 4);
            if (version < 1 || version > kVersion || get<uint32_t>(bytes, 8) != kUnitMillimetre) return std::nullopt;
            uint64_t length = get<uint64_t>(bytes, 12);
            std::string_view body = bytes.substr(kHeader);
            // The length is compared first, so a truncated stream is refused without summing it.
            if (body.size() != length || checksum(body, version) != get<uint64_t>(bytes, 20)) return std::nullopt;
            Content content = parse(body, false);
            content.version = version;
            return content;
        }
        if (bytes.substr(0, 5) == "MKXT ") {
            // Four header lines: version, unit, length, checksum.
            size_t at = 0;
            std::string_view lines[4];
            for (auto& line : lines) {
                size_t end = bytes.find('\n', at);
                if (end == std::string_view::npos) return std::nullopt;
                line = bytes.substr(at, end - at);
                at = end + 1;
            }
            if (lines[0].size() != 6 || lines[0].substr(0, 5) != "MKXT " || lines[1] != "unit mm") return std::nullopt;
            // The size check above leaves room for one digit only. A character below '0' wraps to
            // a huge number and is refused with the versions that are too high.
            const uint32_t version = uint32_t(lines[0][5] - '0');
            if (version < 1 || version > kVersion) return std::nullopt;
            if (lines[2].substr(0, 7) != "length " || lines[3].substr(0, 9) != "checksum ") return std::nullopt;
            uint64_t length = 0, sum = 0;
            auto l = lines[2].substr(7), c = lines[3].substr(9);
            if (std::from_chars(l.data(), l.data() + l.size(), length).ec != std::errc{}) return std::nullopt;
            if (std::from_chars(c.data(), c.data() + c.size(), sum, 16).ec != std::errc{}) return std::nullopt;
            // After the loop, at stands just behind the fourth line break, where the payload
            // begins.
            std::string_view body = bytes.substr(at);
            if (body.size() != length || checksum(body, version) != sum) return std::nullopt;
            Content content = parse(body, true);
            content.version = version;
            return content;
        }
    } catch (const Damaged&) {
    }
    // Reached by bytes with neither mark and by a payload that threw Damaged.
    return std::nullopt;
}

}  // namespace mk::xmt
