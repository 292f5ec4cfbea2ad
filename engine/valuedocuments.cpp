/*
 * Turns ids, vectors and 4x4 matrices into JSON objects and back. The library finds the id pair by
 * argument lookup and the others through the adl_serializer specialisations at the end, which
 * forward to four shared templates. A vector becomes a flat number array under "data". A matrix
 * becomes an array of four columns there, and each column passes through its own vector
 * serializer, so it is a nested object rather than a bare array.
 */
#include "engine/valuedocuments.h"

#include "engine/jsondocument.h"
#include "engine/typeparsetraits.h"

#include <stdexcept>

using nlohmann::json;

namespace zp {

void to_json(json& document, ZephanId const& id) {
    document = json{{"_type", TypeParseTraits<ZephanId>::name},
                    {"type", id.type},
                    {"elementid", id.elementId},
                    {"topology", id.topologyId}};
}

void from_json(json const& document, ZephanId& id) {
    // The fields are assigned one by one, so an exception from a later key leaves the earlier ones
    // already overwritten.
    id.type = readInteger<uint8_t>(document.at("type"));
    id.elementId = readInteger<uint32_t>(document.at("elementid"));
    id.topologyId = readInteger<uint32_t>(document.at("topology"));
}

namespace {

template <class Vector, std::size_t N> void writeVector(json& document, Vector const& v) {
    json data = json::array();
    data.push_back(v.x);
    data.push_back(v.y);
    // The compile-time test lets a two-component vector use this template although it has no z or
    // w.
    if constexpr (N > 2) data.push_back(v.z);
    if constexpr (N > 3) data.push_back(v.w);
    document = json{{"_type", TypeParseTraits<Vector>::name}, {"data", std::move(data)}};
}

template <class Vector, std::size_t N> void readVector(json const& document, Vector& v) {
    using Scalar = std::remove_cvref_t<decltype(v.x)>;
    // The numbers are read in full before v is assigned, so a failed read leaves v as it was.
    const auto n = readNumbers<Scalar, N>(document.at("data"));
    if constexpr (N == 2) v = {n[0], n[1]};
    else if constexpr (N == 3) v = {n[0], n[1], n[2]};
    else v = {n[0], n[1], n[2], n[3]};
}

template <class Matrix> void writeMatrix(json& document, Matrix const& m) {
    json columns = json::array();
    for (int c = 0; c < 4; ++c) columns.push_back(m[c]);
    document = json{{"_type", TypeParseTraits<Matrix>::name}, {"data", std::move(columns)}};
}

template <class Matrix> void readMatrix(json const& document, Matrix& m) {
    const json& columns = document.at("data");
    // Without this test, at(c) on a non-array would still throw, but with a different error id.
    if (!columns.is_array())
        throw json::type_error::create(302, std::string("type must be array, but is ") + columns.type_name(), &columns);
    // Columns past the fourth are ignored. With three columns, at(3) throws after the first three
    // have been overwritten.
    for (std::size_t c = 0; c < 4; ++c) columns.at(c).get_to(m[c]);
}

}  // namespace

}  // namespace zp

namespace nlohmann {

void adl_serializer<zp::double2>::to_json(json& document, zp::double2 const& v) { zp::writeVector<zp::double2, 2>(document, v); }

void adl_serializer<zp::double2>::from_json(json const& document, zp::double2& v) {
    const json& data = document.at("data");
    // The type is tested before the size because size() also counts the members of an object.
    if (!data.is_array())
        throw json::type_error::create(302, std::string("type must be array, but is ") + data.type_name(), &data);
    // A short array, such as [1], ends in the standard out_of_range, which is not a
    // json::exception, so handlers for library errors do not catch it.
    if (data.size() < 2) throw std::out_of_range("vector");
    zp::readVector<zp::double2, 2>(document, v);
}

void adl_serializer<zp::double4>::to_json(json& document, zp::double4 const& v) { zp::writeVector<zp::double4, 4>(document, v); }
void adl_serializer<zp::double4>::from_json(json const& document, zp::double4& v) { zp::readVector<zp::double4, 4>(document, v); }
void adl_serializer<zp::float4>::to_json(json& document, zp::float4 const& v) { zp::writeVector<zp::float4, 4>(document, v); }
void adl_serializer<zp::float4>::from_json(json const& document, zp::float4& v) { zp::readVector<zp::float4, 4>(document, v); }
void adl_serializer<zp::float3>::to_json(json& document, zp::float3 const& v) { zp::writeVector<zp::float3, 3>(document, v); }
void adl_serializer<zp::float3>::from_json(json const& document, zp::float3& v) { zp::readVector<zp::float3, 3>(document, v); }
void adl_serializer<zp::double4x4>::to_json(json& document, zp::double4x4 const& m) { zp::writeMatrix(document, m); }
void adl_serializer<zp::double4x4>::from_json(json const& document, zp::double4x4& m) { zp::readMatrix(document, m); }
void adl_serializer<zp::float4x4>::to_json(json& document, zp::float4x4 const& m) { zp::writeMatrix(document, m); }
void adl_serializer<zp::float4x4>::from_json(json const& document, zp::float4x4& m) { zp::readMatrix(document, m); }

}  // namespace nlohmann
