// The sweep tool through the engine: a circle on the XZ plane swept along a segment
// of the XY plane, the guides of its trial, the commit with its undo and redo, and
// selections that give the sweep nothing to do.
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/tools/selection.h"
#include "engine/tools/sweptbodyinputmanager.h"
#include "engine/undomanager.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

namespace zp {
namespace {

// A circle of 2 mm radius along 50 mm.
constexpr double kSweptVolume = std::numbers::pi * 4e-6 * 0.05;

// Drives the sweep tool as a user would: SetUp makes the two sketches, start selects and enters
// the mode, confirm commits. Results are judged from outside, by the bodies in the partition, the
// visibility of the sketches and the calls the bridge recorded. The body snapshot is taken in
// start, so newBodies has meaning after it.
class SweepToolTest : public test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // The XZ plane: x along world x, y along world z, normal -y.
        profileSketch = makeSketchElement(
            std::make_shared<Workplane>(Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0})));
        profileSketch->addGeometry(profileSketch->assignId(std::make_shared<Circle2D>(double2{0, 0}, 0.002)));
        addElement(profileSketch);
        // Reading front() below needs a contour to be there; a lone circle gives exactly one.
        ASSERT_EQ(profileSketch->contours.size(), 1u);
        profile = profileSketch->contours.front().id;

        pathSketch = makeSketchElement(
            std::make_shared<Workplane>(Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1})));
        // The path starts at the circle's centre and runs 0.05 along y, square to the circle's
        // plane, so the swept volume is area times length: pi * 0.002 * 0.002 * 0.05, about
        // 6.28e-7.
        auto segment = pathSketch->assignId(std::make_shared<Segment2D>(double2{0, 0}, double2{0, 0.05}));
        pathSketch->addGeometry(segment);
        addElement(pathSketch);
        path = segment->zephanId;
    }
    void start(std::vector<ZephanId> const& ids) {
        engine().selection->clear();
        for (auto const& id : ids) engine().selection->select(id, true);
        // Taken before the tool starts, so that a body left behind by its trial counts as new.
        // Clearing the bridge next drops the calls recorded while the document was set up.
        startBodies = partitionBodies();
        bridge->clear();
        engine().setInputModeAndSubMode(input_mode::Swept, 14);
        drainMainQueue();
        tool = std::dynamic_pointer_cast<SweptBodyInputManager>(engine().inputManager);
        ASSERT_TRUE(tool);
    }
    void confirm() {
        engine().confirm();
        drainMainQueue();
    }
    // Compares tags against the snapshot, so it reports additions but not bodies that have gone.
    std::vector<int> newBodies() const {
        std::vector<int> added;
        for (int body : partitionBodies())
            if (std::find(startBodies.begin(), startBodies.end(), body) == startBodies.end()) added.push_back(body);
        return added;
    }
    void expectOneSweptBody() {
        const auto added = newBodies();
        ASSERT_EQ(added.size(), 1u);
        // The volume is about 6e-7, so the tolerance is a fraction of it; an absolute bound of
        // 1e-6 would let even a volume of zero pass.
        EXPECT_NEAR(volume(added[0]), kSweptVolume, kSweptVolume * 1e-6);
        EXPECT_FALSE(profileSketch->isVisible());
        EXPECT_TRUE(pathSketch->isVisible());
    }
    std::vector<std::string> errors() const { return bridge->callsStartingWith("setUIErrorMessage \""); }

    std::shared_ptr<SketchElement> profileSketch, pathSketch;
    ZephanId profile, path;
    std::shared_ptr<SweptBodyInputManager> tool;
    std::vector<int> startBodies;
};

TEST_F(SweepToolTest, AProfileAndAPathShowGuidesThenCommitOneSolidThatUndoes) {
    start({profile, path});
    EXPECT_EQ(tool->selectionFilter.bits, 0x23);
    EXPECT_TRUE(tool->clickCommits);
    EXPECT_TRUE(tool->hoverSuspended);
    // The trial drew its arrow and links and left the partition at the start mark.
    EXPECT_FALSE(bridge->temporary.polylines.empty());
    EXPECT_TRUE(std::any_of(bridge->temporary.symbols.begin(), bridge->temporary.symbols.end(),
                            [](MeshSymbolVertex const& s) { return s.symbol == 2; }));
    EXPECT_TRUE(newBodies().empty());
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(bridge->callsStartingWith("setUIMessage \"Swept\"").size(), 1u);

    confirm();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(engine().undoManager->size(), 1u);
    expectOneSweptBody();
    // The guides went with the tool.
    EXPECT_TRUE(bridge->temporary.polylines.empty());
    EXPECT_TRUE(bridge->temporary.symbols.empty());

    // The second round shows that redo leaves a state that undo can take back again. The body is
    // looked up afresh each time, so its tag may change between rounds.
    for (int round = 0; round < 2; ++round) {
        engine().undo();
        drainMainQueue();
        EXPECT_TRUE(newBodies().empty());
        EXPECT_TRUE(profileSketch->isVisible());
        engine().redo();
        drainMainQueue();
        expectOneSweptBody();
    }
}

TEST_F(SweepToolTest, EachTrialDrawsItsGuidesAfresh) {
    start({profile, path});
    const size_t lines = tool->preview->geometry->drawablePolylines->size();
    // With no lines at all, the equal counts below would prove nothing.
    ASSERT_GT(lines, 0u);
    // If a trial added to the guides of the one before, three trials would leave three times the
    // lines.
    tool->selectionDidUpdate();
    tool->selectionDidUpdate();
    EXPECT_EQ(tool->preview->geometry->drawablePolylines->size(), lines);
    EXPECT_EQ(bridge->temporary.polylines.size(), lines);
    EXPECT_TRUE(newBodies().empty());
}

TEST_F(SweepToolTest, SelectionsWithNothingToSweepRecordNothing) {
    struct Case {
        const char* what;
        std::vector<ZephanId> selected;
    } cases[] = {{"the profile alone", {profile}}, {"the path alone", {path}}};
    for (auto const& c : cases) {
        start(c.selected);
        // Clicks go on selecting until both are there.
        EXPECT_FALSE(tool->clickCommits) << c.what;
        EXPECT_TRUE(bridge->temporary.polylines.empty()) << c.what;
        // Confirming with half the input must end quietly: no undo entry, no body and no error
        // message.
        confirm();
        EXPECT_EQ(engine().undoManager->size(), 0u) << c.what;
        EXPECT_TRUE(newBodies().empty()) << c.what;
        EXPECT_TRUE(profileSketch->isVisible()) << c.what;
        EXPECT_TRUE(errors().empty()) << c.what;
    }
}

TEST_F(SweepToolTest, DeselectingAfterATrialLeavesNothingToCommit) {
    start({profile, path});
    engine().selection->clear();
    // The tool is told of the change directly. It has to drop the input it kept from the trial, or
    // confirm would sweep a profile that is no longer selected.
    tool->selectionDidUpdate();
    EXPECT_FALSE(tool->input);
    confirm();
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(newBodies().empty());
    EXPECT_TRUE(profileSketch->isVisible());
    EXPECT_TRUE(bridge->temporary.polylines.empty());
}

TEST_F(SweepToolTest, AFailedCommitChangesNothingAndSaysSo) {
    start({profile, path});
    // Armed after start, so the trial has already run and the failure meets the commit.
    failNextKernelCall();
    confirm();
    // The mode ends even though the commit failed, so the error message is what tells the user.
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(newBodies().empty());
    EXPECT_TRUE(profileSketch->isVisible());
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors().back(), "setUIErrorMessage \"Modelling operation impossible\"");
    EXPECT_TRUE(bridge->temporary.polylines.empty());
}

TEST_F(SweepToolTest, EscapeLeavesTheModelAsItWas) {
    start({profile, path});
    // Escape comes after a full trial, so there are guides to take away, while the body count and
    // the profile must be as before.
    engine().keyPress(InputKey::Escape, 14);
    drainMainQueue();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(newBodies().empty());
    EXPECT_TRUE(profileSketch->isVisible());
    EXPECT_TRUE(bridge->temporary.polylines.empty());
}

}  // namespace
}  // namespace zp
