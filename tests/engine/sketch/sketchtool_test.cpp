// The sketch tool through the engine: opening a sketch, drawing and committing
// shapes as undoable steps, typed values, the selected curve's dimensions,
// extension drags, sub-mode codes and keys.
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/sketch/geometrysubmodemanager.h"
#include "engine/sketch/planeelement.h"
#include "engine/tools/selection.h"
#include "kernel/pk.h"
#include "engine/undomanager.h"
#include "tests/engine/sketch/sketchtooltesting.h"

#include <algorithm>
#include <numbers>
#include <optional>

using namespace zp;
using namespace zp::test;

namespace {

class SketchToolTest : public SketchToolFixture {
protected:
    // Labels laid out with the font; three pixels make 3 mm here, so a label digit is
    // about a centimetre high.
    void showLabels() {
        engine().font->loadFontDefinition(MORVEL_RESOURCE_DIR "/fontdefinition.json");
        float4x4 viewPort = float4x4::identity();
        viewPort[0].x = viewPort[1].y = 1000;
        engine().viewPortMatrix = viewPort;
    }
    // A 40 mm circle drawn with its diameter label shown; the middle of the label's hit
    // box, in the label's frame.
    std::optional<double2> circleAndTheMiddleOfItsLabel() {
        showLabels();
        open(3);
        click(0, 0);
        click(0.02, 0);
        settle();
        auto const& bounds = tool()->currentSubMode->labelBounds;
        if (!bounds.count(33)) return std::nullopt;
        return (bounds.at(33)->min + bounds.at(33)->max) * 0.5;
    }
};

// The width and height of the box around the circles and segments from index `from` on.
double2 extentOf(std::vector<std::shared_ptr<Geometry2D>> const& curves, std::size_t from) {
    double2 low{1, 1}, high{-1, -1};
    auto cover = [&](double2 p) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    };
    for (std::size_t i = from; i < curves.size(); ++i) {
        if (auto circle = std::dynamic_pointer_cast<Circle2D>(curves[i])) {
            cover(circle->center - double2{circle->radius, circle->radius});
            cover(circle->center + double2{circle->radius, circle->radius});
        } else if (auto segment = std::dynamic_pointer_cast<Segment2D>(curves[i])) {
            cover(segment->startPoint);
            cover(segment->endPoint);
        }
    }
    return high - low;
}

std::vector<ZephanId> sortedIds(std::vector<std::shared_ptr<Geometry2D>> const& curves) {
    std::vector<ZephanId> ids;
    for (auto const& c : curves) ids.push_back(c->zephanId);
    std::sort(ids.begin(), ids.end(), ZephanIdOrder{});
    return ids;
}

}  // namespace

TEST_F(SketchToolTest, NothingSelectedOpensANewSketchOnWorldXY) {
    open(4);
    ASSERT_TRUE(tool());
    EXPECT_EQ(engine().inputMode, 1);
    EXPECT_EQ(engine().inputSubMode, 4);
    auto s = sketch();
    ASSERT_TRUE(s && s->workplane);
    EXPECT_EQ(s->workplane->normal, (double3{0, 0, 1}));
    EXPECT_TRUE(s->isEditing);
    EXPECT_EQ(document()->elements.size(), 1u);
    EXPECT_EQ(document()->elements.front(), s);
    EXPECT_EQ(bridge->callsStartingWith("activeSketch"),
              (std::vector<std::string>{"activeSketch " + s->zephanId.toStorageKey()}));
    EXPECT_TRUE(engine().undoEnabled);
    EXPECT_TRUE(std::dynamic_pointer_cast<GeometrySubModeManager>(tool()->currentSubMode));

    // Opening again edits the same, last sketch once something is drawn in it.
    s->addGeometry(s->assignId(std::make_shared<Segment2D>(double2{0, 0}, double2{0.002, 0})));
    engine().setInputModeAndSubMode(0, 14);
    open(1);
    EXPECT_EQ(sketch(), s);
    EXPECT_EQ(document()->elements.size(), 1u);
}

// A sketch an operation has used up and hidden (a hole cut through it, say) is not taken
// up again unasked: nothing selected gives a new sketch on world XY, a plane a new sketch
// on that plane.
TEST_F(SketchToolTest, AHiddenLastSketchIsNotReopenedUnlessSelected) {
    auto plane = std::make_shared<PlaneElement>(Workplane::fromOriginAndNormal({0, 0, 0.02}, {0, 0, 1}));
    plane->visibility = Element::Visible;
    document()->append(plane);
    struct Case {
        char const* what;
        bool planeSelected;
        double3 normal;
        double height;
    };
    for (Case const& c : {Case{"nothing selected", false, {0, 0, 1}, 0}, Case{"the plane selected", true, {0, 0, 1}, 0.02}}) {
        SCOPED_TRACE(c.what);
        engine().selection->select(plane->zephanId, false);
        open(14);
        auto used = sketch();
        ASSERT_TRUE(used);
        used->addGeometry(used->assignId(std::make_shared<Segment2D>(double2{0, 0}, double2{0.002, 0})));
        engine().setInputModeAndSubMode(0, 14);
        settle();
        document()->setVisibilityToElements({used->zephanId}, Element::Hidden);
        plane->visibility = Element::Visible;
        ASSERT_EQ(document()->elements.back(), used);

        if (c.planeSelected) engine().selection->select(plane->zephanId, false);
        open(14);
        auto fresh = sketch();
        ASSERT_TRUE(fresh && fresh->workplane);
        EXPECT_NE(fresh, used) << "the hidden sketch was reopened";
        EXPECT_TRUE(fresh->geometries.empty());
        EXPECT_EQ(fresh->workplane->normal, c.normal);
        EXPECT_NEAR(fresh->workplane->origin.z, c.height, 1e-12);
        EXPECT_FALSE(used->isVisible()) << "the used sketch stays hidden";
        engine().setInputModeAndSubMode(0, 14);
        settle();
    }
    // A hidden sketch with nothing in it, as a new project's first one, is taken up.
    auto empty = makeSketchElement(std::make_shared<Workplane>(Workplane::fromOriginAndNormal({0, 0, 0}, {0, 0, 1})));
    empty->visibility = Element::Hidden;
    document()->append(empty);
    open(14);
    EXPECT_EQ(sketch(), empty);
}

TEST_F(SketchToolTest, RectangleIsFourSelectedSegmentsInOneUndoStep) {
    open(4);
    click(0, 0);
    click(0.01, 0.005);
    settle();
    ASSERT_EQ(topologyIds(), (std::vector<uint32_t>{1, 2, 3, 4}));
    const auto ids = sortedIds(sketch()->geometries);
    EXPECT_EQ(selected(), ids);
    EXPECT_FALSE(toolBridge->selections.empty());
    auto first = std::dynamic_pointer_cast<Segment2D>(sketch()->geometries[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->startPoint, (double2{0, 0}));
    // The regions of the sketch now hold the rectangle.
    EXPECT_EQ(sketch()->contours.size(), 1u);

    engine().undo();
    settle();
    EXPECT_TRUE(sketch()->geometries.empty());
    EXPECT_TRUE(selected().empty());
    engine().redo();
    settle();
    EXPECT_EQ(topologyIds(), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(selected(), ids);
}

TEST_F(SketchToolTest, PolylineCommitsConsecutiveSegmentsAndARepeatedClickPlacesNothing) {
    open(1);
    click(0, 0);
    click(0.01, 0);
    click(0.01, 0);  // the same spot again
    click(0.01, 0.01);
    doubleClick(0.01, 0.01);
    settle();
    ASSERT_EQ(topologyIds(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(selected().size(), 2u);
    // Closing on the first point ends the shape by itself.
    click(0.02, 0);
    click(0.03, 0);
    click(0.03, 0.01);
    click(0.02, 0);
    settle();
    EXPECT_EQ(topologyIds(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    engine().undo();
    settle();
    EXPECT_EQ(topologyIds(), (std::vector<uint32_t>{1, 2}));
}

// A radius point that a snap would pull back onto its centre stays where the pointer
// is; only a click on the centre itself is refused, and it says so. Either way the next
// click is still this circle's.
TEST_F(SketchToolTest, ARadiusPointIsNotSnappedBackOntoItsCentre) {
    struct Case {
        const char* name;
        double gridStep;
        double2 centre, rim;
        bool onAKeyPoint;  // the centre on a segment's end, hovered first
    };
    const Case cases[] = {
        {"a grid node within a third of a step", 0.01, {0.02, 0.01}, {0.022, 0.01}, false},
        {"the key point the centre is on", 0.001, {0.01234, 0.02345}, {0.01239, 0.0235}, true},
        // Past the key point's reach but near both guides through it: they cross on the centre.
        {"the crossing of the guides through the centre", 0.001, {0.01234, 0.02345}, {0.01242, 0.02353}, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        engine().grid.step = c.gridStep;
        open(3);
        if (c.onAKeyPoint) {
            sketch()->addGeometry(sketch()->assignId(std::make_shared<Segment2D>(c.centre, c.centre + double2{0.01, 0})));
            move(c.centre.x, c.centre.y);
        }
        const std::size_t before = sketch()->geometries.size();
        click(c.centre.x, c.centre.y);
        move(c.rim.x, c.rim.y);
        click(c.rim.x, c.rim.y);
        settle();
        ASSERT_EQ(sketch()->geometries.size(), before + 1) << "the radius click was dropped";
        auto circle = std::dynamic_pointer_cast<Circle2D>(sketch()->geometries.back());
        ASSERT_TRUE(circle);
        EXPECT_NEAR(circle->center.x, c.centre.x, 1e-7);
        EXPECT_NEAR(circle->center.y, c.centre.y, 1e-7);
        EXPECT_NEAR(circle->radius, simd::distance(c.rim, c.centre), 1e-6);
        EXPECT_EQ(toolBridge->errorMessage, std::nullopt);
        // The next centre starts the next circle.
        EXPECT_EQ(tool()->currentSubMode->points.placedCount(), 0u);
        for (auto const& curve : std::vector(sketch()->geometries)) sketch()->removeGeometry(curve->zephanId);
        engine().setInputModeAndSubMode(0, 14);
        settle();
    }

    engine().grid.step = 0.01;
    open(3);
    const std::size_t before = sketch()->geometries.size();
    click(0, 0);
    click(0.00001, 0);  // on the centre itself
    settle();
    EXPECT_EQ(sketch()->geometries.size(), before);
    EXPECT_EQ(toolBridge->errorMessage, "A point is already placed here");
    click(0.003, 0);
    settle();
    ASSERT_EQ(sketch()->geometries.size(), before + 1) << "the circle still waited for its radius";
    EXPECT_NEAR(std::dynamic_pointer_cast<Circle2D>(sketch()->geometries.back())->radius, 0.003, 1e-7);
    EXPECT_EQ(toolBridge->errorMessage, std::nullopt);
}

// A diameter typed after the centre's click makes the circle: the next click starts the
// next circle.
TEST_F(SketchToolTest, ATypedDiameterMakesTheCircleAtOnce) {
    engine().grid.step = 0.01;
    open(3);
    std::vector<double2> centres;
    for (int i = 0; i < 4; ++i) {
        const double2 centre{0.02 * i, 0.01};
        centres.push_back(centre);
        move(centre.x, centre.y);
        click(centre.x, centre.y);
        type(33, 0.004);
        settle();
    }
    std::vector<double2> made;
    for (auto const& curve : sketch()->geometries) {
        auto circle = std::dynamic_pointer_cast<Circle2D>(curve);
        ASSERT_TRUE(circle);
        EXPECT_NEAR(circle->radius, 0.002, 1e-12);
        made.push_back(circle->center);
    }
    ASSERT_EQ(made.size(), centres.size());
    for (std::size_t i = 0; i < made.size(); ++i) EXPECT_LT(simd::distance(made[i], centres[i]), 1e-9) << i;
    EXPECT_EQ(tool()->currentSubMode->points.placedCount(), 0u) << "no circle is left waiting";
}

// A boss and its hole: a click on the centre just used, at once or after the pointer left
// it, starts a second circle there, and the value typed then sizes that one alone; also
// when the first circle is so small that its rim is within the click's reach.
TEST_F(SketchToolTest, AClickOnTheCentreJustUsedStartsAConcentricCircle) {
    struct Case {
        const char* name;
        double grid, outer, inner;
        bool pointerLeft;
    };
    const Case cases[] = {
        {"straight after the value", 0.01, 0.006, 0.0025, false},
        {"the pointer left the centre between", 0.01, 0.006, 0.0025, true},
        {"a rim within reach of the centre", 0.001, 0.00016, 0.0001, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        engine().grid.step = c.grid;
        const double2 centre{2 * c.grid, c.grid};
        open(3);
        const auto drawn = sketch();
        move(centre.x, centre.y);
        click(centre.x, centre.y);
        type(33, c.outer);
        settle();
        if (c.pointerLeft) move(5 * c.grid, 5 * c.grid);
        move(centre.x + c.grid / 1000, centre.y);
        click(centre.x + c.grid / 1000, centre.y);
        type(33, c.inner);
        settle();
        std::vector<double> radii;
        for (auto const& curve : drawn->geometries) {
            auto circle = std::dynamic_pointer_cast<Circle2D>(curve);
            ASSERT_TRUE(circle);
            EXPECT_LT(simd::distance(circle->center, centre), 1e-12);
            radii.push_back(circle->radius);
        }
        std::sort(radii.begin(), radii.end());
        ASSERT_EQ(radii.size(), 2u) << "the second value went to the first circle";
        EXPECT_NEAR(radii[0], c.inner / 2, 1e-12);
        EXPECT_NEAR(radii[1], c.outer / 2, 1e-12);
        for (auto const& curve : std::vector(drawn->geometries)) drawn->removeGeometry(curve->zephanId);
        engine().setInputModeAndSubMode(0, 14);
        settle();
    }
}

// What was typed is what is kept: once every field of a shape's point has a value, the
// value's Return places the point as the click would; Escape after that, or Done with
// the shape still open, leaves it in the sketch. Escape drops a point whose sizes were
// not all typed; Done keeps that too, as shown.
TEST_F(SketchToolTest, TypedSizesAreKeptByReturnEscapeAndDone) {
    enum class End { Nothing, Escape, Done };
    struct Case {
        const char* name;
        int code;
        std::vector<std::pair<int64_t, double>> typed;
        End end;
        std::size_t curves;
        double2 extent;  // of what was kept
    };
    const std::vector<Case> cases = {
        // First, in the new sketch the tool opened: it stays in the document with the shape.
        {"rectangle", 4, {{31, 0.04}, {32, 0.03}}, End::Done, 4, {0.04, 0.03}},
        {"rectangle", 4, {{31, 0.04}, {32, 0.03}}, End::Nothing, 4, {0.04, 0.03}},
        {"rectangle", 4, {{31, 0.04}, {32, 0.03}}, End::Escape, 4, {0.04, 0.03}},
        {"circle", 3, {{33, 0.006}}, End::Nothing, 1, {0.006, 0.006}},
        {"circle", 3, {{33, 0.006}}, End::Escape, 1, {0.006, 0.006}},
        {"circle", 3, {{33, 0.006}}, End::Done, 1, {0.006, 0.006}},
        // An open chain: the typed length places its second point, the chain goes on.
        {"polyline", 1, {{29, 0.02}}, End::Nothing, 0, {0, 0}},
        {"polyline", 1, {{29, 0.02}}, End::Escape, 1, {0.02 / std::numbers::sqrt2, 0.02 / std::numbers::sqrt2}},
        {"polyline", 1, {{29, 0.02}}, End::Done, 1, {0.02 / std::numbers::sqrt2, 0.02 / std::numbers::sqrt2}},
        {"rectangle, its width typed", 4, {{31, 0.04}}, End::Escape, 0, {0, 0}},
        {"rectangle, its width typed", 4, {{31, 0.04}}, End::Done, 4, {0.04, 0.01}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.end == End::Done ? ", Done" : c.end == End::Escape ? ", Escape" : ""));
        open(c.code);
        const auto drawn = sketch();
        ASSERT_TRUE(drawn);
        const std::size_t before = drawn->geometries.size();
        move(0, 0);
        click(0, 0);
        move(0.01, 0.01);
        for (auto const& [field, value] : c.typed) type(field, value);
        if (c.end == End::Escape) key(InputKey::Escape);
        if (c.end == End::Done) engine().confirm();
        settle();
        ASSERT_EQ(drawn->geometries.size(), before + c.curves);
        if (c.end == End::Done) {
            EXPECT_EQ(engine().inputMode, 0);
            EXPECT_EQ(document()->findElementById(drawn->zephanId), drawn) << "the sketch left the document";
        }
        if (c.curves == 0) {
            if (c.end == End::Nothing) {
                EXPECT_EQ(tool()->currentSubMode->points.placedCount(), 2u);
            }
        } else {
            const double2 extent = extentOf(drawn->geometries, before);
            EXPECT_NEAR(extent.x, c.extent.x, 1e-12);
            EXPECT_NEAR(extent.y, c.extent.y, 1e-12);
        }
        engine().setInputModeAndSubMode(0, 14);
        settle();
    }
}

// An arc's radius and sweep, an ellipse's two axes: once both are typed the shape is made,
// the pointer only choosing the arc's side; with one typed, Done keeps the shape shown.
TEST_F(SketchToolTest, AnArcOrAnEllipseIsMadeByItsTypedValuesAndKeptByDone) {
    struct Case {
        const char* name;
        int code;
        std::vector<std::pair<int64_t, double>> typed;
        bool done;
        double first, second;  // radius and sweep, or the semi-axes
    };
    const std::vector<Case> cases = {
        {"arc", 2, {{37, 0.015}, {36, 1.0}}, false, 0.015, 1.0},
        {"arc, its radius typed", 2, {{37, 0.015}}, true, 0.015, -1},
        {"ellipse", 7, {{34, 0.03}, {35, 0.01}}, false, 0.03, 0.01},
        {"ellipse, its first axis typed", 7, {{34, 0.03}}, true, 0.03, -1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.code);
        const auto drawn = sketch();
        ASSERT_TRUE(drawn);
        const std::size_t before = drawn->geometries.size();
        move(0, 0);
        click(0, 0);
        if (c.code == 2) {  // the arc's end, then the pointer off the chord
            move(0.02, 0);
            click(0.02, 0);
        }
        move(0.01, 0.004);
        for (auto const& [field, value] : c.typed) type(field, value);
        if (c.done) {
            move(0.012, 0.006);  // on its way to Done
            engine().confirm();
        }
        settle();
        ASSERT_EQ(drawn->geometries.size(), before + 1) << "the typed shape was not made";
        if (auto arc = std::dynamic_pointer_cast<Arc2D>(drawn->geometries.back())) {
            EXPECT_NEAR(arc->radius, c.first, 1e-12);
            if (c.second > 0) {
                EXPECT_NEAR(arc->arcAngle(), c.second, 1e-9);
            }
        } else {
            auto ellipse = std::dynamic_pointer_cast<Ellipse2D>(drawn->geometries.back());
            ASSERT_TRUE(ellipse);
            const double major = std::max(ellipse->semiMajorAxis, ellipse->semiMinorAxis);
            EXPECT_NEAR(major, c.first, 1e-12);
            if (c.second > 0) {
                EXPECT_NEAR(std::min(ellipse->semiMajorAxis, ellipse->semiMinorAxis), c.second, 1e-12);
            }
        }
        if (!c.done) {
            EXPECT_EQ(tool()->currentSubMode->points.placedCount(), 0u) << "the shape is still open";
        }
        engine().setInputModeAndSubMode(0, 14);
        settle();
    }
}

// 40, Return, 30: the second value is the height, not the width again.
TEST_F(SketchToolTest, AValueThatLeavesTheShapeOpenHandsTheFocusToTheNextField) {
    open(4);
    click(0, 0);
    move(0.01, 0.01);
    type(31, 0.04);
    EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 32");
    move(0.012, 0.011);  // the pointer moving on keeps the focus there
    EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 32");
    type(32, 0.03);
    settle();
    EXPECT_EQ(sketch()->geometries.size(), 4u);
    // The next rectangle starts with the width again.
    click(0.1, 0.1);
    move(0.11, 0.11);
    EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 31");
}

TEST_F(SketchToolTest, TypedWidthMovesTheCornerOnThePointersSide) {
    open(4);
    // A value typed before any point goes to the (empty) selection and changes nothing.
    type(31, 0.003);
    click(0, 0);
    move(-0.001, 0.001);
    EXPECT_EQ(toolBridge->lastPanelFields(), (std::vector<int64_t>{31, 32}));
    // A width no sketch can hold is refused and says so; the field shows the width in force.
    type(31, 999999.999);
    EXPECT_EQ(toolBridge->errorMessage, "Larger than the 20 m model space");
    EXPECT_NEAR(toolBridge->values[31], 0.001, 1e-12);
    type(31, 0.003);
    EXPECT_EQ(toolBridge->errorMessage, std::nullopt);
    move(-0.0012, 0.0011);  // the typed width survives pointer moves
    click(-0.001, 0.001);
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 4u);
    auto third = std::dynamic_pointer_cast<Segment2D>(sketch()->geometries[2]);
    ASSERT_TRUE(third);
    EXPECT_NEAR(third->startPoint.x, -0.003, 1e-12);
    EXPECT_NEAR(third->startPoint.y, 0.001, 1e-12);
}

// Values typed right after the click that placed a point, before the pointer moved: the
// panel offers the next point's fields at once (a digit finds its field), and the shape
// is made from the typed values.
TEST_F(SketchToolTest, ValuesTypedRightAfterAClickWithoutAMoveMakeTheShape) {
    struct Case {
        int code;
        std::vector<int64_t> fields;
        std::vector<std::pair<int64_t, double>> typed;
        double2 extent;  // of the shape made, when one is made by the next click
    };
    const std::vector<Case> cases = {
        {3, {33}, {{33, 0.006}}, {0.006, 0.006}},
        {4, {31, 32}, {{31, 0.06}, {32, 0.04}}, {0.06, 0.04}},
        {1, {29}, {}, {0, 0}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.code);
        open(c.code);
        const auto drawn = sketch();
        ASSERT_TRUE(drawn);
        move(0, 0);
        click(0, 0);
        EXPECT_EQ(toolBridge->lastPanelFields(), c.fields);
        if (c.typed.empty()) {
            engine().setInputModeAndSubMode(0, 14);
            continue;
        }
        for (auto const& [field, value] : c.typed) type(field, value);
        move(0.01, 0.01);
        click(0.01, 0.01);
        settle();
        ASSERT_FALSE(drawn->geometries.empty());
        const double2 extent = extentOf(drawn->geometries, 0);
        EXPECT_NEAR(extent.x, c.extent.x, 1e-12);
        EXPECT_NEAR(extent.y, c.extent.y, 1e-12);
        for (auto const& curve : std::vector(drawn->geometries)) drawn->removeGeometry(curve->zephanId);
        engine().setInputModeAndSubMode(0, 14);
    }
}

TEST_F(SketchToolTest, PanelIsSentAgainOnlyWhenTheNumberOfFieldsChanges) {
    open(1);
    click(0, 0);
    // The next point's field comes with the click, before the pointer moves.
    EXPECT_EQ(toolBridge->lastPanelFields(), (std::vector<int64_t>{29}));
    const auto before = toolBridge->panels.size();
    move(0.005, 0);
    move(0.006, 0.001);
    move(0.007, 0.002);
    EXPECT_EQ(toolBridge->panels.size(), before);
    EXPECT_EQ(toolBridge->lastPanelFields(), (std::vector<int64_t>{29}));
    click(0.007, 0.002);
    move(0.008, 0.0);
    EXPECT_EQ(toolBridge->lastPanelFields(), (std::vector<int64_t>{29, 30}));
    // Positions go out as world points.
    ASSERT_TRUE(toolBridge->positions.count(29));
    EXPECT_NEAR(toolBridge->positions[29].z, 0, 1e-6);
}

TEST_F(SketchToolTest, SelectedCircleShowsItsDiameterAndATypedOneReplacesIt) {
    open(3);
    click(0, 0);
    click(0.002, 0);
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 1u);
    const ZephanId old = sketch()->geometries[0]->zephanId;
    EXPECT_EQ(selected(), (std::vector<ZephanId>{old}));
    EXPECT_EQ(toolBridge->lastPanelFields(), (std::vector<int64_t>{33}));
    EXPECT_NEAR(toolBridge->values[33], 0.004, 1e-12);

    type(33, 0.01);
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 1u);
    auto circle = std::dynamic_pointer_cast<Circle2D>(sketch()->geometries[0]);
    ASSERT_TRUE(circle);
    EXPECT_NE(circle->zephanId, old);
    EXPECT_DOUBLE_EQ(circle->radius, 0.005);
    EXPECT_EQ(selected(), (std::vector<ZephanId>{circle->zephanId}));

    engine().undo();
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 1u);
    EXPECT_EQ(sketch()->geometries[0]->zephanId, old);
    EXPECT_EQ(selected(), (std::vector<ZephanId>{old}));
}

TEST_F(SketchToolTest, FourJoinedSegmentsFormingARectangleShowWidthAndHeight) {
    open(4);
    click(0, 0);
    click(0.004, 0.002);
    settle();
    EXPECT_EQ(toolBridge->lastPanelFields(), (std::vector<int64_t>{31, 32}));
    type(31, 0.006);
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 4u);
    double maxX = 0;
    for (auto const& c : sketch()->geometries) {
        auto s = std::dynamic_pointer_cast<Segment2D>(c);
        maxX = std::max({maxX, s->startPoint.x, s->endPoint.x});
    }
    EXPECT_NEAR(maxX, 0.006, 1e-12);
    EXPECT_EQ(topologyIds(), (std::vector<uint32_t>{5, 6, 7, 8}));

    // A fourth segment that does not close the rectangle: no fields.
    auto loose = std::make_shared<Segment2D>(double2{0.02, 0}, double2{0.03, 0});
    sketch()->addGeometry(sketch()->assignId(loose));
    auto ids = tool()->selectedIds();
    std::sort(ids.begin(), ids.end(), ZephanIdOrder{});
    ids.back() = loose->zephanId;
    tool()->setSelection(ids);
    EXPECT_TRUE(toolBridge->lastPanelFields().empty());
}

TEST_F(SketchToolTest, ExtendingACurveFromItsEndIsOneUndoStep) {
    open(5);
    click(0, 0);
    click(0.005, 0.003);
    click(0.01, 0);
    doubleClick(0.01, 0);
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 1u);
    const ZephanId old = sketch()->geometries[0]->zephanId;

    drag({0.01, 0}, {0.015, 0.004});
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 1u);
    auto extended = std::dynamic_pointer_cast<Nurbs2D>(sketch()->geometries[0]);
    ASSERT_TRUE(extended);
    EXPECT_NE(extended->zephanId, old);
    EXPECT_EQ(extended->interpolationPoints.size(), 4u);
    EXPECT_TRUE(sketch()->hiddenGeometryIds.empty());

    engine().undo();
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 1u);
    EXPECT_EQ(sketch()->geometries[0]->zephanId, old);
    EXPECT_EQ(selected(), (std::vector<ZephanId>{old}));
    // Back in view and in the snapping.
    EXPECT_TRUE(sketch()->hiddenGeometryIds.empty());
    EXPECT_TRUE(std::any_of(sketch()->keyPoints.begin(), sketch()->keyPoints.end(),
                            [&](SketchKeyPoint const& k) { return k.geometryId == old; }));

    // A drag from the end released where it began makes nothing and shows the curve again.
    drag({0.01, 0}, {0.01, 0});
    settle();
    EXPECT_EQ(sketch()->geometries.size(), 1u);
    EXPECT_TRUE(sketch()->hiddenGeometryIds.empty());
}

TEST_F(SketchToolTest, SubModeCodes) {
    open(1);
    auto drawing = tool()->currentSubMode;
    tool()->setSelection({ZephanId{ZephanId::Type::SketchGeometry, sketch()->zephanId.elementId, 9}});
    engine().setSubMode(3);
    EXPECT_NE(tool()->currentSubMode, drawing);
    EXPECT_TRUE(tool()->selection.empty());

    tool()->setSelection({ZephanId{ZephanId::Type::SketchGeometry, sketch()->zephanId.elementId, 9}});
    auto current = tool()->currentSubMode;
    engine().setSubMode(11);
    EXPECT_EQ(engine().inputSubMode, 11);
    EXPECT_EQ(tool()->currentSubMode, current);
    EXPECT_EQ(tool()->selection.size(), 1u);
    engine().setSubMode(10);
    EXPECT_EQ(tool()->selection.size(), 1u);

    for (InputSubmode code : {0, 8, 12, 15, -1}) {
        SCOPED_TRACE(code);
        open(1);
        auto sketchTool = tool();
        ASSERT_TRUE(sketchTool);
        EXPECT_EQ(sketchTool->setSubMode(code), 0);
        EXPECT_EQ(engine().inputMode, 0);
        EXPECT_FALSE(sketchTool->currentSubMode);
    }
}

TEST_F(SketchToolTest, KeepingTheSubModeWithNoneYetOpensTheDefaultOne) {
    auto s = std::make_shared<SketchElement>();
    s->workplane = std::make_shared<Workplane>(double3{0, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0});
    auto created = std::static_pointer_cast<SketchInputManager>(SketchInputManager::createForSketch(s, 0));
    EXPECT_EQ(created->setSubMode(11), 14);
    ASSERT_TRUE(created->currentSubMode);
    EXPECT_EQ(created->currentSubMode->pickMask, 35);
}

TEST_F(SketchToolTest, EscapeReturnAndDelete) {
    open(4);
    click(0, 0);
    key(InputKey::Escape);  // one point makes no rectangle
    EXPECT_EQ(engine().inputSubMode, 14);
    EXPECT_EQ(engine().inputMode, 1);
    settle();
    EXPECT_TRUE(sketch()->geometries.empty());

    engine().setSubMode(4);
    click(0, 0);
    click(0.003, 0.003);
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 4u);
    key(InputKey::Delete);  // erases the selected rectangle and keeps drawing
    settle();
    EXPECT_TRUE(sketch()->geometries.empty());
    EXPECT_EQ(engine().inputSubMode, 4);
    engine().undo();
    settle();
    EXPECT_EQ(sortedTopologyIds(), (std::vector<uint32_t>{1, 2, 3, 4}));

    key(InputKey::Return);  // drawing ignores return
    EXPECT_EQ(engine().inputSubMode, 4);
    key(InputKey::Escape);
    EXPECT_EQ(engine().inputSubMode, 14);
    key(InputKey::Return);
    EXPECT_EQ(engine().inputSubMode, 14);
    EXPECT_EQ(engine().inputMode, 1);
    key(InputKey::Escape);  // the default sub-mode leaves the sketch tool
    EXPECT_EQ(engine().inputMode, 0);
    EXPECT_EQ(engine().inputSubMode, 14);
    EXPECT_EQ(bridge->callsStartingWith("setInputSubMode").back(), "setInputSubMode 14");
    EXPECT_FALSE(sketch());
    // An unknown code asked together with the mode ends in the default tool as well.
    engine().setInputModeAndSubMode(1, 8);
    EXPECT_EQ(engine().inputMode, 0);
    EXPECT_EQ(engine().inputSubMode, 14);
}

TEST_F(SketchToolTest, ErasingARegionErasesItsCurvesAndUndoPutsThemBack) {
    open(4);
    click(0, 0);
    click(0.004, 0.003);
    settle();
    ASSERT_EQ(sketch()->contours.size(), 1u);
    const ZephanId region = sketch()->contours[0].id;
    InputSubModeManager::eraseElements(sketch(), {region}, tool());
    settle();
    EXPECT_TRUE(sketch()->geometries.empty());
    engine().undo();
    settle();
    EXPECT_EQ(sortedTopologyIds(), (std::vector<uint32_t>{1, 2, 3, 4}));
    // An empty list is still one (empty) command.
    const auto before = engine().undoManager->doneCount();
    InputSubModeManager::eraseElements(sketch(), {}, tool());
    settle();
    EXPECT_EQ(engine().undoManager->doneCount(), before + 1);
    EXPECT_EQ(sketch()->geometries.size(), 4u);
}

TEST_F(SketchToolTest, ACommitStillLandsWhenTheToolIsGoneBeforeItRuns) {
    open(4);
    auto s = sketch();
    click(0, 0);
    click(0.002, 0.002);
    engine().setInputModeAndSubMode(0, 14);
    EXPECT_FALSE(tool());
    settle();
    EXPECT_EQ(s->geometries.size(), 4u);
}

TEST_F(SketchToolTest, ClicksOnNothingClearTheSelectionAndShiftToggles) {
    open(4);
    click(0, 0);
    click(0.004, 0.004);
    settle();
    engine().setSubMode(14);
    click(0.002, 0);  // on the bottom edge
    ASSERT_EQ(selected().size(), 1u);
    const ZephanId bottom = selected()[0];
    click(0, 0.002, TouchEvent::Shift);  // add the left edge
    EXPECT_EQ(selected().size(), 2u);
    click(0.002, 0, TouchEvent::Shift);  // and take the bottom one out again
    ASSERT_EQ(selected().size(), 1u);
    EXPECT_NE(selected()[0], bottom);
    click(0.02, 0.02);
    EXPECT_TRUE(selected().empty());
}

TEST_F(SketchToolTest, AClickOnADimensionLabelOpensTheKeypadThere) {
    const auto middle = circleAndTheMiddleOfItsLabel();
    ASSERT_TRUE(middle);
    auto sub = tool()->currentSubMode;
    auto field = sub->selectionValueFields().at(0);
    const double2 centre = field.position + *middle;  // the diameter label runs along x
    click(centre.x, centre.y);
    EXPECT_EQ(toolBridge->keypads, (std::vector<int64_t>{33}));
    EXPECT_NEAR(toolBridge->positions[33].x, field.position.x, 1e-6);
    EXPECT_NEAR(toolBridge->positions[33].y, field.position.y, 1e-6);
    // Nothing was placed: the next two clicks away from the label draw a new circle.
    click(0.1, 0.1);
    click(0.105, 0.1);
    settle();
    EXPECT_EQ(sketch()->geometries.size(), 2u);
}

// A label takes a click only where its glyphs are drawn: a glyph's quad reaches past
// its ink by half the font's distance range, and a click there places a point.
TEST_F(SketchToolTest, ALabelTakesClicksOnlyWhereItIsDrawn) {
    showLabels();
    auto const& atlas = engine().font->definition().atlas;
    const float padding = float(atlas.distanceRange) / 2 / atlas.size;
    struct Case {
        const char* name;
        float pastTheInk;  // in layout units, from the ink's right edge
        bool opensKeypad;
    };
    const Case cases[] = {
        {"on the last glyph's ink", -padding / 2, true},
        {"past the ink, inside the glyph's quad", padding / 2, false},
    };
    open(3);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = sketch()->geometries.size();
        click(0.2 * double(before), 0);
        click(0.2 * double(before) + 0.02, 0);
        settle();
        ASSERT_EQ(sketch()->geometries.size(), before + 1);
        // The diameter label of the circle just drawn, as the view shows it.
        auto const& text = *document()->temporaryDrawables->geometry->meshTextVertices;
        ASSERT_FALSE(text.empty());
        float right = -1e9f, low = 1e9f, high = -1e9f;
        for (MeshTextVertex const& v : text) {
            right = std::max(right, v.position.x);
            low = std::min(low, v.position.y);
            high = std::max(high, v.position.y);
        }
        const float4 at = text.front().transformation * float4(right - padding + c.pastTheInk, (low + high) / 2, 0, 1);
        toolBridge->keypads.clear();
        click(at.x, at.y);
        EXPECT_EQ(!toolBridge->keypads.empty(), c.opensKeypad);
        if (!c.opensKeypad) {
            click(at.x + 0.01, at.y);
            settle();
            EXPECT_EQ(sketch()->geometries.size(), before + 2) << "the click past the ink began a circle";
        }
    }
}

// The circle just drawn becomes the selection while the next shape is already begun:
// its label is not drawn then, and a click where it was places the next point.
TEST_F(SketchToolTest, ALabelNoLongerDrawnTakesNoClick) {
    const auto middle = circleAndTheMiddleOfItsLabel();
    ASSERT_TRUE(middle);
    const double2 onLabel = *middle;
    auto sub = tool()->currentSubMode;
    // The second circle, and the first point of a third before the second's commit ran.
    click(0.5, 0);
    click(0.52, 0);
    click(1, 0);
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 2u);
    auto field = sub->selectionValueFields();
    ASSERT_EQ(field.size(), 1u) << "the second circle is the selection";
    toolBridge->keypads.clear();
    click(field[0].position.x + onLabel.x, field[0].position.y + onLabel.y);
    EXPECT_TRUE(toolBridge->keypads.empty());
    settle();
    EXPECT_EQ(sketch()->geometries.size(), 3u) << "the click ended the third circle";
}

TEST_F(SketchToolTest, ConstructionOptionShapesThePreviewAndTheNextCurve) {
    open(4);
    EXPECT_EQ(bridge->callsStartingWith("showOptionsIcons").back(), "showOptionsIcons 1");
    engine().updateOption(28);
    click(0, 0);
    move(0.003, 0.002);
    auto const& preview = *document()->temporaryDrawables->geometry->drawablePolylines;
    ASSERT_FALSE(preview.empty());
    EXPECT_TRUE(std::any_of(preview.begin(), preview.end(),
                            [](DrawablePolyline const& p) { return p.style == DrawablePolyline::Construction; }));
    click(0.003, 0.002);
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 4u);
    for (auto const& c : sketch()->geometries) EXPECT_TRUE(c->isConstruction);
    // Construction curves bound no region.
    EXPECT_TRUE(sketch()->contours.empty() || sketch()->contours[0].triangles.empty());
}

TEST_F(SketchToolTest, ASelectedPlaneGetsTheSketchAndIsHidden) {
    auto plane = std::make_shared<PlaneElement>(Workplane::fromOriginAndNormal({0, 0, 0.02}, {0, 1, 0}));
    plane->visibility = Element::Visible;
    document()->append(plane);
    engine().selection->select(plane->zephanId, false);
    open(14);
    auto s = sketch();
    ASSERT_TRUE(s && s->workplane);
    EXPECT_TRUE(s->workplane->isSame(*plane->workplane));
    EXPECT_FALSE(plane->isVisible());
    EXPECT_TRUE(engine().selection->empty());
    EXPECT_EQ(tool()->faceTag, 0);
    EXPECT_EQ(document()->elements.back(), s);

    // The same plane again: the last element is its sketch, which is reused.
    s->addGeometry(s->assignId(std::make_shared<Segment2D>(double2{0, 0}, double2{0.002, 0})));
    engine().setInputModeAndSubMode(0, 14);
    engine().selection->select(plane->zephanId, false);
    open(14);
    EXPECT_EQ(sketch(), s);
    EXPECT_EQ(document()->elements.size(), 2u);

    // One selected sketch is edited as it is, its selection kept.
    engine().setInputModeAndSubMode(0, 14);
    engine().selection->select(s->zephanId, false);
    open(14);
    EXPECT_EQ(sketch(), s);
    EXPECT_EQ(engine().selection->ids(), (std::vector<ZephanId>{s->zephanId}));
}

TEST_F(SketchToolTest, ASelectedFaceGivesItsBoundaryToTheSketch) {
    engine().kernel = std::make_shared<KernelServices>();
    double corner[3] = {0, 0, 0}, size[3] = {0.02, 0.01, 0.005};
    int body = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
    auto element = std::make_shared<ParasolidBodyElement>(body);
    element->visibility = Element::Visible;
    document()->append(element);
    std::optional<int> top;
    for (int face : parasolid::bodyFaces(body))
        if (auto plane = parasolid::getPlanarFaceWorkplane(uint32_t(face)))
            if (std::abs(plane->origin.z - 0.005) < 1e-9 && plane->normal.z > 0.5) top = face;
    ASSERT_TRUE(top);
    engine().selection->select({ZephanId::Type::Face, element->zephanId.elementId, uint32_t(*top)}, false);
    open(4);
    ASSERT_TRUE(tool());
    EXPECT_EQ(tool()->faceTag, *top);
    EXPECT_TRUE(element->isVisible());
    ASSERT_EQ(sketch()->geometries.size(), 4u);
    EXPECT_NEAR(sketch()->workplane->origin.z, 0.005, 1e-9);
    // Draw on it: a rectangle inside the face makes a second region.
    click(0.002, 0.002);
    click(0.006, 0.004);
    settle();
    EXPECT_EQ(sketch()->geometries.size(), 8u);

    // Opened on the same face again, the sketch is reused without a second boundary.
    auto first = sketch();
    const std::size_t logged = store->log.size();
    engine().setInputModeAndSubMode(0, 14);
    engine().selection->select({ZephanId::Type::Face, element->zephanId.elementId, uint32_t(*top)}, false);
    open(4);
    EXPECT_EQ(sketch(), first);
    EXPECT_EQ(sketch()->geometries.size(), 8u);
    const std::string update = "update " + first->zephanId.toStorageKey();
    EXPECT_NE(std::find(store->log.begin() + long(logged), store->log.end(), update), store->log.end());
}

TEST_F(SketchToolTest, TheSelectionDecidesWhichDimensionsAreShown) {
    open(14);
    auto s = sketch();
    auto add = [&](std::shared_ptr<Geometry2D> curve) {
        s->addGeometry(s->assignId(curve));
        return curve->zephanId;
    };
    const ZephanId segment = add(std::make_shared<Segment2D>(double2{0, 0}, double2{0.002, 0}));
    const ZephanId arc = add(std::make_shared<Arc2D>(double2{0, 0}, 0.001, double2{0.001, 0}, double2{0, 0.001}));
    const ZephanId ellipse = add(std::make_shared<Ellipse2D>(double2{0.01, 0}, 0.004, 0.002, 0.3));
    const ZephanId circle = add(std::make_shared<Circle2D>(double2{0.02, 0}, 0.001));
    // Four sides of a rectangle whose first and third start on the same corner.
    const ZephanId s1 = add(std::make_shared<Segment2D>(double2{0, 0.01}, double2{0.002, 0.01}));
    const ZephanId s2 = add(std::make_shared<Segment2D>(double2{0.002, 0.01}, double2{0.002, 0.011}));
    const ZephanId s3 = add(std::make_shared<Segment2D>(double2{0, 0.01}, double2{0, 0.011}));
    const ZephanId s4 = add(std::make_shared<Segment2D>(double2{0, 0.011}, double2{0.002, 0.011}));
    struct Case {
        std::vector<ZephanId> selection;
        std::vector<int64_t> fields;
    };
    const Case cases[] = {
        {{segment}, {29}},
        {{arc}, {37, 36}},
        {{ellipse}, {34, 35}},
        {{circle}, {33}},
        {{segment, circle}, {}},
        {{s1, s2, s3, s4}, {}},
        {{{ZephanId::Type::SketchGeometry, s->zephanId.elementId, 999}}, {}},
    };
    for (Case const& c : cases) {
        tool()->setSelection(c.selection);
        EXPECT_EQ(toolBridge->lastPanelFields(), c.fields);
    }
    tool()->setSelection({ellipse});
    auto fields = tool()->currentSubMode->selectionValueFields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_NEAR(fields[0].value, 0.004, 1e-12);
    EXPECT_NEAR(fields[1].value, 0.002, 1e-12);
    tool()->setSelection({arc});
    fields = tool()->currentSubMode->selectionValueFields();
    EXPECT_NEAR(fields[0].value, 0.001, 1e-12);
    EXPECT_NEAR(fields[1].value, std::numbers::pi / 2, 1e-9);
}

TEST_F(SketchToolTest, HoverHighlightsCurvesAndFindsKeyPointsToDrag) {
    open(4);
    click(0, 0);
    click(0.004, 0.004);
    settle();
    engine().setSubMode(14);
    auto sub = tool()->currentSubMode;
    bridge->clear();
    move(0.001, 0);  // on the bottom edge, away from its ends and middle
    ASSERT_EQ(sub->hoveredPicks.size(), 1u);
    EXPECT_EQ(sub->highlightedIds, (std::vector<ZephanId>{sub->hoveredPicks[0].zephanId}));
    EXPECT_FALSE(sub->dragKeyPoint);
    // On a corner with nothing selected: a key point to drag, and no hovered picks.
    move(0.004, 0.004);
    ASSERT_TRUE(sub->dragKeyPoint);
    EXPECT_EQ(sub->dragKeyPoint->point, (double2{0.004, 0.004}));
    EXPECT_TRUE(sub->hoveredPicks.empty());
    EXPECT_EQ(sub->highlightedIds.size(), 2u);
    // Away from everything the highlight goes.
    move(0.02, 0.02);
    EXPECT_TRUE(sub->highlightedIds.empty());
    EXPECT_FALSE(sub->dragKeyPoint);
}

TEST_F(SketchToolTest, ToggleTwiceKeepsMembershipAndAnEmptyToggleSendsNothing) {
    open(14);
    const ZephanId a{ZephanId::Type::SketchGeometry, sketch()->zephanId.elementId, 1};
    tool()->toggleSelection({a, a});
    EXPECT_TRUE(tool()->selection.empty());
    tool()->toggleSelection({a});
    EXPECT_EQ(tool()->selection.size(), 1u);
    const auto sent = toolBridge->selections.size();
    tool()->toggleSelection({});
    EXPECT_EQ(toolBridge->selections.size(), sent);
    EXPECT_EQ(tool()->selection.size(), 1u);
}

TEST_F(SketchToolTest, ATypedArcRadiusPullsTheChordInAndHoldsUntilTheThirdClick) {
    open(2);
    click(0, 0);
    click(0.005, 0);
    move(0.001, 0.002);
    EXPECT_EQ(toolBridge->lastPanelFields(), (std::vector<int64_t>{37, 36}));
    type(37, 0.001);
    move(0.0012, 0.0021);
    click(0.001, 0.002);
    settle();
    ASSERT_EQ(sketch()->geometries.size(), 1u);
    auto arc = std::dynamic_pointer_cast<Arc2D>(sketch()->geometries[0]);
    ASSERT_TRUE(arc);
    EXPECT_NEAR(arc->radius, 0.001, 1e-12);
    EXPECT_NEAR(arc->center.x, 0.001, 1e-9);
    EXPECT_NEAR(arc->center.y, 0, 1e-9);
    // The half circle above the chord, where the third point was.
    EXPECT_GT(arc->pointAt(0.5)->y, 0);
}
