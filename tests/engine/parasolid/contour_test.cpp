// The sketch region record: clearing, hole curve counts and shared curves.
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/contour.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

// A distinct x for each call keeps the curves of one test apart.
std::shared_ptr<Segment2D> segment(double x) { return std::make_shared<Segment2D>(double2{x, 0}, double2{x, 1}); }

// The expected 7 is the hole loops alone, 3 + 4: neither the outer curve nor the secondary one is
// counted.
TEST(Contour, ClearKeepsTheIdentityAndCountsHoleCurves) {
    Contour contour;
    contour.id = ZephanId(ZephanId::Type::Contour, 7, 1);
    EXPECT_EQ(contour.loopCurveCount(), 0u);
    contour.addCurve(segment(0));
    contour.addLoop({segment(1), segment(2), segment(3)});
    contour.addLoop({segment(4), segment(5), segment(6), segment(7)});
    contour.addSecondaryCurve(segment(8));
    contour.addTriangle({{0, 0}, {1, 0}, {0, 1}});
    EXPECT_EQ(contour.loopCurveCount(), 7u);
    contour.clear();
    EXPECT_EQ(contour.id, ZephanId(ZephanId::Type::Contour, 7, 1));
    EXPECT_TRUE(contour.curves.empty() && contour.loops.empty() && contour.secondaryCurves.empty() &&
                contour.triangles.empty());
}

TEST(Contour, CopiesShareTheirCurves) {
    Contour contour;
    auto s = segment(0);
    contour.addCurve(s);
    Contour copy = contour;
    // Column 3 holds the translation, so the start point (0, 0) moves to (5, 0). The move is made
    // through the copy and read through the original: copying a Contour copies pointers, and
    // changing a copy's curve changes both.
    double4x4 shift = double4x4::identity();
    shift.columns[3] = {5, 0, 0, 1};
    copy.curves[0]->transform(shift);
    EXPECT_EQ(std::static_pointer_cast<Segment2D>(contour.curves[0])->startPoint, (double2{5, 0}));
}

}  // namespace
}  // namespace zp
