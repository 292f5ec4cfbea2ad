// The extrude tool through the engine: a rectangle contour of a sketch on XY,
// the arrow and panel it brings up, previews that leave the model alone, and a
// commit that makes one undoable body and hides the sketch.
#include "engine/database.h"
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/tools/extrudeinputmanager.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "tests/support/countingkernel.h"
#include "tests/support/recordingstore.h"
#include "tests/support/tempfolder.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace zp {
namespace {

// A rectangle contour is selected before the tool starts, so each test begins with the arrow and
// the panel already up. Values go in through the engine as typed input, where 7 is the distance
// and 8 the draft angle, and draining the main queue lets the preview appear. Confirming, clicking
// or exporting then turns the preview into a command. New bodies are found by comparing the kernel
// partition with the list taken at the end of SetUp, so a test that adds bodies of its own has to
// take that list again.
class ExtrudeToolTest : public test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // The rectangle is 0.02 by 0.01, an area of 2e-4, so a distance of 0.01 gives the volume
        // 2e-6 that many tests expect. The circle of radius 0.004 lies well away from it.
        sketch = addRectangleAndCircleSketch(0, {0, 0}, {0.02, 0.01}, {0.1, 0.1}, 0.004);
        engine().selection->select(sketch.rectangle, false);
        engine().setInputModeAndSubMode(input_mode::Extrude, input_submode::ExtrudeAutomatic);
        drainMainQueue();
        tool = std::dynamic_pointer_cast<ExtrudeInputManager>(engine().inputManager);
        // The cast gives null if the engine did not open the extrude tool. A fatal failure in
        // SetUp keeps the test body from running on a null pointer.
        ASSERT_TRUE(tool);
        startBodies = partitionBodies();
    }
    // The tool's own queue is emptied first, so that whatever its tasks post to the main queue is
    // run as well. The other order could leave their results waiting.
    void settle() {
        tool->taskQueue.waitUntilIdle();
        drainMainQueue();
    }
    // Compares kernel tags. A body changed in place keeps its tag and does not count as new.
    std::vector<int> newBodies() const {
        std::vector<int> added;
        for (int body : partitionBodies())
            if (std::find(startBodies.begin(), startBodies.end(), body) == startBodies.end()) added.push_back(body);
        return added;
    }

    RectangleAndCircle sketch;
    std::shared_ptr<ExtrudeInputManager> tool;
    std::vector<int> startBodies;
};

TEST_F(ExtrudeToolTest, ASelectedContourBringsUpTheArrowAndThePanel) {
    ASSERT_TRUE(tool->input);
    ASSERT_TRUE(tool->arrow);
    // Only the last focus call is compared, so earlier ones do not matter. Input 7 is the
    // distance, the first field of the panel.
    const auto focus = bridge->callsStartingWith("setFocusToUniqueInput");
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.back(), "setFocusToUniqueInput 7");
    ASSERT_FALSE(bridge->panels.empty());
    const InputPanel& panel = bridge->panels.back();
    EXPECT_NE(panel.uniqueID, 0);
    EXPECT_EQ(panel.fields, (std::vector<InputPanelField>{{"Distance", FormatterType::Length, 7},
                                                          {"Draft Angle", FormatterType::Angle, 8}}));
    EXPECT_FALSE(bridge->callsStartingWith("showOptionsIcons 1").empty());
    EXPECT_FALSE(bridge->isOptionIconActive(ExtrudeInputManager::kSymmetricOptionId));
    // The arrow stands at the rectangle's mean point, pointing up the plane normal.
    const double3 base = tool->arrow->base(), axis = tool->arrow->axis();
    EXPECT_NEAR(base.x, 0.01, 1e-9);
    EXPECT_NEAR(base.y, 0.005, 1e-9);
    EXPECT_NEAR(base.z, 0, 1e-9);
    EXPECT_NEAR(axis.z, 1, 1e-12);
    // With no preview yet, a click still picks contours instead of committing.
    EXPECT_FALSE(tool->clickCommits);
    EXPECT_TRUE(newBodies().empty());
    EXPECT_TRUE(bridge->temporary.triangles.empty());
    EXPECT_TRUE(bridge->temporary.transparentTriangles.empty());
}

TEST_F(ExtrudeToolTest, ReturnCommitsOneBodyThatUndoesAndRedoes) {
    engine().setValueToUniqueInput(7, 0.01);
    drainMainQueue();
    // The preview leaves the kernel as it was.
    EXPECT_TRUE(newBodies().empty());
    EXPECT_FALSE(bridge->temporary.triangles.empty());

    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(engine().undoManager->size(), 1u);
    auto added = newBodies();
    ASSERT_EQ(added.size(), 1u);
    // 0.02 * 0.01 * 0.01 = 2e-6.
    EXPECT_NEAR(volume(added[0]), 2e-6, 1e-12);
    EXPECT_FALSE(sketch.sketch->isVisible());

    for (int round = 0; round < 2; ++round) {
        engine().undo();
        drainMainQueue();
        EXPECT_TRUE(newBodies().empty());
        EXPECT_TRUE(sketch.sketch->isVisible());
        engine().redo();
        drainMainQueue();
        // The tags are asked for again, since the redone body need not have the tag of the first
        // one.
        added = newBodies();
        ASSERT_EQ(added.size(), 1u);
        EXPECT_NEAR(volume(added[0]), 2e-6, 1e-12);
        EXPECT_FALSE(sketch.sketch->isVisible());
    }
}

TEST_F(ExtrudeToolTest, TheNewBodyIsWrittenAndDrawnOnceEachTimeItComes) {
    auto kernel = std::make_shared<test::CountingKernel>();
    engine().kernel = kernel;
    auto recording = std::make_unique<test::RecordingStore>();
    // Ownership moves to the document on the next line, while this reference still reaches the
    // log.
    auto& store = *recording;
    document()->storage = std::move(recording);
    engine().setValueToUniqueInput(7, 0.01);
    drainMainQueue();
    // Looks up the one new body and expects a single append and a single render for it. A failed
    // ASSERT returns from the lambda only, not from the test.
    auto expectOnce = [&] {
        const auto added = newBodies();
        ASSERT_EQ(added.size(), 1u);
        auto body = document()->findParasolidElementByTag(added[0]);
        ASSERT_TRUE(body);
        std::vector<std::string> about;
        for (auto const& line : store.log)
            if (line.ends_with(" " + body->zephanId.toStorageKey())) about.push_back(line);
        EXPECT_EQ(about, std::vector<std::string>{"append " + body->zephanId.toStorageKey()});
        EXPECT_EQ(kernel->renders[added[0]], 1);
    };
    // The preview has already run by now. Clearing the counts here leaves only what the commit
    // itself writes and draws.
    store.log.clear();
    kernel->renders.clear();
    engine().confirm();
    drainMainQueue();
    expectOnce();
    engine().undo();
    drainMainQueue();
    // Cleared after the undo, so its erase is not mixed in with what the redo writes.
    store.log.clear();
    kernel->renders.clear();
    engine().redo();
    drainMainQueue();
    expectOnce();
}

TEST_F(ExtrudeToolTest, AnExportWithThePreviewPendingWritesTheCommittedBody) {
    engine().setValueToUniqueInput(7, 0.01);
    drainMainQueue();
    test::TempFolder folder;
    const auto path = folder.path / "pending.stl";
    ExportOptions::STL options;
    options.binaryFormat = true;
    // Nothing confirms the preview before this call: the export has to commit it first, or the
    // file would lack the body.
    ASSERT_EQ(engine().exportFile(path.string(), options), 0);
    // Binary STL: the triangle count follows the 80-byte header.
    const std::string bytes = test::fileBytes(path);
    // 80 bytes of header and 4 of count, the least that must be there before the count can be
    // copied out.
    ASSERT_GE(bytes.size(), 84u);
    uint32_t triangles = 0;
    // Copying the bytes avoids reading an integer through a pointer that may not be aligned for
    // it.
    std::memcpy(&triangles, bytes.data() + 80, 4);
    // Six rectangular sides of two triangles each.
    EXPECT_EQ(triangles, 12u) << "the box the commit makes";
    // Checked before the queue is drained, because the commit has to be complete when the export
    // returns.
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(newBodies().size(), 1u);

    // What the commit left on the queue does not run it a second time.
    drainMainQueue();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    // Still one command: a commit left waiting on the queue would have added a second one.
    EXPECT_EQ(engine().undoManager->size(), 1u);
    EXPECT_EQ(engine().undoManager->doneCount(), 1u);
    EXPECT_EQ(newBodies().size(), 1u);
}

TEST_F(ExtrudeToolTest, DistancesAndDraftsThatRecordNothing) {
    // A draft before any distance previews nothing; zero distance commits nothing.
    engine().setValueToUniqueInput(8, 0.1);
    drainMainQueue();
    EXPECT_FALSE(tool->clickCommits);
    // The draft of 0.1 is still set, so this also shows that a draft alone does not make a zero
    // distance worth committing.
    engine().setValueToUniqueInput(7, 0);
    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(newBodies().empty());
    EXPECT_TRUE(sketch.sketch->isVisible());
}

TEST_F(ExtrudeToolTest, ANegativeDistanceExtrudesBelowThePlane) {
    // Confirm follows at once, with no drain between, so the commit has to use the value just
    // typed even if no preview has been shown yet.
    engine().setValueToUniqueInput(7, -0.01);
    engine().confirm();
    drainMainQueue();
    auto added = newBodies();
    ASSERT_EQ(added.size(), 1u);
    // The volume is positive and the same as for +0.01, so a negative distance must not turn the
    // body inside out.
    EXPECT_NEAR(volume(added[0]), 2e-6, 1e-12);
    engine().undo();
    drainMainQueue();
    EXPECT_TRUE(newBodies().empty());
}

TEST_F(ExtrudeToolTest, AClickAddsAContourUntilAPreviewThenCommits) {
    // The pointer is moved onto the circle's centre and settled before the click, so the contour
    // under it is known when the click comes.
    tool->pointerMoved(downAt(0.1, 0.1));
    settle();
    tool->pointerClick(downAt(0.1, 0.1));
    settle();
    ASSERT_TRUE(tool->input);
    // The rectangle from SetUp and the circle just clicked.
    EXPECT_EQ(tool->input->contours.size(), 2u);
    EXPECT_EQ(engine().undoManager->size(), 0u);

    engine().setValueToUniqueInput(7, 0.01);
    drainMainQueue();
    // This point lies on no contour. With a preview showing, a click commits wherever it lands.
    tool->pointerClick(downAt(0.5, 0.5));
    settle();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(engine().undoManager->size(), 1u);
    double total = 0;
    for (int body : newBodies()) total += volume(body);
    // The rectangle gives 2e-6 and the circle pi * 0.004 * 0.004 * 0.01, about 5.03e-7, so roughly
    // 2.503e-6 in all. The sum is compared and not the number of bodies.
    EXPECT_NEAR(total, 2e-6 + 3.14159265358979 * 0.004 * 0.004 * 0.01, 1e-9);
}

TEST_F(ExtrudeToolTest, DeselectingTheLastContourTakesTheArrowAndThePanelAway) {
    // The selected rectangle clicked again, away from the arrow, leaves nothing selected.
    tool->pointerMoved(downAt(0.019, 0.001));
    settle();
    tool->pointerClick(downAt(0.019, 0.001));
    settle();
    EXPECT_TRUE(engine().selection->empty());
    EXPECT_FALSE(tool->arrow);
    EXPECT_TRUE(tool->manipulators.empty());
    ASSERT_FALSE(bridge->panels.empty());
    // The last panel sent is a default one with no fields, which takes the old panel off the
    // screen.
    EXPECT_EQ(bridge->panels.back(), InputPanel{});
    // Without a contour there is nothing to extrude, so confirming must neither fail nor record a
    // command.
    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(newBodies().empty());
}

TEST_F(ExtrudeToolTest, ContoursOfTwoSketchesStayOnTheirOwnPlanes) {
    // A second sketch 10 mm above the first, its rectangle beside the first one.
    auto upper = addRectangleAndCircleSketch(0.01, {0.05, 0}, {0.07, 0.01}, {0.2, 0.2}, 0.004);
    // The point lies inside the upper rectangle, which spans 0.05 to 0.07 in x and 0 to 0.01 in y,
    // and outside the lower one.
    tool->pointerMoved(downAt(0.06, 0.005));
    settle();
    tool->pointerClick(downAt(0.06, 0.005));
    settle();
    ASSERT_TRUE(tool->input);
    ASSERT_EQ(tool->input->contours.size(), 2u);

    engine().setValueToUniqueInput(7, 0.005);
    drainMainQueue();
    engine().confirm();
    drainMainQueue();
    // Contours of two sketches still make one command, so a single undo takes both bodies away and
    // shows both sketches again.
    ASSERT_EQ(engine().undoManager->size(), 1u);
    auto expectSolidsOnTheirPlanes = [&] {
        auto added = newBodies();
        ASSERT_EQ(added.size(), 2u);
        std::vector<double> heights;
        for (int body : added) {
            // 0.02 * 0.01 * 0.005 = 1e-6 for each rectangle.
            EXPECT_NEAR(volume(body), 1e-6, 1e-12);
            heights.push_back(centre(body).z);
        }
        // The order of bodies in the partition is not relied on, so the heights are sorted before
        // they are compared.
        std::sort(heights.begin(), heights.end());
        // Half of the 0.005 distance above each plane: 0 + 0.0025 and 0.01 + 0.0025. If both
        // contours were extruded from one plane, the two heights would be equal.
        EXPECT_NEAR(heights[0], 0.0025, 1e-9);
        EXPECT_NEAR(heights[1], 0.0125, 1e-9);
    };
    expectSolidsOnTheirPlanes();
    EXPECT_FALSE(sketch.sketch->isVisible());
    EXPECT_FALSE(upper.sketch->isVisible());

    engine().undo();
    drainMainQueue();
    EXPECT_TRUE(newBodies().empty());
    EXPECT_TRUE(sketch.sketch->isVisible());
    EXPECT_TRUE(upper.sketch->isVisible());
    engine().redo();
    drainMainQueue();
    expectSolidsOnTheirPlanes();
    EXPECT_FALSE(sketch.sketch->isVisible());
    EXPECT_FALSE(upper.sketch->isVisible());
}

TEST_F(ExtrudeToolTest, SymmetricSpansTheFullDistanceOnEachSide) {
    EXPECT_FALSE(bridge->isOptionIconActive(ExtrudeInputManager::kSymmetricOptionId));
    engine().setValueToUniqueInput(7, 0.01);
    drainMainQueue();
    // The icon's state is set on the bridge before the tool is told, because the event carries
    // only the option's id and not its new state.
    bridge->setOptionIconActive(ExtrudeInputManager::kSymmetricOptionId, true);
    tool->updateOption(ExtrudeInputManager::kSymmetricOptionId);
    drainMainQueue();
    // Both start beyond the model on the wrong side, so the first triangle replaces them. With no
    // triangles at all, the checks below fail.
    float lowest = 1, highest = -1;
    for (auto const& t : bridge->temporary.triangles)
        for (float z : {t.p0.z, t.p1.z, t.p2.z}) {
            lowest = std::min(lowest, z);
            highest = std::max(highest, z);
        }
    EXPECT_NEAR(lowest, -0.01f, 1e-6f);
    EXPECT_GE(highest, 0.01f - 1e-6f);
    engine().confirm();
    drainMainQueue();
    const auto added = newBodies();
    ASSERT_EQ(added.size(), 1u);
    // The distance counts on both sides, so the height is 0.02 and the volume 0.02 * 0.01 * 0.02 =
    // 4e-6.
    EXPECT_NEAR(volume(added[0]), 4e-6, 1e-12);
}

TEST_F(ExtrudeToolTest, OneKernelRunPerChangeOfInput) {
    struct Step {
        const char* what;
        std::function<void()> act;
        int runs;  // previews run so far
    };
    // The rows build on each other and runs is a running total, so their order matters. A repeated
    // value or event adds no run. Zero distance adds none either, and going back to 0.01 stays at
    // 4 because the inputs again match the last preview that was run.
    const Step steps[] = {
        {"a typed distance", [&] { engine().setValueToUniqueInput(7, 0.01); }, 1},
        {"the same distance again", [&] { engine().setValueToUniqueInput(7, 0.01); }, 1},
        {"a draft", [&] { engine().setValueToUniqueInput(8, 0.05); }, 2},
        {"the option toggled",
         [&] {
             bridge->setOptionIconActive(ExtrudeInputManager::kSymmetricOptionId, true);
             engine().updateOption(ExtrudeInputManager::kSymmetricOptionId);
         },
         3},
        {"the option event repeated", [&] { engine().updateOption(ExtrudeInputManager::kSymmetricOptionId); }, 3},
        {"another sub-mode", [&] { engine().setInputModeAndSubMode(input_mode::Extrude, 21); }, 4},
        {"a zero distance", [&] { engine().setValueToUniqueInput(7, 0); }, 4},
        {"the earlier distance back", [&] { engine().setValueToUniqueInput(7, 0.01); }, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Drained after each step, so that two changes cannot be merged into one run and hide a
        // missing or extra one.
        drainMainQueue();
        EXPECT_EQ(tool->previewRuns, step.runs);
    }
    // The last step ran nothing in the kernel, yet the preview has to be on screen again after the
    // zero distance.
    EXPECT_FALSE(bridge->temporary.triangles.empty());
}

TEST_F(ExtrudeToolTest, BooleanSubModes) {
    EXPECT_EQ(ExtrudeInputManager::booleanModeForSubMode(17), BooleanMode::automatic);
    EXPECT_EQ(ExtrudeInputManager::booleanModeForSubMode(18), BooleanMode::unite);
    EXPECT_EQ(ExtrudeInputManager::booleanModeForSubMode(19), BooleanMode::subtract);
    EXPECT_EQ(ExtrudeInputManager::booleanModeForSubMode(20), BooleanMode::intersect);
    EXPECT_EQ(ExtrudeInputManager::booleanModeForSubMode(21), BooleanMode::none);
    // A number past the named sub-modes falls back to automatic.
    EXPECT_EQ(ExtrudeInputManager::booleanModeForSubMode(22), BooleanMode::automatic);
}

TEST_F(ExtrudeToolTest, AFailedCommitRecordsNothingAndShowsEveryBodyAsItIs) {
    // The tool starts again over the box, so its start mark holds it.
    engine().keyPress(InputKey::Escape, 0);
    drainMainQueue();
    auto box = addBox({0, 0, 0.005}, {0.02, 0.02, 0.02});
    // Taken again with the box in place, or newBodies would report the box as a result of the
    // tool.
    startBodies = partitionBodies();
    engine().selection->select(sketch.rectangle, false);
    // Sub-mode 19 subtracts, so the preview changes the box and its old shape has to be hidden
    // meanwhile.
    engine().setInputModeAndSubMode(input_mode::Extrude, 19);
    drainMainQueue();
    // Escape ended the first tool and the engine made another, so the pointer from SetUp no longer
    // names the active one.
    tool = std::dynamic_pointer_cast<ExtrudeInputManager>(engine().inputManager);
    ASSERT_TRUE(tool);
    engine().setValueToUniqueInput(7, 0.01);
    drainMainQueue();
    auto drawn = [&] {
        std::vector<MeshElementTriangle> triangles;
        for (auto const& t : bridge->permanent.triangles)
            if (t.zephanId.elementId == box->zephanId.elementId) triangles.push_back(t);
        return triangles;
    };
    EXPECT_TRUE(drawn().empty());  // the cut box shows only in the preview
    // Set only after the preview has run, so that the failure meets the commit and not the
    // preview.
    failNextKernelCall();
    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(newBodies().empty());
    // The full 0.02 cubed: the failed cut took nothing from the box.
    EXPECT_NEAR(volume(box->bodyTag), 8e-6, 1e-12);
    EXPECT_TRUE(sketch.sketch->isVisible());
    // The box is drawn again, whole: its triangles reach down to its own bottom.
    const auto triangles = drawn();
    ASSERT_FALSE(triangles.empty());
    // Starts above anything drawn, so the minimum comes from the triangles.
    float lowest = 1;
    for (auto const& t : triangles) lowest = std::min({lowest, t.p0.z, t.p1.z, t.p2.z});
    EXPECT_NEAR(lowest, 0.005f, 1e-6f);
    EXPECT_TRUE(bridge->temporary.transparentTriangles.empty());
    const auto messages = bridge->callsStartingWith("setUIErrorMessage");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "setUIErrorMessage \"Modelling operation impossible\"");
}

// A 2 cm box whose lower quarter the 10 mm extrusion reaches into, for each boolean sub-mode.
struct BooleanCase {
    InputSubmode subMode;
    // Volume of the body under the box's own tag after the commit. The box is the target of the
    // operation, so its tag has to live on in each sub-mode tested.
    double boxVolume;
    // Bodies in the whole partition after the commit, the box included.
    std::size_t bodies;
    double totalVolume;
    bool boxLeftOutOfPreview;  // the preview shows the box changed, not its old shape
};

// Builds on the plain fixture because the box has to be in the partition before the tool starts,
// and the extrude fixture would already have started it.
class ExtrudeOverABoxTest : public test::ToolFixture, public ::testing::WithParamInterface<BooleanCase> {};

TEST_P(ExtrudeOverABoxTest, TheSubModeCombinesAsNamed) {
    const BooleanCase c = GetParam();
    auto box = addBox({0, 0, 0.005}, {0.02, 0.02, 0.02});
    auto sketch = addRectangleAndCircleSketch(0, {0, 0}, {0.02, 0.01}, {0.1, 0.1}, 0.004);
    // Puts the box into the permanent triangles before the tool starts, so its absence later is
    // the preview's doing.
    document()->rebuildGPUVertexBuffer();
    engine().selection->select(sketch.rectangle, false);
    engine().setInputModeAndSubMode(input_mode::Extrude, c.subMode);
    drainMainQueue();
    engine().setValueToUniqueInput(7, 0.01);
    drainMainQueue();
    const bool boxDrawn = std::any_of(bridge->permanent.triangles.begin(), bridge->permanent.triangles.end(),
                                      [&](auto const& t) { return t.zephanId.elementId == box->zephanId.elementId; });
    EXPECT_EQ(boxDrawn, !c.boxLeftOutOfPreview);
    // Even with a combined preview showing, the kernel holds just the untouched box.
    EXPECT_EQ(partitionBodies().size(), 1u);
    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 1u);
    const auto bodies = partitionBodies();
    EXPECT_EQ(bodies.size(), c.bodies);
    double total = 0;
    for (int body : bodies) total += volume(body);
    EXPECT_NEAR(total, c.totalVolume, 1e-12);
    EXPECT_NEAR(volume(box->bodyTag), c.boxVolume, 1e-12);
}

// The extrusion is 2e-6 and the box 8e-6. They overlap from z = 0.005 to 0.01 over the rectangle:
// 0.02 * 0.01 * 0.005 = 1e-6. Uniting gives 8 + 2 - 1 = 9, subtracting 8 - 1 = 7 and intersecting
// 1, in units of 1e-6. With no boolean both bodies stay, 8 + 2 = 10, and the box remains drawn
// because the preview does not change it.
INSTANTIATE_TEST_SUITE_P(SubModes, ExtrudeOverABoxTest,
                         ::testing::Values(BooleanCase{18, 9e-6, 1, 9e-6, true},
                                           BooleanCase{19, 7e-6, 1, 7e-6, true}, BooleanCase{20, 1e-6, 1, 1e-6, true},
                                           BooleanCase{21, 8e-6, 2, 10e-6, false}));

}  // namespace
}  // namespace zp
