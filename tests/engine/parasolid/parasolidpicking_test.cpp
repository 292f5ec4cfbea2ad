// Which visible body a ray hits, where the pointer's ray meets the model, and the
// centre of gravity of the visible bodies.
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidpicking.h"
#include "kernel/pk.h"
#include "tests/support/kernelenginefixture.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

// Puts kernel boxes into the engine's shared database as body elements, then checks what a ray and
// a centre-of-gravity request make of them. The two picking calls get a ray but no list of bodies,
// so what they find depends on the elements addBox has appended and on the visibility each one has
// at that moment. The centre of gravity works the other way round: it takes body tags as its
// argument and leaves its result in Engine::shared().centerOfBodies.
class PickingTest : public test::KernelEngineFixture {
protected:
    // A cube of side 0.1 whose lowest corner is (0, 0, z), so its top lies at z + 0.1. The checks
    // are EXPECT because GoogleTest's ASSERT macros need a function that returns void.
    static std::shared_ptr<ParasolidBodyElement> addBox(double z, bool visible = true) {
        double corner[3] = {0, 0, z}, size[3] = {0.1, 0.1, 0.1};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        auto e = std::make_shared<ParasolidBodyElement>(body);
        e->visibility = visible ? Element::Visible : Element::Hidden;
        Engine::shared().database->database->append(e);
        return e;
    }
    static TouchEvent event(double3 origin, double3 direction, double tolerance) {
        TouchEvent e;
        e.rayOrigin = origin;
        e.rayDirection = direction;
        e.pickTolerance = tolerance;
        return e;
    }
};

TEST_F(PickingTest, TheFirstVisibleBodyAlongTheRayIsPicked) {
    auto low = addBox(0.0);
    auto high = addBox(0.3);
    const double3 origin{0.05, 0.05, 1.0};
    // The ray falls from z = 1 and meets the top of high at 0.4 before the top of low at 0.1. The
    // direction has length 7, so it need not be a unit vector.
    EXPECT_EQ(parasolid::pickVisibleBody(origin, {0, 0, -7}), high->bodyTag);
    high->visibility = Element::Hidden;
    EXPECT_EQ(parasolid::pickVisibleBody(origin, {0, 0, -1}), low->bodyTag);
    low->visibility = Element::Hidden;
    EXPECT_FALSE(parasolid::pickVisibleBody(origin, {0, 0, -1}));
    EXPECT_FALSE(parasolid::nearestPointOnAllBodies(event(origin, {0, 0, -1}, 1e-3), 1.0));
}

TEST_F(PickingTest, ANearMissGivesAPointOnTheEdgeButNoBody) {
    addBox(0.0);
    // The ray passes 1e-4 outside the wall at x = 0.1.
    const double3 origin{0.1 + 1e-4, 0.05, 1.0};
    EXPECT_FALSE(parasolid::pickVisibleBody(origin, {0, 0, -1}));
    auto point = parasolid::nearestPointOnAllBodies(event(origin, {0, 0, -1}, 1e-4), 10.0);
    ASSERT_TRUE(point);
    EXPECT_NEAR(point->x, 0.1, 1e-9);
    EXPECT_NEAR(point->y, 0.05, 1e-9);
    // The miss is now ten times the tolerance of 1e-5, so the edge is out of reach.
    EXPECT_FALSE(parasolid::nearestPointOnAllBodies(event(origin, {0, 0, -1}, 1e-5), 1.0));
    auto onFace = parasolid::nearestPointOnAllBodies(event({0.05, 0.05, 1.0}, {0, 0, -1}, 1e-4), 10.0);
    ASSERT_TRUE(onFace);
    EXPECT_NEAR(onFace->z, 0.1, 1e-12);
}

TEST_F(PickingTest, CentreOfGravityOfTheBodiesAndNoneForNoBodies) {
    auto a = addBox(0.0);
    auto b = addBox(0.3);
    parasolid::updateCentreOfGravity({a->bodyTag, b->bodyTag});
    ASSERT_TRUE(Engine::shared().centerOfBodies);
    // Two equal cubes centred at z = 0.05 and z = 0.35 balance at (0.05 + 0.35) / 2 = 0.2.
    EXPECT_NEAR(Engine::shared().centerOfBodies->z, 0.2, 1e-12);
    EXPECT_NEAR(Engine::shared().centerOfBodies->x, 0.05, 1e-12);
    // An empty list clears the centre left by the call before it.
    parasolid::updateCentreOfGravity({});
    EXPECT_FALSE(Engine::shared().centerOfBodies);
}

}  // namespace
}  // namespace zp
