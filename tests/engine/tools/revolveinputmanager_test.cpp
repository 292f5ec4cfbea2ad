// The revolve tool through the engine: a rectangle beside the visible plane's y axis,
// the gizmo and panel it brings up, sketch lines clicked as the axis, angles that
// preview, snap, fail or record nothing, the boolean sub-modes over a box, and undo of
// the commit.
#include "engine/geometry2d/segment2d.h"
#include "engine/manipulator/rotategizmomanipulator3d.h"
#include "engine/atomicdatabase.h"
#include "engine/tools/revolveinputmanager.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "kernel/pk.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zp {
namespace {

constexpr double kDegree = std::numbers::pi / 180;
// 2 pi times the rectangle's mean radius (15 mm) times its area (100 square mm).
constexpr double kFullVolume = 2 * std::numbers::pi * 0.015 * 1e-4;
// The y axis of the visible plane.
constexpr ZephanId kYAxis{ZephanId::Type::Axis, ZephanId::kReferenceElementId, 2};

// Keeps the last panel whole, where the plain recorder only counts its fields.
class PanelBridge : public test::RecordingBridge {
public:
    void showInputPanel(InputPanel const& panel) override {
        RecordingBridge::showInputPanel(panel);
        lastPanel = panel;
    }
    InputPanel lastPanel;
};

class RevolveToolTest : public test::ToolFixture {
protected:
    void SetUp() override {
        bridge = panels;
        ToolFixture::SetUp();
        engine().resourcePath = MORVEL_RESOURCE_DIR;
        sketch = addRectangleAndCircleSketch(0, {0.01, 0}, {0.02, 0.01}, {0.1, 0.1}, 0.004);
    }
    // Selects the rectangle and the axis, then starts the tool in the sub-mode.
    void start(InputSubmode subMode = 17, ZephanId axis = kYAxis) {
        engine().selection->select(sketch.rectangle, false);
        engine().selection->select(axis, true);
        startBodies = partitionBodies();
        engine().setInputModeAndSubMode(input_mode::Revolve, subMode);
        drainMainQueue();
        tool = std::dynamic_pointer_cast<RevolveInputManager>(engine().inputManager);
        ASSERT_TRUE(tool);
    }
    void commitAt(double angle) {
        engine().setValueToUniqueInput(RevolveInputManager::kAngleId, angle);
        drainMainQueue();
        engine().confirm();
        drainMainQueue();
    }
    std::vector<int> newBodies() const {
        std::vector<int> added;
        for (int body : partitionBodies())
            if (std::find(startBodies.begin(), startBodies.end(), body) == startBodies.end()) added.push_back(body);
        return added;
    }
    static double3 centroid(int body) {
        double v = 0, c[3] = {0, 0, 0};
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &v, nullptr, c, nullptr, nullptr), 0);
        return {c[0], c[1], c[2]};
    }
    static void expectNear(double3 a, double3 b, double tolerance = 1e-12) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    std::shared_ptr<PanelBridge> panels = std::make_shared<PanelBridge>();
    RectangleAndCircle sketch;
    std::shared_ptr<RevolveInputManager> tool;
    std::vector<int> startBodies;
};

TEST_F(RevolveToolTest, AContourAndAnAxisBringUpTheRingAndTheAngleField) {
    start();
    ASSERT_TRUE(tool->gizmo);
    ASSERT_EQ(panels->lastPanel.fields.size(), 1u);
    EXPECT_EQ(panels->lastPanel.fields[0].label, "Revolve Angle");
    EXPECT_EQ(panels->lastPanel.fields[0].formatterType, FormatterType::Angle);
    EXPECT_EQ(panels->lastPanel.fields[0].uniqueInputID, 13);
    EXPECT_NE(panels->lastPanel.uniqueID, 0);
    EXPECT_EQ(panels->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 13");
    EXPECT_TRUE(tool->gizmo->isSingleRing());

    // On the axis level with the rectangle's centre, x towards it, normal against the axis.
    const Workplane frame = tool->gizmo->workplane();
    expectNear(frame.origin, {0, 0.005, 0});
    expectNear(frame.xAxis, {1, 0, 0});
    expectNear(frame.normal, {0, -1, 0});

    // The ring stands edge-on to the top-down view; a click on it grabs it and shows its label.
    auto const& drawn = *tool->gizmo->drawableGeometry()->geometry->overlappedMeshTriangles;
    ASSERT_FALSE(drawn.empty());
    const float3 onRing = drawn.front().p0;
    tool->pointerClick(downAt(onRing.x, onRing.y));
    EXPECT_EQ(tool->gizmo->activeHandle(), 3);
    ASSERT_TRUE(tool->gizmo->valueLabelPosition);
    const double label = 800 * double(engine().worldUnitPerPixel(frame.origin)) / 7.5;
    EXPECT_NEAR(tool->gizmo->valueLabelPosition->x, label, label * 1e-6);
    EXPECT_NEAR(tool->gizmo->valueLabelPosition->y, 0.005, 1e-6);
    EXPECT_NEAR(tool->gizmo->valueLabelPosition->z, 0, 1e-6);
    EXPECT_TRUE(newBodies().empty());
}

TEST_F(RevolveToolTest, AFullTurnSnapsCommitsOneRingAndUndoes) {
    start();
    engine().setValueToUniqueInput(13, 6.28318);
    drainMainQueue();
    EXPECT_EQ(tool->angle, 6.283185307179586);
    EXPECT_TRUE(tool->clickCommits);
    EXPECT_TRUE(newBodies().empty());
    EXPECT_FALSE(panels->temporary.triangles.empty());

    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(engine().undoManager->size(), 1u);
    auto added = newBodies();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NEAR(volume(added[0]), kFullVolume, kFullVolume * 1e-6);
    EXPECT_FALSE(sketch.sketch->isVisible());

    for (int round = 0; round < 2; ++round) {
        engine().undo();
        drainMainQueue();
        EXPECT_TRUE(newBodies().empty());
        EXPECT_TRUE(sketch.sketch->isVisible());
        engine().redo();
        drainMainQueue();
        added = newBodies();
        ASSERT_EQ(added.size(), 1u);
        EXPECT_NEAR(volume(added[0]), kFullVolume, kFullVolume * 1e-6);
        EXPECT_FALSE(sketch.sketch->isVisible());
    }
}

TEST_F(RevolveToolTest, AQuarterTurnEitherWay) {
    // A positive turn about +y carries +x towards -z; the negative one mirrors it across XY.
    struct Case {
        double degrees;
        double zSign;
    };
    for (auto const& c : std::vector<Case>{{90, -1}, {-90, 1}}) {
        start();
        commitAt(c.degrees * kDegree);
        auto added = newBodies();
        ASSERT_EQ(added.size(), 1u) << c.degrees;
        EXPECT_NEAR(volume(added[0]), kFullVolume / 4, kFullVolume * 1e-6);
        const double3 centre = centroid(added[0]);
        EXPECT_GT(centre.z * c.zSign, 0.005) << c.degrees;
        EXPECT_NEAR(centre.x, std::abs(centre.z), 1e-9);
        engine().undo();
        drainMainQueue();
        EXPECT_TRUE(newBodies().empty());
    }
}

TEST_F(RevolveToolTest, AnglesThatRecordNothing) {
    // Nothing at 0; beyond a full turn the kernel refuses and says so; -2 pi is not snapped.
    start();
    commitAt(0);
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(sketch.sketch->isVisible());

    start();
    panels->clear();
    engine().setValueToUniqueInput(13, 400 * kDegree);
    drainMainQueue();
    EXPECT_EQ(panels->callsStartingWith("setUIErrorMessage \"Modelling operation impossible\"").size(), 1u);
    EXPECT_TRUE(newBodies().empty());
    engine().setValueToUniqueInput(13, -6.28318);
    EXPECT_EQ(tool->angle, -6.28318);
    engine().keyPress(InputKey::Escape, 17);
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(newBodies().empty());
}

TEST_F(RevolveToolTest, AnEdgeIsNoAxis) {
    auto box = addBox({-0.03, 0.05, -0.03}, {0.01, 0.01, 0.01});
    int n = 0, *edges = nullptr;
    ASSERT_EQ(PK_BODY_ask_edges(box->bodyTag, &n, &edges), 0);
    const ZephanId edge{ZephanId::Type::Edge, box->zephanId.elementId, uint32_t(edges[0])};
    PK_MEMORY_free(edges);
    start(17, edge);
    EXPECT_FALSE(tool->gizmo);
    EXPECT_TRUE(panels->callsStartingWith("setFocusToUniqueInput 13").empty());
}

TEST_F(RevolveToolTest, SubtractingAFullTurnFromABox) {
    auto box = addBox({-0.03, 0.005, -0.03}, {0.06, 0.01, 0.06});
    start(19);
    engine().setValueToUniqueInput(13, 360 * kDegree);
    drainMainQueue();
    // The box is drawn from the preview, not from the permanent buffers.
    EXPECT_TRUE(tool->commitFrame->leftOut().contains(box->zephanId.elementId));
    EXPECT_NEAR(volume(box->bodyTag), 3.6e-5, 1e-12);
    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 1u);
    ASSERT_EQ(partitionBodies().size(), 1u);
    EXPECT_NEAR(volume(partitionBodies()[0]), 3.6e-5 - std::numbers::pi * (4e-4 - 1e-4) * 0.005, 1e-11);
}

TEST_F(RevolveToolTest, ChangingTheSubModeRevolvesAgainWithTheStoredAngle) {
    auto box = addBox({-0.03, 0.005, -0.03}, {0.06, 0.01, 0.06});
    start(21);
    engine().setValueToUniqueInput(13, 90 * kDegree);
    drainMainQueue();
    EXPECT_FALSE(tool->commitFrame->leftOut().contains(box->zephanId.elementId));
    engine().setInputModeAndSubMode(input_mode::Revolve, 19);
    drainMainQueue();
    EXPECT_TRUE(tool->commitFrame->leftOut().contains(box->zephanId.elementId));
    EXPECT_EQ(tool->angle, 90 * kDegree);
}

TEST_F(RevolveToolTest, AFailedCommitChangesNothingAndSaysSo) {
    start();
    engine().setValueToUniqueInput(13, 90 * kDegree);
    drainMainQueue();
    panels->clear();
    failNextKernelCall();
    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(newBodies().empty());
    EXPECT_TRUE(sketch.sketch->isVisible());
    const auto errors = panels->callsStartingWith("setUIErrorMessage");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "setUIErrorMessage \"Modelling operation impossible\"");
}

TEST_F(RevolveToolTest, ContoursOfTwoSketchesTurnOnTheirOwnPlanesAndBothHide) {
    // The second rectangle lies 50 mm above the first: turned a quarter about y on its own
    // plane it ends about 50 mm from the axis, on the first one's plane it would overlap it.
    auto upper = addRectangleAndCircleSketch(0.05, {0.01, 0}, {0.02, 0.01}, {0.1, 0.1}, 0.004);
    engine().selection->select(upper.rectangle, false);
    engine().selection->select(sketch.rectangle, true);
    engine().selection->select(kYAxis, true);
    startBodies = partitionBodies();
    engine().setInputModeAndSubMode(input_mode::Revolve, 21);
    drainMainQueue();
    commitAt(90 * kDegree);
    const auto added = newBodies();
    ASSERT_EQ(added.size(), 2u);
    double farthest = 0;
    for (int body : added) {
        const double3 c = centroid(body);
        farthest = std::max(farthest, std::hypot(c.x, c.z));
    }
    EXPECT_GT(farthest, 0.04);
    EXPECT_FALSE(sketch.sketch->isVisible());
    EXPECT_FALSE(upper.sketch->isVisible());
    engine().undo();
    drainMainQueue();
    EXPECT_TRUE(newBodies().empty());
    EXPECT_TRUE(sketch.sketch->isVisible());
    EXPECT_TRUE(upper.sketch->isVisible());
}

TEST_F(RevolveToolTest, AClickedSketchLineBecomesTheAxisUntilAPreviewThenAClickCommits) {
    // Two lines of the rectangle's sketch to its left, along y: 10 mm and 20 mm from x = 0.
    struct Line {
        double x, y0, y1;
        ZephanId id;
    };
    std::vector<Line> lines{{-0.01, 0, 0.01, {}}, {-0.02, 0.02, 0.03, {}}};
    engine().database->perform([&](std::shared_ptr<Database> const&) {
        for (auto& line : lines) {
            auto curve = sketch.sketch->assignId(std::make_shared<Segment2D>(double2{line.x, line.y0},
                                                                             double2{line.x, line.y1}));
            sketch.sketch->addGeometry(curve);
            line.id = curve->zephanId;
        }
        sketch.sketch->generateVertexBuffers(false);
    });
    engine().setInputModeAndSubMode(input_mode::Revolve, 17);
    drainMainQueue();
    tool = std::dynamic_pointer_cast<RevolveInputManager>(engine().inputManager);
    ASSERT_TRUE(tool);
    startBodies = partitionBodies();

    clickAt(0.015, 0.005);
    ASSERT_EQ(engine().selection->ids().size(), 1u);
    const ZephanId rectangle = engine().selection->ids()[0];
    EXPECT_EQ(rectangle.type, uint8_t(ZephanId::Type::Contour));
    EXPECT_FALSE(tool->gizmo);

    // Each line clicked in turn is highlighted under the pointer, replaces the axis before
    // it and carries the gizmo onto itself, level with the rectangle's centre.
    for (auto const& line : lines) {
        const double2 middle{line.x, (line.y0 + line.y1) / 2};
        hoverAt(middle.x, middle.y);
        EXPECT_EQ(tool->highlighted, std::vector<ZephanId>{line.id}) << line.x;
        clickAt(middle.x, middle.y);
        ASSERT_EQ(engine().inputManager, tool) << line.x;
        EXPECT_EQ(engine().selection->ids(), (std::vector<ZephanId>{rectangle, line.id}));
        ASSERT_TRUE(tool->gizmo) << line.x;
        const Workplane frame = tool->gizmo->workplane();
        expectNear(frame.origin, {line.x, 0.005, 0});
        expectNear(frame.xAxis, {1, 0, 0});
        expectNear(frame.normal, {0, -1, 0});
    }
    EXPECT_EQ(panels->callsStartingWith("setFocusToUniqueInput 13").size(), 1u);

    // The preview spins about the last line; from then on a click off the ring commits it.
    engine().setValueToUniqueInput(13, 360 * kDegree);
    drainMainQueue();
    EXPECT_TRUE(tool->clickCommits);
    EXPECT_FALSE(panels->temporary.triangles.empty());
    clickAt(0.1, -0.1);
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(engine().undoManager->size(), 1u);
    const auto added = newBodies();
    ASSERT_EQ(added.size(), 1u);
    // Pappus: the rectangle's centre 35 mm from the line at x = -20 mm.
    EXPECT_NEAR(volume(added[0]), 2 * std::numbers::pi * 0.035 * 1e-4, kFullVolume * 1e-6);
}

TEST(RevolveGizmoFrame, AContourCentredOnTheAxisStillGetsAFrame) {
    // A square centred on the origin of XY, spun about the plane's normal through its centre.
    ContourAxisAndWorkplane input;
    input.workplanes.push_back(
        std::make_shared<Workplane>(Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1})));
    const double2 corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    Contour square;
    for (int i = 0; i < 4; ++i) square.addCurve(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % 4]));
    input.contours.push_back(square);
    input.axisOrigin = {0, 0, -3};
    input.axisDirection = {0, 0, 2};
    const Workplane frame = RevolveInputManager::gizmoFrame(input);
    for (double v : {frame.origin.x, frame.origin.y, frame.origin.z, frame.xAxis.x, frame.xAxis.y, frame.xAxis.z})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(frame.origin.z, 0, 1e-15);
    EXPECT_NEAR(simd::length(frame.xAxis), 1, 1e-15);
    EXPECT_NEAR(frame.normal.z, -1, 1e-15);
}

}  // namespace
}  // namespace zp
