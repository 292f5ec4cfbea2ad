#include "engine/asciiforms.h"

#include <utf8.h>

#include <cstdint>
#include <optional>

namespace zp {

namespace {

std::optional<char> asciiFormOf(uint32_t c) {
    // U+FF01-FF5E mirror U+0021-007E one to one.
    if (c >= 0xFF01 && c <= 0xFF5E) return char(c - 0xFF01 + 0x21);
    switch (c) {
    case 0x00A0:  // no-break space
    case 0x202F:  // narrow no-break space
    case 0x3000: return ' ';  // ideographic space
    case 0x2212: return '-';  // minus sign
    case 0x3002:              // ideographic full stop
    case 0xFF61: return '.';  // halfwidth ideographic full stop
    case 0x3001:              // ideographic comma
    case 0xFF64: return ',';  // halfwidth ideographic comma
    default: return std::nullopt;
    }
}

}  // namespace

std::string withAsciiForms(std::string_view text) {
    if (!utf8::is_valid(text.begin(), text.end())) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (auto it = text.begin(); it != text.end();) {
        const auto start = it;
        const uint32_t c = utf8::unchecked::next(it);
        if (auto ascii = asciiFormOf(c))
            out.push_back(*ascii);
        else
            out.append(start, it);
    }
    return out;
}

}  // namespace zp
