// Lofts, swept bodies and sections by a sheet, with the wire and vertex edits that
// prepare them: volumes of the results, starts that keep a loft untwisted, paths
// turned round, and cuts into front and back pieces.
#include "tests/kernel/editfixture.h"
#include "tests/support/occtreference.h"

#include <numbers>

namespace kerneltest {
namespace {

constexpr double kPi = std::numbers::pi;
namespace occt = ::test::occt;

class LoftTest : public EditTest {
protected:
    // Corners of a regular polygon about the z axis at the height, counter-clockwise
// from the angle.
std::vector<Point> regular(int n, double radius, double z, double from) {
    std::vector<Point> out;
    for (int k = 0; k < n; ++k)
        out.push_back({radius * std::cos(from + 2 * kPi * k / n), radius * std::sin(from + 2 * kPi * k / n), z});
    return out;
}

// A 10 mm square at height z turned by the angle about the z axis through its centre.
    static int square(double z, double angle) {
        return rectangle({0, 0, z}, {0, 0, 1}, {std::cos(angle), std::sin(angle), 0}, {-0.005, 0.005, -0.005, 0.005});
    }
    static int firstFace(int body) { return faces(body).front(); }
    // A sheet bounded by the closed polygon through the points.
    static int polygonSheet(std::vector<Point> points) {
        points.push_back(points.front());
        return sheetOfWire(polyline(points));
    }
    // The face's vertex nearest the point.
    static int vertexNear(int body, Point p) {
        int best = 0;
        for (int v : list(PK_FACE_ask_vertices, firstFace(body)))
            if (!best || distance(vertexPoint(v), p) < distance(vertexPoint(best), p)) best = v;
        return best;
    }
    static int loft(std::vector<int> profiles, std::vector<int> starts, int* status = nullptr) {
        pkx::TrackedLoft result;
        const int code = PK_BODY_make_lofted_body(int(profiles.size()), profiles.data(),
                                                  starts.empty() ? nullptr : starts.data(), nullptr, &result);
        const int body = result.body;
        if (status) *status = result.status;
        PK_BODY_tracked_loft_r_f(&result);
        return code == 0 ? body : -code;
    }
    static int sweep(std::vector<int> profiles, int path) {
        pkx::TrackedSweep result;
        const int code =
            PK_BODY_make_swept_body_2(int(profiles.size()), profiles.data(), path, nullptr, nullptr, &result);
        const int body = result.body;
        EXPECT_EQ(result.status, code == 0 ? pkx::token::sweep_ok : 0);
        PK_BODY_tracked_sweep_2_r_f(&result);
        return code == 0 ? body : -code;
    }
};

TEST_F(LoftTest, ASquareToItselfTurnedIsValidAndUntwistedOnlyWithMatchedStarts) {
    const double angle = kPi / 6;
    const int low = square(0, 0), high = square(0.02, angle);
    // Matched: the corner at (-5, -5) and the turned square's corner at the same place turned.
    const int lowStart = vertexNear(low, {-0.005, -0.005, 0});
    const double c = std::cos(angle), s = std::sin(angle);
    const int highStart = vertexNear(high, {-0.005 * c + 0.005 * s, -0.005 * s - 0.005 * c, 0.02});
    int status = 0;
    const int matched = loft({low, high}, {lowStart, highStart}, &status);
    ASSERT_GT(matched, 0);
    EXPECT_EQ(status, pkx::token::loft_ok);
    EXPECT_TRUE(valid(matched));
    const double untwisted = amount(matched);
    EXPECT_GT(untwisted, 0.8 * 1e-4 * 0.02);
    EXPECT_LT(untwisted, 1e-4 * 0.02);
    // Starting one square a corner further on twists the loft into a smaller solid.
    const int shifted = vertexNear(high, {0.005 * c + 0.005 * s, 0.005 * s - 0.005 * c, 0.02});
    const int twisted = loft({low, high}, {lowStart, shifted});
    if (twisted > 0) {
        EXPECT_LT(amount(twisted), 0.9 * untwisted);
    }
    // The profiles stay.
    EXPECT_TRUE(alive(low));
    EXPECT_TRUE(alive(high));
}

TEST_F(LoftTest, TwoCirclesLoftIntoAFrustum) {
    const int low = disc({0, 0, 0}, {0, 0, 1}, 0.01), high = disc({0, 0, 0.03}, {0, 0, 1}, 0.005);
    const int body = loft({low, high}, {});
    ASSERT_GT(body, 0);
    EXPECT_TRUE(valid(body));
    EXPECT_NEAR(amount(body), kPi * 0.03 / 3 * (1e-4 + 0.5e-4 + 0.25e-4), 1e-9);
}

// Profiles of different edge counts are cut alike by OCCT, from the first profile's
// start; the loft is OCCT's own loft of the same boundaries.
TEST_F(LoftTest, ProfilesOfDifferentVertexCountsLoftAsOcctLoftsThem) {
    const std::vector<Point> triangle = regular(3, 0.01, 0, kPi / 2), hexagon = regular(6, 0.01, 0.02, 0);
    const std::vector<Point> square = {{-0.01, -0.01, 0.02}, {0.01, -0.01, 0.02}, {0.01, 0.01, 0.02}, {-0.01, 0.01, 0.02}};
    struct Case {
        const char* what;
        int low, high;
        Point lowStart;  // the first profile's start; a circle starts along x
        TopoDS_Wire occtLow, occtHigh;
    } cases[] = {
        {"a circle of 10 mm to a 20 mm square 20 mm above", disc({0, 0, 0}, {0, 0, 1}, 0.01), polygonSheet(square),
         {0.01, 0, 0}, occt::circle({0, 0, 0}, 0.01), occt::polygon(square)},
        {"a triangle to a hexagon", polygonSheet(triangle), polygonSheet(hexagon), triangle[0],
         occt::polygon(triangle), occt::polygon(hexagon)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TopoDS_Shape> reference = occt::loft({c.occtLow, c.occtHigh});
        ASSERT_TRUE(reference);
        ASSERT_TRUE(occt::valid(*reference));
        const double expected = occt::volume(*reference);
        const std::vector<int> lowVertices = list(PK_FACE_ask_vertices, firstFace(c.low));
        const int lowStart = lowVertices.empty() ? 0 : vertexNear(c.low, c.lowStart);
        // Whatever the second profile's start, OCCT pairs its points with the first's.
        for (int highStart : {0, list(PK_FACE_ask_vertices, firstFace(c.high)).back()}) {
            int status = 0;
            const int body = loft({c.low, c.high}, {lowStart, highStart}, &status);
            ASSERT_GT(body, 0);
            EXPECT_EQ(status, pkx::token::loft_ok);
            EXPECT_TRUE(valid(body));
            EXPECT_NEAR(amount(body), expected, 1e-6 * expected);
        }
    }
}

TEST_F(LoftTest, ImprintingAPointOnACircleGivesAVertexThere) {
    const int sheet = disc({0, 0, 0}, {0, 0, 1}, 0.01);
    const int edge = edges(sheet).front();
    struct Case {
        const char* what;
        Point at;
    } cases[] = {{"at the circle's start", {0.01, 0, 0}}, {"elsewhere on it", {0, 0.01, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int point = 0, vertex = 0;
        ASSERT_EQ(PK_POINT_create(c.at.data(), &point), 0);
        ASSERT_EQ(PK_EDGE_imprint_point(edges(sheet).front(), point, &vertex), 0);
        PK_ENTITY_delete(1, &point);
        ASSERT_NE(vertex, 0);
        EXPECT_LT(distance(vertexPoint(vertex), c.at), 1e-9);
    }
    EXPECT_TRUE(alive(edge));
    EXPECT_NEAR(amount(sheet), kPi * 1e-4, 1e-12);
}

TEST_F(LoftTest, APathTurnedRoundStartsAtItsOtherEnd) {
    const int path = polyline({{0, 0, 0}, {0, 0, 0.05}, {0.05, 0, 0.05}});
    int first = 0;
    ASSERT_EQ(PK_BODY_ask_first_edge(path, &first), 0);
    int v[2];
    ASSERT_EQ(PK_EDGE_ask_vertices(first, v), 0);
    EXPECT_LT(distance(vertexPoint(v[0]), {0, 0, 0}), 1e-12);
    ASSERT_EQ(PK_EDGE_reverse(first), 0);
    ASSERT_EQ(PK_EDGE_propagate_orientation(first), 0);
    int start = 0;
    ASSERT_EQ(PK_BODY_ask_first_edge(path, &start), 0);
    ASSERT_EQ(PK_EDGE_ask_vertices(start, v), 0);
    EXPECT_LT(distance(vertexPoint(v[0]), {0.05, 0, 0.05}), 1e-12);
    ASSERT_EQ(PK_EDGE_ask_vertices(first, v), 0);
    EXPECT_LT(distance(vertexPoint(v[0]), {0, 0, 0.05}), 1e-12);
    EXPECT_TRUE(alive(first));
}

TEST_F(LoftTest, SweptBodiesFollowTheirPaths) {
    // A circle along an L.
    const int circle = disc({0, 0, 0}, {0, 0, 1}, 0.005);
    const int l = polyline({{0, 0, 0}, {0, 0, 0.05}, {0.05, 0, 0.05}});
    const int bent = sweep({circle}, l);
    ASSERT_GT(bent, 0);
    EXPECT_TRUE(valid(bent));
    EXPECT_TRUE(alive(circle));
    EXPECT_TRUE(alive(l));

    // A ring along a quarter arc of radius 50 mm: area times the arc's length.
    const int outer = circleCurve({0, 0, 0}, {0, 1, 0}, 0.01), inner = circleCurve({0, 0, 0}, {0, 1, 0}, 0.005);
    const int ring = sheetOfWire(wireOf({outer, inner}, {{{0, 2 * kPi}}, {{0, 2 * kPi}}}));
    ASSERT_EQ(faces(ring).size(), 1u);
    pkx::CircleSf arcSf;
    arcSf.basis_set.location[0] = 0.05;
    arcSf.basis_set.axis[0] = 0, arcSf.basis_set.axis[1] = 0, arcSf.basis_set.axis[2] = 1;
    arcSf.basis_set.ref_direction[0] = -1, arcSf.basis_set.ref_direction[1] = 0;
    arcSf.radius = 0.05;
    int arc = 0;
    ASSERT_EQ(PK_CIRCLE_create(&arcSf, &arc), 0);
    // From (0, 0, 0) turning towards -y.
    const int path = wireOf({arc}, {{{-kPi / 2, 0}}});
    int first = 0, v[2];
    ASSERT_EQ(PK_BODY_ask_first_edge(path, &first), 0);
    ASSERT_EQ(PK_EDGE_ask_vertices(first, v), 0);
    if (distance(vertexPoint(v[0]), {0, 0, 0}) > 1e-9) {
        ASSERT_EQ(PK_EDGE_reverse(first), 0);
    }
    const int tube = sweep({ring}, path);
    ASSERT_GT(tube, 0);
    EXPECT_TRUE(valid(tube));
    EXPECT_NEAR(amount(tube), kPi * (1e-4 - 0.25e-4) * (kPi / 2 * 0.05), 1e-9);
}

TEST_F(LoftTest, ASheetCutsABoxIntoFrontAndBackPieces) {
    const int block = box(0.1, 0.08, 0.06);
    const int cutter = sheet(1.0, 0.02);  // z = 20 mm, normal +z
    pkx::SectionResults results;
    ASSERT_EQ(PK_BODY_section_with_sheet_2(block, cutter, nullptr, nullptr, &results), 0);
    ASSERT_EQ(results.status, pkx::token::section_ok);
    ASSERT_EQ(results.n_front, 1);
    ASSERT_EQ(results.n_back, 1);
    const int front = results.front[0], back = results.back[0];
    PK_section_2_r_f(&results);
    EXPECT_NEAR(amount(front), 0.1 * 0.08 * 0.04, 1e-12);
    EXPECT_NEAR(amount(back), 0.1 * 0.08 * 0.02, 1e-12);
    EXPECT_EQ(front, block) << "the larger piece keeps the body's tag";
    EXPECT_TRUE(alive(cutter));

    // A sheet beside the body cuts nothing and leaves it.
    const int missing = sheet(0.01, 0.5);
    const int start = mark();
    ASSERT_EQ(PK_BODY_section_with_sheet_2(front, missing, nullptr, nullptr, &results), 0);
    EXPECT_EQ(results.status, pkx::token::section_no_cut);
    EXPECT_EQ(results.n_front + results.n_back, 0);
    PK_section_2_r_f(&results);
    EXPECT_TRUE(atMark());
    (void)start;
}

// The cut faces of a plate with twelve holes carry a loop per hole, more than the
// result check takes in one go; the pieces stay valid and whole.
TEST_F(LoftTest, ASheetThroughAHoledPlateGivesCutFacesWithEveryHole) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.04, 0.03, 0.01};
    std::vector<double> holes;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) holes.insert(holes.end(), {0.005 + 0.01 * i, 0.005 + 0.01 * j, 0.002});
    int plate = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 12, holes.data(), &plate), 0);
    const double whole = amount(plate);
    const int cutter = sheet(1.0, 0.004);  // z = 4 mm, normal +z
    pkx::SectionResults results;
    ASSERT_EQ(PK_BODY_section_with_sheet_2(plate, cutter, nullptr, nullptr, &results), 0);
    ASSERT_EQ(results.status, pkx::token::section_ok);
    ASSERT_EQ(results.n_front, 1);
    ASSERT_EQ(results.n_back, 1);
    const int front = results.front[0], back = results.back[0];
    PK_section_2_r_f(&results);
    EXPECT_EQ(front, plate) << "the larger piece keeps the body's tag";
    EXPECT_NEAR(amount(front), whole * 0.6, 1e-12);
    EXPECT_NEAR(amount(back), whole * 0.4, 1e-12);
    for (int piece : {front, back}) {
        EXPECT_TRUE(valid(piece));
        EXPECT_EQ(faces(piece).size(), 2u + 4u + 12u);
        const int cut = faceNear(piece, {0.02, 0.015, 0.004});
        EXPECT_EQ(list(PK_FACE_ask_loops, cut).size(), 13u);
    }
}

}  // namespace
}  // namespace kerneltest
