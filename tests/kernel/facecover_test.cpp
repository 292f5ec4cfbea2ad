// Covering open loops with new faces: the ends of an open tube, planar and not, and
// a hole in a sheet; faces without an open loop are refused.
#include "tests/kernel/editfixture.h"

#include <numbers>

namespace kerneltest {
namespace {

constexpr double kPi = std::numbers::pi;

class FaceCoverTest : public EditTest {
protected:
    // The closed polygon through the points swept 20 mm along z: an open tube sheet.
    static int tube(std::vector<Point> corners) {
        corners.push_back(corners.front());
        const int wire = polyline(corners);
        const double path[3] = {0, 0, 0.02};
        int n = 0, *lateral = nullptr, *base = nullptr, check = 0;
        EXPECT_EQ(PK_BODY_sweep(wire, path, false, &n, &lateral, &base, &check), 0);
        PK_MEMORY_free(lateral);
        PK_MEMORY_free(base);
        return wire;
    }
    // Covers the faces' open loops; the call's code and the new faces, one per loop.
    static int cover(std::vector<int> given, std::vector<int>* made = nullptr) {
        pkx::CoverOptions options;
        pkx::TrackResults tracking;
        const int code = PK_FACE_cover(int(given.size()), given.data(), &options, &tracking);
        for (int i = 0; i < tracking.n_track_records; ++i) {
            const pkx::TrackRecord& r = tracking.track_records[i];
            EXPECT_GE(r.n_original_entities, 1);
            for (int k = 0; k < r.n_original_entities; ++k)
                EXPECT_TRUE(std::count(given.begin(), given.end(), r.original_entities[k]));
            if (made) made->insert(made->end(), r.product_entities, r.product_entities + r.n_product_entities);
        }
        PK_ENTITY_track_r_f(&tracking);
        return code;
    }
    static int typeOf(int body) {
        int type = 0;
        EXPECT_EQ(PK_BODY_ask_type(body, &type), 0);
        return type;
    }
};

TEST_F(FaceCoverTest, TheOpenEndsOfATubeAreCoveredIntoASolid) {
    struct Case {
        const char* what;
        std::vector<Point> corners;
        double volume, tolerance;
    } cases[] = {
        {"a square, planar ends", {{0, 0, 0}, {0.01, 0, 0}, {0.01, 0.01, 0}, {0, 0.01, 0}}, 1e-4 * 0.02, 1e-15},
        // Ends that are not planar get filled surfaces, one the other's translate: the
        // solid holds the square's area times the height.
        {"a saddle, ends not planar", {{0, 0, 0}, {0.01, 0, 0.005}, {0.01, 0.01, 0}, {0, 0.01, 0.005}}, 1e-4 * 0.02,
         1e-3 * 1e-4 * 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int body = tube(c.corners);
        const std::vector<int> sides = faces(body);
        ASSERT_EQ(sides.size(), 4u);
        ASSERT_EQ(typeOf(body), PK_BODY_type_sheet_c);
        std::vector<int> made;
        ASSERT_EQ(cover(sides, &made), 0);
        EXPECT_EQ(made.size(), 2u) << "one new face per open end";
        EXPECT_EQ(typeOf(body), PK_BODY_type_solid_c);
        EXPECT_TRUE(valid(body));
        const std::vector<int> now = faces(body);
        EXPECT_EQ(now.size(), 6u);
        for (int f : sides) EXPECT_TRUE(std::count(now.begin(), now.end(), f)) << "a side keeps its tag";
        for (int f : made) EXPECT_TRUE(std::count(now.begin(), now.end(), f));
        EXPECT_NEAR(amount(body), c.volume, c.tolerance);
    }
}

TEST_F(FaceCoverTest, AHoleInASheetIsCoveredAndFacesWithoutOpenLoopsAreRefused) {
    std::vector<int> curves;
    std::vector<PK_INTERVAL_s> intervals(4);
    const Point square[5] = {{0, 0, 0}, {0.02, 0, 0}, {0.02, 0.02, 0}, {0, 0.02, 0}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) curves.push_back(segment(square[i], square[i + 1], &intervals[size_t(i)]));
    curves.push_back(circleCurve({0.01, 0.01, 0}, {0, 0, 1}, 0.005));
    intervals.push_back({{0, 2 * kPi}});
    const int sheet = sheetOfWire(wireOf(curves, intervals));
    ASSERT_EQ(faces(sheet).size(), 1u);
    ASSERT_NEAR(amount(sheet), 4e-4 - kPi * 25e-6, 1e-12);
    std::vector<int> made;
    ASSERT_EQ(cover(faces(sheet), &made), 0);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(faces(sheet).size(), 2u);
    EXPECT_NEAR(amount(made[0]), kPi * 25e-6, 1e-12);
    EXPECT_NEAR(amount(sheet), 4e-4, 1e-12);
    EXPECT_TRUE(valid(sheet));

    // A closed box has no open loop to cover.
    const int block = box(0.01, 0.01, 0.01);
    mark();
    EXPECT_EQ(cover(faces(block)), pkx::err::bad_argument);
    EXPECT_TRUE(atMark());
}

}  // namespace
}  // namespace kerneltest
