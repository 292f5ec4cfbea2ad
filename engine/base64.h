// Base64 of RFC 4648 section 4 (with padding, no line breaks) for the binary
// payloads of stored documents: mesh triangles and body transmit data.
#pragma once

#include <cstddef>
#include <string>

namespace zp {

std::string base64Encode(const void* bytes, std::size_t length);
// Appends the encoding of the bytes to text.
void base64EncodeAppend(const void* bytes, std::size_t length, std::string& text);

// Throws std::runtime_error "Invalid base64 encoded data - ..." for a length that is
// not a multiple of 4, more than two padding signs, or a character outside the alphabet.
std::string base64Decode(const char* text, std::size_t length);
// The same, into bytes (replacing their content and reusing their capacity).
void base64DecodeInto(const char* text, std::size_t length, std::string& bytes);

}  // namespace zp
