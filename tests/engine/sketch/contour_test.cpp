// The mean point of a contour's flattened boundary, which places the tools' arrows.
#include "engine/parasolid/contour.h"
#include "tests/engine/sketch/sketchtesting.h"

using namespace zp;
using namespace zp::test;

namespace {

class ContourTest : public SketchFixture {};

std::shared_ptr<Segment2D> segment(double2 a, double2 b) { return std::make_shared<Segment2D>(a, b); }

}  // namespace

TEST_F(ContourTest, AveragePointIsTheMeanOfTheFlattenedBoundary) {
    Contour square;
    EXPECT_EQ(square.averagePoint(), (double2{0, 0}));
    square.addCurve(segment({0, 0}, {2, 0}));
    square.addCurve(segment({2, 0}, {2, 2}));
    square.addCurve(segment({2, 2}, {0, 2}));
    square.addCurve(segment({0, 2}, {0, 0}));
    square.addLoop({segment({10, 10}, {20, 20})});  // holes do not count
    const double2 mean = square.averagePoint();
    EXPECT_NEAR(mean.x, 1, 1e-12);
    EXPECT_NEAR(mean.y, 1, 1e-12);

    Contour disc;
    disc.addCurve(std::make_shared<Circle2D>(double2{3, -1}, 0.5));
    // The closing point repeats the first, so the mean leans a little towards it.
    EXPECT_NEAR(simd::distance(disc.averagePoint(), double2{3, -1}), 0, 1e-2);
}
