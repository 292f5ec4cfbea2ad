// The translate sub-mode through the engine: the gizmo on the selection, typed
// and dragged distances, copies, and the move as one undo step.
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/sketch/translate2dsubmodemanager.h"
#include "engine/undomanager.h"
#include "tests/engine/sketch/sketchtooltesting.h"

using namespace zp;
using namespace zp::test;

namespace {

// Checks moving sketch curves by typed values and by dragging the gizmo's x arrow, up to
// confirming with Return or cancelling with Escape. Each test starts in sub-mode 14, puts geometry
// into the sketch, and calls translate() to select it and enter sub-mode 10. While the move is
// pending, its result is read from the previews or handles; afterwards it is read from the sketch,
// once settle() has run the queued commands. Both Return and Escape lead back to sub-mode 14.
class TranslateSubModeTest : public SketchToolFixture {
protected:
    void SetUp() override {
        SketchToolFixture::SetUp();
        engine().resourcePath = MORVEL_RESOURCE_DIR;
        open(14);
    }
    ZephanId add(std::shared_ptr<Geometry2D> curve) {
        // The id is read from the caller's pointer afterwards, so this relies on assignId writing
        // it into that same object.
        sketch()->addGeometry(sketch()->assignId(curve));
        sketch()->generateVertexBuffers(false);
        return curve->zephanId;
    }
    // Selects in the default sub-mode, then switches: the selection is kept.
    void translate(std::vector<ZephanId> const& ids) {
        tool()->setSelection(ids);
        engine().setSubMode(10);
    }
    // Null unless the translate sub-mode is the current one, so fetch it after translate().
    std::shared_ptr<Translate2dSubModeManager> sub() {
        return std::dynamic_pointer_cast<Translate2dSubModeManager>(tool()->currentSubMode);
    }
    // A 4 x 3 mm rectangle from the origin, drawn with the tool: one region.
    void drawRectangleRegion() {
        // Two clicks give opposite corners. The queue is drained before returning because callers
        // read the sketch's contours straight away.
        engine().setSubMode(4);
        click(0, 0);
        click(0.004, 0.003);
        settle();
    }
    // A press on the x arrow's shaft, a whole number of millimetres from the gizmo; where.
    // The gizmo is drawn for a view 2000 points wide, so that its arrow reaches such a place.
    std::optional<double> pressOnXArrow(Translate2dSubModeManager& s) {
        float4x4 viewPort = float4x4::identity();
        viewPort[0].x = viewPort[1].y = 2000;
        engine().viewPortMatrix = viewPort;
        // The matrix was written directly into the engine, so the overlay is marked dirty and
        // redrawn before any hit is tested against it.
        s.overlayDirty = true;
        s.redraw();
        // The probe runs along y = 0, so the gizmo has to sit on that line, as it does for a
        // selection whose lower-left corner is the origin.
        for (int mm = 2; mm <= 40; ++mm) {
            TouchEvent e;
            e.rayOrigin = {0.001 * mm, 0, 1};
            e.rayDirection = {0, 0, -1};
            // The same tolerance as in the press below, so that the probe and the press agree on
            // what is hit.
            e.pickTolerance = 0.002;
            // hitHandle gives 1 for the x arrow, whose value is stored in handles[0].
            if (s.hitHandle(e) != 1) continue;
            engine().pointerDragStart(TouchEvent::Source::Pointer, {float(0.001 * mm), 0, 1}, {0, 0, -1}, 0, 0.002f);
            return 0.001 * mm;
        }
        return std::nullopt;
    }
    std::shared_ptr<Segment2D> segment(ZephanId const& id) {
        return std::dynamic_pointer_cast<Segment2D>(sketch()->geometryWithId(id));
    }
};

}  // namespace

// Field 4 is the x distance, and its value is used unscaled: 12.5 moves the start from 0.001 to
// 12.501. The exact comparisons demand a plain double addition, with no grid rounding or detour
// through float.
TEST_F(TranslateSubModeTest, ATypedXDistanceMovesThePreviewExactlyAndConfirmIsOneStep) {
    const ZephanId id = add(std::make_shared<Segment2D>(double2{0.001, 0.002}, double2{0.004, 0.003}));
    translate({id});
    auto s = sub();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->editedCurves.size(), 1u);
    // The gizmo sits on the lower-left corner of the selection.
    ASSERT_TRUE(s->gizmoOrigin);
    // The segment's start has both the smaller x and the smaller y, so it is itself the corner.
    EXPECT_NEAR(s->gizmoOrigin->x, 0.001, 1e-12);
    EXPECT_NEAR(s->gizmoOrigin->y, 0.002, 1e-12);
    type(4, 12.5);
    ASSERT_EQ(s->editedPreviews.size(), 1u);
    auto preview = std::dynamic_pointer_cast<Segment2D>(*s->editedPreviews.begin());
    EXPECT_EQ(preview->startPoint.x, 0.001 + 12.5);
    EXPECT_EQ(preview->startPoint.y, 0.002);
    type(7, 3.0);  // not a field of this sub-mode
    // The preview is fetched again rather than reused, so a preview object replaced by the second
    // entry would be noticed.
    preview = std::dynamic_pointer_cast<Segment2D>(*s->editedPreviews.begin());
    EXPECT_EQ(preview->startPoint.x, 0.001 + 12.5);
    EXPECT_EQ(preview->startPoint.y, 0.002);

    // Counted after typing, so the single extra step belongs to the confirmation alone.
    const auto before = engine().undoManager->doneCount();
    key(InputKey::Return);
    settle();
    EXPECT_EQ(engine().inputSubMode, 14);
    EXPECT_EQ(engine().undoManager->doneCount(), before + 1);
    EXPECT_EQ(segment(id)->startPoint.x, 0.001 + 12.5);
    engine().undo();
    settle();
    EXPECT_NEAR(segment(id)->startPoint.x, 0.001, 1e-12);
}

// The curve that keeps its id is the one that moves, by 0.002 in y through field 5; the added
// curve has a new id and stays at y = 0.
TEST_F(TranslateSubModeTest, WithCopyOnTheOriginalsStayAndOneUndoRevertsBoth) {
    const ZephanId id = add(std::make_shared<Segment2D>(double2{0, 0}, double2{0.004, 0}));
    // Option 42 switches copying on, and is set before the sub-mode is entered.
    toolBridge->activeOptions[42] = true;
    translate({id});
    type(5, 0.002);
    key(InputKey::Return);
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 2u);
    EXPECT_NEAR(segment(id)->startPoint.y, 0.002, 1e-12);
    auto copy = std::dynamic_pointer_cast<Segment2D>(sketch()->geometries.back());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->zephanId.topologyId, id.topologyId);
    EXPECT_EQ(copy->startPoint.y, 0);
    engine().undo();
    settle();
    // One undo both removes the added curve and moves the first one back, so the two changes share
    // a step.
    ASSERT_EQ(sketch()->geometries.size(), 1u);
    EXPECT_NEAR(segment(id)->startPoint.y, 0, 1e-12);
    engine().redo();
    settle();
    EXPECT_EQ(sketch()->geometries.size(), 2u);
}

TEST_F(TranslateSubModeTest, ARegionMovesAllItsCurves) {
    drawRectangleRegion();
    ASSERT_EQ(sketch()->contours.size(), 1u);
    translate({sketch()->contours[0].id});
    // The selection holds one region id, which is resolved to the rectangle's four sides.
    EXPECT_EQ(sub()->editedCurves.size(), 4u);
    type(4, 0.01);
    key(InputKey::Return);
    settle();
    for (auto const& c : sketch()->geometries) {
        auto s = std::dynamic_pointer_cast<Segment2D>(c);
        // The rectangle began at x = 0, so after a move of 0.01 no end may lie left of 0.01; a
        // side left behind would fail here.
        EXPECT_GE(std::min(s->startPoint.x, s->endPoint.x), 0.01 - 1e-12);
    }
}

TEST_F(TranslateSubModeTest, ArrowDragsContinueInTenthsOfTheGridStepAndCancelRestores) {
    const ZephanId id = add(std::make_shared<Segment2D>(double2{0, 0}, double2{0.004, 0}));
    // With a step of 0.01, dragged values move in units of 0.001.
    engine().grid.step = 0.01;
    translate({id});
    auto s = sub();
    const std::optional<double> grip = pressOnXArrow(*s);
    ASSERT_TRUE(grip);
    EXPECT_EQ(s->activeHandle, 1);
    // The held curve leaves the view while the arrow is dragged.
    EXPECT_FALSE(sketch()->hiddenGeometryIds.empty());
    // A pull of 0.0024 is 2.4 units and rounds to 2, giving 0.002.
    dragTo(*grip + 0.0024, 0);
    EXPECT_NEAR(s->handles[0].value, 0.002, 1e-9);
    // A ray along the arrow's axis keeps the value.
    engine().pointerDragMoved(TouchEvent::Source::Pointer, {-1, 0, 0}, {1, 0, 0}, 0, kTolerance);
    EXPECT_NEAR(s->handles[0].value, 0.002, 1e-9);
    release(*grip + 0.0024, 0);
    // Redrawn so that the arrow can be hit at its new place by the next press.
    s->redraw();
    // The arrow moved with the value; a new drag on it continues from 0.002.
    engine().pointerDragStart(TouchEvent::Source::Pointer, {float(*grip + 0.002), 0, 1}, {0, 0, -1}, 0, 0.002f);
    ASSERT_EQ(s->activeHandle, 1);
    // The pointer travels 0.001 from this press, and the earlier 0.002 is added to give 0.003; a
    // drag that restarted from zero would give 0.001.
    dragTo(*grip + 0.003, 0);
    EXPECT_NEAR(s->handles[0].value, 0.003, 1e-9);

    key(InputKey::Escape);
    settle();
    EXPECT_EQ(engine().inputSubMode, 14);
    // Cancelling must also unhide the held curve, not just drop the preview.
    EXPECT_TRUE(sketch()->hiddenGeometryIds.empty());
    EXPECT_NEAR(segment(id)->startPoint.x, 0, 1e-12);
}

TEST_F(TranslateSubModeTest, ARegionsFillMovesWithItDuringAnArrowDrag) {
    drawRectangleRegion();
    ASSERT_EQ(sketch()->contours.size(), 1u);
    engine().grid.step = 0.01;
    translate({sketch()->contours[0].id});
    auto s = sub();
    const std::optional<double> grip = pressOnXArrow(*s);
    ASSERT_TRUE(grip);
    // 0.005 is a whole number of 0.001 units, so rounding leaves it unchanged.
    dragTo(*grip + 0.005, 0);
    ASSERT_NEAR(s->handles[0].value, 0.005, 1e-9);

    auto fills = [](std::shared_ptr<AtomicDrawableGeometry> const& drawable) {
        // The triangles are copied out under the drawable's mutex, so the checks work on a
        // snapshot after the lock is gone.
        std::lock_guard lock(drawable->mutex);
        return *drawable->geometry->meshContourTriangles;
    };
    EXPECT_TRUE(fills(sketch()->drawable).empty()) << "no fill left at the old place";
    // During the drag the fill is drawn from the document's temporary drawables instead of the
    // sketch's own.
    const auto moved = fills(document()->temporaryDrawables);
    ASSERT_FALSE(moved.empty());
    float lowest = INFINITY, highest = -INFINITY;
    for (auto const& t : moved)
        for (float3 p : {t.p0, t.p1, t.p2}) {
            lowest = std::min(lowest, p.x);
            highest = std::max(highest, p.x);
        }
    // The 0.004 wide rectangle shifted by 0.005 spans 0.005 to 0.009. The tolerance is wider than
    // elsewhere because the vertices are floats.
    EXPECT_NEAR(lowest, 0.005, 1e-6);
    EXPECT_NEAR(highest, 0.009, 1e-6);

    key(InputKey::Escape);
    settle();
    EXPECT_FALSE(fills(sketch()->drawable).empty()) << "cancelled: the fill is back";
    // The temporary fill has to go as the sketch's own returns, or the region would be drawn
    // twice.
    EXPECT_TRUE(fills(document()->temporaryDrawables).empty());
}
