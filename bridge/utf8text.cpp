/*
 * Measures the text up to its first NUL, then validates and converts just that part, so malformed
 * bytes after the NUL cause no refusal.
 */
#include "bridge/utf8text.h"

#include <utf8.h>

#include <cstring>

std::optional<QString> decodeUtf8(std::string const& bytes) {
    const std::size_t length = ::strnlen(bytes.data(), bytes.size());
    const char* begin = bytes.data();
    if (!utf8::is_valid(begin, begin + length)) return std::nullopt;
    return QString::fromUtf8(begin, qsizetype(length));
}

std::optional<QString> decodeUtf8(std::optional<std::string> const& bytes) {
    if (!bytes) return std::nullopt;
    return decodeUtf8(*bytes);
}
