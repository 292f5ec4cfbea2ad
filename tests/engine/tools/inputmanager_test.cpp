// The tool base: the default tool for mode 0, keys, the delete key, undo while a
// modelling tool is active, and panel stamps.
#include "engine/tools/defaultinputmanager.h"
#include "engine/tools/deleteselection.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/undomanager.h"
#include "tests/engine/tools/testtools.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zp {
namespace {

using Type = ZephanId::Type;

// Tests run against the fixture's engine and its bridge, which records outgoing calls as strings.
// Work that an engine call queues has to be run with drainMainQueue() before its result is
// checked.
class ToolBase : public test::ToolFixture {
protected:
    UndoManager& history() { return *engine().undoManager; }
    // Looks the element up by id inside perform(), so a test can ask about an element that has
    // already been deleted.
    bool inDocument(ZephanId id) {
        return engine().database->perform(
            [&](std::shared_ptr<Database> const& db) { return db->findElementById(id) != nullptr; });
    }
};

TEST_F(ToolBase, ModeZeroInstallsTheDefaultToolAfterClearingTheInterface) {
    engine().inputMode = input_mode::None;
    engine().setInputModeAndSubMode(0, 14);
    EXPECT_TRUE(std::dynamic_pointer_cast<DefaultInputManager>(engine().inputManager));
    // The default tool counts as finished while it is installed, so the flag alone does not mean
    // that a tool has been replaced.
    EXPECT_TRUE(engine().inputManager->finished);
    EXPECT_TRUE(engine().undoEnabled);
    auto const& calls = bridge->calls;
    const auto mode = std::find(calls.begin(), calls.end(), "setInputMode 0");
    // Has to stop the test here: with no "setInputMode 0" call, mode would be end() and any
    // clearing call that was found would pass the order check below. A clearing call that is
    // absent gives end() itself, which is never before mode, so it fails.
    ASSERT_NE(mode, calls.end());
    for (const char* clearing : {"setUIMessage none none", "showInputPanel 0 fields 0", "showOptionsIcons 0",
                                 "showColorPicker 0", "highlightElements"})
        EXPECT_LT(std::find(calls.begin(), calls.end(), clearing), mode) << clearing;
    EXPECT_EQ(calls.back(), "setInputSubMode 14");
}

TEST_F(ToolBase, ReturnInTheDefaultToolKeepsItAndReappliesTheSubMode) {
    engine().setInputModeAndSubMode(0, 14);
    auto tool = engine().inputManager;
    // Drops the calls made while the tool was installed, because the comparison below is with the
    // exact list that Return alone produces.
    bridge->clear();
    engine().keyPress(InputKey::Return, 14);
    // Compares pointers: the same instance has to survive, not merely another default tool.
    EXPECT_EQ(engine().inputManager, tool);
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{"setUIErrorMessage none", "setInputSubMode 14"}));
    engine().keyPress(InputKey::Tab, 14);
    EXPECT_EQ(engine().inputManager, tool);
}

TEST_F(ToolBase, UndoCancelsAModellingToolThenWalksTheDocument) {
    auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    // The id is kept to find the box in the database after the delete and again after the undo.
    const ZephanId boxId = box->zephanId;
    engine().setInputModeAndSubMode(0, 14);
    engine().deleteElements(&boxId, 1);
    drainMainQueue();
    ASSERT_FALSE(inDocument(boxId));
    // Only the delete counts as a step, adding the box does not. The counts below rest on this: 1
    // after the first undo, 0 after the second.
    ASSERT_EQ(history().doneCount(), 1u);

    auto tool = test::ExtrudingTool::create();
    engine().startNewInputmanger(tool, input_mode::Extrude);
    EXPECT_FALSE(engine().undoEnabled);
    // undoEnabled is false here, yet undo() still acts: it ends the active tool and takes no step
    // from the history.
    engine().undo();
    drainMainQueue();
    EXPECT_TRUE(tool->finished);
    EXPECT_TRUE(std::dynamic_pointer_cast<DefaultInputManager>(engine().inputManager));
    EXPECT_EQ(history().doneCount(), 1u);  // the history is untouched
    EXPECT_FALSE(inDocument(boxId));

    // With the default tool back, the same call now reverts the delete and the box returns under
    // its old id.
    engine().undo();
    drainMainQueue();
    EXPECT_EQ(history().doneCount(), 0u);
    EXPECT_TRUE(inDocument(boxId));
}

TEST_F(ToolBase, EscapeCancelsAndReturnCommitsBeforeGoingBackToModeZero) {
    for (InputKey key : {InputKey::Escape, InputKey::Return}) {
        // Each key needs a fresh tool, since the one from the previous pass is already finished.
        auto tool = test::ExtrudingTool::create();
        engine().startNewInputmanger(tool, input_mode::Extrude);
        engine().keyPress(key, 17);
        drainMainQueue();
        EXPECT_TRUE(tool->finished);
        EXPECT_EQ(engine().inputMode, 0);
        EXPECT_TRUE(std::dynamic_pointer_cast<DefaultInputManager>(engine().inputManager));
    }
}

TEST_F(ToolBase, DeleteSplitsTheSelectionByKind) {
    // One id for each kind listed, plus the raw type value 99, to show how a type outside these
    // kinds is handled.
    const std::vector<ZephanId> ids = {
        ZephanId(Type::SketchGeometry, 1, 1), ZephanId(Type::SketchCurveOnSheetEdge, 1, 2), ZephanId(Type::Edge, 2, 3),
        ZephanId(Type::Face, 2, 4),           ZephanId(Type::ElementDefault, 3, 0),         ZephanId(Type::Body, 2, 0),
        ZephanId(Type::Sketch, 1, 0),         ZephanId(Type::Contour, 1, 5),                ZephanId(Type::Axis, 9, 1),
        ZephanId(Type::Plane, 4, 1),          ZephanId(Type::Mesh, 5, 0),                   ZephanId(Type::MeshFacet, 5, 6),
        ZephanId(Type::OriginPlane, 1, 1),    ZephanId(uint8_t(99), 1, 1),
    };
    auto lists = splitForDeletion(ids);
    // Each list keeps the order of the input. Nine of the fourteen ids land in a list; the edge,
    // the default element, the axis, the origin plane and type 99 are dropped. A mesh facet goes
    // with the elements, a contour with the curves.
    EXPECT_EQ(lists.elements, (std::vector<ZephanId>{ids[5], ids[6], ids[9], ids[10], ids[11]}));
    EXPECT_EQ(lists.curves, (std::vector<ZephanId>{ids[0], ids[1], ids[7]}));
    EXPECT_EQ(lists.faces, (std::vector<ZephanId>{ids[3]}));
}

TEST_F(ToolBase, DeleteErasesCurvesFromEachOfTheirSketches) {
    auto low = addRectangleAndCircleSketch(0.05, {0, 0}, {0.01, 0.01}, {0.03, 0}, 0.005);
    auto high = addRectangleAndCircleSketch(0.08, {0, 0}, {0.01, 0.01}, {0.03, 0}, 0.005);
    engine().setInputModeAndSubMode(0, 14);
    auto& selection = *engine().selection;
    // Three picks over two sketches, with the high sketch's pick between the two of the low one,
    // so the edits must be grouped by sketch and not by selection order.
    selection.select(low.rectangleSides[0], true);
    selection.select(high.circleCurve, true);
    selection.select(low.circle, true);  // a contour: its circle goes
    engine().keyPress(InputKey::Delete, 14);
    drainMainQueue();
    EXPECT_FALSE(low.sketch->geometryWithId(low.rectangleSides[0]));
    EXPECT_FALSE(low.sketch->geometryWithId(low.circleCurve));
    // A side that was not selected stays, so the erase takes single curves and not the whole
    // rectangle.
    EXPECT_TRUE(low.sketch->geometryWithId(low.rectangleSides[1]));
    EXPECT_FALSE(high.sketch->geometryWithId(high.circleCurve));
    EXPECT_EQ(history().doneCount(), 2u);  // one edit per sketch

    // Two undos, one for each sketch's edit; after both, all three curves are back.
    engine().undo();
    engine().undo();
    drainMainQueue();
    EXPECT_TRUE(low.sketch->geometryWithId(low.rectangleSides[0]));
    EXPECT_TRUE(low.sketch->geometryWithId(low.circleCurve));
    EXPECT_TRUE(high.sketch->geometryWithId(high.circleCurve));
}

TEST_F(ToolBase, DeleteWithOnlyEdgesAxesAndDefaultPlanesDoesNothing) {
    auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    engine().setInputModeAndSubMode(0, 14);
    auto& selection = *engine().selection;
    selection.select(ZephanId(Type::Edge, box->zephanId.elementId, 1), true);
    selection.select(ZephanId(Type::Axis, ZephanId::kReferenceElementId, 2), true);
    selection.select(ZephanId(Type::OriginPlane, 1, 1), true);
    engine().keyPress(InputKey::Delete, 14);
    drainMainQueue();
    // None of the three kinds reaches a deletion list, so no empty command may be left in the
    // history either.
    EXPECT_EQ(history().size(), 0u);
    EXPECT_TRUE(inDocument(box->zephanId));
}

TEST(MakeUniqueId, NeverNegativeAndConsecutiveStampsDiffer) {
    // No valid id equals -1, so the first pass has nothing to clash with. Only neighbouring ids
    // are compared; a repeat further apart would not be noticed.
    int64_t previous = -1;
    for (int i = 0; i < 100000; ++i) {
        const int64_t id = makeUniqueId();
        ASSERT_GE(id, 0);
        ASSERT_NE(id, previous);
        previous = id;
    }
}

}  // namespace
}  // namespace zp
