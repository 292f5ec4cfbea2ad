// The rotate-plane tool through the engine: XY turned about the visible plane's axes
// by typed angles and by a ring drag, the pivot off the plane's origin, a plane
// without axis, the axis deselected after a turn, a new selection after a turn, and
// a plane or face turned about a box edge chosen by clicks.
#include "engine/manipulator/rotategizmomanipulator3d.h"
#include "engine/tools/rotateplaneinputmanager.h"
#include "tests/engine/tools/planetoolfixture.h"

#include <cmath>

namespace zp {
namespace {

// Turns planes about axes through the running engine and checks the pivot, the ring, the preview
// plane and the plane that is finally stored. Base and axis are given at the start, reselected
// later or clicked. The tool then takes the foot of the base's origin on the axis as pivot and
// stands the ring there. A typed angle or a drag of the ring turns planeElement, a preview until
// Return records it. Angles are in radians, and the expected positions rest on XY having its
// origin at (0.006, 0.006, 0).
class RotatePlaneToolTest : public test::PlaneToolFixture {
protected:
    std::shared_ptr<RotatePlaneInputManager> start(std::vector<ZephanId> const& ids) {
        return PlaneToolFixture::start<RotatePlaneInputManager>(input_mode::RotatePlane, ids);
    }
    // Return, then the one plane the document holds.
    std::shared_ptr<PlaneElement> commitAndTakePlane() {
        press(InputKey::Return);
        auto planes = documentPlanes();
        // A plain expectation, since gtest's ASSERT macros can't be used in a function that
        // returns a value; callers assert on the pointer. It suits only tests that add no plane of
        // their own, as a base plane would count too.
        EXPECT_EQ(planes.size(), 1u);
        return planes.empty() ? nullptr : planes.front();
    }
};

TEST_F(RotatePlaneToolTest, XYAndTheXAxisPutTheRingOnTheFootOfThePlaneOrigin) {
    auto tool = start({kXY, kXAxis});
    ASSERT_TRUE(tool && tool->gizmo && tool->planeElement);
    EXPECT_EQ(tool->selectionFilter.bits, 0xAC);
    EXPECT_FALSE(tool->commitFrame);
    EXPECT_TRUE(tool->alwaysExtend);
    expectNear(tool->pivot, {0.006, 0, 0});
    EXPECT_TRUE(tool->gizmo->isSingleRing());
    // The ring's handle, the panel's field and the focus call all carry the same input id, 40.
    EXPECT_EQ(tool->gizmo->handle(3).inputId, 40);
    const Workplane frame = tool->gizmo->workplane();
    expectNear(frame.origin, {0.006, 0, 0});
    // The ring's normal points against the axis, yet a positive angle turns the plane by the
    // right-hand rule about +x, as the next test shows.
    expectNear(frame.normal, {-1, 0, 0});

    const InputPanel& panel = fields->panels.back();
    ASSERT_EQ(panel.fields.size(), 1u);
    EXPECT_EQ(panel.fields[0].label, "Angle");
    EXPECT_EQ(panel.fields[0].formatterType, FormatterType::Angle);
    EXPECT_EQ(panel.fields[0].uniqueInputID, 40);
    EXPECT_EQ(fields->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 40");
    EXPECT_EQ(fields->callsStartingWith("setUIMessage").back(),
              "setUIMessage \"Rotate Plane\" \"select face or plane and axis to rotate\"");
    // The plane is already previewed here, before any angle is given.
    EXPECT_EQ(previewSquares(tool->planeElement->zephanId), 2u);
}

TEST_F(RotatePlaneToolTest, TypedAnglesTurnThePlaneBeforeAnyGrab) {
    // The right-hand rule about +x; the origin turns about the pivot.
    struct Case {
        double degrees;
        double3 normal;
        double3 origin;
    };
    const double c = std::cos(30 * kDegree), s = std::sin(30 * kDegree);
    // The origin lies 6 mm along y from the pivot. At 30 degrees that offset becomes (0, 6 cos 30,
    // 6 sin 30), about (0, 5.2, 3) mm, and the normal (0, 0, 1) becomes (0, -sin 30, cos 30).
    for (auto const& k : {Case{90, {0, -1, 0}, {0.006, 0, 0.006}},
                          Case{30, {0, -0.5, 0.8660254037844386}, {0.006, 0.006 * c, 0.006 * s}},
                          Case{-30, {0, 0.5, 0.8660254037844386}, {0.006, 0.006 * c, -0.006 * s}}}) {
        SCOPED_TRACE(k.degrees);
        auto tool = start({kXY, kXAxis});
        type(RotatePlaneInputManager::kAngleId, k.degrees * kDegree);
        EXPECT_TRUE(tool->clickCommits);
        EXPECT_NEAR(tool->gizmo->value()->value, k.degrees * kDegree, 1e-15);
        auto plane = commitAndTakePlane();
        ASSERT_TRUE(plane);
        expectNear(plane->workplane->normal, k.normal);
        expectNear(plane->workplane->origin, k.origin);
        EXPECT_EQ(history(), 1u);
        // Leaves the document without planes, so that the next case again finds exactly one plane
        // and one history entry.
        undo();
        EXPECT_TRUE(documentPlanes().empty());
    }
}

TEST_F(RotatePlaneToolTest, TheZAxisTurnsThePlaneWithinItself) {
    start({kXY, kZAxis});
    type(RotatePlaneInputManager::kAngleId, 90 * kDegree);
    auto plane = commitAndTakePlane();
    ASSERT_TRUE(plane);
    expectNear(plane->workplane->normal, {0, 0, 1});
    // The normal can't show a turn about itself, so the origin and the x axis have to: (6, 6) mm
    // goes to (-6, 6) mm about the world origin, and +x goes to +y.
    expectNear(plane->workplane->origin, {-0.006, 0.006, 0});
    expectNear(plane->workplane->xAxis, {0, 1, 0});
}

TEST_F(RotatePlaneToolTest, DraggingTheRingTurnsThePlaneByTheRingsAngle) {
    auto tool = start({kXY, kZAxis});
    ASSERT_TRUE(tool && tool->gizmo);
    // The ring lies across the z axis, face-on to the top-down camera.
    auto const& drawn = *tool->gizmo->drawableGeometry()->geometry->overlappedMeshTriangles;
    ASSERT_FALSE(drawn.empty());
    // Takes the point from the mesh that is drawn, so the grab hits the ring whatever its size in
    // the view.
    const double2 grab{drawn.front().p0.x, drawn.front().p0.y};
    const double turn = 60 * kDegree;
    // Turns the grab point by 60 degrees about the world origin. This plain formula is enough
    // because the pivot on the z axis is that origin.
    const double2 to{grab.x * std::cos(turn) - grab.y * std::sin(turn), grab.x * std::sin(turn) + grab.y * std::cos(turn)};
    tool->dragBegan(downAt(grab.x, grab.y));
    ASSERT_EQ(tool->gizmo->activeHandle(), 3);
    tool->dragMoved(downAt(to.x, to.y));
    // Ends where the last move went, so the release adds nothing to the angle.
    tool->dragEnded(downAt(to.x, to.y));
    drainMainQueue();

    EXPECT_NEAR(tool->gizmo->value()->value, turn, 1e-9);
    expectNear(tool->planeElement->workplane->xAxis, {0.5, 0.8660254037844386, 0}, 1e-9);
    expectNear(tool->planeElement->workplane->normal, {0, 0, 1}, 1e-12);
    EXPECT_TRUE(tool->clickCommits);
    EXPECT_TRUE(tool->hoverSuspended);
}

TEST_F(RotatePlaneToolTest, APlaneOffTheAxisPivotsAtItsFoot) {
    // A plane through (0, 0.01, 0.02) facing -y, turned about the x axis through the origin.
    auto base = addPlane(Workplane::fromAxes({0, 0.01, 0.02}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}));
    auto tool = start({base->zephanId, kXAxis});
    ASSERT_TRUE(tool);
    expectNear(tool->pivot, {0, 0, 0});
    type(RotatePlaneInputManager::kAngleId, 90 * kDegree);
    // The pivot is the world origin, and a quarter turn about +x takes (y, z) to (-z, y): (10, 20)
    // mm becomes (-20, 10) mm. The preview is read directly because the document also holds the
    // base plane.
    expectNear(tool->planeElement->workplane->origin, {0, -0.02, 0.01});
    expectNear(tool->planeElement->workplane->normal, {0, 0, -1});
}

TEST_F(RotatePlaneToolTest, APlaneWithoutAxisOrWithAnArcMakesNothing) {
    auto sketch = addRectangleAndCircleSketch(0, {0.01, 0.01}, {0.02, 0.02}, {0.05, 0.05}, 0.005);
    // The first selection lacks an axis; in the second the circle's curve has no straight
    // direction to serve as one.
    for (auto const& ids : {std::vector<ZephanId>{kXY}, std::vector<ZephanId>{kXY, sketch.circleCurve}}) {
        auto tool = start(ids);
        EXPECT_FALSE(tool->gizmo);
        EXPECT_FALSE(tool->planeElement);
        EXPECT_TRUE(tool->manipulators.empty());
        press(InputKey::Return);
        EXPECT_EQ(history(), 0u);
    }
    // A sketch segment is an axis.
    auto tool = start({kXY, sketch.rectangleSides[0]});
    EXPECT_TRUE(tool->gizmo);
    // The side runs from x = 10 to 20 mm, but the foot is at x = 6 mm: the axis is the endless
    // line through the segment, and the pivot may lie beyond its ends.
    expectNear(tool->pivot, {0.006, 0.01, 0});
}

TEST_F(RotatePlaneToolTest, DeselectingTheAxisAfterATurnKeepsTheTurnedPlane) {
    auto tool = start({kXY, kXAxis});
    type(RotatePlaneInputManager::kAngleId, 90 * kDegree);
    // Only the axis leaves the selection. The ring and the panel go with it, while the turned
    // preview stays and can still be committed.
    reselect(*tool, {kXY});
    EXPECT_FALSE(tool->gizmo);
    EXPECT_TRUE(tool->manipulators.empty());
    EXPECT_EQ(fields->panels.back(), InputPanel{});
    ASSERT_TRUE(tool->planeElement);
    EXPECT_EQ(previewSquares(tool->planeElement->zephanId), 2u);

    auto plane = commitAndTakePlane();
    ASSERT_TRUE(plane);
    expectNear(plane->workplane->normal, {0, -1, 0});
}

TEST_F(RotatePlaneToolTest, ANewPlaneAndAxisStartUnturnedWithAFreshRing) {
    auto tool = start({kXY, kXAxis});
    type(RotatePlaneInputManager::kAngleId, 90 * kDegree);
    const auto oldGizmo = tool->gizmo;
    const std::size_t panels = fields->panels.size();
    // Cleared so that the list shows only what the new selection sends: one reset of field 40 to
    // zero.
    fields->fieldValues.clear();
    reselect(*tool, {kXY, kYAxis});

    EXPECT_NE(tool->gizmo, oldGizmo);
    EXPECT_EQ(tool->manipulators.size(), 1u);
    // A leftover turn about x would spoil the next one: the normal would stand at (0, -1, 0), and
    // a turn about y would leave it there instead of bringing it to (1, 0, 0).
    EXPECT_EQ(tool->gizmoTransform, double4x4::identity());
    EXPECT_EQ(fields->fieldValues, (std::vector<std::pair<int64_t, double>>{{40, 0.0}}));
    EXPECT_EQ(fields->panels.size(), panels);
    expectNear(tool->planeElement->workplane->normal, {0, 0, 1});
    expectNear(tool->pivot, {0, 0.006, 0});

    // A quarter turn about +y alone: +z goes to +x, with no trace of the turn about x.
    type(RotatePlaneInputManager::kAngleId, 90 * kDegree);
    auto plane = commitAndTakePlane();
    ASSERT_TRUE(plane);
    expectNear(plane->workplane->normal, {1, 0, 0});
    // Seen from the pivot the origin is at (6, 0, 0) mm, and a quarter turn about +y takes that to
    // (0, 0, -6) mm.
    expectNear(plane->workplane->origin, {0, 0.006, -0.006});
}

TEST_F(RotatePlaneToolTest, APlaneOrFaceThenABoxEdgeClickedTurnAboutTheEdge) {
    // A 1 cm box on XY; one edge of its top face runs along x at y = 0, z = 0.01.
    addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    auto above = addPlane(Workplane::fromAxes({0.002, 0.004, 0.02}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    const double3 onEdge{0.005, 0, 0.01};
    struct Case {
        const char* name;
        double2 plane;  // where the plane or face is clicked
        TouchEvent::KeyModifier edgeModifiers;
        double distanceFromEdge;  // of the base plane, kept by a turn about the edge
    };
    // The plane element at z = 20 mm is 10 mm from the edge at z = 10 mm, while the top face
    // contains the edge, hence 0.
    for (auto const& c : {Case{"plane element, plain click", {0.002, 0.004}, 0, 0.01},
                          Case{"top face, shift click", {0.005, 0.005}, TouchEvent::Shift, 0}}) {
        SCOPED_TRACE(c.name);
        auto tool = start({});
        ASSERT_TRUE(tool);
        clickAt(c.plane.x, c.plane.y);
        ASSERT_EQ(engine().selection->ids().size(), 1u);
        EXPECT_FALSE(tool->gizmo);
        clickAt(onEdge.x, onEdge.y, c.edgeModifiers);
        // Both the plain and the shift click must add the edge; a plain click that replaced the
        // selection would leave one id.
        ASSERT_EQ(engine().selection->ids().size(), 2u) << "the edge joins the plane";
        EXPECT_EQ(engine().selection->ids()[1].type, uint8_t(ZephanId::Type::Edge));
        ASSERT_TRUE(tool->gizmo) << "the ring stands on the edge";
        EXPECT_EQ(fields->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 40");
        EXPECT_TRUE(fields->anchored.contains(40)) << "the field floats by the ring before typing";
        // Only y and z are checked, as they are the same all along the edge; the pivot's x depends
        // on the origin of the base.
        EXPECT_NEAR(tool->pivot.y, 0, 1e-12);
        EXPECT_NEAR(tool->pivot.z, 0.01, 1e-12);

        type(RotatePlaneInputManager::kAngleId, 90 * kDegree);
        // Taken before Return, since the document then holds two planes and this pointer tells
        // which one was turned.
        auto turned = tool->planeElement;
        press(InputKey::Return);
        EXPECT_EQ(history(), 1u);
        ASSERT_EQ(documentPlanes().size(), 2u);
        ASSERT_TRUE(turned);
        const Workplane& plane = *turned->workplane;
        // A quarter turn about the x-running edge: the normal lies along y.
        EXPECT_NEAR(std::abs(plane.normal.y), 1, 1e-12);
        // The dot product gives the distance from the edge to the plane, which no turn about that
        // edge can change.
        EXPECT_NEAR(std::abs(simd::dot(onEdge - plane.origin, plane.normal)), c.distanceFromEdge, 1e-12);
        undo();
        EXPECT_EQ(documentPlanes().size(), 1u);
    }
}

}  // namespace
}  // namespace zp
