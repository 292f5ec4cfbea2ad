// Tools with selection on a real document: hover and click picking by filter,
// selection changes by click (also before its hover has landed), activation,
// colour drag and drop, stale hovers.
#include "engine/parasolid/parasolidqueries.h"
#include "engine/tools/defaultinputmanager.h"
#include "engine/undomanager.h"
#include "tests/engine/tools/testtools.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace zp {
namespace {

using Type = ZephanId::Type;
using F = SelectionFilter;
using test::PickingTool;
using test::settle;

// A box 2 cm wide whose top face lies at z = 0.02, with a sketch drawn on that face
// (within the pick tolerance of it) holding a rectangle over its middle.
class ToolsWithSelection : public test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        box = addBox({0, 0, 0}, {0.02, 0.02, 0.02});
        onTop = addRectangleAndCircleSketch(0.02 + kPickTolerance / 2, {0.006, 0.006}, {0.014, 0.014},
                                            {0.1, 0.1}, 0.004);
        engine().setInputModeAndSubMode(0, 14);
        drainMainQueue();
    }
    template <class Tool> std::shared_ptr<Tool> install(std::shared_ptr<Tool> tool, InputMode mode = 2) {
        engine().startNewInputmanger(tool, mode);
        return tool;
    }
    ZephanId hoverAt(InputManagerWithSelection& tool, double x, double y) {
        tool.pointerMoved(downAt(x, y));
        settle(tool);
        return tool.hovered;
    }
    void click(InputManagerWithSelection& tool, double x, double y, TouchEvent::KeyModifier modifiers = 0) {
        hoverAt(tool, x, y);
        tool.pointerClick(downAt(x, y, modifiers));
        drainMainQueue();
    }
    Selection& selection() { return *engine().selection; }
    ZephanId topFace() const {
        for (int face : parasolid::bodyFaces(box->bodyTag)) {
            auto pn = parasolid::faceInteriorPointAndNormal(face);
            if (pn && pn->second.z > 0.5) return ZephanId(Type::Face, box->zephanId.elementId, uint32_t(face));
        }
        return {};
    }

    std::shared_ptr<ParasolidBodyElement> box;
    RectangleAndCircle onTop;
};

TEST_F(ToolsWithSelection, HoverPicksByFilter) {
    const ZephanId body(Type::Body, box->zephanId.elementId, 0);
    struct Case {
        const char* what;
        uint16_t filter;
        double x, y;
        uint8_t type;  // of the hovered id; 0 nothing
    };
    const Case cases[] = {
        {"contour drawn on the face", DefaultInputManager::Filter, 0.01, 0.01, uint8_t(Type::Contour)},
        {"face beside the contour", DefaultInputManager::Filter, 0.003, 0.01, uint8_t(Type::Face)},
        {"edge of the face", DefaultInputManager::Filter, 0.02 - kPickTolerance / 4, 0.01, uint8_t(Type::Edge)},
        {"faces only", F::Face, 0.01, 0.01, uint8_t(Type::Face)},
        {"whole bodies", F::Multiple | F::Body, 0.003, 0.01, uint8_t(Type::Body)},
        {"whole bodies at an edge", F::Multiple | F::Body, 0.02 - kPickTolerance / 4, 0.01, uint8_t(Type::Body)},
        {"empty space", DefaultInputManager::Filter, 0.5, 0.7, 0},
    };
    for (auto const& c : cases) {
        auto tool = install(std::make_shared<PickingTool>(c.filter));
        const ZephanId id = hoverAt(*tool, c.x, c.y);
        EXPECT_EQ(id.type, c.type) << c.what << ": " << id.toStorageKey();
        if (c.type == uint8_t(Type::Body)) {
            EXPECT_EQ(id, body) << c.what;
        }
        if (c.type) {
            EXPECT_EQ(tool->highlighted, std::vector<ZephanId>{id}) << c.what;
        }
    }
}

// Seen at a slant, one side of a circle lies nearer along the ray than the point of its
// region under the pointer; inside the circle the region is still what a click takes,
// the curve only close to its line.
TEST_F(ToolsWithSelection, InsideASketchCircleTheRegionWinsOverItsCurve) {
    const double3 slant = simd::normalize(double3{0, 0.6, -0.8});
    const double planeZ = 0.02 + kPickTolerance / 2;
    // The ray that meets the sketch plane at (x, y), from above.
    auto slantedAt = [&](double x, double y) {
        TouchEvent event = downAt(x, y);
        event.rayOrigin = double3{x, y, planeZ} - slant * 10.0;
        event.rayDirection = slant;
        return event;
    };
    // A distance across the ray, turned into one along the plane.
    const double acrossToPlane = 1 / 0.8;
    const double nearSide = 0.1 - 0.004;  // the circle's side nearer along the slanted ray
    struct Case {
        const char* what;
        double insideBy;  // of the near side, across the ray, in pick tolerances
        ZephanId expected;
    };
    const Case cases[] = {
        {"three quarters of the pick tolerance inside", 0.75, onTop.circle},
        {"a quarter of the pick tolerance inside", 0.25, onTop.circleCurve},
        {"at the centre", 1e9, onTop.circle},  // clamped to the centre
    };
    for (auto const& c : cases) {
        auto tool = install(std::make_shared<PickingTool>(DefaultInputManager::Filter));
        const double y = std::min(nearSide + c.insideBy * kPickTolerance * acrossToPlane, 0.1);
        tool->pointerMoved(slantedAt(0.1, y));
        settle(*tool);
        EXPECT_EQ(tool->hovered, c.expected) << c.what << ": " << tool->hovered.toStorageKey();
    }
}

TEST_F(ToolsWithSelection, ClicksReplaceToggleAndClearOnEmptySpace) {
    auto tool = install(std::make_shared<PickingTool>(F::Multiple | F::Face | F::Contour));
    click(*tool, 0.003, 0.01);
    const ZephanId face = topFace();
    EXPECT_EQ(selection().ids(), std::vector<ZephanId>{face});
    click(*tool, 0.01, 0.01);  // plain click replaces
    EXPECT_EQ(selection().ids(), std::vector<ZephanId>{onTop.rectangle});
    click(*tool, 0.003, 0.01, TouchEvent::Shift);  // shift adds
    EXPECT_EQ(selection().ids(), (std::vector<ZephanId>{onTop.rectangle, face}));
    click(*tool, 0.01, 0.01, TouchEvent::Shift);  // and removes
    EXPECT_EQ(selection().ids(), std::vector<ZephanId>{face});
    EXPECT_EQ(tool->panels, 5);  // activation showed it first
    EXPECT_EQ(tool->updates, 4);
    EXPECT_EQ(engine().inputManager, tool);

    click(*tool, 0.5, 0.7);  // empty space ends the tool
    EXPECT_TRUE(selection().empty());
    EXPECT_TRUE(tool->finished);
    EXPECT_EQ(engine().inputMode, 0);
    EXPECT_NE(engine().inputManager, tool);
}

TEST_F(ToolsWithSelection, ATouchClickPicksAtOnceAndASetUpToolCommitsOnClick) {
    auto tool = install(std::make_shared<PickingTool>(F::Face));
    tool->pointerClick(downAt(0.01, 0.01, 0, TouchEvent::Source::Touch));
    EXPECT_EQ(selection().ids(), std::vector<ZephanId>{topFace()});
    tool->clickCommits = true;
    tool->pointerClick(downAt(0.01, 0.01, 0, TouchEvent::Source::Touch));
    EXPECT_TRUE(tool->finished);
    EXPECT_EQ(engine().inputMode, 0);
}

// A desktop click that comes before any hover pick has landed (a busy machine, a
// quick hand) still picks what lies under it rather than taking it for empty space,
// which would end the tool; a click on truly empty space still ends it.
TEST_F(ToolsWithSelection, APointerClickBeforeItsHoverHasLandedPicksWhatIsUnderIt) {
    auto tool = install(std::make_shared<PickingTool>(F::Face));
    ASSERT_TRUE(tool->highlighted.empty());
    tool->pointerClick(downAt(0.003, 0.01));
    drainMainQueue();
    EXPECT_EQ(selection().ids(), std::vector<ZephanId>{topFace()});
    EXPECT_FALSE(tool->finished);
    EXPECT_EQ(engine().inputManager, tool);

    // Once the pointer has left the box, a click there ends the tool as before.
    hoverAt(*tool, 0.5, 0.7);
    tool->pointerClick(downAt(0.5, 0.7));
    drainMainQueue();
    EXPECT_TRUE(tool->finished);
    EXPECT_TRUE(selection().empty());
}

TEST_F(ToolsWithSelection, TheAxisFilterKeepsOneAxisOrSketchCurve) {
    auto tool = install(std::make_shared<PickingTool>(F::Axis | F::Contour | F::SketchCurve));
    const ZephanId xAxis(Type::Axis, ZephanId::kReferenceElementId, 1), yAxis(Type::Axis, ZephanId::kReferenceElementId, 2);
    selection().select(onTop.rectangle, false);
    tool->highlighted = {xAxis};
    tool->pointerClick(downAt(3, 0));
    EXPECT_EQ(selection().ids(), (std::vector<ZephanId>{onTop.rectangle, xAxis}));
    tool->highlighted = {yAxis};  // a second axis replaces the first
    tool->pointerClick(downAt(0, 3));
    EXPECT_EQ(selection().ids(), (std::vector<ZephanId>{onTop.rectangle, yAxis}));
    tool->highlighted = {onTop.rectangleSides[0]};  // so does a sketch curve
    tool->pointerClick(downAt(0, 3));
    EXPECT_EQ(selection().ids(), (std::vector<ZephanId>{onTop.rectangle, onTop.rectangleSides[0]}));
    tool->pointerClick(downAt(0, 3));  // and a click on it deselects it
    EXPECT_EQ(selection().ids(), std::vector<ZephanId>{onTop.rectangle});
}

TEST_F(ToolsWithSelection, AnEdgeToolTurnsAClickedFaceIntoItsEdges) {
    auto tool = install(std::make_shared<PickingTool>(F::Multiple | F::Edge));
    const ZephanId face = topFace();
    const auto edges = tool->faceEdgeIds(face);
    ASSERT_EQ(edges.size(), 4u);
    selection().select(edges[1], false);
    tool->highlighted = {face};
    tool->pointerClick(downAt(0.01, 0.01));
    EXPECT_EQ(selection().ids(), (std::vector<ZephanId>{edges[1], edges[0], edges[2], edges[3]}));
    tool->pointerClick(downAt(0.01, 0.01));  // all selected: all go
    EXPECT_TRUE(selection().empty());
}

TEST_F(ToolsWithSelection, ActivationTakesOverTheSelection) {
    const ZephanId face = topFace();
    auto edges = std::make_shared<PickingTool>(F::Multiple | F::Edge)->faceEdgeIds(face);
    const ZephanId body(Type::Body, box->zephanId.elementId, 0);
    struct Case {
        const char* what;
        uint16_t filter;
        std::vector<ZephanId> before, after, highlighted;
        int updates;
    };
    const Case cases[] = {
        {"a body tool selects the body of two faces once", F::Multiple | F::Body, {face, edges[0], onTop.rectangle},
         {onTop.rectangle, body}, {body}, 1},
        {"an edge tool takes the face's edges", F::Multiple | F::Edge, {face}, edges, {}, 1},
        {"a face tool keeps faces", F::Face, {face}, {face}, {}, 1},
        {"a selection that does not suit stays and is not reported", F::Plane, {onTop.rectangle}, {onTop.rectangle}, {}, 0},
    };
    for (auto const& c : cases) {
        selection().clear();
        for (auto const& id : c.before) selection().select(id, true);
        auto tool = install(std::make_shared<PickingTool>(c.filter));
        EXPECT_EQ(selection().ids(), c.after) << c.what;
        EXPECT_EQ(tool->highlighted, c.highlighted) << c.what;
        EXPECT_EQ(tool->panels, 1) << c.what;
        EXPECT_EQ(tool->updates, c.updates) << c.what;
        engine().setInputModeAndSubMode(0, 14);
        drainMainQueue();
    }
}

TEST_F(ToolsWithSelection, DroppingAColourColoursTheBodyUnderIt) {
    auto tool = std::dynamic_pointer_cast<DefaultInputManager>(engine().inputManager);
    ASSERT_TRUE(tool);
    const float3 red{1, 0, 0};
    tool->dragColorMoved(downAt(0.5, 0.5));
    settle(*tool);
    tool->dragColorDropped(downAt(0.5, 0.5), red);  // over nothing: nothing changes
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 0u);

    tool->dragColorMoved(downAt(0.003, 0.01));
    settle(*tool);
    EXPECT_EQ(tool->colorDropTarget, ZephanId(Type::Body, box->zephanId.elementId, 0));
    EXPECT_EQ(tool->highlighted, std::vector<ZephanId>{tool->colorDropTarget});
    tool->dragColorDropped(downAt(0.003, 0.01), red);
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 1u);
    EXPECT_EQ(box->color(), red);
    EXPECT_TRUE(tool->highlighted.empty());
}

TEST_F(ToolsWithSelection, AToolHoldingAStartMarkIgnoresAColourDrop) {
    auto tool = install(test::ExtrudingTool::create());
    tool->dragColorMoved(downAt(0.003, 0.01));
    settle(*tool);
    const float3 before = box->color();
    tool->dragColorDropped(downAt(0.003, 0.01), {0, 1, 0});
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_EQ(box->color(), before);
}

TEST_F(ToolsWithSelection, AHoverResultArrivingAfterTheToolWasReplacedIsDropped) {
    auto tool = install(std::make_shared<PickingTool>(DefaultInputManager::Filter));
    std::weak_ptr<PickingTool> weak = tool;
    for (int i = 0; i < 20; ++i) tool->pointerMoved(downAt(0.003, 0.01));
    tool->finished = true;
    tool.reset();
    engine().setInputModeAndSubMode(0, 14);  // the tool goes with its tasks waiting
    EXPECT_TRUE(weak.expired());
    bridge->clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    drainMainQueue();
    EXPECT_TRUE(bridge->callsStartingWith("highlightElements").empty());
}

TEST_F(ToolsWithSelection, AnEqualHoverChangesNothingAndTheNewestWins) {
    auto tool = install(std::make_shared<PickingTool>(DefaultInputManager::Filter));
    hoverAt(*tool, 0.003, 0.01);
    bridge->clear();
    hoverAt(*tool, 0.004, 0.01);  // the same face
    EXPECT_TRUE(bridge->callsStartingWith("highlightElements").empty());
    for (double x : {0.003, 0.004, 0.005, 0.01}) tool->pointerMoved(downAt(x, 0.01));
    settle(*tool);
    EXPECT_EQ(tool->hovered, onTop.rectangle);
}

// The sketch a block was extruded from stays where the block's edges are: a tool that
// takes edges must still get the edge, and one that takes sketch curves the curve.
class AnEdgeOnASketchLine : public test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // The sketch first, so that it comes first among equally near lines.
        sketch = addRectangleAndCircleSketch(0.02, {0, 0}, {0.02, 0.02}, {0.1, 0.1}, 0.004);
        box = addBox({0, 0, 0}, {0.02, 0.02, 0.02});
        engine().setInputModeAndSubMode(0, 14);
        drainMainQueue();
    }
    RectangleAndCircle sketch;
    std::shared_ptr<ParasolidBodyElement> box;
};

TEST_F(AnEdgeOnASketchLine, ThePickTakesTheLineOfTheKindTheToolTakes) {
    const struct {
        const char* what;
        uint16_t filter;
        Type type;
        uint32_t element;
    } cases[] = {
        {"faces and edges", F::Multiple | F::Face | F::Edge, Type::Edge, box->zephanId.elementId},
        {"sketch curves", F::SketchCurve, Type::SketchGeometry, sketch.sketch->zephanId.elementId},
    };
    for (auto const& c : cases) {
        auto tool = std::make_shared<PickingTool>(c.filter);
        engine().startNewInputmanger(tool, 2);
        tool->pointerMoved(downAt(0.02 - kPickTolerance / 4, 0.01));
        settle(*tool);
        EXPECT_EQ(tool->hovered.type, uint8_t(c.type)) << c.what << ": " << tool->hovered.toStorageKey();
        EXPECT_EQ(tool->hovered.elementId, c.element) << c.what;
    }
}

}  // namespace
}  // namespace zp
