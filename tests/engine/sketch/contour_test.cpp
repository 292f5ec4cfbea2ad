// The contour record: clearing keeps the id, loop curve counts, copies sharing
// their curves, and the mean point of the flattened boundary.
#include "engine/parasolid/contour.h"
#include "tests/engine/sketch/sketchtesting.h"

using namespace zp;
using namespace zp::test;

namespace {

class ContourTest : public SketchFixture {};

std::shared_ptr<Segment2D> segment(double2 a, double2 b) { return std::make_shared<Segment2D>(a, b); }

}  // namespace

TEST_F(ContourTest, ClearKeepsTheIdAndLoopsCountTheirCurves) {
    Contour contour;
    contour.id = {ZephanId::Type::Contour, 3, 2};
    EXPECT_EQ(contour.loopCurveCount(), 0u);
    contour.addCurve(segment({0, 0}, {1, 0}));
    contour.addLoop({segment({0, 0}, {1, 0}), segment({1, 0}, {1, 1}), segment({1, 1}, {0, 0})});
    contour.addLoop({segment({0, 0}, {1, 0}), segment({1, 0}, {1, 1}), segment({1, 1}, {0, 1}),
                     segment({0, 1}, {0, 0})});
    contour.addSecondaryCurve(segment({5, 5}, {6, 6}));
    contour.addTriangle({{0, 0}, {1, 0}, {0, 1}});
    EXPECT_EQ(contour.loopCurveCount(), 7u);

    contour.clear();
    EXPECT_EQ(contour.id, ZephanId(ZephanId::Type::Contour, 3, 2));
    EXPECT_TRUE(contour.curves.empty() && contour.loops.empty() && contour.secondaryCurves.empty() &&
                contour.triangles.empty());
}

TEST_F(ContourTest, CopiesShareTheirCurveObjects) {
    Contour original;
    original.addCurve(std::make_shared<Circle2D>(double2{0, 0}, 1.0));
    Contour copy = original;
    double4x4 shift = double4x4::identity();
    shift[3] = {2, 0, 0, 1};
    copy.curves[0]->transform(shift);
    EXPECT_EQ(std::static_pointer_cast<Circle2D>(original.curves[0])->center.x, 2);
}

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
