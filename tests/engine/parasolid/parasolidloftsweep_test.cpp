// Lofts through two sketch profiles and sweeps along sketch paths: valid untwisted
// solids, the temporary sheets and wires gone, guides drawn into the tool's drawable,
// refused input and input that asks for nothing.
#include "engine/element.h"
#include "engine/engine.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/tools/selectionresults.h"
#include "kernel/pk.h"
#include "tests/support/kernelenginefixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zp {
namespace {

constexpr double kPi = std::numbers::pi;

// Fixture for building lofts and sweeps in the running kernel. The helpers make profiles and
// workplanes, and a test lists the partition's bodies before a call and hands that list to
// madeSince, which finds what the call added. Lengths are in metres, so 0.01 is 10 mm.
class LoftSweepTest : public test::KernelEngineFixture {
protected:
    static std::shared_ptr<Workplane> plane(double3 origin, double3 xAxis, double3 normal) {
        return std::make_shared<Workplane>(Workplane::fromOriginXAxisAndNormal(origin, xAxis, normal));
    }
    // A workplane parallel to the xy plane at height z, with its axes along x and y, so profiles
    // on two levels share the same coordinates and are not turned against each other.
    static std::shared_ptr<Workplane> level(double z) { return plane({0, 0, z}, {1, 0, 0}, {0, 0, 1}); }
    // Joins the corners in the given order and closes the outline: the modulo takes the last
    // corner back to the first. With four corners, the segment for i = 3 runs from corner 3 to
    // corner 0.
    static Contour polygon(std::vector<double2> corners) {
        Contour contour;
        for (size_t i = 0; i < corners.size(); ++i)
            contour.addCurve(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % corners.size()]));
        return contour;
    }
    // A square centred on the origin, where half is half the side length and angle turns it
    // counter-clockwise in radians. The corners lie on a circle of radius half * sqrt(2), starting
    // 45 degrees past angle. With half 0.005 and angle 0 the first corner is (0.005, 0.005), and
    // the area is 1e-4.
    static Contour square(double half, double angle) {
        std::vector<double2> corners;
        for (int k = 0; k < 4; ++k) {
            const double a = angle + kPi / 4 + k * kPi / 2, r = half * std::sqrt(2.0);
            corners.push_back({r * std::cos(a), r * std::sin(a)});
        }
        return polygon(corners);
    }
    // A disc around the origin, or a ring when hole is above zero: the hole is added as a second
    // loop inside the first. The default of 0 leaves the disc whole.
    static Contour circle(double radius, double hole = 0) {
        Contour contour;
        contour.addCurve(std::make_shared<Circle2D>(double2{0, 0}, radius));
        if (hole > 0) contour.addLoop({std::make_shared<Circle2D>(double2{0, 0}, hole)});
        return contour;
    }
    // Tags of the bodies now in the engine's partition. The kernel allocates the array, so it is
    // copied into the vector before being freed.
    static std::vector<int> bodies() {
        int n = 0, *tags = nullptr;
        EXPECT_EQ(PK_PARTITION_ask_bodies(Engine::shared().parasolid.partition, &n, &tags), 0);
        std::vector<int> out(tags, tags + n);
        PK_MEMORY_free(tags);
        return out;
    }
    // The one body made since `before`, checked valid; 0 when there is not exactly one.
    static int madeSince(std::vector<int> const& before) {
        // A sheet or wire left behind by the operation counts here too. It makes the list longer
        // than one, and the caller then gets 0, which its ASSERT_NE reports.
        std::vector<int> made;
        for (int b : bodies())
            if (std::find(before.begin(), before.end(), b) == before.end()) made.push_back(b);
        if (made.size() != 1) return 0;
        int n = 0;
        pkx::Fault* faults = nullptr;
        // These checks are EXPECT and not ASSERT because GoogleTest's fatal assertions need a
        // function returning void. A faulty body is therefore still returned, and the test goes on
        // to measure it.
        EXPECT_EQ(PK_BODY_check(made[0], nullptr, &n, &faults), 0);
        PK_MEMORY_free(faults);
        EXPECT_EQ(n, 0) << "the new body fails its check";
        int type = 0;
        EXPECT_EQ(PK_BODY_ask_type(made[0], &type), 0);
        EXPECT_EQ(type, PK_BODY_type_solid_c);
        return made[0];
    }
    // Uses density 1 and reads the amount, which is the volume for a solid body. The centre of
    // gravity in c is not used.
    static double volume(int body) {
        double v = 0, c[3];
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &v, nullptr, c, nullptr, nullptr), 0);
        return v;
    }
    // Builds the two parallel lists the loft reads: workplane i, at height z of pair i, carries
    // contour i. The number of pairs is left open so that tests can also pass one or three.
    static std::shared_ptr<ContourAndWorkplanes> loftInput(std::vector<std::pair<Contour, double>> profiles) {
        auto input = std::make_shared<ContourAndWorkplanes>();
        for (auto const& [contour, z] : profiles) {
            input->contours.push_back(contour);
            input->workplanes.push_back(level(z));
        }
        return input;
    }
    // GoogleTest builds a new fixture for each test, so the drawable starts fresh there but is
    // shared by the cases within one test.
    std::shared_ptr<AtomicDrawableGeometry> preview = std::make_shared<AtomicDrawableGeometry>();
};

// The volume is what reveals a twist, since a twisted loft could still pass the body check. For
// the turned square the expected value is (2 + 0.866) / 3 * 3e-6, about 2.87e-6, with a tolerance
// of 1% of the straight prism's 3e-6, far less than the loss a wrong pairing of corners would
// cause.
TEST_F(LoftSweepTest, LoftsOfMatchingProfilesAreValidAndUntwisted) {
    struct Case {
        const char* what;
        Contour low, high;
        double volume, tolerance;
    } cases[] = {
        {"two circles", circle(0.01), circle(0.01), kPi * 1e-4 * 0.03, 1e-10},
        // Corners joined straight to the corners turned 30 degrees keep a square section
        // of mean area (2 + cos 30) / 3 of the ends'; a twist by 120 degrees would halve it.
        {"a square to itself turned 30 degrees", square(0.005, 0), square(0.005, kPi / 6),
         (2 + std::cos(kPi / 6)) / 3 * 1e-4 * 0.03, 0.01e-4 * 0.03},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew in each pass, because the loft of the previous case is still in the partition
        // and would otherwise count as a second new body.
        const std::vector<int> before = bodies();
        auto error = ParasolidBodyElement::createLoftedBody(loftInput({{c.low, 0}, {c.high, 0.03}}), preview);
        ASSERT_FALSE(error) << *error;
        const int loft = madeSince(before);
        ASSERT_NE(loft, 0) << "one new body and no profile sheet left";
        EXPECT_NEAR(volume(loft), c.volume, c.tolerance);
        // The lock ends with the loop body, before the next case draws into the same preview.
        std::lock_guard lock(preview->mutex);
        EXPECT_GE(preview->geometry->drawablePolylines->size(), 3u) << "two arrows and a link";
    }
}

TEST_F(LoftSweepTest, LoftsOfProfilesWithDifferentVertexCountsAreValid) {
    // A right triangle with its corner, not its centre, on the origin, so the loft to the square
    // has to cope with an offset as well as with three corners against four.
    const Contour triangle = polygon({{0, 0}, {0.01, 0}, {0, 0.01}});
    struct Case {
        const char* what;
        Contour low, high;
    } cases[] = {
        {"a triangle to a square", triangle, square(0.005, 0)},
        {"a circle to a square", circle(0.01), square(0.01, 0)},
        {"a square to a circle", square(0.01, 0), circle(0.01)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> before = bodies();
        auto error = ParasolidBodyElement::createLoftedBody(loftInput({{c.low, 0}, {c.high, 0.02}}), preview);
        ASSERT_FALSE(error) << *error;
        const int loft = madeSince(before);
        ASSERT_NE(loft, 0) << "one new body and no profile sheet left";
        // No exact volume is compared for these shapes. A positive value goes with the validity
        // and solid checks already made in madeSince.
        EXPECT_GT(volume(loft), 0);
    }
}

TEST_F(LoftSweepTest, LoftsThatCannotBeMadeOrAreNotAskedFor) {
    // Flat triangles at right angles: no sides near parallel to pair.
    const Contour along = polygon({{-0.01, 0}, {0.01, 0}, {0, 0.001}});
    const Contour across = polygon({{0, -0.01}, {0, 0.01}, {-0.001, 0}});
    struct Case {
        const char* what;
        std::shared_ptr<ContourAndWorkplanes> input;
        // The expected return value: a text for a refused loft, and nullopt both for success and
        // for input that asks for nothing. The comparison of body lists in the loop tells those
        // two apart.
        std::optional<std::string> error;
    } cases[] = {
        {"profiles without nearly parallel sides", loftInput({{along, 0}, {across, 0.02}}),
         "Modelling operation impossible"},
        {"one contour", loftInput({{circle(0.01), 0}}), std::nullopt},
        {"three contours", loftInput({{circle(0.01), 0}, {circle(0.01), 0.01}, {circle(0.01), 0.02}}), std::nullopt},
        {"no input", nullptr, std::nullopt},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> before = bodies();
        EXPECT_EQ(ParasolidBodyElement::createLoftedBody(c.input, preview), c.error);
        EXPECT_EQ(bodies(), before) << "nothing made and nothing left behind";
    }
}

TEST_F(LoftSweepTest, SweepsFollowTheirPathsFromTheEndNearerTheProfile) {
    // Paths drawn on the plane y = 0 (u along x, v along z).
    auto side = plane({0, 0, 0}, {1, 0, 0}, {0, -1, 0});
    // Chains the points into an open path, one segment fewer than there are points. The bound is
    // written i + 1 < size so that an empty list does not wrap around.
    auto path = [](std::vector<double2> points) {
        std::vector<std::shared_ptr<Geometry2D>> curves;
        for (size_t i = 0; i + 1 < points.size(); ++i) curves.push_back(std::make_shared<Segment2D>(points[i], points[i + 1]));
        return curves;
    };
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<Geometry2D>> curves;
    } cases[] = {
        {"an L from the profile", path({{0, 0}, {0, 0.05}, {0.05, 0.05}})},
        {"the same L drawn towards the profile", path({{0.05, 0.05}, {0, 0.05}, {0, 0}})},
    };
    // The first case sets the reference volume and the reversed path must reproduce it, so the
    // direction in which a path was drawn may not change the solid.
    std::optional<double> first;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto input = std::make_shared<ContourElementsAndWorkplane>();
        input->contours = {circle(0.005)};
        input->workplanes = {level(0)};
        input->elements = c.curves;
        input->elementsWorkplane = side;
        const std::vector<int> before = bodies();
        auto error = ParasolidBodyElement::createSweptBody(input, preview);
        ASSERT_FALSE(error) << *error;
        const int swept = madeSince(before);
        ASSERT_NE(swept, 0) << "one new body; no profile sheet or path wire left";
        if (!first) first = volume(swept);
        EXPECT_NEAR(volume(swept), *first, 1e-12);
    }

    // A ring along a quarter circle: the ring's area times the path's length.
    auto input = std::make_shared<ContourElementsAndWorkplane>();
    input->contours = {circle(0.01, 0.005)};
    input->workplanes = {plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    // The arc runs from 180 to 270 degrees around (0.05, 0). It leaves the origin along -y, square
    // to the ring's plane though against its normal. Its length is pi / 2 * 0.05, about 0.0785,
    // and the ring's area is about 2.36e-4, giving a volume near 1.85e-5.
    input->elements = {std::make_shared<Arc2D>(double2{0.05, 0}, 0.05, double2{0, 0}, double2{0.05, -0.05})};
    input->elementsWorkplane = level(0);
    const std::vector<int> before = bodies();
    ASSERT_FALSE(ParasolidBodyElement::createSweptBody(input, preview));
    const int tube = madeSince(before);
    ASSERT_NE(tube, 0);
    EXPECT_NEAR(volume(tube), kPi * (1e-4 - 0.25e-4) * (kPi / 2 * 0.05), 1e-9);

    // Nothing to sweep along.
    input->elements.clear();
    // An empty path is not an error: the call returns no message, although the contour and
    // workplanes are still set.
    EXPECT_FALSE(ParasolidBodyElement::createSweptBody(input, preview));
}

}  // namespace
}  // namespace zp
