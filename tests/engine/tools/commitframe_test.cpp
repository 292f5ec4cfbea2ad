// The commit frame through a small tool that extrudes a contour into a box:
// previews leave the kernel at the start mark, a commit is one undoable command,
// and a commit that fails records nothing and shows the model as it is.
#include "engine/undomanager.h"
#include "kernel/pk.h"
#include "tests/engine/tools/testtools.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zp {
namespace {

// A 2 cm box and, on its top face, a sketch whose rectangle contour lies over it.
class CommitFrameTest : public test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        box = addBox({0, 0, 0}, {0.02, 0.02, 0.02});
        sketch = addRectangleAndCircleSketch(0.02, {0.005, 0.005}, {0.015, 0.015}, {0.1, 0.1}, 0.004);
        engine().setInputModeAndSubMode(0, 14);
        drainMainQueue();
        tool = test::ExtrudingTool::create();
        engine().selection->select(sketch.rectangle, false);
        engine().startNewInputmanger(tool, input_mode::Extrude);
        ASSERT_TRUE(tool->input);
        bridge->clear();
    }
    bool atStartMark() const {
        int mark = 0;
        bool at = false;
        EXPECT_EQ(PK_PARTITION_ask_pmark(engine().parasolid.partition, &mark, &at), 0);
        return mark == tool->commitFrame->startMark() && at;
    }
    bool sketchVisible() const { return sketch.sketch->isVisible(); }
    // Element ids of the triangles of the last permanent push.
    std::vector<uint32_t> drawnElements() const {
        std::vector<uint32_t> ids;
        for (auto const& t : bridge->permanent.triangles)
            if (std::find(ids.begin(), ids.end(), t.zephanId.elementId) == ids.end()) ids.push_back(t.zephanId.elementId);
        return ids;
    }
    bool boxDrawn() const {
        auto ids = drawnElements();
        return std::find(ids.begin(), ids.end(), box->zephanId.elementId) != ids.end();
    }

    std::shared_ptr<ParasolidBodyElement> box;
    RectangleAndCircle sketch;
    std::shared_ptr<test::ExtrudingTool> tool;
    static constexpr double kBoxVolume = 8e-6, kAdded = 0.01 * 0.01 * 0.01;
};

TEST_F(CommitFrameTest, APreviewLeavesThePartitionAtTheStartMark) {
    const auto bodies = partitionBodies();
    ASSERT_TRUE(atStartMark());
    tool->setInputValue(7, 0.01);
    EXPECT_EQ(partitionBodies(), bodies);
    EXPECT_NEAR(volume(box->bodyTag), kBoxVolume, 1e-12);
    EXPECT_TRUE(atStartMark());
    // The united box shows in the preview and is left out of the model push.
    EXPECT_FALSE(bridge->temporary.triangles.empty());
    EXPECT_TRUE(tool->commitFrame->leftOut().contains(box->zephanId.elementId));
    EXPECT_FALSE(boxDrawn());
    EXPECT_EQ(engine().undoManager->size(), 0u);
}

TEST_F(CommitFrameTest, DrawingABodyLeavesThePartitionAtItsMark) {
    // Circular edges are what rendering once drew through temporary kernel curves.
    auto cylinder = addCylinder({0.1, 0, 0}, {0, 0, 1}, 0.01, 0.02);
    tool = test::ExtrudingTool::create();
    ASSERT_TRUE(atStartMark());
    cylinder->generateVertexBuffers(true);
    cylinder->generateVertexBuffers(false);
    EXPECT_TRUE(atStartMark());
}

TEST_F(CommitFrameTest, ACommitIsOneCommandThatUndoesAndRedoes) {
    tool->setInputValue(7, 0.01);
    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().inputMode, 0);
    EXPECT_EQ(engine().undoManager->size(), 1u);
    EXPECT_NEAR(volume(box->bodyTag), kBoxVolume + kAdded, 1e-12);
    EXPECT_FALSE(sketchVisible());
    EXPECT_TRUE(boxDrawn());
    EXPECT_TRUE(bridge->temporary.triangles.empty());

    for (int round = 0; round < 2; ++round) {
        engine().undo();
        drainMainQueue();
        EXPECT_NEAR(volume(box->bodyTag), kBoxVolume, 1e-12);
        EXPECT_TRUE(sketchVisible());
        engine().redo();
        drainMainQueue();
        EXPECT_NEAR(volume(box->bodyTag), kBoxVolume + kAdded, 1e-12);
        EXPECT_FALSE(sketchVisible());
    }
}

TEST_F(CommitFrameTest, AFailedCommitRecordsNothingAndShowsTheModelAsItIs) {
    tool->setInputValue(7, 0.01);
    ASSERT_FALSE(boxDrawn());
    failNextKernelCall();
    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().inputMode, 0);
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_NEAR(volume(box->bodyTag), kBoxVolume, 1e-12);
    EXPECT_TRUE(sketchVisible());
    EXPECT_TRUE(tool->commitFrame->leftOut().empty());
    EXPECT_TRUE(boxDrawn());
    EXPECT_TRUE(bridge->temporary.triangles.empty());
    // The box is drawn as the model has it: nothing above its top.
    for (auto const& t : bridge->permanent.triangles) {
        if (t.zephanId.elementId == box->zephanId.elementId) {
            EXPECT_LE(std::max({t.p0.z, t.p1.z, t.p2.z}), 0.02f + 1e-6f);
        }
    }
    ASSERT_TRUE(tool->error);
    const auto errors = bridge->callsStartingWith("setUIErrorMessage");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "setUIErrorMessage \"" + *tool->error + "\"");
}

TEST_F(CommitFrameTest, ACommitThatChangesNoBodyRecordsNothing) {
    tool->setInputValue(7, 0.01);
    ASSERT_FALSE(boxDrawn());
    bridge->clear();
    const auto error =
        tool->commitFrame->commit([](std::shared_ptr<Database> const&) { return BooleanOperationResult{}; });
    drainMainQueue();
    EXPECT_FALSE(error);
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(atStartMark());
    EXPECT_TRUE(sketchVisible());
    EXPECT_TRUE(boxDrawn());
    EXPECT_TRUE(bridge->temporary.triangles.empty());
    EXPECT_TRUE(bridge->callsStartingWith("setUIErrorMessage").empty());
}

TEST_F(CommitFrameTest, CancelAfterAPreviewRestoresTheDisplay) {
    tool->setInputValue(7, 0.01);
    engine().keyPress(InputKey::Escape, 17);
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(boxDrawn());
    EXPECT_TRUE(bridge->temporary.triangles.empty());
    EXPECT_NEAR(volume(box->bodyTag), kBoxVolume, 1e-12);
}

}  // namespace
}  // namespace zp
