/*
 * Turns bytes into base64 text and back, three bytes to four characters by way of a 24-bit number.
 * The functions that fill a caller's string do the work, and those that return a string wrap them.
 * Decoding uses a table inverted from the encoder's alphabet at compile time; when it throws, the
 * output string may already be cleared or partly filled.
 */
#include "engine/base64.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace zp {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Must keep its top two bits set: the group check in base64DecodeInto tells it from a sextet by
// them.
constexpr uint8_t kInvalid = 0xFF;

// Inverts the alphabet: 'A' maps to 0 and '/' to 63. '=' stays invalid, so padding in a wrong
// place is rejected like any other stray character.
constexpr std::array<uint8_t, 256> makeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (auto& v : table) v = kInvalid;
    for (uint8_t i = 0; i < 64; ++i) table[uint8_t(kAlphabet[i])] = i;
    return table;
}
constexpr auto kDecode = makeDecodeTable();

[[noreturn]] void throwInvalidCharacter() {
    throw std::runtime_error("Invalid base64 encoded data - Invalid character");
}

uint32_t sextet(char c) {
    // The cast keeps characters above 127 from becoming negative indexes where char is signed.
    const uint8_t v = kDecode[uint8_t(c)];
    if (v == kInvalid) throwInvalidCharacter();
    return v;
}

}  // namespace

void base64EncodeAppend(const void* bytes, std::size_t length, std::string& text) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    const std::size_t start = text.size();
    // Four characters per started group of three: 5 bytes give 4 * (7 / 3) = 8. The pointer is
    // taken after the resize, which may move the buffer.
    text.resize(start + 4 * ((length + 2) / 3));
    char* out = text.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t n = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        *out++ = kAlphabet[n >> 18];
        *out++ = kAlphabet[(n >> 12) & 63];
        *out++ = kAlphabet[(n >> 6) & 63];
        *out++ = kAlphabet[n & 63];
    }
    // One or two bytes are left. The single byte 77 ('M') gives sextets 19 and 16, so "TQ==".
    if (const std::size_t rest = length - i; rest > 0) {
        const uint32_t n = uint32_t(in[i]) << 16 | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
        *out++ = kAlphabet[n >> 18];
        *out++ = kAlphabet[(n >> 12) & 63];
        *out++ = rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        *out++ = '=';
    }
}

std::string base64Encode(const void* bytes, std::size_t length) {
    std::string text;
    base64EncodeAppend(bytes, length, text);
    return text;
}

void base64DecodeInto(const char* text, std::size_t length, std::string& bytes) {
    // text must not point into bytes, which is emptied before text is read.
    bytes.clear();
    if (length == 0) return;
    if (length % 4 != 0) throw std::runtime_error("Invalid base64 encoded data - Size not divisible by 4");
    std::size_t padding = 0;
    for (std::size_t i = length - 4; i < length; ++i)
        if (text[i] == '=') ++padding;
    if (padding > 2) throw std::runtime_error("Invalid base64 encoded data - Found more than 2 padding signs");

    // Eight characters with one padding sign give 6 - 1 = 5 bytes.
    bytes.resize(3 * length / 4 - padding);
    char* out = bytes.data();
    // A padded last group stays out of the loop, where its '=' would be taken as invalid.
    const std::size_t fullGroups = padding > 0 ? length / 4 - 1 : length / 4;
    const char* in = text;
    for (std::size_t g = 0; g < fullGroups; ++g, in += 4) {
        const uint32_t a = kDecode[uint8_t(in[0])], b = kDecode[uint8_t(in[1])], c = kDecode[uint8_t(in[2])],
                       d = kDecode[uint8_t(in[3])];
        // One test on the combined bits covers all four characters.
        if (((a | b | c | d) & 0xC0) != 0) throwInvalidCharacter();  // valid sextets are below 64
        const uint32_t n = a << 18 | b << 12 | c << 6 | d;
        *out++ = char(n >> 16);
        *out++ = char((n >> 8) & 0xFF);
        *out++ = char(n & 0xFF);
    }
    // The last group's unused low bits are ignored.
    if (padding == 1) {
        // Only the fourth character may be the '=' here; "A=BC" also counts one sign but throws at
        // its second character.
        const uint32_t n = sextet(in[0]) << 18 | sextet(in[1]) << 12 | sextet(in[2]) << 6;
        *out++ = char(n >> 16);
        *out++ = char((n >> 8) & 0xFF);
    } else if (padding == 2) {
        const uint32_t n = sextet(in[0]) << 18 | sextet(in[1]) << 12;
        *out++ = char(n >> 16);
    }
}

std::string base64Decode(const char* text, std::size_t length) {
    std::string bytes;
    base64DecodeInto(text, length, bytes);
    return bytes;
}

}  // namespace zp
