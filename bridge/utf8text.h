// Engine texts (UTF-8 bytes) as Qt strings: read up to the first NUL byte, and
// refused whole when the bytes are not valid UTF-8 instead of patched with
// replacement characters.
#pragma once

#include <QString>

#include <optional>
#include <string>

std::optional<QString> decodeUtf8(std::string const& bytes);
std::optional<QString> decodeUtf8(std::optional<std::string> const& bytes);
