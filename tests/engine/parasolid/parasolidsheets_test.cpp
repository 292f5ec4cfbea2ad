// Sheet bodies for the tools: areas, placement and the inputs that give none.
#include "engine/engine.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/parasolidsheets.h"
#include "kernel/pk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zp {
namespace {

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::shared().parasolid.restart(); }
    void TearDown() override { Engine::shared().parasolid.restart(); }
    // The plane z = 0.5 with a tilted x axis.
    std::shared_ptr<Workplane> plane = std::make_shared<Workplane>(
        Workplane::fromOriginXAxisAndNormal({0, 0, 0.5}, {M_SQRT1_2, M_SQRT1_2, 0}, {0, 0, 1}));
    static double area(int body, double* centre = nullptr) {
        double a = 0, c[3] = {0, 0, 0};
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &a, nullptr, c, nullptr, nullptr), 0);
        if (centre) std::copy(c, c + 3, centre);
        return a;
    }
    static int type(int body) {
        int t = 0;
        EXPECT_EQ(PK_BODY_ask_type(body, &t), 0);
        return t;
    }
    static int entityCount() {
        int n = 0;
        EXPECT_EQ(PKX_PARTITION_ask_n_entities(Engine::shared().parasolid.partition, &n), 0);
        return n;
    }
};

TEST_F(SheetTest, PlanarSheetsAreSquaresOnThePlane) {
    struct Case {
        double halfSize, extension, area;
    };
    for (Case c : {Case{1, 0, 4}, Case{-1, 0, 4}, Case{1, 0.5, 9}, Case{0.25, -3, 0.25}}) {
        std::optional<int> sheet = parasolid::createPlanarSheetBody(plane, c.halfSize, c.extension);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(type(*sheet), PK_BODY_type_sheet_c);
        double centre[3];
        EXPECT_NEAR(area(*sheet, centre), c.area, 1e-9);
        EXPECT_NEAR(centre[2], 0.5, 1e-12);
        EXPECT_NEAR(centre[0], 0, 1e-12);
    }
    const int before = entityCount();
    EXPECT_FALSE(parasolid::createPlanarSheetBody(plane, 5e-9, 0));
    EXPECT_FALSE(parasolid::createPlanarSheetBody(plane, NAN, 0));
    EXPECT_FALSE(parasolid::createPlanarSheetBody(nullptr, 1, 0));
    EXPECT_EQ(entityCount(), before);
}

TEST_F(SheetTest, AContourWithAHoleBecomesOneFaceAndABadOneLeavesNothing) {
    Contour square;
    const double2 corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) square.addCurve(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % 4]));
    square.addLoop({std::make_shared<Circle2D>(double2{0.5, 0.5}, 0.2)});
    std::optional<int> sheet = parasolid::makeSheetBodyFromContour(square, plane);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(type(*sheet), PK_BODY_type_sheet_c);
    EXPECT_NEAR(area(*sheet), 1 - M_PI * 0.04, 1e-9);

    const int before = entityCount();
    EXPECT_FALSE(parasolid::makeSheetBodyFromContour(Contour{}, plane));
    Contour open;  // two sides only: a wire that bounds nothing
    open.addCurve(std::make_shared<Segment2D>(double2{0, 0}, double2{1, 0}));
    open.addCurve(std::make_shared<Segment2D>(double2{1, 0}, double2{1, 1}));
    EXPECT_FALSE(parasolid::makeSheetBodyFromContour(open, plane));
    EXPECT_EQ(entityCount(), before);
}

TEST_F(SheetTest, ASketchCurveSweepsIntoASheetAlongTheDirection) {
    auto segment = std::make_shared<Segment2D>(double2{0, 0}, double2{2, 0});
    std::optional<int> sheet = parasolid::createSheetBodyFromElement(segment, plane, {0, 0, -3}, 0.5);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(type(*sheet), PK_BODY_type_sheet_c);
    double centre[3];
    EXPECT_NEAR(area(*sheet, centre), 1.0, 1e-9);
    EXPECT_NEAR(centre[2], 0.25, 1e-12);  // swept downwards from z = 0.5 by 0.5

    const int before = entityCount();
    EXPECT_FALSE(parasolid::createSheetBodyFromElement(segment, plane, {0, 0, 1}, 0));
    EXPECT_FALSE(parasolid::createSheetBodyFromElement(segment, plane, {0, 0, 0}, 1));
    EXPECT_FALSE(parasolid::createSheetBodyFromElement(nullptr, plane, {0, 0, 1}, 1));
    EXPECT_EQ(entityCount(), before);
}

}  // namespace
}  // namespace zp
