// Plane element: the square in the current length unit, appending without
// clearing, the three preset planes and sharing of the held work plane.
#include "engine/sketch/planeelement.h"
#include "tests/engine/sketch/sketchtesting.h"

#include <cmath>

using namespace zp;
using namespace zp::test;

namespace {

// Builds plane elements on known work planes, asks them to draw and reads the resulting triangles
// and ids back. Two drawing routes are compared: generateVertexBuffers redraws the element's own
// drawable, while fillDrawable writes into a geometry the caller passes in. The remaining cases
// look at the work plane itself, which a plane element holds through a shared pointer, so the
// tests keep a second pointer to see which setters reach it.
class PlaneElementTest : public SketchFixture {};

// Takes p0 to p1 of the first triangle as a side of the square, which holds only while p0 to p2 is
// the diagonal. There must be a triangle to read, so callers assert the count first.
double side(DrawableGeometry const& drawable) {
    auto const& t = (*drawable.meshContourTriangles)[0];
    return double(simd::length(t.p1 - t.p0));
}

}  // namespace

TEST_F(PlaneElementTest, SquareIsFiveLengthUnitsCentredOnTheOrigin) {
    PlaneElement plane(Workplane::fromOriginAndNormal({1, 2, 3}, {0, 0, 1}));
    EXPECT_EQ(plane.zephanId.type, uint8_t(ZephanId::Type::Plane));
    EXPECT_EQ(plane.zephanId.topologyId, 1u);
    plane.generateVertexBuffers(false);
    auto const& drawn = *plane.drawable->geometry;
    ASSERT_EQ(drawn.meshContourTriangles->size(), 2u);
    // Model lengths are in metres: five units of 0.001 give 0.005. The tolerance absorbs the
    // rounding of float vertices.
    EXPECT_NEAR(side(drawn), 0.005, 1e-7);
    auto const& t = (*drawn.meshContourTriangles)[0];
    EXPECT_EQ(t.color, engine().configuration.planeColor);
    EXPECT_EQ(t.zephanId, plane.zephanId);
    const float3 centre = (t.p0 + t.p2) * 0.5f;  // the diagonal's midpoint
    EXPECT_NEAR(centre.x, 1, 1e-6);
    EXPECT_NEAR(centre.y, 2, 1e-6);
    EXPECT_NEAR(centre.z, 3, 1e-6);

    // The unit is read at each redraw: centimetres make the square ten times larger.
    engine().configuration.units.length = UnitLength::Centimeter;
    plane.generateVertexBuffers(false);
    // Still two triangles, not four: a redraw replaces the old square. The reference taken before
    // the redraw also sees the new one, so the geometry object is reused.
    ASSERT_EQ(drawn.meshContourTriangles->size(), 2u);
    EXPECT_NEAR(side(drawn), 0.05, 1e-6);
}

TEST_F(PlaneElementTest, FillingAppendsToAPreviewWithoutClearingIt) {
    PlaneElement plane(Workplane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    auto preview = std::make_shared<DrawableGeometry>();
    preview->append(MeshContourTriangle{});
    plane.fillDrawable(preview);
    plane.fillDrawable(preview);
    // One preview triangle plus two for each of the two fills: 1 + 2 + 2 = 5.
    EXPECT_EQ(preview->meshContourTriangles->size(), 5u);
}

TEST_F(PlaneElementTest, PresetPlanesTakeTheirAxesIdsAndOffsets) {
    const Workplane base({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    struct Case {
        int32_t code;
        double3 normal;
        double3 xAxis;
    } cases[] = {{4, {0, 0, 1}, {1, 0, 0}}, {5, {0, -1, 0}, {1, 0, 0}}, {6, {1, 0, 0}, {0, 1, 0}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.code);
        auto plane = PlaneElement::makeWithOrientation(base, c.code, {0.1, 0.2, 0.3});
        ASSERT_TRUE(plane);
        // Codes 4, 5 and 6 map to topology ids 1, 2 and 3.
        EXPECT_EQ(plane->zephanId, ZephanId(ZephanId::Type::OriginPlane, ZephanId::kReferenceElementId,
                                            uint32_t(c.code - 3)));
        EXPECT_TRUE(plane->isVisible());
        EXPECT_NEAR(simd::distance(plane->workplane->normal, c.normal), 0, 1e-12);
        EXPECT_NEAR(simd::distance(plane->workplane->xAxis, c.xAxis), 0, 1e-12);
        EXPECT_NEAR(simd::distance(plane->workplane->origin, double3{0.1, 0.2, 0.3}), 0, 1e-12);
        // y completes a right-handed frame.
        EXPECT_NEAR(simd::distance(simd::cross(plane->workplane->xAxis, plane->workplane->yAxis), c.normal), 0, 1e-12);
    }
    // A code just past the presets yields a null pointer, so callers must test the result.
    EXPECT_FALSE(PlaneElement::makeWithOrientation(base, 7, {0, 0, 0}));
}

TEST_F(PlaneElementTest, SetOriginMovesTheSharedPlaneSetWorkplaneTakesACopy) {
    PlaneElement plane(Workplane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    auto held = plane.workplane;
    plane.setOrigin({0, 0, 5});
    EXPECT_EQ(held->origin.z, 5);
    // The matrix has to follow the origin: its fourth column holds the translation, and a stale
    // one would place points on the old plane.
    EXPECT_EQ(held->toWorld[3].z, 5);

    plane.setWorkplane(Workplane({0, 0, 9}, {1, 0, 0}, {0, 1, 0}));
    // The pointer itself is replaced, so earlier holders keep the plane at z 5 and no longer
    // follow this element.
    EXPECT_NE(plane.workplane, held);
    EXPECT_EQ(plane.workplane->origin.z, 9);
    EXPECT_EQ(held->origin.z, 5);
}
