// The boolean tool through the engine on the real kernel: roles of picked bodies,
// previews that leave the model alone, commits of unite and subtract with their
// undo, the copies kept on request, and the refusals that record nothing.
#include "engine/database.h"
#include "engine/drawablegeometry.h"
#include "engine/tools/bodybooleaninputmanager.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace zp {
namespace {

// Checks the role rules on sets of plain numbers, with no bodies or engine behind them. A pick
// fills an empty target first and otherwise adds a tool. In unite and intersect a chosen body
// picked again drops out; in subtract a target picked again turns into a tool, while a tool still
// drops out. Losing the target never promotes a tool: after 1, 2, 3, 1 the target is empty and the
// tools stay 2 and 3 until pick 4 fills it.
TEST(BodyBooleanRoles, PicksFillTheRolesByMode) {
    struct Case {
        const char* what;
        BooleanMode mode;
        std::set<int32_t> target, tools;  // chosen before the picks
        std::vector<int32_t> picks;
        // For the swap case, starting from target 1 and tool 2: pick 1 gives no target and tools 1
        // and 2, pick 2 removes that tool, and the second pick 2 fills the empty target, leaving
        // target 2 and tool 1.
        std::set<int32_t> expectedTarget, expectedTools;
    };
    const Case cases[] = {
        {"unite: first target, then tools", BooleanMode::unite, {}, {}, {1, 2, 3}, {1}, {2, 3}},
        {"unite: the target picked again goes", BooleanMode::unite, {}, {}, {1, 2, 3, 1}, {}, {2, 3}},
        {"unite: the next pick fills the target", BooleanMode::unite, {}, {}, {1, 2, 3, 1, 4}, {4}, {2, 3}},
        {"unite: a tool picked again goes", BooleanMode::unite, {}, {}, {1, 2, 2}, {1}, {}},
        {"intersect as unite", BooleanMode::intersect, {}, {}, {1, 2, 1}, {}, {2}},
        {"subtract: the target becomes a tool", BooleanMode::subtract, {1}, {2}, {1}, {}, {1, 2}},
        {"subtract: A, B, B swaps the roles", BooleanMode::subtract, {1}, {2}, {1, 2, 2}, {2}, {1}},
        {"subtract: a tool picked again goes", BooleanMode::subtract, {1}, {2, 3}, {3}, {1}, {2}},
        {"automatic is inert", BooleanMode::automatic, {1}, {2}, {1, 3}, {1}, {2}},
        {"new body is inert", BooleanMode::none, {}, {}, {1, 2}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tool for each case, so no role carries over from the one before.
        BodyBooleanInputManager tool;
        tool.booleanMode = c.mode;
        tool.targetTags = c.target;
        tool.toolTags = c.tools;
        for (int32_t pick : c.picks) tool.toggleBody(pick);
        EXPECT_EQ(tool.targetTags, c.expectedTarget);
        EXPECT_EQ(tool.toolTags, c.expectedTools);
    }
}

// A 2 cm cube A, a taller block B overlapping its right half, and a small cube C
// well apart; seen from above each shows its own top face.
class BodyBooleanToolTest : public test::ToolFixture {
protected:
    // A spans x from 0 to 0.02 and B from 0.01 to 0.03, so they share a slab 1 cm wide. C starts
    // at 0.05, 3 cm clear of A. The volumes 8, 12 and 1 cm³ all differ, which lets the tests
    // recognise a body by its volume.
    void SetUp() override {
        ToolFixture::SetUp();
        a = addBox({0, 0, 0}, {0.02, 0.02, 0.02});
        b = addBox({0.01, 0, 0}, {0.02, 0.02, 0.03});
        c = addBox({0.05, 0, 0}, {0.01, 0.01, 0.01});
    }
    // Sub-mode 18 starts in unite and 19 subtracts. Bodies selected before this call take their
    // roles during it.
    void start(InputSubmode subMode = 18) {
        engine().setInputModeAndSubMode(input_mode::BodyBoolean, subMode);
        drainMainQueue();
        tool = std::dynamic_pointer_cast<BodyBooleanInputManager>(engine().inputManager);
        ASSERT_TRUE(tool);
    }
    // Goes to the tool directly, not through the engine, so start must have run first.
    void click(double x, double y) {
        tool->pointerClick(downAt(x, y));
        drainMainQueue();
    }
    // The points for A and B lie outside the strip they share. B is taller, so from above it hides
    // the right half of A, and a click there would pick B.
    void pickA() { click(0.005, 0.01); }
    void pickB() { click(0.025, 0.01); }
    void pickC() { click(0.055, 0.005); }
    // Far from every body the tests add, so the click hits nothing. With a target and a tool
    // chosen this commits, as confirm does.
    void clickNothing() { click(0.5, 0.5); }

    std::vector<std::shared_ptr<ParasolidBodyElement>> bodies() const {
        std::vector<std::shared_ptr<ParasolidBodyElement>> found;
        for (auto const& element : document()->elements)
            if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(element)) found.push_back(body);
        return found;
    }
    // Rounded to whole cubic millimetres, so that small numerical differences in the kernel do not
    // break the exact comparisons. 8.0000001e-6, for example, becomes 8000 / 1e9, which equals the
    // literal 8e-6. A multiset keeps equal pieces apart.
    std::multiset<double> volumes() const {
        std::multiset<double> result;
        for (auto const& body : bodies()) result.insert(std::round(volume(body->bodyTag) * 1e9) / 1e9);
        return result;
    }
    // Elements drawn in the last permanent push.
    std::set<uint32_t> drawnElements() const {
        std::set<uint32_t> ids;
        for (auto const& t : bridge->permanent.triangles) ids.insert(t.zephanId.elementId);
        return ids;
    }
    // The latest message, or none if no error call was ever made. A cleared error is a call too
    // and reads as "setUIErrorMessage none", so tests must tell the two apart.
    std::optional<std::string> lastError() const {
        const auto messages = bridge->callsStartingWith("setUIErrorMessage");
        if (messages.empty()) return std::nullopt;
        return messages.back();
    }

    std::shared_ptr<ParasolidBodyElement> a, b, c;
    std::shared_ptr<BodyBooleanInputManager> tool;
};

TEST_F(BodyBooleanToolTest, StartsInUniteWithTheCopyOptionAndPickedBodiesTakeTheirRoles) {
    start();
    EXPECT_EQ(tool->booleanMode, BooleanMode::unite);
    EXPECT_EQ(engine().inputSubMode, 18);
    EXPECT_FALSE(bridge->callsStartingWith("showOptionsIcons 1").empty());
    EXPECT_EQ(tool->selectionFilter.bits, 0x41);

    pickA();
    pickB();
    pickC();
    EXPECT_EQ(tool->targetTags, (std::set<int32_t>{a->bodyTag}));
    EXPECT_EQ(tool->toolTags, (std::set<int32_t>{b->bodyTag, c->bodyTag}));
    // The chosen bodies show only in the preview, and the kernel is as it was.
    EXPECT_TRUE(drawnElements().empty());
    // The preview has triangles while the kernel still holds the three bodies and A its 8 cm³:
    // trying an operation must leave neither a result body behind nor a changed operand.
    EXPECT_FALSE(bridge->temporary.transparentTriangles.empty());
    EXPECT_EQ(partitionBodies().size(), 3u);
    EXPECT_NEAR(volume(a->bodyTag), 8e-6, 1e-12);

    // Dropping the target puts A back among the normally drawn elements while the tools stay
    // hidden. Picking it again fills the empty target and does not touch the tools.
    pickA();
    EXPECT_TRUE(tool->targetTags.empty());
    EXPECT_EQ(drawnElements(), (std::set<uint32_t>{a->zephanId.elementId}));
    pickA();
    EXPECT_EQ(tool->targetTags, (std::set<int32_t>{a->bodyTag}));
}

TEST_F(BodyBooleanToolTest, BodiesSelectedBeforehandTakeTheirRolesInSelectionOrder) {
    // Passing false starts a new selection and true extends it. B goes first although A was
    // created earlier, so the result shows that selection order decides the roles.
    engine().selection->select(b->zephanId, false);
    engine().selection->select(a->zephanId, true);
    engine().selection->select(c->zephanId, true);
    start();
    EXPECT_EQ(tool->targetTags, (std::set<int32_t>{b->bodyTag}));
    EXPECT_EQ(tool->toolTags, (std::set<int32_t>{a->bodyTag, c->bodyTag}));
    EXPECT_TRUE(engine().selection->empty());
}

TEST_F(BodyBooleanToolTest, AnEmptyClickWithOnlyATargetKeepsTheTool) {
    start();
    pickA();
    // A lone target is laid down twice.
    EXPECT_EQ(bridge->temporary.transparentTriangles.size(),
              2 * tool->targetPreview->transparentMeshElementTriangles->size());
    // Without a tool body there is nothing to combine, so the click neither commits nor ends the
    // tool. It clears the preview and shows all three bodies normally again, but the target
    // remains chosen.
    clickNothing();
    EXPECT_EQ(engine().inputManager, tool);
    EXPECT_EQ(tool->targetTags, (std::set<int32_t>{a->bodyTag}));
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(bridge->temporary.transparentTriangles.empty());
    EXPECT_EQ(drawnElements().size(), 3u);
}

TEST_F(BodyBooleanToolTest, UniteCommitsOneBodyAndUndoBringsBothBack) {
    start();
    pickA();
    pickB();
    clickNothing();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    ASSERT_EQ(engine().undoManager->size(), 1u);
    // 8 + 12 cm³ less the 4 cm³ they share; C untouched.
    EXPECT_EQ(volumes(), (std::multiset<double>{1e-6, 16e-6}));
    // The target's element carries the result, so its current tag must still lead back to the same
    // object. Other code that holds the element then stays valid across the commit.
    EXPECT_TRUE(a->hasValidBody());
    EXPECT_EQ(document()->findParasolidElementByTag(a->bodyTag), a);

    engine().undo();
    drainMainQueue();
    EXPECT_EQ(volumes(), (std::multiset<double>{1e-6, 8e-6, 12e-6}));
    engine().redo();
    drainMainQueue();
    EXPECT_EQ(volumes(), (std::multiset<double>{1e-6, 16e-6}));
}

TEST_F(BodyBooleanToolTest, KeepingACopyLeavesTargetAndToolAsTheyWere) {
    start();
    // Switched on after start, which puts the option icons up, and before the commit that depends
    // on it.
    bridge->setOptionIconActive(BodyBooleanInputManager::kKeepCopyOptionId, true);
    pickA();
    pickB();
    engine().confirm();
    drainMainQueue();
    ASSERT_EQ(engine().undoManager->size(), 1u);
    // The united body of 16 cm³ is added as a fourth, beside its unchanged operands of 8 and 12.
    EXPECT_EQ(volumes(), (std::multiset<double>{1e-6, 8e-6, 12e-6, 16e-6}));
    engine().undo();
    drainMainQueue();
    EXPECT_EQ(volumes(), (std::multiset<double>{1e-6, 8e-6, 12e-6}));
    // Undo has to take the result out of the kernel's partition too, not just out of the document.
    EXPECT_EQ(partitionBodies().size(), 3u);
}

TEST_F(BodyBooleanToolTest, ASplitTargetKeepsItsElementAndAddsThePiece) {
    // A slab through the middle of a long bar cuts it in two.
    auto bar = addBox({0, 0.05, 0}, {0.03, 0.02, 0.01});
    // The slab reaches past the bar in y and z, so it cuts right through. It covers x from 0.01 to
    // 0.02 of a bar 0.03 long, leaving two ends of 1 x 2 x 1 cm, 2 cm³ each.
    addBox({0.01, 0.04, -0.01}, {0.01, 0.04, 0.03});
    start(19);
    click(0.005, 0.06);
    click(0.015, 0.06);
    engine().confirm();
    drainMainQueue();
    ASSERT_EQ(engine().undoManager->size(), 1u);
    EXPECT_EQ(document()->findParasolidElementByTag(bar->bodyTag), bar);
    // The slab measures 12 cm³, as B does, so a single 12 in the list shows that it was used up.
    // The bar's element keeps one end, and the other becomes a fifth body.
    EXPECT_EQ(volumes(), (std::multiset<double>{1e-6, 2e-6, 2e-6, 8e-6, 12e-6}));
    EXPECT_EQ(partitionBodies().size(), 5u);
}

TEST_F(BodyBooleanToolTest, InertSubModesShowAnInvalidOperation) {
    start();
    pickA();
    pickB();
    // Switches the sub-mode of the running tool. The picks made so far survive, but the pick of C
    // that follows is ignored.
    engine().setInputModeAndSubMode(input_mode::BodyBoolean, 17);
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Invalid Boolean Operation\"");
    pickC();
    EXPECT_EQ(tool->toolTags, (std::set<int32_t>{b->bodyTag}));
    EXPECT_TRUE(bridge->temporary.transparentTriangles.size() > 0);
}

TEST_F(BodyBooleanToolTest, ToolsTouchingNothingAreRefusedAndRecordNothing) {
    start(19);
    pickA();
    pickC();
    // The refusal comes with the preview, as soon as both roles are filled, before anything is
    // confirmed.
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Impossible Boolean Operation: the bodies do not touch\"");
    // Confirming a refused operation still ends the tool; it just records no command.
    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    // The model and its display are as before, and the refusal stays readable.
    EXPECT_EQ(volumes(), (std::multiset<double>{1e-6, 8e-6, 12e-6}));
    EXPECT_EQ(drawnElements().size(), 3u);
    EXPECT_TRUE(bridge->temporary.transparentTriangles.empty());
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Impossible Boolean Operation: the bodies do not touch\"");
}

// Two plates of one thickness side by side, overlapping: their tops and bottoms lie in
// the same planes. Done and Return each combine them.
TEST_F(BodyBooleanToolTest, OverlappingPlatesCombineByDoneAndByReturn) {
    struct Case {
        const char* how;
        // The two ways to finish are stored as callables, so both run through exactly the same
        // checks.
        std::function<void(Engine&)> confirm;
    };
    const Case cases[] = {
        {"Done", [](Engine& e) { e.confirm(); }},
        {"Return", [](Engine& e) { e.keyPress(InputKey::Return, e.inputSubMode); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.how);
        // The index comes from the address of the case, which works only because the loop takes it
        // by reference. It gives y = 0.1 and then 0.2, clear of A, B and C and of the plates from
        // the first pass.
        const double y = 0.1 + 0.1 * double(&c - cases);
        auto first = addBox({0, y, 0}, {0.02, 0.01, 0.003});
        auto second = addBox({0.01, y + 0.005, 0}, {0.02, 0.01, 0.003});
        start();
        // Each click hits one plate alone: the shared part covers x from 0.01 to 0.02 and y +
        // 0.005 to y + 0.01, and both points lie outside it.
        click(0.005, y + 0.002);
        click(0.025, y + 0.012);
        ASSERT_EQ(tool->targetTags, (std::set<int32_t>{first->bodyTag}));
        ASSERT_EQ(tool->toolTags, (std::set<int32_t>{second->bodyTag}));
        // No message at all and a cleared message both count as not refused.
        EXPECT_EQ(lastError().value_or("setUIErrorMessage none"), "setUIErrorMessage none") << "nothing refused";
        // Counted anew in each pass, because the combined plate of the first pass stays in the
        // document.
        const std::size_t before = bodies().size();
        c.confirm(engine());
        drainMainQueue();
        EXPECT_EQ(engine().inputMode, input_mode::Default);
        EXPECT_EQ(bodies().size(), before - 1);
        // 2 + 2 cm x 1 cm less the 1 cm x 0.5 cm they share, 3 mm thick.
        EXPECT_NEAR(volume(first->bodyTag), (2e-4 + 2e-4 - 0.5e-4) * 0.003, 1e-12);
    }
}

// A refusal lasts as long as what caused it: a preview that works, a commit or the next
// tool takes it away.
TEST_F(BodyBooleanToolTest, ARefusalGoesWithTheStateThatCausedIt) {
    const std::string refused = "setUIErrorMessage \"Impossible Boolean Operation: the bodies do not touch\"";
    start(20);
    pickA();
    pickC();
    ASSERT_EQ(lastError(), refused);
    // The bodies already picked are tried again in the new sub-mode, with no further click.
    engine().setInputModeAndSubMode(input_mode::BodyBoolean, 19);
    EXPECT_EQ(lastError(), refused) << "A minus C is refused too";
    // C is a tool, so picking it again removes it and B can take its place with A still the
    // target.
    pickC();
    pickB();
    EXPECT_EQ(lastError(), "setUIErrorMessage none") << "A minus B works";
    pickB();
    pickC();
    ASSERT_EQ(lastError(), refused);
    pickC();
    pickB();
    // A target and a tool that work together are chosen, so this empty click commits.
    clickNothing();
    ASSERT_EQ(engine().undoManager->size(), 1u);
    EXPECT_EQ(lastError(), "setUIErrorMessage none");

    // Left refused, the tool's message stays after it ends, until the user picks the next tool.
    start(20);
    // A has lost its right half to B by now. The click at x = 0.005 still lands on the half that
    // is left.
    pickA();
    pickC();
    engine().confirm();
    drainMainQueue();
    ASSERT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(lastError(), refused);
    // Starting another tool is what clears the message; ending the refused one did not.
    engine().setInputModeAndSubMode(input_mode::Hollow, 0);
    drainMainQueue();
    EXPECT_EQ(lastError(), "setUIErrorMessage none");
}

}  // namespace
}  // namespace zp
