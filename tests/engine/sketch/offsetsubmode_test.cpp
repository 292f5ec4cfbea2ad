// The offset sub-mode through the engine: a region picked, the distance typed or
// dragged with the arrow, the offset previewed and committed as one undo step.
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/sketch/offset2dsubmodemanager.h"
#include "engine/undomanager.h"
#include "tests/engine/sketch/sketchtooltesting.h"

#include <algorithm>

using namespace zp;
using namespace zp::test;

namespace {

// Every test starts with a region already picked: SetUp draws a square of 10 mm, enters sub-mode
// 13 and clicks inside it. A test then sets a distance, positive along the arrow and out of the
// square, and confirms it.
class OffsetSubModeTest : public SketchToolFixture {
protected:
    void SetUp() override {
        SketchToolFixture::SetUp();
        engine().resourcePath = MORVEL_RESOURCE_DIR;
        open(4);
        click(0, 0);
        click(0.01, 0.01);
        settle();
        // The click that follows is 2 mm from the left side, 5 mm from top and bottom and 8 mm
        // from the right, so the nearest side is unambiguous.
        engine().setSubMode(13);
        // Inside the square, nearest its left side: the arrow points out of the left side.
        click(0.002, 0.005);
    }
    // Null once another kind of sub-mode is current, so read the results before a key that leaves
    // sub-mode 13.
    std::shared_ptr<Offset2dSubModeManager> offset() {
        return std::dynamic_pointer_cast<Offset2dSubModeManager>(tool()->currentSubMode);
    }
    std::size_t undoSteps() { return engine().undoManager->doneCount(); }
    static TouchEvent downAt(double x, double y, double tolerance) {
        TouchEvent e;
        e.rayOrigin = {x, y, 1};
        e.rayDirection = {0, 0, -1};
        e.pickTolerance = tolerance;
        return e;
    }
};

// One corner of the segments' bounding box, the upper right if high is set. Other curve types are
// skipped, and without any segment the 1e9 start values come back.
double2 ends(std::vector<std::shared_ptr<Geometry2D>> const& curves, bool high) {
    double2 r = high ? double2{-1e9, -1e9} : double2{1e9, 1e9};
    for (auto const& c : curves)
        if (auto s = std::dynamic_pointer_cast<Segment2D>(c))
            for (double2 p : {s->startPoint, s->endPoint}) {
                r.x = high ? std::max(r.x, p.x) : std::min(r.x, p.x);
                r.y = high ? std::max(r.y, p.y) : std::min(r.y, p.y);
            }
    return r;
}

}  // namespace

TEST_F(OffsetSubModeTest, APickedRegionGetsTheArrowOnItsNearestSideAndAZeroDistancePanel) {
    auto sub = offset();
    ASSERT_TRUE(sub);
    EXPECT_FALSE(sub->pickingEnabled);
    EXPECT_NEAR(sub->anchor.position.x, 0, 1e-12);
    EXPECT_NEAR(sub->anchor.position.y, 0.005, 1e-9);  // from a single-precision pick
    EXPECT_NEAR(sub->anchor.direction.x, -1, 1e-12);
    EXPECT_EQ(toolBridge->lastPanelFields(), (std::vector<int64_t>{12}));
    EXPECT_EQ(toolBridge->values[12], 0);
    EXPECT_EQ(sub->cornerType, 2);
}

TEST_F(OffsetSubModeTest, ATypedOutwardOffsetCommitsTheGrownSquareInOneStep) {
    const auto before = undoSteps();
    type(12, 0.001);
    auto sub = offset();
    ASSERT_EQ(sub->results.size(), 4u);
    // The preview is drawn: the arrow and the four offset curves.
    EXPECT_GE(document()->temporaryDrawables->geometry->drawablePolylines->size(), 4u);
    key(InputKey::Return);
    settle();
    EXPECT_EQ(engine().inputSubMode, 14);
    EXPECT_EQ(undoSteps(), before + 1);
    ASSERT_EQ(sketch()->geometries.size(), 8u);
    // New curves are appended after the square's four. The size check above has to come first, or
    // begin() + 4 could pass the end.
    std::vector<std::shared_ptr<Geometry2D>> added(sketch()->geometries.begin() + 4, sketch()->geometries.end());
    const double2 low = ends(added, false), high = ends(added, true);
    EXPECT_NEAR(low.x, -0.001, 1e-9);
    EXPECT_NEAR(low.y, -0.001, 1e-9);
    EXPECT_NEAR(high.x, 0.011, 1e-9);
    EXPECT_NEAR(high.y, 0.011, 1e-9);
    engine().undo();
    settle();
    EXPECT_EQ(sketch()->geometries.size(), 4u);
}

TEST_F(OffsetSubModeTest, ARefusedOffsetShowsTheMessageAndCommitsNothing) {
    const auto before = undoSteps();
    // 6 mm inward from two opposite sides takes 12 mm, but the square is only 10 mm wide, so
    // nothing is left.
    type(12, -0.006);
    EXPECT_TRUE(offset()->results.empty());
    EXPECT_EQ(toolBridge->errorMessage, std::optional<std::string>("Invalid Offset Operation"));
    key(InputKey::Return);
    settle();
    EXPECT_EQ(undoSteps(), before);
    EXPECT_EQ(sketch()->geometries.size(), 4u);
    EXPECT_EQ(engine().inputSubMode, 14);
}

TEST_F(OffsetSubModeTest, AZeroDistanceConfirmedByAClickCommitsNothingAndStays) {
    const auto before = undoSteps();
    type(12, 1e-9);
    click(0.05, 0.05);
    settle();
    EXPECT_EQ(undoSteps(), before);
    // Return after a refused offset moves on to 14; this click stays in 13, ready for another
    // distance.
    EXPECT_EQ(engine().inputSubMode, 13);
    EXPECT_TRUE(offset()->results.empty());
}

TEST_F(OffsetSubModeTest, CornerOptionsChooseRoundOrSharpCorners) {
    auto sub = offset();
    type(12, 0.001);
    struct Case {
        int64_t option;
        int corner;
        long arcs;
    };
    // The manager starts with corner type 2, so 44 must run before 45 for the return to 2 to prove
    // anything. The distance is typed once, and each option has to rebuild the results from it.
    // Rounding gives one arc per corner of the square.
    for (Case const& c : {Case{44, 3, 0}, Case{45, 2, 0}, Case{7, 1, 4}}) {
        SCOPED_TRACE(c.option);
        engine().updateOption(c.option);
        EXPECT_EQ(sub->cornerType, c.corner);
        EXPECT_EQ(std::count_if(sub->results.begin(), sub->results.end(),
                                [](auto const& r) { return bool(std::dynamic_pointer_cast<Arc2D>(r)); }),
                  c.arcs);
    }
}

TEST_F(OffsetSubModeTest, ArrowDragsMoveTheDistanceInTenthsOfTheGridStep) {
    engine().grid.step = 0.01;
    // Half a millimetre per pixel: the arrow is a few centimetres long.
    float4x4 viewPort = float4x4::identity();
    viewPort[0].x = viewPort[1].y = 2000;
    engine().viewPortMatrix = viewPort;
    auto sub = offset();
    // The matrix was assigned directly, so the overlay is marked stale by hand: the arrow must fit
    // this scale before it is hit-tested.
    sub->overlayDirty = true;
    sub->updatePreview();
    // A grip on the arrow's shaft, a whole number of millimetres out from the side.
    std::optional<double> grip;
    for (int mm = 1; mm <= 40 && !grip; ++mm)
        if (sub->hitArrow(downAt(-0.001 * mm, 0.005, 0.002))) grip = 0.001 * mm;
    ASSERT_TRUE(grip);
    engine().pointerDragStart(TouchEvent::Source::Pointer, {float(-*grip), 0.005f, 1}, {0, 0, -1}, 0, 0.002f);
    ASSERT_TRUE(sub->dragging);
    // 2.4 mm further out than the grip; in steps of 0.01 / 10 = 1 mm this rounds to 0.002.
    dragTo(-*grip - 0.0024, 0.005);
    EXPECT_NEAR(sub->distance, 0.002, 1e-9);
    EXPECT_EQ(sub->results.size(), 4u);
    // A ray along the arrow's axis keeps the value.
    engine().pointerDragMoved(TouchEvent::Source::Pointer, {-0.05f, 0.005f, 0}, {1, 0, 0}, 0, kTolerance);
    // A ray parallel to the arrow has no single nearest point on it, so it yields no new distance.
    EXPECT_NEAR(sub->distance, 0.002, 1e-9);
    release(-*grip - 0.0024, 0.005);
    EXPECT_FALSE(sub->dragging);
    // The next drag continues from the value it left.
    engine().pointerDragStart(TouchEvent::Source::Pointer, {float(-*grip), 0.005f, 1}, {0, 0, -1}, 0, 0.002f);
    // 1 mm inward from the grip, added to the 2 mm already set, gives 0.001. Starting again from
    // zero would give -0.001.
    dragTo(-*grip + 0.001, 0.005);
    EXPECT_NEAR(sub->distance, 0.001, 1e-9);
}

TEST(OffsetMerge, CollinearPiecesSharingAnEndBecomeOneSegment) {
    auto seg = [](double2 a, double2 b) { return std::make_shared<Segment2D>(a, b); };
    // The three pieces on y = 0 meet at x = 1 and x = 2, although one of them runs backwards. The
    // other two touch nothing.
    const std::vector<std::shared_ptr<Geometry2D>> pieces = {
        seg({0, 0}, {1, 0}), seg({0, 1}, {0, 2}), seg({2, 0}, {1, 0}), seg({2, 0}, {3, 0}),
        seg({5, 5}, {6, 6}),
    };
    auto merged = Offset2dSubModeManager::mergeCollinearSegments(pieces);
    ASSERT_EQ(merged.size(), 3u);
    auto first = std::dynamic_pointer_cast<Segment2D>(merged[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(std::min(first->startPoint.x, first->endPoint.x), 0);
    EXPECT_EQ(std::max(first->startPoint.x, first->endPoint.x), 3);
    // Pieces that joined nothing come back as the same objects in input order; the merged segment
    // stands where its first piece stood.
    EXPECT_EQ(merged[1], pieces[1]);
    EXPECT_EQ(merged[2], pieces[4]);
}
