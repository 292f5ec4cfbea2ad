// The trim sub-mode through the engine: the piece between crossings under the
// pointer, and what a click leaves of its curve, each trim one undo step.
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/sketch/trimsubmodemanager.h"
#include "engine/undomanager.h"
#include "tests/engine/sketch/sketchtooltesting.h"

using namespace zp;
using namespace zp::test;

namespace {

// Opens the sketch in sub-mode 9, the number the last test reads back from inputSubMode. Tests add
// curves straight to the sketch, then drive the trim through pointer and keys.
class TrimSubModeTest : public SketchToolFixture {
protected:
    void SetUp() override {
        SketchToolFixture::SetUp();
        open(9);
    }
    // The construction flag is set before the curve enters the sketch, and the id is read after
    // assignId has had the curve. Callers keep the id rather than the pointer, since a trim can
    // leave an object of another type under the same id.
    ZephanId add(std::shared_ptr<Geometry2D> curve, bool construction = false) {
        curve->isConstruction = construction;
        sketch()->addGeometry(sketch()->assignId(curve));
        sketch()->generateVertexBuffers(false);
        return curve->zephanId;
    }
    // The move comes first because the piece to cut is found on hover: in the first test a move
    // alone already sets hoveredPiece.
    void trimAt(double x, double y) {
        move(x, y);
        click(x, y);
        settle();
    }
    std::shared_ptr<TrimSubModeManager> trim() {
        return std::dynamic_pointer_cast<TrimSubModeManager>(tool()->currentSubMode);
    }
};

}  // namespace

// The crossings at 0.003 and 0.007 cut the line into three pieces, and the click at 0.005 takes
// the middle one. One remaining piece keeps the line's id, the other is a new segment at the end
// of the list.
TEST_F(TrimSubModeTest, TheMiddleOfADoublyCrossedSegmentLeavesTwoSegments) {
    const ZephanId line = add(std::make_shared<Segment2D>(double2{0, 0}, double2{0.01, 0}));
    add(std::make_shared<Segment2D>(double2{0.003, -0.002}, double2{0.003, 0.002}));
    add(std::make_shared<Segment2D>(double2{0.007, -0.002}, double2{0.007, 0.002}));
    move(0.005, 0);
    ASSERT_TRUE(trim()->hoveredPiece);
    // The two crossings are marked.
    auto const& symbols = *document()->temporaryDrawables->geometry->meshSymbolVertices;
    EXPECT_EQ(std::count_if(symbols.begin(), symbols.end(), [](auto const& s) { return s.symbol == 3; }), 2);
    click(0.005, 0);
    settle();
    // Three segments went in and one of them became two: 3 - 1 + 2 = 4.
    ASSERT_EQ(sketch()->geometries.size(), 4u);
    auto first = std::dynamic_pointer_cast<Segment2D>(sketch()->geometryWithId(line));
    ASSERT_TRUE(first);
    auto second = std::dynamic_pointer_cast<Segment2D>(sketch()->geometries.back());
    ASSERT_TRUE(second);
    EXPECT_NE(second->zephanId, line);
    // Taking max and min lets each piece run in either direction, but the left piece has to be the
    // one that keeps the id: with the pieces swapped, firstMax would be 0.01 and secondMin 0.
    const double firstMax = std::max(first->startPoint.x, first->endPoint.x);
    const double secondMin = std::min(second->startPoint.x, second->endPoint.x);
    EXPECT_NEAR(std::min(firstMax, secondMin), 0.003, 1e-9);
    EXPECT_NEAR(std::max(firstMax, secondMin), 0.007, 1e-9);

    // A single undo has to take back the added segment and the shortened one together.
    engine().undo();
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 3u);
    auto whole = std::dynamic_pointer_cast<Segment2D>(sketch()->geometryWithId(line));
    EXPECT_NEAR(std::abs(whole->endPoint.x - whole->startPoint.x), 0.01, 1e-12);
}

// With its only crossing at 0.004, the piece under 0.008 runs on to the line's own end at 0.01, so
// 0 to 0.004 is left. The line at y = 0.02 meets nothing, so it is one whole piece and goes
// entirely.
TEST_F(TrimSubModeTest, BeyondTheOnlyCrossingShortensAndUncrossedCurvesGo) {
    const ZephanId line = add(std::make_shared<Segment2D>(double2{0, 0}, double2{0.01, 0}));
    add(std::make_shared<Segment2D>(double2{0.004, -0.002}, double2{0.004, 0.002}));
    const ZephanId alone = add(std::make_shared<Segment2D>(double2{0, 0.02}, double2{0.01, 0.02}));
    trimAt(0.008, 0);
    auto shorter = std::dynamic_pointer_cast<Segment2D>(sketch()->geometryWithId(line));
    ASSERT_TRUE(shorter);
    EXPECT_NEAR(std::max(shorter->startPoint.x, shorter->endPoint.x), 0.004, 1e-9);
    trimAt(0.005, 0.02);
    EXPECT_FALSE(sketch()->geometryWithId(alone));
    engine().undo();
    settle();
    EXPECT_TRUE(sketch()->geometryWithId(alone));
}

// The segment meets the circle at (-0.002, 0) and (0.002, 0), and the click at the top takes the
// upper half.
TEST_F(TrimSubModeTest, ACircleCrossedTwiceBecomesAnArcWithItsId) {
    const ZephanId circle = add(std::make_shared<Circle2D>(double2{0, 0}, 0.002));
    add(std::make_shared<Segment2D>(double2{-0.005, 0}, double2{0.005, 0}));
    trimAt(0, 0.002);
    auto arc = std::dynamic_pointer_cast<Arc2D>(sketch()->geometryWithId(circle));
    ASSERT_TRUE(arc);
    // Either half spans pi, so the angle cannot tell which one stayed; the middle of the arc,
    // below the axis, does.
    EXPECT_NEAR(arc->arcAngle(), M_PI, 1e-6);
    EXPECT_LT(arc->pointAt(0.5)->y, 0);
    engine().undo();
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<Circle2D>(sketch()->geometryWithId(circle)));
}

// The half axes are 0.004 and 0.002, so the click at (0, 0.002) is on the curve's top. The rest
// takes the ellipse's place as a Nurbs2D, and the count stays 2.
TEST_F(TrimSubModeTest, AnEllipseIsTrimmedIntoAFreeFormPieceUnderItsId) {
    const ZephanId ellipse = add(std::make_shared<Ellipse2D>(double2{0, 0}, 0.004, 0.002, 0));
    add(std::make_shared<Segment2D>(double2{-0.006, 0}, double2{0.006, 0}));
    trimAt(0, 0.002);
    EXPECT_EQ(sketch()->geometries.size(), 2u);
    auto rest = std::dynamic_pointer_cast<Nurbs2D>(sketch()->geometryWithId(ellipse));
    ASSERT_TRUE(rest);
    for (double t : {0.1, 0.5, 0.9}) EXPECT_LT(rest->pointAt(t)->y, 1e-9);
    engine().undo();
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<Ellipse2D>(sketch()->geometryWithId(ellipse)));
}

TEST_F(TrimSubModeTest, ConstructionCurvesAndEmptyClicksAreLeftAlone) {
    add(std::make_shared<Segment2D>(double2{0, 0}, double2{0.01, 0}), true);
    add(std::make_shared<Segment2D>(double2{0.005, -0.002}, double2{0.005, 0.002}));
    // The undo count catches what the number of curves would miss: cutting the end off a segment
    // still leaves two curves, but adds a step.
    const auto before = engine().undoManager->doneCount();
    // The first click lies on the construction line, left of its crossing at 0.005, where an
    // ordinary line would lose its end. The second is far from both curves.
    trimAt(0.002, 0);
    trimAt(0.02, 0.02);
    EXPECT_EQ(engine().undoManager->doneCount(), before);
    EXPECT_EQ(sketch()->geometries.size(), 2u);
    // Delete and return do nothing here; escape goes back to the default sub-mode.
    key(InputKey::Delete);
    key(InputKey::Return);
    EXPECT_EQ(engine().inputSubMode, 9);
    key(InputKey::Escape);
    EXPECT_EQ(engine().inputSubMode, 14);
    EXPECT_EQ(engine().inputMode, 1);
}
