// What every stored document shares: its text form (compact, keys sorted) and the
// throwing reads of integer fields and number arrays.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace zp {

// The stored text of a document: compact, keys in byte order, UTF-8 unescaped.
// Bytes that are not valid UTF-8 become U+FFFD instead of failing the write:
// names can come from file names, which on Linux are arbitrary bytes.
std::string documentText(nlohmann::json const& document);

// The failure of a registry lookup, with the same text on every standard library.
[[noreturn]] inline void throwKeyNotFound() { throw std::out_of_range("unordered_map::at: key not found"); }

// An integer field: any JSON number, a floating one truncated toward zero. A floating
// number beyond 64 bits has no integer value, and converting it would be undefined.
template <class T> T readInteger(nlohmann::json const& value) {
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
            throw nlohmann::json::out_of_range::create(406, "number overflow reading an integer field", &value);
        return static_cast<T>(static_cast<int64_t>(d));
    }
    return value.get<T>();
}

// A number for a single-precision field; values beyond float's range become infinite.
inline float readFloat(nlohmann::json const& value) {
    const double d = value.get<double>();
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d > kMax) return std::numeric_limits<float>::infinity();
    if (d < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

template <class T> T readNumber(nlohmann::json const& value) {
    if constexpr (std::is_same_v<T, float>) return readFloat(value);
    else return value.get<T>();
}

// The first N numbers of an array; further elements are ignored, fewer fail with
// the library's out_of_range error.
template <class T, std::size_t N> std::array<T, N> readNumbers(nlohmann::json const& data) {
    if (!data.is_array())
        throw nlohmann::json::type_error::create(302, std::string("type must be array, but is ") + data.type_name(), &data);
    std::array<T, N> numbers{};
    for (std::size_t i = 0; i < N; ++i) numbers[i] = readNumber<T>(data.at(i));
    return numbers;
}

}  // namespace zp
