// Body booleans of elements: modes, copies for subtract, the clash test that picks
// the tools, the texts of refusals and the colours of the results.
#include "engine/engine.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidboolean.h"
#include "kernel/pk.h"
#include "tests/support/kernelenginefixture.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

// Drives booleans on axis-aligned cubes made straight in the kernel and judges them by volume,
// live tags and body counts. Whether two cubes overlap, share a face or lie apart follows from
// their corners and sides. The boolean works in place on the target's kernel body, so the target's
// tag is measured again after the call. Body lists are shared pointers, so a callee can change the
// caller's list, and the unite test checks that it does.
class BooleanTest : public test::KernelEngineFixture {
protected:
    // The point is the lowest corner, not the centre: block(0.05, 0.05, 0.05, 0.1) reaches from
    // 0.05 to 0.15 on every axis.
    static std::shared_ptr<ParasolidBodyElement> block(double x, double y, double z, double side) {
        double corner[3] = {x, y, z}, size[3] = {side, side, side};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        return std::make_shared<ParasolidBodyElement>(body);
    }
    static BodyElementList list(std::initializer_list<std::shared_ptr<ParasolidBodyElement>> elements) {
        return std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>(elements);
    }
    static double volume(int body) {
        double v = 0;
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &v, nullptr, nullptr, nullptr, nullptr), 0);
        return v;
    }
    // Looks in the first partition only, so the session must have at least one. The arrays come
    // from the kernel and are released here.
    static int bodyCount() {
        int n = 0, *parts = nullptr, *bodies = nullptr, count = 0;
        PK_SESSION_ask_partitions(&n, &parts);
        PK_PARTITION_ask_bodies(parts[0], &count, &bodies);
        PK_MEMORY_free(parts);
        PK_MEMORY_free(bodies);
        return count;
    }
    // An error from the query counts as dead too, so a stale tag gives false instead of failing
    // the test.
    static bool live(int tag) {
        bool is = false;
        return PK_ENTITY_is(tag, &is) == 0 && is;
    }
};

TEST_F(BooleanTest, OnlyClashingToolsTakePartAndResultsTakeTheTargetsColour) {
    auto target = block(0, 0, 0, 0.1);
    target->setColor(float3{1, 0, 0});
    auto cutter = block(0.05, 0.05, 0.05, 0.1);  // overlaps a corner
    // The far blocks stand before and after the cutter in the tool list, so a choice by position
    // instead of by clash would show.
    auto far1 = block(1, 0, 0, 0.1), far2 = block(2, 0, 0, 0.1);
    parasolid::ElementBooleanResult r =
        parasolid::boolean(BooleanMode::subtract, list({target}), list({far1, cutter, far2}));
    ASSERT_FALSE(r.error) << *r.error;
    ASSERT_EQ(r.bodies.size(), 1u);
    EXPECT_EQ(r.bodies[0]->bodyTag, target->bodyTag);
    // The cube holds 0.1^3 = 0.001, and the overlap runs from 0.05 to 0.1 on each axis, so 0.05^3
    // = 0.000125 goes.
    EXPECT_NEAR(volume(target->bodyTag), 0.001 - 0.000125, 1e-12);
    EXPECT_EQ(r.bodies[0]->color(), (float3{1, 0, 0}));
    EXPECT_FALSE(live(cutter->bodyTag));  // the kernel consumed it
    EXPECT_NEAR(volume(far1->bodyTag), 0.001, 1e-12);
    EXPECT_NEAR(volume(far2->bodyTag), 0.001, 1e-12);
}

TEST_F(BooleanTest, RefusalsGiveTheirTexts) {
    // The same blocks serve one refusal after another, so a refused call must leave them alive and
    // unchanged for the next one.
    auto target = block(0, 0, 0, 0.1);
    auto far = block(1, 0, 0, 0.1);
    auto touching = block(0.1, 0, 0, 0.1);
    const std::string invalid = "Invalid Boolean Operation", impossible = "Impossible Boolean Operation";
    const std::string apart = impossible + ": the bodies do not touch";
    EXPECT_EQ(parasolid::boolean(BooleanMode::unite, list({far}), list({})).error, invalid);
    EXPECT_EQ(parasolid::boolean(BooleanMode::unite, nullptr, list({far})).error, invalid);
    // These two blocks share the face x = 0.1, so it is the mode that is refused here, not the
    // position of the bodies.
    EXPECT_EQ(parasolid::boolean(BooleanMode::automatic, list({target}), list({touching})).error, invalid);
    EXPECT_EQ(parasolid::boolean(BooleanMode::none, list({target}), list({touching})).error, invalid);
    EXPECT_EQ(parasolid::boolean(BooleanMode::unite, list({target}), list({far})).error, apart);
    EXPECT_EQ(parasolid::boolean(BooleanMode::subtract, list({target}), list({far})).error, apart);
    // A body cannot be its own tool. The text is the bare one, without the reason that bodies
    // lying apart get.
    EXPECT_EQ(parasolid::boolean(BooleanMode::unite, list({target}), list({target})).error, impossible);
    // Blocks that only share a face have nothing in common: the kernel's boolean fails, and says so.
    EXPECT_EQ(parasolid::boolean(BooleanMode::intersect, list({target}), list({touching})).error,
              impossible + ": the result would not be a valid body");
    // The element outlives its kernel body and still holds the old tag. Such a target is refused
    // before the tool is consumed.
    auto dead = block(3, 0, 0, 0.1);
    ASSERT_EQ(PK_ENTITY_delete(1, &dead->bodyTag), 0);
    EXPECT_EQ(parasolid::boolean(BooleanMode::unite, list({dead}), list({touching})).error, invalid);
    EXPECT_TRUE(live(touching->bodyTag));
}

TEST_F(BooleanTest, TheClashRecoloursClashingToolsAndListsTheOthers) {
    auto target = block(0, 0, 0, 0.1);
    target->setColor(float3{0, 1, 0});
    auto abutting = block(0.1, 0, 0, 0.1), far = block(1, 0, 0, 0.1);
    // The target stands in its own tool list on purpose: it must end up among the others, not as a
    // clash with itself.
    parasolid::ClashResult c = parasolid::clashBodies(target->bodyTag, list({far, abutting, target}));
    EXPECT_EQ(c.firstClashType, pkx::clash::abut);
    ASSERT_EQ(c.clashing->size(), 1u);
    EXPECT_EQ(c.clashing->front()->bodyTag, abutting->bodyTag);
    EXPECT_TRUE(c.clashing->front()->isVisible());
    EXPECT_EQ(abutting->color(), (float3{0, 1, 0}));
    ASSERT_EQ(c.others->size(), 2u);
    // The others keep the order of the input and are the same element objects, not new ones for
    // the same bodies.
    EXPECT_EQ(c.others->at(0), far);
    EXPECT_EQ(c.others->at(1), target);

    // Far is passed twice and comes back once: of far, abutting, far, target there remain far and
    // target.
    BodyElementList rest = parasolid::bodiesNotIn(list({abutting}), list({far, abutting, far, target}));
    ASSERT_EQ(rest->size(), 2u);
    EXPECT_EQ(rest->at(0), far);
    EXPECT_EQ(rest->at(1), target);
}

TEST_F(BooleanTest, BodyBooleansUniteConsumeAndSubtractWorksOnCopies) {
    auto target = block(0, 0, 0, 0.1);
    auto right = block(0.1, 0, 0, 0.05), above = block(0, 0, 0.1, 0.05);
    auto tools = list({right, above});
    ParasolidBoolean unite(target, tools);
    // Modes without a definite operation return false and must leave the tools untouched, because
    // the unite below still needs them.
    EXPECT_FALSE(unite.bodyBoolean(BooleanMode::automatic, tools));
    EXPECT_FALSE(unite.bodyBoolean(BooleanMode::none, tools));
    ASSERT_TRUE(unite.unite());
    ASSERT_TRUE(unite.results);
    ASSERT_EQ(unite.results->size(), 1u);
    EXPECT_EQ(unite.results->front()->bodyTag, target->bodyTag);
    // The caller's list is rewritten: the two consumed tools are gone and the united target is its
    // one entry.
    ASSERT_EQ(tools->size(), 1u);
    EXPECT_EQ(tools->front()->bodyTag, target->bodyTag);
    EXPECT_EQ(bodyCount(), 1);

    auto cutter = block(0.05, 0.05, 0.05, 0.1);
    auto gone = block(5, 0, 0, 0.1);
    ASSERT_EQ(PK_ENTITY_delete(1, &gone->bodyTag), 0);
    // The deleted tool comes first, so the subtract has to pass over it and still reach the live
    // cutter.
    ParasolidBoolean subtract(target, list({gone, cutter}));
    const double before = volume(target->bodyTag);
    ASSERT_TRUE(subtract.subtract()) << subtract.lastError;
    EXPECT_LT(volume(target->bodyTag), before);
    EXPECT_NEAR(volume(cutter->bodyTag), 0.001, 1e-12);  // the tool itself stays
    EXPECT_EQ(bodyCount(), 2);                            // and no copy is left
    // No tools is a success here, while parasolid::boolean refuses an empty tool list as invalid.
    EXPECT_TRUE(ParasolidBoolean(target, list({})).bodyBoolean(BooleanMode::unite, list({})));

    // One tag is live and the other long deleted. The dead one must not keep the live one from
    // being deleted.
    ParasolidBoolean::deleteLiveBodies({cutter->bodyTag, gone->bodyTag});
    EXPECT_EQ(bodyCount(), 1);
}

}  // namespace
}  // namespace zp
