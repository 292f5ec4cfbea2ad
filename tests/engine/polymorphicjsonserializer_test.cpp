// The registries with small test-only class families: a curve-like base with two
// documented classes and one without a document, and two element classes.
#include "engine/elementdocument.h"
#include "engine/jsondocument.h"
#include "engine/polymorphicjsonserializer.h"
#include "engine/valuedocuments.h"
#include "engine/workplane.h"

#include "tests/support/failureof.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using nlohmann::json;
using namespace zp;
using zp::test::failureOf;

namespace registrytest {

// The virtual destructor makes the family polymorphic, so a class can be told at run time from a
// base pointer, both by the registry when writing and by the dynamic_casts in the tests.
struct Curve {
    virtual ~Curve() = default;
    ZephanId zephanId;
    bool isConstruction = false;
    bool isReversed = false;
};
struct Segment : Curve {
    double2 p0, p1;
};
struct Circle : Curve {
    double2 center;
    double radius = 0;
};
struct InfiniteLine : Curve {};  // never stored

// Adds the shared keys to an object the caller has already set up; the derived writers call it
// after resetting j.
void writeCurveBase(json& j, Curve const& c) {
    j["zephanid"] = c.zephanId;
    j["isconstruction"] = c.isConstruction;
    j["isreversed"] = c.isReversed;
}
// Each key is required: at() throws when one is missing.
void readCurveBase(json const& j, Curve& c) {
    c.zephanId = j.at("zephanid").get<ZephanId>();
    c.isConstruction = j.at("isconstruction").get<bool>();
    c.isReversed = j.at("isreversed").get<bool>();
}

}  // namespace registrytest

// The specialisations stand before the conversions and the registries because those use the names;
// a specialisation must be declared before its first use.
template <> struct zp::TypeParseTraits<registrytest::Segment> { static constexpr std::string_view name = "segment"; };
template <> struct zp::TypeParseTraits<registrytest::Circle> { static constexpr std::string_view name = "circle"; };

namespace registrytest {

void to_json(json& j, Segment const& s) {
    // Starts from an empty object, since writing keys into a json that already holds a string or a
    // number would throw.
    j = json::object();
    writeCurveBase(j, s);
    j["_type"] = TypeParseTraits<Segment>::name;
    j["p0"] = s.p0;
    j["p1"] = s.p1;
}
// The class name is not checked here: the registry has already used it to choose this reader.
void from_json(json const& j, Segment& s) {
    s.p0 = j.at("p0").get<double2>();
    s.p1 = j.at("p1").get<double2>();
    readCurveBase(j, s);
}
void to_json(json& j, Circle const& c) {
    j = json::object();
    writeCurveBase(j, c);
    j["_type"] = TypeParseTraits<Circle>::name;
    j["center"] = c.center;
    j["radius"] = c.radius;
}
void from_json(json const& j, Circle& c) {
    c.center = j.at("center").get<double2>();
    c.radius = j.at("radius").get<double>();
    readCurveBase(j, c);
}

using CurveRegistry = PolymorphicJsonSerializer<Curve, Segment, Circle>;

// Element classes are not copyable: they are made by readDocument, not by value.
class Sketch : public Element {
public:
    Sketch() = default;
    explicit Sketch(Workplane const& w) : workplane(w) {}
    Workplane workplane;
};
// Its name is fixed and setName only counts calls, so a test can tell whether reading a document
// tries to rename a body.
class Body : public Element {
public:
    // The id is marked as a body's from construction on.
    Body() { zephanId.type = uint8_t(ZephanId::Type::Body); }
    std::string name() const override { return "kernel name"; }
    void setName(std::string const&) override { ++setNameCalls; }
    std::string data;
    int setNameCalls = 0;
};

}  // namespace registrytest

template <> struct zp::TypeParseTraits<registrytest::Sketch> { static constexpr std::string_view name = "sketchel"; };
template <> struct zp::TypeParseTraits<registrytest::Body> { static constexpr std::string_view name = "pbel"; };

namespace registrytest {

void to_json(json& j, Sketch const& s) {
    j = json::object();
    writeElementBaseKeys(j, s);
    j["_type"] = TypeParseTraits<Sketch>::name;
    j["workplane"] = s.workplane.toWorld;
}
// The type_identity argument only selects the overload, as functions cannot be overloaded by
// return type alone. A pointer is returned because elements cannot be copied out.
std::shared_ptr<Sketch> readDocument(json const& j, std::type_identity<Sketch>) {
    Workplane w;
    // The matrix is read before the sketch is made, so a missing or malformed workplane throws
    // without creating an element.
    w.toWorld = j.at("workplane").get<double4x4>();
    auto sketch = std::make_shared<Sketch>(w);
    readElementBaseKeys(j, *sketch);
    return sketch;
}
void to_json(json& j, Body const& b) {
    j = json::object();
    writeElementBaseKeys(j, b);
    j["_type"] = TypeParseTraits<Body>::name;
    j["data"] = b.data;
}
// A body whose data cannot be restored yields no element.
std::shared_ptr<Body> readDocument(json const& j, std::type_identity<Body>) {
    auto data = j.at("data").get<std::string>();
    // Returns before the base keys are read, so an unrestorable body gives null and no exception.
    if (data == "broken") return nullptr;
    auto body = std::make_shared<Body>();
    body->data = data;
    readElementBaseKeys(j, *body);
    return body;
}

using ElementRegistry = PolymorphicJsonSerializer<Element, Sketch, Body>;

}  // namespace registrytest

// Connects the json library to the registry, so that a vector of curve pointers converts in both
// directions with get and plain assignment. It has to precede the first such conversion.
template <> struct nlohmann::adl_serializer<std::shared_ptr<registrytest::Curve>> {
    static void to_json(json& j, std::shared_ptr<registrytest::Curve> const& c) {
        registrytest::CurveRegistry::to_json(j, c);
    }
    static void from_json(json const& j, std::shared_ptr<registrytest::Curve>& c) {
        c = registrytest::CurveRegistry::from_json(j);
    }
};

using namespace registrytest;

namespace {

// The same failures through every registry: the test curves, the test elements
// and the engine's own element conversion.
void expectReadErrors(auto read) {
    // The library's out_of_range does not derive from std::out_of_range, so a missing key and an
    // unknown class name are told apart by the exception type.
    EXPECT_EQ(failureOf<json::out_of_range>([&] { read(json::object()); }),
              "[json.exception.out_of_range.403] key '_type' not found");
    // The name is present but not in the table, so the error comes from the map lookup. The
    // wording is that of libc++.
    EXPECT_EQ(failureOf<std::out_of_range>([&] { read(json{{"_type", "spline"}}); }),
              "unordered_map::at: key not found");
    // A name of the wrong kind fails when it is converted to a string, before any table lookup.
    EXPECT_EQ(failureOf<json::type_error>([&] { read(json{{"_type", 3}}); }),
              "[json.exception.type_error.302] type must be string, but is number");
    EXPECT_EQ(failureOf<json::type_error>([&] { read(json::array({1})); }),
              "[json.exception.type_error.304] cannot use at() with array");
    // Null is a valid document for an empty pointer and passes without a name being asked for.
    EXPECT_EQ(read(json(nullptr)), nullptr);
}

}  // namespace

TEST(PolymorphicJsonSerializer, ReadErrorsHaveTheDocumentedKinds) {
    expectReadErrors([](json const& j) { return CurveRegistry::from_json(j); });
    expectReadErrors([](json const& j) { return ElementRegistry::from_json(j); });
    // This one goes through the engine's own conversion for elements instead of a registry of this
    // test.
    expectReadErrors([](json const& j) { return j.get<std::shared_ptr<Element>>(); });

    // A curve document is no element, and an element document no curve.
    EXPECT_EQ(failureOf<std::out_of_range>([] { ElementRegistry::from_json(json{{"_type", "segment"}}); }),
              "unordered_map::at: key not found");
    EXPECT_EQ(failureOf<std::out_of_range>([] { CurveRegistry::from_json(json{{"_type", "pbel"}}); }),
              "unordered_map::at: key not found");
}

TEST(PolymorphicJsonSerializer, NullAndEmptyPointersConvertToEachOther) {
    // Starts with a string so that the test sees the old value replaced by null.
    json curve = "untouched";
    CurveRegistry::to_json(curve, nullptr);
    EXPECT_TRUE(curve.is_null());
    json element = std::shared_ptr<Element>();
    EXPECT_TRUE(element.is_null());

    // The nested point and id carry no _type of their own, which shows that their readers do
    // without it. The null entry must keep its place in the list.
    const auto list = json::parse(R"([null, {"_type": "circle", "center": {"data": [0, 0]}, "radius": 1,
        "zephanid": {"type": 1, "elementid": 2, "topology": 3}, "isconstruction": false, "isreversed": true}])")
                          .get<std::vector<std::shared_ptr<Curve>>>();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], nullptr);
    ASSERT_NE(dynamic_cast<Circle*>(list[1].get()), nullptr);
}

TEST(PolymorphicJsonSerializer, WritingAnUnregisteredClassThrowsAndFillsNothing) {
    json document = "untouched";
    const std::shared_ptr<Curve> line = std::make_shared<InfiniteLine>();
    // The class derives from Curve but is not in the registry's list, so finding its name by
    // run-time type fails. That happens before the document is touched, and the old string
    // survives.
    EXPECT_EQ(failureOf<std::out_of_range>([&] { CurveRegistry::to_json(document, line); }),
              "unordered_map::at: key not found");
    EXPECT_EQ(document, "untouched");

    // The engine's element conversion has no class of these tests registered.
    const std::shared_ptr<Element> sketch = std::make_shared<Sketch>();
    // The throw comes while the pointer is being converted to json for the assignment.
    EXPECT_EQ(failureOf<std::out_of_range>([&] { document = sketch; }), "unordered_map::at: key not found");
}

TEST(PolymorphicJsonSerializer, CurveListsRoundTripByRunTimeClass) {
    auto segment = std::make_shared<Segment>();
    segment->zephanId = ZephanId(ZephanId::Type::SketchGeometry, 4, 7);
    segment->p0 = {1, 2};
    segment->p1 = {-3.5, 0.25};
    segment->isReversed = true;
    auto circle = std::make_shared<Circle>();
    circle->zephanId = ZephanId(ZephanId::Type::SketchGeometry, 4, 8);
    circle->radius = 2;
    circle->isConstruction = true;
    // The elements are base pointers, so the class names in the text can only come from the
    // run-time type of each object.
    const std::vector<std::shared_ptr<Curve>> curves{segment, circle};

    const json document = curves;
    const std::string text = documentText(document);
    // Keys come out in alphabetical order, with _type first because the underscore sorts before
    // lower-case letters. Whole numbers held as doubles keep their .0, as in a radius of 2.0,
    // while the integer parts of the id do not.
    EXPECT_EQ(text,
              R"([{"_type":"segment","isconstruction":false,"isreversed":true,"p0":{"_type":"v2","data":[1.0,2.0]},)"
              R"("p1":{"_type":"v2","data":[-3.5,0.25]},"zephanid":{"_type":"id","elementid":4,"topology":7,"type":1}},)"
              R"({"_type":"circle","center":{"_type":"v2","data":[0.0,0.0]},"isconstruction":true,"isreversed":false,)"
              R"("radius":2.0,"zephanid":{"_type":"id","elementid":4,"topology":8,"type":1}}])");

    // Reads from the text and not from the json in memory, so the numbers pass through their
    // printed form as well.
    const auto back = json::parse(text).get<std::vector<std::shared_ptr<Curve>>>();
    ASSERT_EQ(back.size(), 2u);
    const auto* s = dynamic_cast<const Segment*>(back[0].get());
    const auto* c = dynamic_cast<const Circle*>(back[1].get());
    // Both casts must succeed before the pointers are used below.
    ASSERT_TRUE(s && c);
    EXPECT_EQ(s->p0, segment->p0);
    EXPECT_EQ(s->p1, segment->p1);
    EXPECT_EQ(s->zephanId, segment->zephanId);
    EXPECT_TRUE(s->isReversed);
    EXPECT_FALSE(s->isConstruction);
    EXPECT_EQ(c->radius, 2.0);
    EXPECT_EQ(c->zephanId, circle->zephanId);
    EXPECT_TRUE(c->isConstruction);
}

// Writing looks a class up by its type to get the name, and reading looks the name up to get the
// reader, so both tables must know the same classes.
TEST(PolymorphicJsonSerializer, TablesHoldEachClassOnceInBothDirections) {
    EXPECT_EQ(CurveRegistry::_type_names().size(), 2u);
    EXPECT_EQ(CurveRegistry::_type_names().at(typeid(Circle)), "circle");
    EXPECT_EQ(CurveRegistry::_serializers().count("segment"), 1u);
    // The same address from both calls shows that the table is not rebuilt for each call.
    EXPECT_EQ(&CurveRegistry::_serializers(), &CurveRegistry::_serializers());
}

TEST(ElementDocument, ElementsRoundTripWithTheirBaseKeys) {
    auto sketch = std::make_shared<Sketch>();
    sketch->workplane.toWorld = double4x4::identity();
    // The escapes are the two UTF-8 bytes of a u with umlaut; the name must survive being written
    // as text and parsed again.
    sketch->setName("Skizze \xC3\xBC");
    sketch->visibility = Element::Visible;
    // Kept for comparison, because reading makes a new sketch with an id of its own first.
    const ZephanId sketchId = sketch->zephanId;
    json document;
    ElementRegistry::to_json(document, sketch);
    EXPECT_EQ(document.at("_type"), "sketchel");
    EXPECT_EQ(document.at("name"), "Skizze \xC3\xBC");
    EXPECT_EQ(document.at("visibility").at("data"), "d");

    const auto read = ElementRegistry::from_json(json::parse(documentText(document)));
    auto* back = dynamic_cast<Sketch*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name(), "Skizze \xC3\xBC");
    EXPECT_EQ(back->zephanId, sketchId);  // the read identity replaces the fresh one
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(back->workplane.toWorld, double4x4::identity());
}

TEST(ElementDocument, ABodyKeepsItsKernelNameAndABrokenOneYieldsNothing) {
    auto body = std::make_shared<Body>();
    body->data = "blob";
    json document;
    ElementRegistry::to_json(document, body);
    // The name is taken from the virtual name(), here the fixed one, and not from a stored field.
    EXPECT_EQ(document.at("name"), "kernel name");
    // A name changed in the document must not reach the body: setName is not called at all. The
    // visibility changed beside it does take effect, so the other base keys are still applied.
    document["name"] = "renamed in the file";
    document["visibility"]["data"] = "i";

    const auto read = ElementRegistry::from_json(document);
    auto* back = dynamic_cast<Body*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->setNameCalls, 0);
    EXPECT_EQ(back->data, "blob");
    EXPECT_FALSE(back->isVisible());

    document["data"] = "broken";
    // The reader's null is passed on as the result, so callers have to expect null from a document
    // that names a known class.
    EXPECT_EQ(ElementRegistry::from_json(document), nullptr);
}

// All three base keys are read before any of them is applied.
TEST(ElementDocument, AMissingBaseKeyChangesNothing) {
    Sketch sketch;
    sketch.setName("before");
    const ZephanId id = sketch.zephanId;
    // Holds a name and an id but no visibility. Applying the keys one by one would already have
    // renamed the sketch before the missing key was noticed.
    json document = {{"name", "after"}, {"zephanid", ZephanId(7, 99, 0)}};
    EXPECT_THROW(readElementBaseKeys(document, sketch), json::out_of_range);
    EXPECT_EQ(sketch.name(), "before");
    EXPECT_EQ(sketch.zephanId, id);
}

TEST(ElementDocument, OnlyTheLetterIHides) {
    const struct {
        json data;
        Element::VisibilityMode mode;
    } cases[] = {{"i", Element::Hidden}, {"d", Element::Visible}, {"", Element::Visible},
                 {"D", Element::Visible}, {"I", Element::Visible}, {"ii", Element::Visible}};
    for (const auto& c : cases)
        EXPECT_EQ(json({{"data", c.data}}).get<VisibilityDocument>().mode, c.mode) << c.data;
    // Only strings get that fallback; a number is an error of type and throws.
    EXPECT_THROW(json({{"data", 0}}).get<VisibilityDocument>(), json::type_error);
    // The written form carries the _type key, although the reads above manage without it.
    EXPECT_EQ(json(VisibilityDocument{Element::Hidden}), json::parse(R"({"_type":"visibility","data":"i"})"));
}
