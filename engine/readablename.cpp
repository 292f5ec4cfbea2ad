#include "engine/readablename.h"

#include <cstdint>

namespace zp {

namespace {

bool dropped(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The length of the well-formed UTF-8 sequence at the start of text and its code point;
// 0 when there is none there.
std::size_t sequenceAt(std::string_view text, char32_t& c) {
    const auto byte = [&](std::size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(0);
    std::size_t length = 0;
    if (lead < 0x80) length = 1;
    else if (lead >= 0xC2 && lead < 0xE0) length = 2;
    else if (lead >= 0xE0 && lead < 0xF0) length = 3;
    else if (lead >= 0xF0 && lead < 0xF5) length = 4;
    if (length == 0 || length > text.size()) return 0;
    c = length == 1 ? lead : char32_t(lead & (0x7F >> length));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and code points past the last one are no UTF-8.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string readableName(std::string_view name) {
    std::string readable;
    readable.reserve(name.size());
    while (!name.empty()) {
        char32_t c = 0;
        const std::size_t length = sequenceAt(name, c);
        if (length == 0) {
            readable += name.front();
            name.remove_prefix(1);
            continue;
        }
        if (!dropped(c)) readable.append(name.substr(0, length));
        name.remove_prefix(length);
    }
    return readable;
}

}  // namespace zp
