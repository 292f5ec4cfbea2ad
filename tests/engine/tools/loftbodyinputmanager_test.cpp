// The loft tool through the engine: two circles on parallel planes lofted in either
// order, profiles of different vertex counts, selections of the wrong count, profiles
// that cannot be paired, and a commit the kernel refuses.
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/tools/loftbodyinputmanager.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "tests/support/occtreference.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace zp {
namespace {

namespace occt = ::test::occt;
constexpr double kPi = std::numbers::pi;

// A circle of 10 mm radius over 20 mm.
constexpr double kLoftedVolume = std::numbers::pi * 1e-4 * 0.02;

// Keeps the sketch beside the id of its contour because the tests select by contour but check
// visibility on the sketch.
struct Section {
    std::shared_ptr<SketchElement> sketch;
    ZephanId contour;
};

// Drives the loft tool through the engine instead of constructing it. The sections have to be
// added before start(), which selects them, records the bodies already present and enters the loft
// mode. confirm() then commits, and newBodies() compares the partition with that record.
class LoftToolTest : public test::ToolFixture {
protected:
    // A sketch on the plane z = height holding one closed shape.
    Section addSection(double height, std::vector<std::shared_ptr<Geometry2D>> const& curves) {
        // The axes are those of the model, so a sketch point (x, y) lies at (x, y, height) and
        // sections at different heights are parallel.
        auto sketch = makeSketchElement(
            std::make_shared<Workplane>(Workplane::fromAxes({0, 0, height}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1})));
        for (auto const& curve : curves) sketch->addGeometry(sketch->assignId(curve));
        addElement(sketch);
        EXPECT_EQ(sketch->contours.size(), 1u);
        // An empty id stands in when no contour was found, since front() on an empty vector is
        // undefined and the check above does not stop the function.
        return {sketch, sketch->contours.empty() ? ZephanId{} : sketch->contours.front().id};
    }
    // The default radius is the one kLoftedVolume is worked out for: pi * 0.01² * 0.02, about
    // 6.28e-6 cubic metres.
    Section addCircle(double height, double radius = 0.01) {
        return addSection(height, {std::make_shared<Circle2D>(double2{0, 0}, radius)});
    }
    Section addPolygon(double height, std::vector<double2> const& corners) {
        std::vector<std::shared_ptr<Geometry2D>> sides;
        // The modulo closes the outline: with four corners the last side runs from corner 3 back
        // to corner 0.
        for (size_t i = 0; i < corners.size(); ++i)
            sides.push_back(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % corners.size()]));
        return addSection(height, sides);
    }
    // The order of ids matters, because the sketch of the last one is the one a commit hides.
    void start(std::vector<ZephanId> const& ids) {
        engine().selection->clear();
        for (auto const& id : ids) engine().selection->select(id, true);
        // Taken before the mode is entered, so a body left behind by the tool's trial would count
        // as new.
        startBodies = partitionBodies();
        // Cleared before the tool starts, so errors() reports what this start and the later
        // confirm cause, not what building the sketches or an earlier case did.
        bridge->clear();
        engine().setInputModeAndSubMode(input_mode::Loft, 14);
        drainMainQueue();
        tool = std::dynamic_pointer_cast<LoftBodyInputManager>(engine().inputManager);
        ASSERT_TRUE(tool);
    }
    void confirm() {
        // Work the commit posts to the main queue has to run before the caller looks at bodies,
        // sketches or the undo count.
        engine().confirm();
        drainMainQueue();
    }
    // Compares body tags only, so a start body that was changed but kept its tag would not show up
    // here.
    std::vector<int> newBodies() const {
        std::vector<int> added;
        for (int body : partitionBodies())
            if (std::find(startBodies.begin(), startBodies.end(), body) == startBodies.end()) added.push_back(body);
        return added;
    }
    // The opening quote is part of the prefix, so only calls that carry a quoted message are
    // counted.
    std::vector<std::string> errors() const { return bridge->callsStartingWith("setUIErrorMessage \""); }

    std::shared_ptr<LoftBodyInputManager> tool;
    std::vector<int> startBodies;
};

TEST_F(LoftToolTest, TwoCirclesLoftInEitherOrderAndHideTheLastSectionsSketch) {
    // Both cases share these two sketches, so each pass must leave them visible and without a loft
    // for the next.
    const Section bottom = addCircle(0), top = addCircle(0.02);
    struct Case {
        const char* what;
        Section first, last;
    } cases[] = {{"bottom first", bottom, top}, {"top first", top, bottom}};
    for (auto const& c : cases) {
        start({c.first.contour, c.last.contour});
        EXPECT_EQ(tool->selectionFilter.bits, 0x03) << c.what;
        EXPECT_TRUE(tool->clickCommits) << c.what;
        // The trial draws a profile arrow each and the start link, and leaves nothing behind.
        EXPECT_GE(bridge->temporary.polylines.size(), 3u) << c.what;
        // The trial must not leave a body in the partition; only confirm() may add one.
        EXPECT_TRUE(newBodies().empty()) << c.what;
        EXPECT_TRUE(errors().empty()) << c.what;

        confirm();
        EXPECT_EQ(engine().undoManager->size(), 1u) << c.what;
        auto added = newBodies();
        ASSERT_EQ(added.size(), 1u) << c.what;
        EXPECT_NEAR(volume(added[0]), kLoftedVolume, kLoftedVolume * 1e-6) << c.what;
        // Halfway between the planes at 0 and 0.02, whichever circle was picked first.
        EXPECT_NEAR(centre(added[0]).z, 0.01, 1e-9) << c.what;
        // What counts is the order of selection, not height: the first case hides the top sketch,
        // the second the bottom one.
        EXPECT_FALSE(c.last.sketch->isVisible()) << c.what;
        EXPECT_TRUE(c.first.sketch->isVisible()) << c.what;
        EXPECT_TRUE(bridge->temporary.polylines.empty()) << c.what;

        // The second round undoes a body that came from a redo rather than from the commit itself.
        for (int round = 0; round < 2; ++round) {
            engine().undo();
            drainMainQueue();
            EXPECT_TRUE(newBodies().empty()) << c.what;
            EXPECT_TRUE(c.last.sketch->isVisible()) << c.what;
            engine().redo();
            drainMainQueue();
            // Looked up again instead of reusing the tag from the commit, so the check does not
            // depend on a redo giving the same tag.
            added = newBodies();
            ASSERT_EQ(added.size(), 1u) << c.what;
            EXPECT_NEAR(volume(added[0]), kLoftedVolume, kLoftedVolume * 1e-6) << c.what;
            EXPECT_FALSE(c.last.sketch->isVisible()) << c.what;
        }
        // Back to two visible sketches and no loft; the next commit drops this one's redo.
        engine().undo();
        drainMainQueue();
    }
}

TEST_F(LoftToolTest, OtherThanTwoSectionsLoftNothing) {
    const Section a = addCircle(0), b = addCircle(0.02), c = addCircle(0.04);
    struct Case {
        const char* what;
        std::vector<ZephanId> selected;
    } cases[] = {{"one", {a.contour}}, {"three", {a.contour, b.contour, c.contour}}};
    for (auto const& k : cases) {
        start(k.selected);
        // Clicks go on selecting.
        EXPECT_FALSE(tool->clickCommits) << k.what;
        EXPECT_TRUE(bridge->temporary.polylines.empty()) << k.what;
        confirm();
        // Confirming with the wrong number of sections is a quiet no-op: no undo step, no body and
        // no error message.
        EXPECT_EQ(engine().undoManager->size(), 0u) << k.what;
        EXPECT_TRUE(newBodies().empty()) << k.what;
        EXPECT_TRUE(errors().empty()) << k.what;
        for (auto const& s : {a, b, c}) EXPECT_TRUE(s.sketch->isVisible()) << k.what;
    }
}

// Profiles of different vertex counts: the closed one gets a start where its circle
// starts, the other the corner nearest it; the loft is OCCT's own of the same outlines.
TEST_F(LoftToolTest, ProfilesOfDifferentVertexCountsLoftAsOcctLoftsThem) {
    // Corner k lies at the angle from + 2 pi k / n, counter-clockwise. The triangle, from pi / 2,
    // starts at (0, 0.01); the hexagon, from 0, starts at (0.01, 0).
    auto corners = [](int n, double radius, double from) {
        std::vector<double2> out;
        for (int k = 0; k < n; ++k)
            out.push_back({radius * std::cos(from + 2 * kPi * k / n), radius * std::sin(from + 2 * kPi * k / n)});
        return out;
    };
    // Keeps the order of the points, so the first one given is also the first corner of the OCCT
    // wire.
    auto at = [](std::vector<double2> const& points, double z) {
        std::vector<occt::Point> out;
        for (double2 p : points) out.push_back({p.x, p.y, z});
        return out;
    };
    const std::vector<double2> square = {{-0.01, -0.01}, {0.01, -0.01}, {0.01, 0.01}, {-0.01, 0.01}};
    const std::vector<double2> triangle = corners(3, 0.01, kPi / 2), hexagon = corners(6, 0.01, 0);
    struct Case {
        const char* what;
        // Functions rather than finished sections, so that a case's sketches enter the document
        // only when its turn comes.
        std::function<Section()> low, high;
        TopoDS_Wire occtLow, occtHigh;
    } cases[] = {
        {"a circle of 10 mm to a 20 mm square", [&] { return addCircle(0); }, [&] { return addPolygon(0.02, square); },
         occt::circle({0, 0, 0}, 0.01), occt::polygon(at(square, 0.02))},
        // The square starts at its corner by the circle's start, (10, -10) or (10, 10) alike.
        {"the square below the circle", [&] { return addPolygon(0, square); }, [&] { return addCircle(0.02); },
         occt::polygon(at({square[1], square[2], square[3], square[0]}, 0)), occt::circle({0, 0, 0.02}, 0.01)},
        {"a triangle to a hexagon", [&] { return addPolygon(0, triangle); }, [&] { return addPolygon(0.02, hexagon); },
         occt::polygon(at(triangle, 0)), occt::polygon(at(hexagon, 0.02))},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TopoDS_Shape> reference = occt::loft({c.occtLow, c.occtHigh});
        ASSERT_TRUE(reference);
        ASSERT_TRUE(occt::valid(*reference));
        const double expected = occt::volume(*reference);
        const Section low = c.low(), high = c.high();
        // The lower section goes first in each case, which makes the upper sketch the one to be
        // hidden.
        start({low.contour, high.contour});
        EXPECT_TRUE(errors().empty());
        EXPECT_GE(bridge->temporary.polylines.size(), 3u) << "two arrows and the start link";
        confirm();
        // Stays at 1 in each pass, because the step of the case before was undone and the new
        // commit replaces it.
        EXPECT_EQ(engine().undoManager->size(), 1u);
        const auto added = newBodies();
        ASSERT_EQ(added.size(), 1u);
        EXPECT_NEAR(volume(added[0]), expected, 1e-6 * expected);
        EXPECT_FALSE(high.sketch->isVisible());
        engine().undo();
        drainMainQueue();
        EXPECT_TRUE(newBodies().empty());
    }
}

// Two flat triangles at right angles have no sides near parallel to pair.
TEST_F(LoftToolTest, ProfilesWithoutNearlyParallelSidesCannotBePaired) {
    // The long side runs along x and the two short ones lean about 5.7 degrees from it. The other
    // triangle is this one turned by 90 degrees, so no two sides of the pair come closer in
    // direction than about 79 degrees.
    const Section along = addPolygon(0, {{-0.01, 0}, {0.01, 0}, {0, 0.001}});
    const Section across = addPolygon(0.02, {{0, -0.01}, {0, 0.01}, {-0.001, 0}});
    start({along.contour, across.contour});
    // The trial already reports the failure, before anything is confirmed.
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "setUIErrorMessage \"Modelling operation impossible\"");
    EXPECT_TRUE(newBodies().empty());
    confirm();
    // Confirming still ends the tool, although there was nothing to commit.
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(newBodies().empty());
    EXPECT_TRUE(along.sketch->isVisible());
    EXPECT_TRUE(across.sketch->isVisible());
}

TEST_F(LoftToolTest, AFailedCommitChangesNothing) {
    const Section bottom = addCircle(0), top = addCircle(0.02);
    start({bottom.contour, top.contour});
    // Set only after start(), so that the trial succeeds and the refusal hits the commit.
    failNextKernelCall();
    confirm();
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(newBodies().empty());
    // This is the last section, whose sketch a successful commit would have hidden.
    EXPECT_TRUE(top.sketch->isVisible());
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors().back(), "setUIErrorMessage \"Modelling operation impossible\"");
    // The arrows and the start link drawn by the trial must go even when the commit fails.
    EXPECT_TRUE(bridge->temporary.polylines.empty());
}

}  // namespace
}  // namespace zp
