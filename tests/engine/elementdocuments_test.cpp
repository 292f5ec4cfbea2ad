/*
 * Writes elements to JSON, reads them back and compares them, for sketches, planes and meshes. The
 * outermost type entry picks the class on reading, and the reader then takes the fields it needs
 * by key. Sketches add rules of their own: curves keep their order, those numbered 0 or holding a
 * non-finite value drop out, and the next topology number is worked out from the curves that
 * remain. The conversion works on the shared base pointer, so the tests recover the concrete type
 * with a cast.
 */
#include "engine/elementdocument.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/jsondocument.h"
#include "engine/parasolid/meshelement.h"
#include "engine/sketch/planeelement.h"
#include "engine/sketch/sketchelement.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

using namespace zp;
using nlohmann::json;

namespace {

std::shared_ptr<Element> roundTrip(std::shared_ptr<Element> const& element) {
    const json written = element;
    // Passes through text and not just a JSON tree, so the comparison covers number formatting and
    // parsing as well.
    return json::parse(documentText(written)).get<std::shared_ptr<Element>>();
}

Workplane tiltedPlane() { return Workplane({1, 2, 3}, {0, 1, 0}, {0, 0, 1}); }

void expectSameBase(Element const& read, Element const& written) {
    EXPECT_EQ(read.name(), written.name());
    EXPECT_EQ(read.zephanId, written.zephanId);
    EXPECT_EQ(read.visibility, written.visibility);
}

}  // namespace

TEST(ElementDocuments, SketchWithoutCurvesRoundTripsWithNextTopologyIdOne) {
    auto sketch = makeSketchElement(std::make_shared<Workplane>(tiltedPlane()));
    sketch->zephanId = {ZephanId::Type::Sketch, 42, 0};
    sketch->setName("Sketch 7");
    sketch->visibility = Element::Hidden;
    sketch->nextTopologyId = 99;  // derived on reading, never stored

    const json written = std::shared_ptr<Element>(sketch);
    EXPECT_EQ(written.at("_type"), "sketchel");
    // No curves gives an empty array, not a missing key. The next number read back is then 1, the
    // first that can name a curve, since 0 names none.
    EXPECT_EQ(written.at("geometry2D"), json::array());
    EXPECT_FALSE(written.contains("nextTopologyId"));

    auto read = std::dynamic_pointer_cast<SketchElement>(roundTrip(sketch));
    ASSERT_TRUE(read);
    expectSameBase(*read, *sketch);
    EXPECT_EQ(read->nextTopologyId, 1u);
    ASSERT_TRUE(read->workplane);
    EXPECT_EQ(read->workplane->toWorld, sketch->workplane->toWorld);
    EXPECT_TRUE(read->geometries.empty());
}

TEST(ElementDocuments, PlaneAndMeshRoundTripFieldByField) {
    auto plane = std::make_shared<PlaneElement>(tiltedPlane());
    plane->zephanId = {ZephanId::Type::Plane, 5, 1};
    plane->setName("Plane 2");
    plane->visibility = Element::Visible;
    auto readPlane = std::dynamic_pointer_cast<PlaneElement>(roundTrip(plane));
    ASSERT_TRUE(readPlane);
    expectSameBase(*readPlane, *plane);
    EXPECT_EQ(readPlane->workplane->toWorld, plane->workplane->toWorld);
    EXPECT_EQ(readPlane->workplane->normal, plane->workplane->normal);

    auto mesh = MeshElement::makeMeshElementFromTriangle(
        {{{float3{0, 0, 0}, float3{1, 0, 0}, float3{0, 1, 0}}}, {{float3{0, 0, 1}, float3{1.5f, 0, 1}, float3{0, 1, 1}}}});
    mesh->zephanId = {ZephanId::Type::Mesh, 8, 0};
    mesh->setName("bracket");
    mesh->setColor({0.25f, 0.5f, 0.75f});
    const json written = std::shared_ptr<Element>(mesh);
    EXPECT_EQ(written.at("_type"), "meshel");
    // The text takes 48 characters per triangle, 96 for these two.
    EXPECT_EQ(written.at("triangles").at("data").get<std::string>().size(), 2u * 48u);
    auto readMesh = std::dynamic_pointer_cast<MeshElement>(roundTrip(mesh));
    ASSERT_TRUE(readMesh);
    expectSameBase(*readMesh, *mesh);
    EXPECT_EQ(*readMesh->triangles, *mesh->triangles);
    // The stored colour replaces the default a new mesh takes.
    EXPECT_EQ(readMesh->color(), (float3{0.25f, 0.5f, 0.75f}));
}

TEST(ElementDocuments, ReadingIgnoresNestedTypesAndExtraKeysButNeedsEveryKey) {
    auto plane = std::make_shared<PlaneElement>(tiltedPlane());
    json document = std::shared_ptr<Element>(plane);
    // Only the outermost type may choose the class; a reader that took this nested one instead
    // would not give back a plane.
    document["workplane"]["_type"] = "m4x4";
    document["unknown"] = 1;
    auto read = document.get<std::shared_ptr<Element>>();
    ASSERT_TRUE(std::dynamic_pointer_cast<PlaneElement>(read));

    for (char const* key : {"name", "zephanid", "visibility", "workplane"}) {
        // A fresh document for each key, so exactly one is missing when the read throws.
        json missing = std::shared_ptr<Element>(plane);
        missing.erase(key);
        EXPECT_THROW(missing.get<std::shared_ptr<Element>>(), json::out_of_range) << key;
    }
    json sketch = std::shared_ptr<Element>(makeSketchElement(std::make_shared<Workplane>(tiltedPlane())));
    // The key is present but holds the wrong kind of value, hence another exception than for a
    // missing key.
    sketch["geometry2D"] = json::object();
    EXPECT_THROW(sketch.get<std::shared_ptr<Element>>(), json::type_error);
}

// The sketch's next topology id rules, as its reader applies them after appending.
TEST(ElementDocuments, SketchNextTopologyIdIsOnePastTheHighestKeptCurve) {
    auto curve = [](uint32_t topology) {
        auto segment = std::make_shared<Segment2D>(double2{0, 0}, double2{1, 0});
        segment->zephanId = {ZephanId::Type::SketchGeometry, 1, topology};
        return segment;
    };
    SketchElement sketch;
    // The highest number is not the last one, so going by the last curve would give 6 instead of
    // 8. The 0 is dropped, which leaves three curves.
    for (uint32_t id : {3u, 0u, 7u, 5u}) sketch.addGeometry(curve(id));
    sketch.updateNextTopologyId();
    EXPECT_EQ(sketch.geometries.size(), 3u);  // topology id 0 names no curve
    EXPECT_EQ(sketch.nextTopologyId, 8u);
    // Compared unsigned: an id above 2^31 is the highest, not a negative one.
    sketch.addGeometry(curve(0x80000001u));
    // Read as signed, 0x80000001 is negative and 7 would stay the highest, giving 8 again.
    sketch.updateNextTopologyId();
    EXPECT_EQ(sketch.nextTopologyId, 0x80000002u);
    // Index 1 holds curve 7 because the dropped 0 left no gap: the order is 3, 7, 5.
    EXPECT_EQ(sketch.geometryWithId({ZephanId::Type::SketchGeometry, sketch.zephanId.elementId, 7}), sketch.geometries[1]);
}

TEST(ElementDocuments, SketchCurvesRoundTripInOrderAndDeriveTheNextTopologyId) {
    auto sketch = makeSketchElement(std::make_shared<Workplane>(tiltedPlane()));
    for (uint32_t id : {3u, 7u, 5u}) {
        auto segment = std::make_shared<Segment2D>(double2{0, double(id)}, double2{1, double(id)});
        segment->zephanId = {ZephanId::Type::SketchGeometry, sketch->zephanId.elementId, id};
        // One curve of three differs, so a flag that was lost or applied to all would show.
        segment->isConstruction = id == 7;
        sketch->geometries.push_back(segment);
    }
    json written = std::shared_ptr<Element>(sketch);
    ASSERT_EQ(written.at("geometry2D").size(), 3u);
    EXPECT_EQ(written.at("geometry2D")[1].at("_type"), "segment");

    auto read = std::dynamic_pointer_cast<SketchElement>(written.get<std::shared_ptr<Element>>());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->geometries.size(), 3u);
    EXPECT_EQ(read->nextTopologyId, 8u);
    for (std::size_t i = 0; i < 3; ++i) {
        auto curve = std::dynamic_pointer_cast<Segment2D>(read->geometries[i]);
        ASSERT_TRUE(curve);
        EXPECT_EQ(curve->zephanId, sketch->geometries[i]->zephanId);
        EXPECT_EQ(curve->isConstruction, sketch->geometries[i]->isConstruction);
        EXPECT_EQ(curve->endPoint, std::static_pointer_cast<Segment2D>(sketch->geometries[i])->endPoint);
    }

    // A stored curve with topology id 0 is not part of the sketch after reading.
    written["geometry2D"][1]["zephanid"]["topology"] = 0;
    // Without curve 7 the highest is 5, so the next number falls back to 6.
    read = std::dynamic_pointer_cast<SketchElement>(written.get<std::shared_ptr<Element>>());
    ASSERT_EQ(read->geometries.size(), 2u);
    EXPECT_EQ(read->nextTopologyId, 6u);
    // A curve of an unknown kind fails the whole sketch, so the store skips (and keeps) its row.
    written["geometry2D"][0]["_type"] = "spline";
    EXPECT_THROW(written.get<std::shared_ptr<Element>>(), std::out_of_range);
}

TEST(ElementDocuments, SketchLeavesOutACurveWithANonFiniteValueAndStaysReadable) {
    auto sketch = makeSketchElement(std::make_shared<Workplane>(tiltedPlane()));
    // JSON has no way to write NaN as a number, so a curve holding it could not be read back.
    // Leaving out that one curve keeps the other two, and the whole sketch, readable.
    const double bad = std::numeric_limits<double>::quiet_NaN();
    uint32_t topology = 1;
    for (double y : {1.0, bad, 3.0}) {
        auto segment = std::make_shared<Segment2D>(double2{0, y}, double2{1, 2});
        segment->zephanId = {ZephanId::Type::SketchGeometry, sketch->zephanId.elementId, topology++};
        sketch->addGeometry(segment);
    }
    auto read = std::dynamic_pointer_cast<SketchElement>(roundTrip(sketch));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->geometries.size(), 2u);
    // The y values 1 and 3 show which curve went: the middle one, with its neighbours still in
    // order.
    EXPECT_EQ(std::static_pointer_cast<Segment2D>(read->geometries[0])->startPoint.y, 1.0);
    EXPECT_EQ(std::static_pointer_cast<Segment2D>(read->geometries[1])->startPoint.y, 3.0);
}
