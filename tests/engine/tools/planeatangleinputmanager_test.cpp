// The plane-at-angle tool through the engine: the reference plane through the x
// axis, typed turns either way, a typed turn continued by a ring drag, a sketch
// segment as axis, a new axis after a turn, a curve that gives no axis, and box
// edges clicked as axes.
#include "engine/manipulator/rotategizmomanipulator3d.h"
#include "engine/tools/planeatangleinputmanager.h"
#include "tests/engine/tools/planetoolfixture.h"

#include <cmath>

namespace zp {
namespace {

// Turns a plane about a picked axis and checks that the plane, the ring and the angle field stay
// in step. Opening the tool on an axis builds the ring and a preview plane in a reference
// position; a typed angle or a ring drag then turns both, and Return commits the plane as one undo
// step. Another axis starts again from zero with a new ring, while a pick that gives no axis
// leaves everything as it was. Angles are radians throughout, with kDegree converting the degrees
// written in the tests.
class PlaneAtAngleToolTest : public test::PlaneToolFixture {
protected:
    std::shared_ptr<PlaneAtAngleInputManager> start(std::vector<ZephanId> const& ids) {
        return PlaneToolFixture::start<PlaneAtAngleInputManager>(input_mode::PlaneAtAngle, ids);
    }
};

TEST_F(PlaneAtAngleToolTest, TheXAxisAndReturnAddThePlaneThroughIt) {
    auto tool = start({kXAxis});
    ASSERT_TRUE(tool && tool->gizmo && tool->planeElement);
    EXPECT_EQ(tool->selectionFilter.bits, 0x24);
    EXPECT_FALSE(tool->commitFrame);
    EXPECT_TRUE(tool->gizmo->isSingleRing());
    expectNear(tool->gizmo->workplane().origin, {0, 0, 0});
    // The ring's normal points against the picked axis, although a positive angle turns
    // right-handed about the axis itself, as the typed angles below show.
    expectNear(tool->gizmo->workplane().normal, {-1, 0, 0});
    const InputPanel& panel = fields->panels.back();
    ASSERT_EQ(panel.fields.size(), 1u);
    EXPECT_EQ(panel.fields[0].label, "Angle");
    EXPECT_EQ(panel.fields[0].formatterType, FormatterType::Angle);
    EXPECT_EQ(panel.fields[0].uniqueInputID, 40);
    EXPECT_EQ(fields->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 40");
    EXPECT_EQ(fields->callsStartingWith("setUIMessage").back(), "setUIMessage \"Plane At Angle\" \"Select an axis\"");
    EXPECT_EQ(previewSquares(tool->planeElement->zephanId), 2u);

    press(InputKey::Return);
    EXPECT_EQ(history(), 1u);
    auto planes = documentPlanes();
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes[0]->name(), "Plane 1");
    expectNear(planes[0]->workplane->origin, {0, 0, 0});
    // The plane's x axis runs along the picked axis; at angle zero the x axis gives the XY plane
    // with its normal up.
    expectNear(planes[0]->workplane->xAxis, {1, 0, 0});
    expectNear(planes[0]->workplane->normal, {0, 0, 1});
    undo();
    EXPECT_TRUE(documentPlanes().empty());
    redo();
    EXPECT_EQ(documentPlanes().size(), 1u);
}

TEST_F(PlaneAtAngleToolTest, TypedAnglesTurnThePlaneAboutTheAxis) {
    struct Case {
        double degrees;
        double3 normal;
    };
    // The turn is right-handed about +x and starts from a normal of +z, so the normal is (0, -sin
    // a, cos a): 90 degrees gives -y, -90 gives +y and 180 gives -z.
    for (auto const& c : {Case{90, {0, -1, 0}}, Case{-90, {0, 1, 0}}, Case{180, {0, 0, -1}}}) {
        SCOPED_TRACE(c.degrees);
        auto tool = start({kXAxis});
        type(PlaneAtAngleInputManager::kAngleId, c.degrees * kDegree);
        EXPECT_TRUE(tool->clickCommits);
        EXPECT_EQ(tool->angle, c.degrees * kDegree);
        // The ring turns with the typed angle.
        EXPECT_EQ(tool->gizmo->activeHandle(), 3);
        EXPECT_EQ(tool->gizmo->value()->value, c.degrees * kDegree);
        press(InputKey::Return);
        auto planes = documentPlanes();
        ASSERT_EQ(planes.size(), 1u);
        expectNear(planes[0]->workplane->normal, c.normal);
        // The axis lies in the plane, so neither the plane's x axis nor its origin on the axis may
        // move with the angle.
        expectNear(planes[0]->workplane->xAxis, {1, 0, 0});
        expectNear(planes[0]->workplane->origin, {0, 0, 0});
        undo();
    }
}

TEST_F(PlaneAtAngleToolTest, ADragGoesOnFromATypedAngle) {
    // About the z axis the ring is face-on to the top-down camera; the reference normal is +y.
    auto tool = start({kZAxis});
    ASSERT_TRUE(tool && tool->gizmo);
    expectNear(tool->planeElement->workplane->normal, {0, 1, 0});
    type(PlaneAtAngleInputManager::kAngleId, 30 * kDegree);
    auto const& drawn = *tool->gizmo->drawableGeometry()->geometry->overlappedMeshTriangles;
    ASSERT_FALSE(drawn.empty());
    // A vertex of the drawn ring is sure to lie on it, so the grab hits the handle without the
    // test having to know the ring's radius.
    const double2 grab{drawn.front().p0.x, drawn.front().p0.y};
    const double turn = 45 * kDegree;
    // The grab point turned by 45 degrees about the world origin, counter-clockwise as seen from
    // above.
    const double2 to{grab.x * std::cos(turn) - grab.y * std::sin(turn), grab.x * std::sin(turn) + grab.y * std::cos(turn)};
    tool->dragBegan(downAt(grab.x, grab.y));
    tool->dragMoved(downAt(to.x, to.y));
    tool->dragEnded(downAt(to.x, to.y));
    drainMainQueue();

    // The drag adds to the typed angle: 30 + 45 = 75 degrees. If it started from zero, the result
    // would be 45.
    EXPECT_NEAR(tool->angle, 75 * kDegree, 1e-9);
    const double a = 75 * kDegree;
    // The reference normal +y turned by 75 degrees about z, roughly (-0.966, 0.259, 0). The
    // tolerance is wider than elsewhere because the angle comes from pointer positions.
    expectNear(tool->planeElement->workplane->normal, {-std::sin(a), std::cos(a), 0}, 1e-9);
    expectNear(tool->planeElement->workplane->xAxis, {0, 0, 1}, 1e-9);
    expectNear(tool->planeElement->workplane->origin, {0, 0, 0}, 1e-12);
}

TEST_F(PlaneAtAngleToolTest, ANewAxisAfterATurnStartsFromZeroOnThatAxis) {
    // The rectangle's side from (50, 20) to (50, 40) mm runs along +y.
    auto sketch = addRectangleAndCircleSketch(0, {0.03, 0.02}, {0.05, 0.04}, {0.1, 0.1}, 0.005);
    const ZephanId side = sketch.rectangleSides[1];
    auto tool = start({kXAxis});
    type(PlaneAtAngleInputManager::kAngleId, 90 * kDegree);
    const auto oldGizmo = tool->gizmo;
    const std::size_t panels = fields->panels.size();
    // Emptied after the 90 degrees were typed, so the reset to 0 is the only value expected below.
    fields->fieldValues.clear();
    reselect(*tool, {side});

    // The ring is built anew for each axis. The single manipulator checked next shows that the old
    // one was taken out and not left beside it.
    EXPECT_NE(tool->gizmo, oldGizmo);
    EXPECT_EQ(tool->manipulators.size(), 1u);
    EXPECT_EQ(tool->angle, 0);
    // The old ring's turn must go too, or the next angle would start from 90 degrees.
    EXPECT_EQ(tool->gizmoTransform, double4x4::identity());
    EXPECT_EQ(fields->fieldValues, (std::vector<std::pair<int64_t, double>>{{40, 0.0}}));
    EXPECT_EQ(fields->panels.size(), panels);
    const Workplane reference = PlaneAtAngleInputManager::referencePlane({0.05, 0.02, 0}, {0, 1, 0});
    expectNear(tool->planeElement->workplane->origin, {0.05, 0.02, 0});
    expectNear(tool->planeElement->workplane->normal, reference.normal);

    type(PlaneAtAngleInputManager::kAngleId, 90 * kDegree);
    press(InputKey::Return);
    auto planes = documentPlanes();
    ASSERT_EQ(planes.size(), 1u);
    expectNear(planes[0]->workplane->origin, {0.05, 0.02, 0});
    expectNear(planes[0]->workplane->xAxis, {0, 1, 0});
    // The reference normal is perpendicular to the axis, so a quarter turn takes it exactly to
    // axis × normal.
    expectNear(planes[0]->workplane->normal, simd::cross(double3{0, 1, 0}, reference.normal));
}

TEST_F(PlaneAtAngleToolTest, ACurveThatIsNoAxisChangesNothing) {
    auto sketch = addRectangleAndCircleSketch(0, {0.01, 0.01}, {0.02, 0.02}, {0.05, 0.05}, 0.005);
    // A circle has no straight direction to turn about, so the tool opens but makes neither ring
    // nor plane, and Return has nothing to commit.
    auto tool = start({sketch.circleCurve});
    EXPECT_FALSE(tool->gizmo);
    EXPECT_FALSE(tool->planeElement);
    press(InputKey::Return);
    EXPECT_EQ(history(), 0u);

    // After an axis, the circle in its place leaves plane and ring as they were.
    tool = start({kXAxis});
    type(PlaneAtAngleInputManager::kAngleId, 90 * kDegree);
    const auto gizmo = tool->gizmo;
    reselect(*tool, {sketch.circleCurve});
    // The very same ring, and below it the normal of the 90 degree turn, show that nothing was
    // rebuilt or reset.
    EXPECT_EQ(tool->gizmo, gizmo);
    expectNear(tool->planeElement->workplane->normal, {0, -1, 0});
}

TEST_F(PlaneAtAngleToolTest, AStraightBoxEdgeClickedIsTheAxisACurvedOneIsNot) {
    // A 1 cm box on XY with a top edge along x at y = 0, z = 0.01; a cylinder apart.
    addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    addCylinder({0.05, 0, 0}, {0, 0, 1}, 0.005, 0.01);
    auto tool = start({});
    ASSERT_TRUE(tool);
    // The cylinder's radius is 5 mm, so this point is 5 mm from its centre and exactly on the rim.
    clickAt(0.05, 0.005);  // on the cylinder's top circle
    // The curved edge is selected all the same; it just gives the tool no axis.
    EXPECT_EQ(engine().selection->ids().size(), 1u);
    EXPECT_FALSE(tool->gizmo);

    // Halfway along the box's edge at y = 0. Seen from above, the top edge covers the bottom one,
    // so the axis is expected at z = 0.01.
    clickAt(0.005, 0);
    ASSERT_EQ(engine().selection->ids().size(), 1u) << "the edge replaces the circle";
    EXPECT_EQ(engine().selection->ids()[0].type, uint8_t(ZephanId::Type::Edge));
    ASSERT_TRUE(tool->gizmo && tool->planeElement);
    EXPECT_TRUE(fields->anchored.contains(40)) << "the field floats by the ring before typing";
    // An edge may run either way along x, so only the line is checked and not its sense.
    EXPECT_NEAR(std::abs(tool->axisDirection.x), 1, 1e-12);
    EXPECT_NEAR(tool->axisOrigin.y, 0, 1e-12);
    EXPECT_NEAR(tool->axisOrigin.z, 0.01, 1e-12);
    // Read while the angle is still zero. The sense of the edge is left open, so the final plane
    // is compared with this normal instead of a fixed one.
    const double3 referenceNormal = tool->planeElement->workplane->normal;

    type(PlaneAtAngleInputManager::kAngleId, 30 * kDegree);
    press(InputKey::Return);
    auto planes = documentPlanes();
    ASSERT_EQ(planes.size(), 1u);
    const Workplane& plane = *planes[0]->workplane;
    // Through the edge line, 30 degrees off the reference plane.
    EXPECT_NEAR(simd::dot(plane.normal, {1, 0, 0}), 0, 1e-12);
    // Another point on the edge's line, away from the clicked x = 0.005. Its distance from the
    // plane is zero, and with the normal square to x the whole line lies in the plane.
    EXPECT_NEAR(simd::dot(double3{0.007, 0, 0.01} - plane.origin, plane.normal), 0, 1e-12);
    // For unit normals the dot product is the cosine of the angle between them, about 0.866 here;
    // it is the same for a turn either way.
    EXPECT_NEAR(simd::dot(plane.normal, referenceNormal), std::cos(30 * kDegree), 1e-12);
}

}  // namespace
}  // namespace zp
