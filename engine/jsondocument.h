// What every stored document shares: its text form (compact, keys sorted) and the
// throwing reads of integer fields and number arrays.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace zp {

// The stored text of a document: compact, keys in byte order, UTF-8 unescaped.
// Bytes that are not valid UTF-8 become U+FFFD instead of failing the write:
// names can come from file names, which on Linux are arbitrary bytes.
std::string documentText(nlohmann::json const& document);

// The failure of a registry lookup, with the same text on every standard library.
[[noreturn]] inline void throwKeyNotFound() { throw std::out_of_range("unordered_map::at: key not found"); }

// An integer field: any JSON number whose value fits the field, a floating one
// truncated toward zero. Anything beyond the field's range (or not finite) fails with
// the library's out_of_range error: converting it would be undefined or would wrap.
template <class T> T readInteger(nlohmann::json const& value) {
    using Limits = std::numeric_limits<T>;
    auto overflow = [&]() -> T {
        throw nlohmann::json::out_of_range::create(406, "number out of range for an integer field", &value);
    };
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // max() + 1 is exact in a double for every integer width, max() itself may not be.
        if (!(d >= double(Limits::min()) && d < double(Limits::max()) + 1.0)) return overflow();
        return static_cast<T>(d);
    }
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        if (u > uint64_t(Limits::max())) return overflow();
        return static_cast<T>(u);
    }
    if (value.is_number_integer()) {
        const int64_t i = value.get<int64_t>();
        if (i < 0 ? (!Limits::is_signed || i < int64_t(Limits::min())) : uint64_t(i) > uint64_t(Limits::max()))
            return overflow();
        return static_cast<T>(i);
    }
    return value.get<T>();
}

// An array of integer fields, each read as readInteger does.
template <class T> std::vector<T> readIntegers(nlohmann::json const& data) {
    if (!data.is_array())
        throw nlohmann::json::type_error::create(302, std::string("type must be array, but is ") + data.type_name(), &data);
    std::vector<T> numbers;
    numbers.reserve(data.size());
    for (auto const& item : data) numbers.push_back(readInteger<T>(item));
    return numbers;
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
