// Curve documents: every stored class round-trips through its text field by field,
// the text has the stored form (sorted keys, 2.0 for whole numbers), and malformed
// documents fail at their first bad key with the JSON library's error.
#include "engine/curvedocuments.h"
#include "engine/jsondocument.h"
#include "engine/storemigration.h"
#include "engine/valuedocuments.h"
#include "tests/support/curveequality.h"
#include "tests/support/sqlitefile.h"

#include "tests/support/failureof.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using nlohmann::json;
using namespace zp;
using zp::test::failureOf;
using zp::test::sameCurve;

namespace {

using Curve = std::shared_ptr<Geometry2D>;

// Takes the curve by value, fills in the three fields common to the stored classes, and moves it
// into a pointer of its own class T. The return converts that to a base pointer, so the object
// behind it is still a T and the writer can choose its type name from it.
template <class T> Curve stored(T curve, ZephanId id, bool construction, bool reversed) {
    curve.zephanId = id;
    curve.isConstruction = construction;
    curve.isReversed = reversed;
    return std::make_shared<T>(std::move(curve));
}

// Values that a careless number format would round or clip.
constexpr double kThird = 1.0 / 3.0;
constexpr double kTiny = 4.9406564584124654e-324;  // the smallest subnormal
constexpr double kHuge = std::numeric_limits<double>::max();

// Pairs a curve with the "_type" text its document must carry. The round-trip test unpacks the two
// members by position, so their order matters.
struct StoredCurve {
    std::string typeName;
    Curve curve;
};

// The samples sit at the edges of what a document must carry: 0.1 + 0.2 needs 17 significant
// digits, 4294967295 is the largest unsigned 32-bit value and would turn negative in a signed one,
// and one polyline has no points. The two flags occur in all four combinations, so a reader that
// swaps them is caught.
std::vector<StoredCurve> everyStoredClass() {
    return {
        {"poly", stored(Polyline2D(std::vector<double2>{{0, 0}, {kThird, 0.1}, {-kHuge, kTiny}, {0, 0}}),
                        ZephanId(1, 7, 3), false, true)},
        {"poly", stored(Polyline2D(std::vector<double2>{}), ZephanId(1, 7, 4), true, false)},
        {"circle", stored(Circle2D({0.1 + 0.2, -2}, 2.0), ZephanId(1, 4294967295u, 4294967295u), true, true)},
        {"arc", stored(Arc2D({1, 1}, 2.5, {3, 1}, {1, 3}), ZephanId(255, 0, 1), false, false)},
        {"segment", stored(Segment2D({-0.0, 1e-9}, {12345.678, -kThird}), ZephanId(1, 2, 3), true, false)},
        {"qbezier", stored(QuadraticBezier2D({0, 0}, {1, 2}, {3, 1}), ZephanId(1, 2, 5), false, true)},
        {"cbezier", stored(CubicBezier2D({0, 0}, {0, 1}, {2, 2}, {3, 0}), ZephanId(1, 2, 6), true, true)},
    };
}

// Parses the text and lets its "_type" key choose the class to build. The result is a base
// pointer, so callers cast or use sameCurve to see the concrete fields.
Curve readCurve(std::string const& text) { return json::parse(text).get<Curve>(); }

// The text of whatever a read throws; its kind is named by the text's prefix.
std::string errorText(auto&& f) {
    // The JSON library's errors and the standard ones both derive from std::exception, so one
    // handler serves both.
    try {
        f();
    } catch (const std::exception& e) {
        // The text is copied into the returned string here, before the exception object that owns
        // it goes away.
        return e.what();
    }
    // A read that wrongly succeeds gives this text, which then shows up as a plain mismatch with
    // the expected error.
    return "no exception";
}

// The document form of ZephanId(1, 2, 3), the identity the expected curves are given when they are
// compared with arcDocument().
const json kIdentity = json::parse(R"({"_type": "id", "type": 1, "elementid": 2, "topology": 3})");

// A complete, valid arc: a quarter circle of radius 1 about the origin, from (1, 0) to (0, 1).
// Each call builds a new document, so a test can change or erase keys without affecting another.
json arcDocument() {
    return json{{"_type", "arc"},
                {"center", double2{0, 0}},
                {"radius", 1.0},
                {"startPoint", double2{1, 0}},
                {"endPoint", double2{0, 1}},
                {"zephanid", kIdentity},
                {"isreversed", false},
                {"isconstruction", false}};
}

}  // namespace

TEST(CurveDocuments, EveryStoredClassRoundTripsFieldByField) {
    const auto curves = everyStoredClass();
    for (const auto& [typeName, curve] : curves) {
        const json document = curve;
        // Checked apart from the round trip, which would still pass if writer and reader agreed on
        // a different name and could then no longer read stored rows.
        EXPECT_EQ(document.at("_type"), typeName);
        // Goes through text and not straight from the JSON object, because digits can be lost only
        // when numbers are printed and parsed.
        const Curve back = readCurve(documentText(document));
        EXPECT_TRUE(sameCurve(back.get(), curve.get())) << typeName;
    }

    // A sketch's curve list is an array of curve documents; null stays an empty pointer.
    std::vector<Curve> list;
    for (const auto& c : curves) list.push_back(c.curve);
    list.push_back(nullptr);
    const auto back = json::parse(documentText(json(list))).get<std::vector<Curve>>();
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(back.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_TRUE(sameCurve(back[i].get(), list[i].get())) << i;
}

TEST(CurveDocuments, StoredTextHasSortedKeysAndWholeNumbersAsFloats) {
    const Curve arc = stored(Arc2D({1, 2}, 2, {3, 2}, {1, 4}), ZephanId(1, 7, 3), false, true);
    // Comparing the whole text fixes the key order at every level. The underscore sorts before
    // lowercase letters, so "_type" comes first in the nested point and identity documents too.
    EXPECT_EQ(documentText(json(arc)),
              R"({"_type":"arc","center":{"_type":"v2","data":[1.0,2.0]},"endPoint":{"_type":"v2","data":[1.0,4.0]},)"
              R"("isconstruction":false,"isreversed":true,"radius":2.0,"startPoint":{"_type":"v2","data":[3.0,2.0]},)"
              R"("zephanid":{"_type":"id","elementid":7,"topology":3,"type":1}})");

    // An integer radius reads as 2.0 and is written back as 2.0.
    json circle = {{"_type", "circle"}, {"center", json{{"data", {0, 0}}}}, {"radius", 2},
                   {"zephanid", kIdentity}, {"isreversed", false}, {"isconstruction", false}};
    const Curve read = circle.get<Curve>();
    // Stops the test if another class was built, because the static_cast on the next line would
    // then be undefined behaviour.
    ASSERT_NE(dynamic_cast<Circle2D*>(read.get()), nullptr);
    EXPECT_EQ(static_cast<Circle2D&>(*read).radius, 2.0);
    const std::string text = documentText(json(read));
    EXPECT_NE(text.find(R"("radius":2.0)"), std::string::npos) << text;

    // A polyline without points must still write an empty array, not null or a missing key, as the
    // reader requires "points" to be an array.
    const Curve empty = stored(Polyline2D(std::vector<double2>{}), {}, false, false);
    EXPECT_NE(documentText(json(empty)).find(R"("points":[])"), std::string::npos);
}

TEST(CurveDocuments, ArcAlwaysReadsAsCircularArc) {
    json document = arcDocument();
    // Keys of an elliptical arc change nothing: "arc" belongs to Arc2D alone.
    document["semiMajorAxis"] = 3.0;
    document["semiMinorAxis"] = 1.0;
    document["rotationAngle"] = 0.5;
    const Curve curve = document.get<Curve>();
    // Equal to the plain circular arc, with the identity from kIdentity and both flags false.
    EXPECT_TRUE(sameCurve(curve.get(), stored(Arc2D({0, 0}, 1, {1, 0}, {0, 1}), ZephanId(1, 2, 3), false, false).get()));
}

// The stored values are taken as they are: nothing is recomputed or projected.
TEST(CurveDocuments, ArcValuesAreNotRecomputed) {
    json document = arcDocument();
    // The changed values contradict each other on purpose: the start point is 1 from the centre,
    // the new end point about 7.07, and the radius says 7.5. A reader that derived one from
    // another would alter at least one of them.
    document["radius"] = 7.5;
    document["endPoint"] = double2{5, 5};
    const Curve curve = document.get<Curve>();
    // A cast to a reference throws std::bad_cast if the curve is of another class, so the test
    // fails here and does not read wrong fields.
    const auto& arc = dynamic_cast<Arc2D const&>(*curve);
    EXPECT_EQ(arc.radius, 7.5);
    EXPECT_EQ(arc.startPoint, (double2{1, 0}));
    EXPECT_EQ(arc.endPoint, (double2{5, 5}));
}

TEST(CurveDocuments, UnknownKeysAndNestedTypeNamesAreIgnored) {
    json document = arcDocument();
    document["comment"] = "written by a later version";
    // The point reader takes the first two numbers of "data": the 9 is dropped, and neither the
    // foreign type name nor the extra key matters.
    document["center"] = json{{"_type", "v4"}, {"data", {0, 0, 9}}, {"extra", true}};
    document["zephanid"].erase("_type");
    document["zephanid"]["color"] = "red";
    const Curve curve = document.get<Curve>();
    EXPECT_TRUE(sameCurve(curve.get(), stored(Arc2D({0, 0}, 1, {1, 0}, {0, 1}), ZephanId(1, 2, 3), false, false).get()));
}

// Readers fetch the class's own keys in table order, then "zephanid" (type,
// elementid, topology), "isreversed", "isconstruction": the first bad key is reported.
TEST(CurveDocuments, MalformedDocumentsFailAtTheirFirstBadKey) {
    // One malformed document, the exact error text it must give, and a label printed on failure.
    struct Case {
        std::string what;
        json document;
        std::string error;
    };
    // Both helpers take the document by value and return the changed copy. This one erases
    // top-level keys only.
    auto without = [](json d, std::vector<std::string> const& keys) {
        for (const auto& k : keys) d.erase(k);
        return d;
    };
    auto with = [](json d, std::string const& key, json value) {
        d[key] = std::move(value);
        return d;
    };
    // The key to remove lies inside the nested identity, where the helper above cannot reach it.
    json noTopology = arcDocument();
    noTopology["zephanid"].erase("topology");
    // The order cases remove two keys at once, and the reported one shows which is read first:
    // without "zephanid" and "endPoint" the error names "endPoint", so the class's own keys come
    // before the shared ones. The remaining cases give a key the wrong kind or length of value.
    const Case cases[] = {
        {"no isconstruction", without(arcDocument(), {"isconstruction"}),
         "[json.exception.out_of_range.403] key 'isconstruction' not found"},
        {"own keys before the base keys", without(arcDocument(), {"zephanid", "endPoint"}),
         "[json.exception.out_of_range.403] key 'endPoint' not found"},
        {"table order among own keys", without(arcDocument(), {"startPoint", "radius"}),
         "[json.exception.out_of_range.403] key 'radius' not found"},
        {"zephanid before isreversed", without(arcDocument(), {"isreversed", "zephanid"}),
         "[json.exception.out_of_range.403] key 'zephanid' not found"},
        {"inside zephanid", noTopology, "[json.exception.out_of_range.403] key 'topology' not found"},
        {"a text radius", with(arcDocument(), "radius", "1"),
         "[json.exception.type_error.302] type must be number, but is string"},
        {"a numeric flag", with(arcDocument(), "isreversed", 0),
         "[json.exception.type_error.302] type must be boolean, but is number"},
        {"a point that is a bare pair", with(arcDocument(), "center", json::array({0, 0})),
         "[json.exception.type_error.304] cannot use at() with array"},
        {"a one-number point", with(arcDocument(), "center", json{{"data", {0}}}), "vector"},
        {"bare pairs as polyline points",
         json{{"_type", "poly"}, {"points", json::parse("[[0, 0], [1, 1]]")}, {"zephanid", kIdentity},
              {"isreversed", false}, {"isconstruction", false}},
         "[json.exception.type_error.304] cannot use at() with array"},
        {"points that are no array",
         json{{"_type", "poly"}, {"points", json::object()}, {"zephanid", kIdentity}, {"isreversed", false},
              {"isconstruction", false}},
         "[json.exception.type_error.302] type must be array, but is object"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText([&] { c.document.get<Curve>(); }), c.error) << c.what;
    }
}

TEST(CurveDocuments, TheInfiniteLineHasNoDocument) {
    // Starts with a recognisable value, so the check after the failed write can tell that the
    // target was not touched. The conversion throws before anything is assigned.
    json document = "untouched";
    const Curve line = std::make_shared<Line2D>(double2{0, 0}, double2{1, 0});
    EXPECT_EQ(failureOf<std::out_of_range>([&] { document = line; }), "unordered_map::at: key not found");
    EXPECT_EQ(document, "untouched");
    // The document has no other keys, yet the error is about the type name and not a missing key,
    // so the class is looked up before any field is read.
    EXPECT_EQ(failureOf<std::out_of_range>([] { readCurve(R"({"_type": "line"})"); }),
              "unordered_map::at: key not found");
}

// A sketch row written before the construction flag existed fails to read; after
// the store's migration the same row reads with the flag false.
TEST(CurveDocuments, OldSketchRowsReadAfterTheMigration) {
    // Reversed is true here, so the final comparison also shows that the migration keeps an
    // existing flag and does not reset it.
    json oldCurve = json(stored(Segment2D({0, 0}, {1, 1}), ZephanId(1, 5, 1), false, true));
    oldCurve.erase("isconstruction");
    // Confirms that the row really is unreadable beforehand; otherwise the success after the
    // migration would prove nothing.
    EXPECT_EQ(failureOf<json::out_of_range>([&] { oldCurve.get<Curve>(); }),
              "[json.exception.out_of_range.403] key 'isconstruction' not found");

    test::SqliteFile file(":memory:");
    file.exec("CREATE TABLE geometry (id TEXT PRIMARY KEY, data TEXT);");
    file.insert("7:5:0", documentText(json{{"_type", "sketchel"}, {"geometry2D", json::array({oldCurve})}}));
    // Zero means success. The test stops otherwise, as the row would still lack the flag.
    ASSERT_EQ(migrateDBTo20250320(file.db), 0);

    const auto curves = json::parse(file.value("SELECT data FROM geometry;")).at("geometry2D").get<std::vector<Curve>>();
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_TRUE(sameCurve(curves[0].get(), stored(Segment2D({0, 0}, {1, 1}), ZephanId(1, 5, 1), false, true).get()));
}
