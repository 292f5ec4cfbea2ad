// The default sketch sub-mode through the engine: key-point and curve drags,
// option-drag copies, pending edits with value fields, the construction toggle,
// erasing and measuring, each change one undo step.
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/sketch/defaultsubmodemanager.h"
#include "engine/undomanager.h"
#include "tests/engine/sketch/sketchtooltesting.h"

#include <numbers>

using namespace zp;
using namespace zp::test;

namespace {

class DefaultSubModeTest : public SketchToolFixture {
protected:
    void SetUp() override {
        SketchToolFixture::SetUp();
        open(14);
    }
    ZephanId add(std::shared_ptr<Geometry2D> curve, bool construction = false) {
        curve->isConstruction = construction;
        sketch()->addGeometry(sketch()->assignId(curve));
        // Curves are picked from the drawn sketch.
        sketch()->generateVertexBuffers(false);
        return curve->zephanId;
    }
    template <class T> std::shared_ptr<T> curve(ZephanId const& id) {
        return std::dynamic_pointer_cast<T>(sketch()->geometryWithId(id));
    }
    // Hover, press, move and release: the drag ends where it moved to.
    void dragCurve(double2 from, double2 to, TouchEvent::KeyModifier modifiers = 0) {
        move(from.x, from.y);
        press(from.x, from.y, modifiers);
        dragTo(to.x, to.y);
        release(to.x, to.y);
        settle();
    }
    std::size_t undoSteps() { return engine().undoManager->doneCount(); }
};

// Drags on a curve start from the picked point of its drawn polyline (single precision).
void expectNear(double2 a, double2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

}  // namespace

TEST_F(DefaultSubModeTest, TheSketchToolRunsItForCode14) {
    EXPECT_TRUE(std::dynamic_pointer_cast<DefaultSubModeManager>(tool()->currentSubMode));
    EXPECT_EQ(tool()->currentSubMode->pickMask, 35);
}

TEST_F(DefaultSubModeTest, DraggingASharedEndPointMovesBothCurvesInOneStep) {
    const ZephanId first = add(std::make_shared<Segment2D>(double2{0, 0}, double2{0.005, 0}));
    const ZephanId second = add(std::make_shared<Segment2D>(double2{0.005, 0}, double2{0.005, 0.005}));
    const ZephanId apart = add(std::make_shared<Segment2D>(double2{0.02, 0}, double2{0.03, 0}));
    const auto before = undoSteps();
    dragCurve({0.005, 0}, {0.007, 0.001});
    EXPECT_EQ(undoSteps(), before + 1);
    expectNear(curve<Segment2D>(first)->endPoint, {0.007, 0.001});
    expectNear(curve<Segment2D>(first)->startPoint, {0, 0});
    expectNear(curve<Segment2D>(second)->startPoint, {0.007, 0.001});
    expectNear(curve<Segment2D>(second)->endPoint, {0.005, 0.005});
    expectNear(curve<Segment2D>(apart)->startPoint, {0.02, 0});
    EXPECT_TRUE(sketch()->hiddenGeometryIds.empty());
    EXPECT_EQ(sketch()->geometries.size(), 3u);

    engine().undo();
    settle();
    expectNear(curve<Segment2D>(first)->endPoint, {0.005, 0});
    expectNear(curve<Segment2D>(second)->startPoint, {0.005, 0});
    // The key points follow the curves: the old corner can be grabbed again.
    EXPECT_EQ(std::count_if(sketch()->keyPoints.begin(), sketch()->keyPoints.end(),
                            [](SketchKeyPoint const& k) {
                                return simd::distance(k.keyPoint.point, double2{0.005, 0}) < 1e-12;
                            }),
              2);
}

TEST_F(DefaultSubModeTest, OptionDragCopiesASegmentButResizesACircle) {
    const ZephanId segment = add(std::make_shared<Segment2D>(double2{0, 0}, double2{0.004, 0}));
    dragCurve({0.001, 0}, {0.001, 0.003}, TouchEvent::Option);
    ASSERT_EQ(sketch()->geometries.size(), 2u);
    // The segment itself moved; the copy stays in the old place under a new id.
    expectNear(curve<Segment2D>(segment)->startPoint, {0, 0.003});
    expectNear(curve<Segment2D>(segment)->endPoint, {0.004, 0.003});
    auto copy = std::dynamic_pointer_cast<Segment2D>(sketch()->geometries.back());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->zephanId, segment);
    expectNear(copy->startPoint, {0, 0});
    engine().undo();
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 1u);
    expectNear(curve<Segment2D>(segment)->startPoint, {0, 0});
    engine().redo();
    settle();
    EXPECT_EQ(sketch()->geometries.size(), 2u);

    // A single circle dragged by its edge is resized, never copied; its diameter field waits for return.
    const ZephanId circle = add(std::make_shared<Circle2D>(double2{0.02, 0}, 0.002));
    const auto before = undoSteps();
    dragCurve({0.022, 0}, {0.023, 0}, TouchEvent::Option);
    EXPECT_EQ(toolBridge->lastPanelFields(), (std::vector<int64_t>{33}));
    EXPECT_NEAR(toolBridge->values[33], 0.006, 1e-6);
    EXPECT_EQ(undoSteps(), before);
    EXPECT_DOUBLE_EQ(curve<Circle2D>(circle)->radius, 0.002);
    key(InputKey::Return);
    settle();
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_EQ(sketch()->geometries.size(), 3u);
    EXPECT_NEAR(curve<Circle2D>(circle)->radius, 0.003, 1e-6);
    EXPECT_EQ(engine().inputSubMode, 14);
}

TEST_F(DefaultSubModeTest, ArcEndDraggedPastTheDiameterGivesAHalfCircleAndOntoTheOtherEndAFullCircle) {
    const ZephanId arc = add(std::make_shared<Arc2D>(double2{0, 0}, 0.002, double2{0.002, 0}, double2{0, 0.002}));
    dragCurve({0.002, 0}, {-0.005, 0.002});
    auto half = curve<Arc2D>(arc);
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->radius, 0.0025, 1e-12);
    EXPECT_NEAR(half->arcAngle(), std::numbers::pi, 1e-9);
    expectNear(half->center, {-0.0025, 0.002});

    engine().undo();
    settle();
    // A short drag keeps the radius and the side of the sweep.
    dragCurve({0.002, 0}, {0.001, -0.001});
    auto shorter = curve<Arc2D>(arc);
    ASSERT_TRUE(shorter);
    EXPECT_NEAR(shorter->radius, 0.002, 1e-12);
    EXPECT_LT(shorter->arcAngle(), std::numbers::pi);
    engine().undo();
    settle();

    dragCurve({0.002, 0}, {0, 0.002});
    auto full = curve<Circle2D>(arc);
    ASSERT_TRUE(full);
    expectNear(full->center, {0, 0});
    EXPECT_DOUBLE_EQ(full->radius, 0.002);
    engine().undo();
    settle();
    EXPECT_TRUE(curve<Arc2D>(arc));
}

TEST_F(DefaultSubModeTest, CurveDragsByClass) {
    // Dragged on its edge, an arc changes its radius about the same centre and angles.
    const ZephanId arc = add(std::make_shared<Arc2D>(double2{0, 0}, 0.002, double2{0.002, 0}, double2{0, 0.002}));
    const double s = std::sqrt(0.5) * 0.002;
    dragCurve({s, s}, {s + 0.001, s});
    key(InputKey::Return);
    settle();
    auto grown = curve<Arc2D>(arc);
    ASSERT_TRUE(grown);
    // The picked point lies on a chord of the drawn arc.
    EXPECT_NEAR(grown->radius, 0.002 + 0.001 * std::sqrt(0.5), 1e-5);
    EXPECT_NEAR(grown->arcAngle(), std::numbers::pi / 2, 1e-9);

    // An ellipse dragged at the end of its first axis grows along that axis only.
    const ZephanId ellipse = add(std::make_shared<Ellipse2D>(double2{0.02, 0}, 0.004, 0.002, 0));
    dragCurve({0.024, 0}, {0.025, 0});
    EXPECT_EQ(toolBridge->lastPanelFields(), (std::vector<int64_t>{34, 35}));
    key(InputKey::Return);
    settle();
    auto wider = curve<Ellipse2D>(ellipse);
    ASSERT_TRUE(wider);
    EXPECT_NEAR(wider->semiMajorAxis, 0.005, 1e-6);
    EXPECT_NEAR(wider->semiMinorAxis, 0.002, 1e-6);

    // Circles sharing a centre move together when the centre is dragged.
    const ZephanId inner = add(std::make_shared<Circle2D>(double2{0, 0.02}, 0.001));
    const ZephanId outer = add(std::make_shared<Circle2D>(double2{0, 0.02}, 0.003));
    dragCurve({0, 0.02}, {0.001, 0.021});
    expectNear(curve<Circle2D>(inner)->center, {0.001, 0.021});
    expectNear(curve<Circle2D>(outer)->center, {0.001, 0.021});
    EXPECT_DOUBLE_EQ(curve<Circle2D>(outer)->radius, 0.003);
}

TEST_F(DefaultSubModeTest, SelectedCurvesMoveTogether) {
    const ZephanId a = add(std::make_shared<Segment2D>(double2{0, 0}, double2{0.004, 0}));
    const ZephanId b = add(std::make_shared<Circle2D>(double2{0.01, 0}, 0.001));
    tool()->setSelection({a, b});
    dragCurve({0.003, 0}, {0.003, 0.002});
    expectNear(curve<Segment2D>(a)->startPoint, {0, 0.002});
    expectNear(curve<Circle2D>(b)->center, {0.01, 0.002});
    EXPECT_DOUBLE_EQ(curve<Circle2D>(b)->radius, 0.001);
    EXPECT_TRUE(selected().empty());
}

TEST_F(DefaultSubModeTest, EscapeDuringAPendingEditRestoresTheSketch) {
    const ZephanId circle = add(std::make_shared<Circle2D>(double2{0, 0}, 0.002));
    const auto before = undoSteps();
    dragCurve({0.002, 0}, {0.004, 0});
    EXPECT_FALSE(sketch()->hiddenGeometryIds.empty());
    key(InputKey::Escape);
    settle();
    EXPECT_EQ(engine().inputMode, 1);
    EXPECT_EQ(engine().inputSubMode, 14);
    EXPECT_TRUE(sketch()->hiddenGeometryIds.empty());
    EXPECT_DOUBLE_EQ(curve<Circle2D>(circle)->radius, 0.002);
    EXPECT_EQ(undoSteps(), before);
    // The new default sub-mode picks again.
    EXPECT_TRUE(tool()->currentSubMode->pickingEnabled);
}

TEST_F(DefaultSubModeTest, AReleaseWhereNothingSnapsShowsTheCurvesUnchanged) {
    const ZephanId segment = add(std::make_shared<Segment2D>(double2{0, 0}, double2{0.004, 0}));
    move(0.001, 0);
    press(0.001, 0);
    // A ray along the sketch plane meets it nowhere.
    engine().pointerDragMoved(TouchEvent::Source::Pointer, {0.001f, 0.001f, 0}, {1, 0, 0}, 0, kTolerance);
    release(0.001, 0.001);
    settle();
    expectNear(curve<Segment2D>(segment)->startPoint, {0, 0});
    EXPECT_TRUE(sketch()->hiddenGeometryIds.empty());
    // A press on nothing takes hold of nothing.
    const auto before = undoSteps();
    dragCurve({0.01, 0.01}, {0.012, 0.01});
    EXPECT_EQ(undoSteps(), before);
}

TEST_F(DefaultSubModeTest, ConstructionToggleFollowsTheFirstSelectedCurveAndSurvivesASubModeChange) {
    const ZephanId a = add(std::make_shared<Segment2D>(double2{0, 0}, double2{0.004, 0}), true);
    const ZephanId b = add(std::make_shared<Segment2D>(double2{0, 0.001}, double2{0.004, 0.001}), false);
    const ZephanId c = add(std::make_shared<Segment2D>(double2{0, 0.002}, double2{0.004, 0.002}), false);
    tool()->setSelection({a, b});
    const bool firstFlag = sketch()->geometryWithId(tool()->selectedIds().front())->isConstruction;
    engine().updateOption(28);
    settle();
    EXPECT_EQ(curve<Segment2D>(a)->isConstruction, !firstFlag);
    EXPECT_EQ(curve<Segment2D>(b)->isConstruction, !firstFlag);
    // The toggled curves went to the end of the list.
    EXPECT_EQ(sketch()->geometries.front()->zephanId, c);

    // Undo and redo still act after the sketch tool changed sub-modes.
    engine().setSubMode(1);
    engine().setSubMode(14);
    engine().undo();
    settle();
    EXPECT_TRUE(curve<Segment2D>(a)->isConstruction);
    EXPECT_FALSE(curve<Segment2D>(b)->isConstruction);
    engine().redo();
    settle();
    EXPECT_EQ(curve<Segment2D>(a)->isConstruction, !firstFlag);

    // Nothing selected: nothing recorded.
    tool()->clearSelection();
    const auto before = undoSteps();
    engine().updateOption(28);
    settle();
    EXPECT_EQ(undoSteps(), before);
}

TEST_F(DefaultSubModeTest, ErasingAndUndoPutTheCurvesBackAtTheEnd) {
    const ZephanId a = add(std::make_shared<Segment2D>(double2{0, 0}, double2{0.004, 0}));
    const ZephanId b = add(std::make_shared<Segment2D>(double2{0, 0.001}, double2{0.004, 0.001}));
    const auto before = undoSteps();
    key(InputKey::Delete);  // nothing selected: no step
    settle();
    EXPECT_EQ(undoSteps(), before);

    tool()->setSelection({a});
    key(InputKey::Delete);
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 1u);
    EXPECT_FALSE(sketch()->geometryWithId(a));
    engine().undo();
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 2u);
    EXPECT_EQ(sketch()->geometries.front()->zephanId, b);
    EXPECT_EQ(sketch()->geometries.back()->zephanId, a);
}

TEST_F(DefaultSubModeTest, ClicksMeasureTheSelectionAndShowTheConstructionOption) {
    add(std::make_shared<Segment2D>(double2{0, 0}, double2{0.004, 0}), true);
    toolBridge->infos.clear();
    click(0.001, 0);
    ASSERT_EQ(selected().size(), 1u);
    ASSERT_FALSE(toolBridge->infos.empty());
    ASSERT_TRUE(toolBridge->infos.back());
    EXPECT_FALSE(toolBridge->infos.back()->textToCopy.empty());
    EXPECT_TRUE(toolBridge->activeOptions[28]);
    click(0.01, 0.01);
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(toolBridge->infos.back());
    EXPECT_FALSE(toolBridge->activeOptions[28]);
}
