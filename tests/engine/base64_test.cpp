/*
 * Checks base64 in both directions, with padding, and the exact error texts of the decoder. The
 * helpers pass data and size, so zero bytes within a string are kept.
 */
#include "engine/base64.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace zp;

namespace {

std::string encode(const std::string& bytes) { return base64Encode(bytes.data(), bytes.size()); }
std::string decode(const std::string& text) { return base64Decode(text.data(), text.size()); }

// Returns the exception's text, or a fixed phrase when decoding succeeds, so that a missing error
// fails the comparison.
std::string decodeFailure(const std::string& text) {
    try {
        decode(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no exception";
}

}  // namespace

TEST(Base64, EncodesWithPadding) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="}};
    // The bytes FB FF split into the 6-bit values 62, 63 and 60, which covers both + and / in one
    // case.
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(char(i));
    for (std::size_t n = 0; n <= bytes.size(); n += 37) {
        const std::string part = bytes.substr(0, n);
        const std::string text = encode(part);
        // Four characters for every three bytes begun: 37 bytes give 4 * 13 = 52.
        EXPECT_EQ(text.size(), 4 * ((n + 2) / 3));
        EXPECT_EQ(decode(text), part);
    }
}

TEST(Base64, DecodingFailsWithTheFixedTexts) {
    EXPECT_EQ(decodeFailure("Zm9vY"), "Invalid base64 encoded data - Size not divisible by 4");
    EXPECT_EQ(decodeFailure("Zm9vZ==="), "Invalid base64 encoded data - Found more than 2 padding signs");
    EXPECT_EQ(decodeFailure("===="), "Invalid base64 encoded data - Found more than 2 padding signs");
    // Each text's length is a multiple of 4 and has at most two padding signs, so the two earlier
    // errors don't apply.
    const char* invalid[] = {"Zm9v\nZm8", "Zm=vZm9v", "Zm9vZ=8=", "Zm 9", "Zm9-", "Zm9_", "Zm\xC3\xA4"};
    for (const char* text : invalid) EXPECT_EQ(decodeFailure(text), "Invalid base64 encoded data - Invalid character") << text;
    EXPECT_EQ(decode(""), "");
    // The unused low bits of the last character are ignored.
    EXPECT_EQ(decode("Zh=="), "f");
}
