/*
 * Checks how ids, vectors, matrices, work planes and property records turn into JSON and back.
 * json(value) builds the tree, documentText gives the text that is compared literally, and
 * get<T>() reads a value back. Reading goes by key and does not look at "_type", so the tests feed
 * it wrong or absent tags on purpose. Failed reads surface as exceptions, whose messages failureOf
 * returns for an exact comparison. The last tests fix the text form itself: key order, number
 * format, invalid bytes and independence from the locale.
 */
#include "engine/valuedocuments.h"

#include "engine/elementdocument.h"
#include "engine/jsondocument.h"
#include "engine/propertydocuments.h"
#include "engine/workplane.h"
#include "engine/workplanedocument.h"
#include "tests/support/commadecimallocale.h"

#include "tests/support/failureof.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using nlohmann::json;
using namespace zp;
using zp::test::failureOf;

namespace {

}  // namespace

TEST(ValueDocuments, IdentityDocument) {
    // 4294967295 is the largest 32-bit unsigned value; passing it through a signed 32-bit integer
    // would not keep it. The type is stored as its number, here 6.
    const ZephanId id(ZephanId::Type::Body, 42, 4294967295u);
    EXPECT_EQ(documentText(id), R"({"_type":"id","elementid":42,"topology":4294967295,"type":6})");
    EXPECT_EQ(json(id).get<ZephanId>(), id);

    // Nested documents are read by their key: no "_type" needed, extra keys ignored;
    // a floating number in an integer field is truncated toward zero.
    EXPECT_EQ(json::parse(R"({"type": 7.9, "elementid": 3.2, "topology": 1, "extra": [1]})").get<ZephanId>(),
              ZephanId(7, 3, 1));
    // The tag of another kind of value does not stop the read.
    EXPECT_EQ(json::parse(R"({"_type": "v2", "type": 1, "elementid": 2, "topology": 3})").get<ZephanId>(),
              ZephanId(1, 2, 3));

    EXPECT_EQ(failureOf<json::out_of_range>([] { json::parse(R"({"type": 1, "elementid": 2})").get<ZephanId>(); }),
              "[json.exception.out_of_range.403] key 'topology' not found");
    // A digit in quotes is not converted: the field must hold a JSON number.
    EXPECT_EQ(failureOf<json::type_error>(
                  [] { json::parse(R"({"type": "1", "elementid": 2, "topology": 3})").get<ZephanId>(); }),
              "[json.exception.type_error.302] type must be number, but is string");
    // A floating number with no 64-bit integer value fails instead of converting undefined.
    EXPECT_THROW(json::parse(R"({"type": 1, "elementid": 1e30, "topology": 3})").get<ZephanId>(), json::out_of_range);
}

TEST(ValueDocuments, TwoVectorDocument) {
    // The whole number 2 is written as 2.0, so it is read back as a floating number.
    EXPECT_EQ(documentText(double2{2, -0.5}), R"({"_type":"v2","data":[2.0,-0.5]})");
    const auto read = [](const char* text) { return json::parse(text).get<double2>(); };
    // The third element is ignored.
    EXPECT_EQ(read(R"({"data": [1, 2, 3]})"), (double2{1, 2}));
    EXPECT_EQ(read(R"({"_type": "m4x4", "data": [1, 2]})"), (double2{1.0, 2.0}));
    // Too short an array raises the standard library's exception here. json::out_of_range does not
    // derive from std::out_of_range, so a handler for one does not catch the other.
    EXPECT_EQ(failureOf<std::out_of_range>([&] { read(R"({"data": [1]})"); }), "vector");
    EXPECT_EQ(failureOf<std::out_of_range>([&] { read(R"({"data": []})"); }), "vector");
    EXPECT_EQ(failureOf<json::type_error>([&] { read(R"({"data": {"x": 1}})"); }),
              "[json.exception.type_error.302] type must be array, but is object");
    // Elements are checked too: true is not taken as 1.
    EXPECT_EQ(failureOf<json::type_error>([&] { read(R"({"data": [1, true]})"); }),
              "[json.exception.type_error.302] type must be number, but is boolean");
    EXPECT_EQ(failureOf<json::out_of_range>([&] { read(R"({"x": [1, 2]})"); }),
              "[json.exception.out_of_range.403] key 'data' not found");
}

TEST(ValueDocuments, VectorsAndMatricesRoundTrip) {
    // 1e-300 would become zero on a detour through float, so this shows that the values stay
    // doubles.
    const double4 v4{1, -2, 3.25, 1e-300};
    const float4 v4f{0.1f, -2, 3, 4};
    const float3 v3f{1.5f, 2.5f, -0.1f};
    EXPECT_EQ(json(v4).get<double4>(), v4);
    EXPECT_EQ(json(v4f).get<float4>(), v4f);
    EXPECT_EQ(json(v3f).get<float3>(), v3f);
    EXPECT_EQ(documentText(float3{1, 2, 3}), R"({"_type":"v3f","data":[1.0,2.0,3.0]})");

    double4x4 m;
    // Column 1, for example, is {1.5, 2, -1, 0.25}. The columns differ from each other and from
    // the rows, so a transposed or reordered matrix would not compare equal.
    for (int c = 0; c < 4; ++c) m[c] = {c + 0.5, c * 2.0, -c * 1.0, 1.0 / (c + 3)};
    EXPECT_EQ(json(m).get<double4x4>(), m);
    // Values such as 1/3 are rounded to float here, before the round trip, so the comparison can
    // be exact.
    const float4x4 mf = simd::convert<float>(m);
    EXPECT_EQ(json(mf).get<float4x4>(), mf);
    const json text = json(double4x4::identity());
    EXPECT_EQ(text.at("_type"), "m4x4");
    EXPECT_EQ(text.at("data").size(), 4u);
    // A matrix is an array of four column documents, each with its own tag; the last column of the
    // identity is 0 0 0 1.
    EXPECT_EQ(text.at("data")[3], json::parse(R"({"_type":"v4","data":[0.0,0.0,0.0,1.0]})"));
    EXPECT_EQ(json(mf).at("data")[0].at("_type"), "v4f");

    // Further elements are ignored, fewer fail with the library's error.
    EXPECT_EQ(json::parse(R"({"data": [1, 2, 3, 4, 5]})").get<double4>(), (double4{1, 2, 3, 4}));
    // Unlike double2 above, a short array fails here with the json library's own exception.
    EXPECT_EQ(failureOf<json::out_of_range>([] { json::parse(R"({"data": [1, 2]})").get<float3>(); }),
              "[json.exception.out_of_range.401] array index 2 is out of range");
    // One whole column is present but the other three are missing.
    EXPECT_THROW(json::parse(R"({"data": [{"data": [1, 2, 3, 4]}]})").get<double4x4>(), json::out_of_range);
    // A number beyond float's range reads as infinite rather than converting undefined.
    EXPECT_EQ(json::parse(R"({"data": [1e300, 0, 0]})").get<float3>().x, std::numeric_limits<float>::infinity());
}

TEST(ValueDocuments, WorkplaneIsStoredAsItsMatrixAlone) {
    // The squared length of this normal is 0.999956, not 1, so normalising gives axes with long
    // fractions. The exact comparisons below hold only if the text keeps every bit of each double.
    const Workplane w = Workplane::fromOriginAndNormal({1, 2, 3}, {0.3, -0.4, 0.866});
    const json document = w;
    EXPECT_EQ(document.at("_type"), "wpl");
    // Just the tag and the matrix; the origin and axes are rebuilt from its columns on reading.
    EXPECT_EQ(document.size(), 2u);
    const Workplane back = json::parse(documentText(document)).get<Workplane>();
    EXPECT_EQ(back.origin, w.origin);
    EXPECT_EQ(back.xAxis, w.xAxis);
    EXPECT_EQ(back.yAxis, w.yAxis);
    EXPECT_EQ(back.normal, w.normal);
    EXPECT_EQ(back.toWorld, w.toWorld);

    // The columns are taken as stored, the fourth row forced to 0 0 0 1, toLocal recomputed;
    // a wrong nested "_type" is ignored.
    json skewed = json::parse(R"({"_type": "m4x4", "toWorld": {"_type": "v2", "data": [
        {"data": [2, 0, 0, 7]}, {"data": [0, 3, 0, 7]}, {"data": [0, 0, 4, 7]}, {"data": [5, 6, 7, 9]}]}})");
    const Workplane s = skewed.get<Workplane>();
    // The axes are not normalised on reading: the length 2 is kept, while the 7 in the fourth row
    // is dropped.
    EXPECT_EQ(s.xAxis, (double3{2, 0, 0}));
    EXPECT_EQ(s.normal, (double3{0, 0, 4}));
    EXPECT_EQ(s.origin, (double3{5, 6, 7}));
    EXPECT_EQ(s.toWorld[0], (double4{2, 0, 0, 0}));
    EXPECT_EQ(s.toWorld[3], (double4{5, 6, 7, 1}));
    // The world point (7, 9, 11) is the origin (5, 6, 7) plus one step along each axis, (2, 0, 0),
    // (0, 3, 0) and (0, 0, 4), so its local coordinates are 1, 1, 1.
    const double4 local = s.toLocal * double4{7, 9, 11, 1};
    EXPECT_NEAR(local.x, 1.0, 1e-12);
    EXPECT_NEAR(local.y, 1.0, 1e-12);
    EXPECT_NEAR(local.z, 1.0, 1e-12);
}

TEST(ValueDocuments, PropertyDocuments) {
    // Both units are stored as enumerator numbers, inch as 4 and radian as 2, so renumbering the
    // enumerations would change what stored documents mean.
    const DatabasePropertyConfiguration configuration{{UnitLength::Inch, UnitAngle::Radian}};
    EXPECT_EQ(documentText(configuration),
              R"({"_type":"dbpropconf","units":{"_type":"units","degree":2,"length":4}})");
    EXPECT_EQ(json(configuration).get<DatabasePropertyConfiguration>(), configuration);
    EXPECT_EQ(DatabasePropertyConfiguration::c_dbkey, "project_configuration");
    // A missing "degree" fails the read; no default is filled in.
    EXPECT_THROW(json::parse(R"({"units": {"length": 1}})").get<DatabasePropertyConfiguration>(), json::out_of_range);

    DatabasePropertyCurrentView view;
    // The three matrices are made different from one another, so mixing up two fields in either
    // direction would show.
    view.projectionMatrix = float4x4::identity();
    view.viewMatrix[3] = {1, 2, 3, 1};
    view.modelMatrix[0] = {0.5f, 0, 0, 0};
    const json document = view;
    EXPECT_EQ(document.at("_type"), "dbpropview");
    EXPECT_EQ(document.at("viewMatrix").at("_type"), "m4x4f");
    EXPECT_EQ(json::parse(documentText(document)).get<DatabasePropertyCurrentView>(), view);
    EXPECT_EQ(DatabasePropertyCurrentView::c_dbkey, "propertyCurrentView");
}

TEST(DocumentText, IsCompactWithSortedKeysAndWholeDoublesKeepAFraction) {
    // Keys sort by byte value: "B" (0x42), "_" (0x5F), "a", "b", then the two-byte letter starting
    // with 0xC3. The integer 1 stays without a fraction and -0.0 keeps its sign.
    const json document = {{"b", 1}, {"_type", "x"}, {"B", 2.0}, {"a", json::array({3.0, 0.1, -0.0, 1e21})},
                           {"\xC3\xA4", "\xC3\xA4"}};
    EXPECT_EQ(documentText(document),
              "{\"B\":2.0,\"_type\":\"x\",\"a\":[3.0,0.1,-0.0,1e+21],\"b\":1,\"\xC3\xA4\":\"\xC3\xA4\"}");
}

// Names can come from file names, which on Linux need not be UTF-8.
TEST(DocumentText, ReplacesBytesThatAreNotUtf8) {
    // 0xFF and 0xFE never occur in UTF-8. Each one becomes its own U+FFFD, the bytes EF BF BD, so
    // two bad bytes give two replacement characters.
    const json document = {{"name", "Body \xFF\xFE end"}};
    // The library's plain dump is strict and throws, which is why text is made through
    // documentText.
    EXPECT_THROW((void)document.dump(), json::type_error);
    EXPECT_EQ(documentText(document), "{\"name\":\"Body \xEF\xBF\xBD\xEF\xBF\xBD end\"}");
    EXPECT_EQ(json::parse(documentText(document)).at("name"), "Body \xEF\xBF\xBD\xEF\xBF\xBD end");
}

TEST(DocumentText, NumbersDoNotFollowACommaDecimalLocale) {
    // Must live through all the conversions below. A conversion that followed the locale would
    // write 2,0 or stop reading 1.5 at the point.
    test::CommaDecimalLocale locale;
    ZP_REQUIRE_COMMA_LOCALE(locale);
    EXPECT_EQ(documentText(json{{"r", 2.0}, {"s", 1.5}}), R"({"r":2.0,"s":1.5})");
    EXPECT_EQ(json::parse(R"({"data": [1.5, 2.25e-1]})").get<double2>(), (double2{1.5, 0.225}));
    EXPECT_EQ(json::parse(documentText(double4{0.1, 2.5, -3.75, 1e-7})).get<double4>(), (double4{0.1, 2.5, -3.75, 1e-7}));
}
