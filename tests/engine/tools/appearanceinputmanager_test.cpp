// The appearance tool through the engine: targets taken from the selection, colours
// tried recolour the drawables only, and one command stores the last colour.
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/tools/appearanceinputmanager.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

// Two boxes set apart, with different stored colours, so that a test can tell whether both were
// recoloured and whether undo gave each its own colour back.
class AppearanceToolTest : public test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        first = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
        second = addBox({0.02, 0, 0}, {0.01, 0.01, 0.01});
        first->setColor(red);
        second->setColor(blue);
    }
    // Selects before switching the mode, because the tool takes its targets from the selection as
    // it starts. Passing true adds to the selection instead of replacing it.
    void start(std::vector<ZephanId> const& selected) {
        for (auto const& id : selected) engine().selection->select(id, true);
        engine().setInputModeAndSubMode(input_mode::Appearance, 0);
        drainMainQueue();
        // The cast yields null if the engine is running another tool. ASSERT_TRUE then leaves this
        // helper only, and the test itself carries on.
        tool = std::dynamic_pointer_cast<AppearanceInputManager>(engine().inputManager);
        ASSERT_TRUE(tool);
    }
    // The colour of the pushed triangles of an element; none when it pushed none.
    std::optional<float3> drawnColor(std::shared_ptr<Element> const& element) const {
        // The first matching triangle stands for the whole element, and the fourth colour
        // component is dropped. This reads what was pushed for drawing, which may differ from the
        // element's stored colour while a colour is being tried.
        for (auto const& t : bridge->permanent.triangles)
            if (t.zephanId.elementId == element->zephanId.elementId) return float3{t.color.x, t.color.y, t.color.z};
        return std::nullopt;
    }
    static void expectColor(std::optional<float3> const& actual, float3 expected) {
        // Checked first, because reading an empty optional is undefined. An element that pushed no
        // triangles fails here.
        ASSERT_TRUE(actual);
        EXPECT_NEAR(actual->x, expected.x, 1e-6);
        EXPECT_NEAR(actual->y, expected.y, 1e-6);
        EXPECT_NEAR(actual->z, expected.z, 1e-6);
    }

    const float3 red{1, 0, 0}, blue{0, 0, 1}, green{0, 1, 0}, yellow{1, 1, 0};
    std::shared_ptr<ParasolidBodyElement> first, second;
    std::shared_ptr<AppearanceInputManager> tool;
};

TEST_F(AppearanceToolTest, TwoSelectedBodiesOpenThePickerAtTheFirstColour) {
    start({first->zephanId, second->zephanId});
    EXPECT_EQ(tool->targets.size(), 2u);
    EXPECT_FALSE(bridge->callsStartingWith("showColorPicker 1").empty());
    EXPECT_FALSE(bridge->callsStartingWith("setUIMessage \"Change appearance\" \"select color\"").empty());
    // The bodies differ in colour, so red shows that the first one selected sets the picker's
    // starting colour.
    expectColor(bridge->pickerColor, red);
    // The targets now live in the tool, and the selection is emptied.
    EXPECT_TRUE(engine().selection->ids().empty());
    EXPECT_TRUE(tool->clickCommits);
}

TEST_F(AppearanceToolTest, ColoursTriedRecolourLiveAndTheLastIsOneUndoableCommand) {
    start({first->zephanId, second->zephanId});
    // Two different colours in a row show that each try replaces the one before; yellow alone may
    // reach the model.
    for (float3 tried : {green, yellow}) {
        engine().setColorFromColorPicker(tried);
        drainMainQueue();
        expectColor(drawnColor(first), tried);
        expectColor(drawnColor(second), tried);
    }
    // Trying colours stores nothing.
    expectColor(first->color(), red);
    expectColor(second->color(), blue);

    engine().confirm();
    drainMainQueue();
    // Two tries on two bodies still make a single command.
    EXPECT_EQ(engine().undoManager->size(), 1u);
    expectColor(first->color(), yellow);
    expectColor(second->color(), yellow);

    // The second round shows that undo and redo do not use up what the command holds: red and blue
    // per body for the way back, yellow for the way forward.
    for (int round = 0; round < 2; ++round) {
        engine().undo();
        drainMainQueue();
        expectColor(first->color(), red);
        expectColor(second->color(), blue);
        expectColor(drawnColor(first), red);
        engine().redo();
        drainMainQueue();
        expectColor(first->color(), yellow);
        expectColor(drawnColor(second), yellow);
    }
}

TEST_F(AppearanceToolTest, AFaceSelectedBeforeStartingRecoloursItsBody) {
    // Returns 0 when the body has no faces, since an ASSERT cannot be used inside a lambda that
    // returns a value. The check after it stops the test.
    const int face = [&] {
        auto faces = parasolid::bodyFaces(first->bodyTag);
        return faces.empty() ? 0 : faces.front();
    }();
    ASSERT_NE(face, 0);
    // The id joins the body's element id with the face's tag. The tool has to end up with a target
    // of the same element id.
    start({ZephanId(ZephanId::Type::Face, first->zephanId.elementId, uint32_t(face))});
    ASSERT_EQ(tool->targets.size(), 1u);
    EXPECT_EQ(tool->targets.front().elementId, first->zephanId.elementId);
}

TEST_F(AppearanceToolTest, NothingTriedOrEscapeLeavesTheStoredColours) {
    start({first->zephanId});
    // Confirming with no colour tried must not leave an empty step in the undo list.
    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 0u);

    start({first->zephanId});
    engine().setColorFromColorPicker(green);
    drainMainQueue();
    // Green is already on the drawables at this point, so Escape has to push red again as well as
    // store nothing.
    engine().keyPress(InputKey::Escape, 0);
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 0u);
    expectColor(first->color(), red);
    expectColor(drawnColor(first), red);
}

TEST_F(AppearanceToolTest, AMeshIsRecolouredAndASketchOpensNoPicker) {
    auto mesh = MeshElement::makeMeshElementFromTriangle({{{float3{0, 0, 0}, float3{1, 0, 0}, float3{0, 1, 0}}}});
    addElement(mesh);
    auto sketch = addRectangleAndCircleSketch(0, {0, 0}, {0.02, 0.01}, {0.1, 0.1}, 0.004);
    // The sketch goes before the mesh, because the mesh opens the picker and its recorded call
    // would defeat the check that none was made. The tool still starts here, just without targets.
    start({sketch.sketch->zephanId});
    EXPECT_TRUE(tool->targets.empty());
    EXPECT_TRUE(bridge->callsStartingWith("showColorPicker 1").empty());
    engine().keyPress(InputKey::Escape, 0);
    drainMainQueue();

    // Read from the mesh rather than assumed, so the undo check holds whatever colour a new mesh
    // has.
    const float3 meshColor = mesh->color();
    start({mesh->zephanId});
    engine().setColorFromColorPicker(green);
    // The queue is not drained after the colour is set, so confirm must store a colour whose
    // redraw may still be waiting.
    engine().confirm();
    drainMainQueue();
    expectColor(mesh->color(), green);
    engine().undo();
    drainMainQueue();
    expectColor(mesh->color(), meshColor);
}

}  // namespace
}  // namespace zp
