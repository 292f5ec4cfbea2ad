// Display output through the graphical-output functions, faceting tables and the
// curve points of circles.
#include "tests/kernel/kernelfixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace kerneltest {
namespace {

struct Segment {
    int segtype = 0, kind = 0, tag = 0;
    std::vector<double> geom;
};

std::vector<Segment>& recorded() {
    static std::vector<Segment> segments;
    return segments;
}
int openCount = 0, closeCount = 0;

void recordSegment(int segtype, int ntags, const int* tags, int ngeom, const double* geom, int nlntp, const int* lntp,
                   int* code) {
    Segment s{segtype, nlntp >= 2 ? lntp[1] : 0, ntags > 0 ? tags[0] : 0, {}};
    const int values = segtype == pkx::go::segment_edge && s.kind != pkx::go::polyline ? ngeom : 3 * ngeom;
    s.geom.assign(geom, geom + values);
    recorded().push_back(s);
    *code = 0;
}
void openSegment(int, int, const int*, int, const double*, int, const int*, int* code) {
    ++openCount;
    *code = 0;
}
void closeSegment(int, int, const int*, int, const double*, int, const int*, int* code) {
    ++closeCount;
    *code = 0;
}

// A graphical-output function of a program that throws something of its own.
struct ProgramFault {};
bool throwFromSegment = false;
void maybeThrowingSegment(int segtype, int ntags, const int* tags, int ngeom, const double* geom, int nlntp,
                          const int* lntp, int* code) {
    if (throwFromSegment) throw ProgramFault{};
    recordSegment(segtype, ntags, tags, ngeom, geom, nlntp, lntp, code);
}

class RenderTest : public KernelTest {
protected:
    void SetUp() override {
        pkx::Frustrum f = countingFrustrum();
        f.go_segment = maybeThrowingSegment;
        f.go_open_segment = openSegment;
        f.go_close_segment = closeSegment;
        ASSERT_EQ(PK_SESSION_register_fru_2(&f), 0);
        ASSERT_EQ(PK_SESSION_start(nullptr), 0);
        recorded().clear();
        openCount = closeCount = 0;
    }

    static std::vector<Segment> renderLines(int body, double maxChord = 0) {
        recorded().clear();
        pkx::RenderLineOptions o;
        o.chord_tol_on = o.chord_angle_on = true;
        o.chord_tol = 1e-4;
        o.chord_angle = M_PI / 30;
        o.max_chord_on = maxChord > 0;
        o.max_chord = maxChord;
        EXPECT_EQ(PK_TOPOL_render_line(1, &body, 0, 0, &o), 0);
        return recorded();
    }
    // The target takes a box tool through the boolean of the given function; one body stays.
    static void applyBox(int target, const double corner[3], const double size[3], int function) {
        int tool = 0;
        ASSERT_EQ(PKX_BODY_create_box(corner, size, &tool), 0);
        pkx::BooleanOptions o;
        o.function = function;
        pkx::BooleanResults r;
        ASSERT_EQ(PK_BODY_boolean_2(target, 1, &tool, &o, nullptr, &r), 0);
        ASSERT_EQ(r.n_bodies, 1);
        EXPECT_EQ(PK_boolean_r_f(&r), 0);
    }
    // A 400 x 300 x 10 mm plate with 40 holes 10 mm round, in 8 columns and 5 rows.
    static int plateWithFortyHoles() {
        const double corner[3] = {0, 0, 0}, size[3] = {0.4, 0.3, 0.01};
        std::vector<double> holes;
        for (int i = 1; i <= 8; ++i)
            for (int j = 1; j <= 5; ++j) holes.insert(holes.end(), {0.4 * i / 9, 0.3 * j / 6, 0.01});
        int plate = 0;
        EXPECT_EQ(PKX_BODY_create_plate(corner, size, 40, holes.data(), &plate), 0);
        return plate;
    }
    // The face of the body whose centre lies at the height of the plate's top; 0 when none.
    static int topFace(int body) {
        int top = 0;
        for (int face : faces(body)) {
            double cofg[3];
            EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &face, 1.0, nullptr, nullptr, nullptr, cofg, nullptr, nullptr), 0);
            if (std::abs(cofg[2] - 0.01) < 1e-12) top = face;
        }
        return top;
    }
    static std::vector<double> facetsOf(const std::vector<Segment>& segments, int face) {
        for (const Segment& s : segments)
            if (s.tag == face) return s.geom;
        return {};
    }
    static std::vector<Segment> renderFacets(int body, double chord = 1e-4) {
        recorded().clear();
        pkx::RenderFacetOptions o;
        o.curve_chord_tol_on = o.surface_plane_tol_on = o.curve_chord_angle_on = o.surface_plane_angle_on = true;
        o.curve_chord_tol = o.surface_plane_tol = chord;
        o.curve_chord_angle = o.surface_plane_angle = M_PI / 30;
        EXPECT_EQ(PK_TOPOL_render_facet(1, &body, 0, 0, &o), 0);
        return recorded();
    }
};

using V = std::array<double, 3>;
V at(const std::vector<double>& g, size_t i) { return {g[3 * i], g[3 * i + 1], g[3 * i + 2]}; }
double dot(V a, V b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V sub(V a, V b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V cross(V a, V b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double norm(V a) { return std::sqrt(dot(a, a)); }

TEST_F(RenderTest, BoxEdgesAreTwelveLinesWithTheirEdgeTags) {
    const int body = box(0.1, 0.08, 0.05);
    const auto segments = renderLines(body);
    ASSERT_EQ(segments.size(), 12u);
    std::vector<int> tags = edges(body);
    std::set<int> seen;
    for (const Segment& s : segments) {
        EXPECT_EQ(s.segtype, pkx::go::segment_edge);
        EXPECT_EQ(s.kind, pkx::go::line);
        ASSERT_EQ(s.geom.size(), 9u);
        const V dir = at(s.geom, 2), along = sub(at(s.geom, 1), at(s.geom, 0));
        EXPECT_NEAR(norm(dir), 1.0, 1e-12);
        EXPECT_NEAR(dot(dir, along), norm(along), 1e-12) << "the direction runs from start to end";
        seen.insert(s.tag);
    }
    EXPECT_EQ(seen, std::set<int>(tags.begin(), tags.end()));
    EXPECT_EQ(openCount, 1);
    EXPECT_EQ(closeCount, 1);
}

TEST_F(RenderTest, BoxFacetsCarryFaceTagsAndOutwardNormals) {
    const int body = box(0.1, 0.08, 0.05);
    const auto segments = renderFacets(body);
    ASSERT_EQ(segments.size(), 6u);
    const V centre{0.05, 0.04, 0.025};
    std::set<int> seen;
    double area = 0;
    for (const Segment& s : segments) {
        EXPECT_EQ(s.segtype, pkx::go::segment_facets);
        EXPECT_EQ(s.kind, pkx::go::facets);
        ASSERT_EQ(s.geom.size() % 18, 0u);
        seen.insert(s.tag);
        for (size_t f = 0; f < s.geom.size() / 18; ++f) {
            const V p0 = at(s.geom, 6 * f), p1 = at(s.geom, 6 * f + 1), p2 = at(s.geom, 6 * f + 2);
            const V winding = cross(sub(p1, p0), sub(p2, p0));
            area += norm(winding) / 2;
            for (int k = 0; k < 3; ++k) {
                const V n = at(s.geom, 6 * f + 3 + k);
                EXPECT_NEAR(norm(n), 1.0, 1e-9);
                EXPECT_GT(dot(n, sub(p0, centre)), 0) << "normals point out of the box";
                EXPECT_GT(dot(n, winding), 0) << "corners run anticlockwise about the normal";
            }
        }
    }
    const auto faceTags = faces(body);
    EXPECT_EQ(seen, std::set<int>(faceTags.begin(), faceTags.end()));
    EXPECT_NEAR(area, 2 * (0.1 * 0.08 + 0.1 * 0.05 + 0.08 * 0.05), 1e-12);
}

TEST_F(RenderTest, CylinderHasNoSeamAndFullCircles) {
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int body = 0;
    ASSERT_EQ(PKX_BODY_create_cylinder(base, axis, 0.02, 0.05, &body), 0);
    const auto segments = renderLines(body);
    ASSERT_EQ(segments.size(), 2u) << "the seam is not drawn";
    for (const Segment& s : segments) {
        EXPECT_EQ(s.kind, pkx::go::circle);
        ASSERT_EQ(s.geom.size(), 7u);
        EXPECT_NEAR(s.geom[6], 0.02, 1e-12);
    }
    // Facets of the curved face point away from the axis.
    for (const Segment& s : renderFacets(body))
        for (size_t f = 0; f < s.geom.size() / 18; ++f)
            for (int k = 0; k < 3; ++k) {
                const V p = at(s.geom, 6 * f + k), n = at(s.geom, 6 * f + 3 + k);
                if (p[2] > 1e-9 && p[2] < 0.05 - 1e-9) {
                    EXPECT_GT(dot(n, V{p[0], p[1], 0}), 0);
                }
            }
}

TEST_F(RenderTest, PlateHolesRenderAsCirclesAndRerenderingKeepsTheMesh) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.4, 0.3, 0.01};
    std::vector<double> holes;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 5; ++j) holes.insert(holes.end(), {0.04 + 0.045 * i, 0.04 + 0.055 * j, 0.01});
    int body = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 40, holes.data(), &body), 0);
    int circles = 0;
    for (const Segment& s : renderLines(body)) circles += s.kind == pkx::go::circle;
    EXPECT_EQ(circles, 80);
    const auto first = renderFacets(body);
    const auto second = renderFacets(body);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].geom, second[i].geom);
}

// Faces an operation leaves as they were keep the facets they had; only new and changed
// faces are meshed again. The first drawing is finer than the second asks for, so a
// face meshed again would come back with fewer facets.
TEST_F(RenderTest, AFuseKeepsTheFacetsOfFacesTheToolNeverTouched) {
    const double base[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    int target = 0;
    ASSERT_EQ(PKX_BODY_create_cylinder(base, up, 0.02, 0.05, &target), 0);
    std::map<int, std::vector<double>> before;
    for (const Segment& s : renderFacets(target, 1e-5)) before[s.tag] = s.geom;
    ASSERT_EQ(before.size(), 3u);
    // A block standing on the cylinder's top face, within it.
    const double corner[3] = {-0.005, -0.005, 0.05}, size[3] = {0.01, 0.01, 0.01};
    int tool = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &tool), 0);
    pkx::BooleanOptions o;
    o.function = pkx::token::boolean_unite;
    pkx::BooleanResults r;
    ASSERT_EQ(PK_BODY_boolean_2(target, 1, &tool, &o, nullptr, &r), 0);
    ASSERT_EQ(r.n_bodies, 1);
    ASSERT_EQ(r.bodies[0], target);
    EXPECT_EQ(PK_boolean_r_f(&r), 0);

    std::map<int, std::vector<double>> after;
    for (const Segment& s : renderFacets(target, 1e-4)) after[s.tag] = s.geom;
    EXPECT_EQ(after.size(), 3u + 5u);  // the block's bottom face is gone
    int kept = 0, changed = 0;
    for (const auto& [tag, geom] : before) {
        ASSERT_TRUE(after.contains(tag)) << tag;
        if (after[tag] == geom) ++kept;
        else ++changed;
    }
    // The side and the bottom keep their fine facets; the top face, which now has the
    // block's outline as a hole, is meshed again.
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(changed, 1);
    // A fresh copy of the fused body meshed at the coarser tolerance: the kept faces
    // are finer than a new mesh would be.
    int copy = 0;
    ASSERT_EQ(PK_ENTITY_copy(target, &copy), 0);
    size_t fresh = 0, shown = 0;
    for (const Segment& s : renderFacets(copy, 1e-4)) fresh += s.geom.size();
    for (const auto& [tag, geom] : after) shown += geom.size();
    EXPECT_GT(shown, fresh);
}

// Each facet side shared by exactly two facets, matched by position: a mesh with a
// gap or a crack along a seam between a kept face and a meshed one fails.
int openSides(const std::vector<Segment>& segments) {
    auto key = [](V p) {
        return std::array<long long, 3>{std::llround(p[0] * 1e9), std::llround(p[1] * 1e9), std::llround(p[2] * 1e9)};
    };
    std::map<std::pair<std::array<long long, 3>, std::array<long long, 3>>, int> uses;
    for (const Segment& s : segments)
        for (size_t f = 0; f < s.geom.size() / 18; ++f)
            for (size_t k = 0; k < 3; ++k) {
                auto a = key(at(s.geom, 6 * f + k)), b = key(at(s.geom, 6 * f + (k + 1) % 3));
                if (a == b) continue;
                ++uses[std::minmax(a, b)];
            }
    int open = 0;
    for (const auto& [side, n] : uses) open += n != 2;
    return open;
}

// Booleans whose results keep most faces' facets and mesh the rest: the new faces'
// boundary points must be the kept faces' own, so the body stays closed. The first
// drawing is finer than the second, so the seams differ unless the points are shared.
TEST_F(RenderTest, KeptAndRemeshedFacesCloseUpAfterABoolean) {
    struct Case {
        const char* name;
        bool holedPlate;  // else a cylinder
        int function;
        double corner[3], size[3];
    };
    const Case cases[] = {
        {"block fused on a cylinder's top", false, pkx::token::boolean_unite, {-0.005, -0.005, 0.05}, {0.01, 0.01, 0.01}},
        {"block fused across a cylinder's rim", false, pkx::token::boolean_unite, {0.01, -0.005, 0.04}, {0.02, 0.01, 0.02}},
        {"pocket cut across a plate's hole", true, pkx::token::boolean_subtract, {0.03, 0.03, 0.005}, {0.04, 0.04, 0.01}},
        {"boss fused beside a plate's holes", true, pkx::token::boolean_unite, {0.2, 0.12, 0.01}, {0.03, 0.03, 0.02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int target = 0;
        if (c.holedPlate) {
            const double corner[3] = {0, 0, 0}, size[3] = {0.4, 0.3, 0.01};
            std::vector<double> holes;
            for (int i = 1; i <= 8; ++i)
                for (int j = 1; j <= 5; ++j) holes.insert(holes.end(), {0.4 * i / 9, 0.3 * j / 6, 0.01});
            ASSERT_EQ(PKX_BODY_create_plate(corner, size, 40, holes.data(), &target), 0);
        } else {
            const double base[3] = {0, 0, 0}, up[3] = {0, 0, 1};
            ASSERT_EQ(PKX_BODY_create_cylinder(base, up, 0.02, 0.05, &target), 0);
        }
        std::map<int, std::vector<double>> before;
        const auto first = renderFacets(target, 1e-5);
        EXPECT_EQ(openSides(first), 0);
        for (const Segment& s : first) before[s.tag] = s.geom;
        ASSERT_NO_FATAL_FAILURE(applyBox(target, c.corner, c.size, c.function));

        const auto after = renderFacets(target);
        int kept = 0;
        for (const Segment& s : after) kept += before.contains(s.tag) && before[s.tag] == s.geom;
        EXPECT_GT(kept, 0) << "some faces keep their facets";
        EXPECT_LT(kept, int(after.size())) << "some faces are meshed again";
        EXPECT_EQ(openSides(after), 0);
    }
}

// The facets of one face: each side inside the face shared by two facets running
// opposite ways, all facing up, and their area that of the outline the unshared sides
// make, so the facets neither overlap nor leave a gap. Returns that area.
double tiledArea(const std::vector<double>& geom) {
    auto key = [](V p) { return std::array<long long, 2>{std::llround(p[0] * 1e9), std::llround(p[1] * 1e9)}; };
    std::map<std::pair<std::array<long long, 2>, std::array<long long, 2>>, std::pair<V, V>> sides;
    std::map<std::pair<std::array<long long, 2>, std::array<long long, 2>>, int> uses;
    double area = 0;
    for (size_t f = 0; f < geom.size() / 18; ++f) {
        const V p[3] = {at(geom, 6 * f), at(geom, 6 * f + 1), at(geom, 6 * f + 2)};
        const V n = cross(sub(p[1], p[0]), sub(p[2], p[0]));
        EXPECT_GT(n[2], 0) << "facet " << f << " faces up";
        area += norm(n) / 2;
        for (int k = 0; k < 3; ++k) {
            const auto side = std::pair{key(p[k]), key(p[(k + 1) % 3])};
            ++uses[side];
            sides[side] = {p[k], p[(k + 1) % 3]};
        }
    }
    double outline = 0;
    for (const auto& [side, n] : uses) {
        EXPECT_EQ(n, 1) << "a side used twice the same way: facets overlap";
        if (uses.contains({side.second, side.first})) continue;
        const auto& [a, b] = sides[side];
        outline += (a[0] * b[1] - b[0] * a[1]) / 2;
    }
    EXPECT_NEAR(area, outline, 1e-12);
    return area;
}

// The facets tile the face, and their area is the face's within the chord tolerance
// along its curved edges, whose chords cut into the holes.
void expectTilesFace(const std::vector<double>& facets, int face, double curvedLength) {
    double exact = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &face, 1.0, nullptr, &exact, nullptr, nullptr, nullptr, nullptr), 0);
    const double area = tiledArea(facets);
    EXPECT_GE(area, exact - 1e-12);
    EXPECT_LE(area, exact + curvedLength * 1e-4);
}

// A pocket or boss on a plate with 40 holes changes its big top face in one place:
// the top face keeps its earlier facets away from the change, and the body's facets
// still close up at every seam and tile the top face, whose area they match within
// the chord tolerance along its curved edges.
TEST_F(RenderTest, ATopFaceChangedInOnePlaceKeepsItsFacetsElsewhereAndStaysClosed) {
    struct Case {
        const char* name;
        int function;
        double corner[3], size[3];
    };
    // The plate's holes are 10 mm round at 44.4 mm by 50 mm; the first square takes
    // four holes' edges, the second lies between holes, the third stands across four.
    const Case cases[] = {
        {"pocket across four holes", pkx::token::boolean_subtract, {0.1356, 0.155, 0.005}, {0.04, 0.04, 0.005}},
        {"pocket between holes", pkx::token::boolean_subtract, {0.1455, 0.165, 0.004}, {0.02, 0.02, 0.006}},
        {"boss across four holes", pkx::token::boolean_unite, {0.1356, 0.155, 0.01}, {0.04, 0.04, 0.01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int plate = plateWithFortyHoles();
        const int top = topFace(plate);
        ASSERT_NE(top, 0);
        const std::vector<double> before = facetsOf(renderFacets(plate), top);

        ASSERT_NO_FATAL_FAILURE(applyBox(plate, c.corner, c.size, c.function));

        const auto after = renderFacets(plate);
        EXPECT_EQ(openSides(after), 0);
        const std::vector<double> now = facetsOf(after, top);
        ASSERT_FALSE(now.empty());
        expectTilesFace(now, top, 2 * M_PI * 0.01 * 40);

        std::set<std::vector<double>> earlier;
        for (size_t f = 0; f < before.size() / 18; ++f)
            earlier.insert(std::vector<double>(before.begin() + long(18 * f), before.begin() + long(18 * f + 9)));
        size_t kept = 0;
        for (size_t f = 0; f < now.size() / 18; ++f)
            kept += earlier.contains(std::vector<double>(now.begin() + long(18 * f), now.begin() + long(18 * f + 9)));
        EXPECT_GT(kept, earlier.size() / 2) << "most of the top face keeps its facets";
        EXPECT_LT(kept, now.size() / 18) << "the changed part is meshed anew";
    }
}

// A cut across the plate reaches most of the top face's outline: that face is meshed
// afresh, and its facets still tile it and close up with the faces around.
TEST_F(RenderTest, ATopFaceCutAcrossIsMeshedAfreshAndStaysClosed) {
    const int plate = plateWithFortyHoles();
    const int top = topFace(plate);
    ASSERT_NE(top, 0);
    ASSERT_FALSE(facetsOf(renderFacets(plate), top).empty()) << "meshed once before the cut";
    // Between the sixth and seventh columns of holes, so 30 holes stay.
    const double cutCorner[3] = {0.29, -0.01, -0.01}, cutSize[3] = {0.2, 0.32, 0.03};
    ASSERT_NO_FATAL_FAILURE(applyBox(plate, cutCorner, cutSize, pkx::token::boolean_subtract));

    ASSERT_EQ(topFace(plate), top);
    const auto after = renderFacets(plate);
    EXPECT_EQ(openSides(after), 0);
    const std::vector<double> now = facetsOf(after, top);
    ASSERT_FALSE(now.empty());
    expectTilesFace(now, top, 2 * M_PI * 0.01 * 30);
}

// A long straight cut taking half the plate away: the top face left keeps most of its
// earlier facets, meshed anew only along the cut, and still tiles and closes up.
TEST_F(RenderTest, ATopFaceHalvedByALongCutKeepsMostOfItsFacets) {
    const int plate = plateWithFortyHoles();
    const int top = topFace(plate);
    ASSERT_NE(top, 0);
    const std::vector<double> before = facetsOf(renderFacets(plate), top);
    // Between the fourth and fifth columns of holes, so 20 holes stay.
    const double cutCorner[3] = {0.2, -0.01, -0.01}, cutSize[3] = {0.3, 0.32, 0.03};
    ASSERT_NO_FATAL_FAILURE(applyBox(plate, cutCorner, cutSize, pkx::token::boolean_subtract));

    ASSERT_EQ(topFace(plate), top);
    const auto after = renderFacets(plate);
    EXPECT_EQ(openSides(after), 0);
    const std::vector<double> now = facetsOf(after, top);
    ASSERT_FALSE(now.empty());
    expectTilesFace(now, top, 2 * M_PI * 0.01 * 20);
    std::set<std::vector<double>> earlier;
    for (size_t f = 0; f < before.size() / 18; ++f)
        earlier.insert(std::vector<double>(before.begin() + long(18 * f), before.begin() + long(18 * f + 9)));
    size_t kept = 0;
    for (size_t f = 0; f < now.size() / 18; ++f)
        kept += earlier.contains(std::vector<double>(now.begin() + long(18 * f), now.begin() + long(18 * f + 9)));
    EXPECT_GT(kept, now.size() / 18 / 2) << "most of what is left keeps its facets";
    EXPECT_LT(kept, now.size() / 18) << "the facets along the cut are new";
}

TEST_F(RenderTest, BadArgumentsAreRefused) {
    int body = box(0.01, 0.01, 0.01);
    EXPECT_EQ(PK_TOPOL_render_line(1, &body, 5, 0, nullptr), pkx::err::unsupported);
    int notBody = 123456789;
    EXPECT_EQ(PK_TOPOL_render_facet(1, &notBody, 0, 0, nullptr), pkx::err::not_a_tag);
    EXPECT_TRUE(recorded().empty());
}

struct FacetTables {
    std::vector<double> points;
    std::vector<int> corners, pointOf;
};

FacetTables facet(int topol, int* code = nullptr) {
    pkx::FacetOptions o;
    o.curve_chord_tol_on = true;
    o.curve_chord_tol = 1e-4;
    o.curve_chord_angle_on = true;
    o.curve_chord_angle = M_PI / 30;
    pkx::FacetResults r;
    const int c = PK_TOPOL_facet_2(1, &topol, nullptr, &o, &r);
    if (code) *code = c;
    FacetTables t;
    if (c == 0) {
        EXPECT_EQ(r.n_tables, 3);
        EXPECT_EQ(r.tables[0].kind, pkx::token::table_points);
        EXPECT_EQ(r.tables[1].kind, pkx::token::table_facet_corners);
        EXPECT_EQ(r.tables[2].kind, pkx::token::table_corner_points);
        t.points.assign(r.tables[0].points, r.tables[0].points + 3 * r.tables[0].length);
        t.corners.assign(r.tables[1].indices, r.tables[1].indices + r.tables[1].length);
        t.pointOf.assign(r.tables[2].indices, r.tables[2].indices + r.tables[2].length);
    }
    EXPECT_EQ(PK_TOPOL_facet_2_r_f(&r), 0);
    return t;
}

TEST_F(RenderTest, PlanarFaceWithHolesFacetsToItsArea) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.01};
    const double holes[6] = {0.03, 0.04, 0.01, 0.07, 0.04, 0.015};
    int body = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 2, holes, &body), 0);
    // The bottom face: the one whose area the mass properties give as the plate minus the holes.
    int bottom = 0;
    for (int face : faces(body)) {
        double area = 0, cofg[3];
        ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &face, 1.0, nullptr, &area, nullptr, cofg, nullptr, nullptr), 0);
        if (std::abs(cofg[2]) < 1e-12) bottom = face;
    }
    ASSERT_NE(bottom, 0);
    double expected = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &bottom, 1.0, nullptr, &expected, nullptr, nullptr, nullptr, nullptr), 0);
    const FacetTables t = facet(bottom);
    ASSERT_EQ(t.corners.size() % 3, 0u);
    double sum = 0;
    for (size_t f = 0; f < t.corners.size(); f += 3) {
        const V a = at(t.points, size_t(t.pointOf[size_t(t.corners[f])]));
        const V b = at(t.points, size_t(t.pointOf[size_t(t.corners[f + 1])]));
        const V c = at(t.points, size_t(t.pointOf[size_t(t.corners[f + 2])]));
        const V n = cross(sub(b, a), sub(c, a));
        EXPECT_LT(n[2], 0) << "the bottom face looks down";
        sum += norm(n) / 2;
    }
    // The holes' polygons lie inside their circles, each chord at most the tolerance away.
    const double holePerimeters = 2 * M_PI * (0.01 + 0.015);
    EXPECT_GE(sum, expected - 1e-15);
    EXPECT_LE(sum, expected + holePerimeters * 1e-4);
    int code = 0;
    facet(987654321, &code);
    EXPECT_EQ(code, pkx::err::not_a_tag);
}

TEST_F(RenderTest, ManyFacesFacetedInOneCallEachKeepTheirOwnFacets) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.01};
    const double holes[6] = {0.03, 0.04, 0.01, 0.07, 0.04, 0.015};
    int body = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 2, holes, &body), 0);
    // Every face of the plate, backwards, and the first one twice: each listed entity
    // gets its own facets, whatever the order and however the faces share edges.
    std::vector<int> list = faces(body);
    ASSERT_GE(list.size(), 8u);
    std::reverse(list.begin(), list.end());
    list.push_back(list.front());

    pkx::FacetOptions o;
    o.curve_chord_tol_on = o.curve_chord_angle_on = true;
    o.curve_chord_tol = 1e-4;
    o.curve_chord_angle = M_PI / 30;
    o.n_tables = 4;
    o.tables[3] = pkx::token::table_facet_topol;
    pkx::FacetResults r;
    ASSERT_EQ(PK_TOPOL_facet_2(int(list.size()), list.data(), nullptr, &o, &r), 0);
    ASSERT_EQ(r.n_tables, 4);
    ASSERT_EQ(r.tables[3].kind, pkx::token::table_facet_topol);
    const std::vector<double> points(r.tables[0].points, r.tables[0].points + 3 * r.tables[0].length);
    const std::vector<int> corners(r.tables[1].indices, r.tables[1].indices + r.tables[1].length);
    const std::vector<int> pointOf(r.tables[2].indices, r.tables[2].indices + r.tables[2].length);
    const std::vector<int> topolOf(r.tables[3].indices, r.tables[3].indices + r.tables[3].length);
    EXPECT_EQ(PK_TOPOL_facet_2_r_f(&r), 0);
    ASSERT_EQ(topolOf.size() * 3, corners.size());

    std::vector<double> facetArea(list.size(), 0.0);
    for (size_t f = 0; f < topolOf.size(); ++f) {
        ASSERT_GE(topolOf[f], 0);
        ASSERT_LT(size_t(topolOf[f]), list.size());
        const V a = at(points, size_t(pointOf[size_t(corners[3 * f])]));
        const V b = at(points, size_t(pointOf[size_t(corners[3 * f + 1])]));
        const V c = at(points, size_t(pointOf[size_t(corners[3 * f + 2])]));
        facetArea[size_t(topolOf[f])] += norm(cross(sub(b, a), sub(c, a))) / 2;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        double area = 0;
        ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &list[i], 1.0, nullptr, &area, nullptr, nullptr, nullptr, nullptr), 0);
        // Curved walls and holed faces differ from their polygons by at most the chord tolerance.
        EXPECT_NEAR(facetArea[i], area, 0.01 * area) << "entity " << i << " of the list";
    }
}

TEST_F(RenderTest, CircleOutputClosesAndKeepsChordsShort) {
    pkx::CircleSf sf;
    sf.radius = 0.5;
    int circle = 0;
    ASSERT_EQ(PK_CIRCLE_create(&sf, &circle), 0);
    PK_INTERVAL_s interval;
    ASSERT_EQ(PK_CURVE_ask_interval(circle, &interval), 0);
    EXPECT_NEAR(interval.value[1] - interval.value[0], 2 * M_PI, 1e-12);
    int n = 0;
    double* points = nullptr;
    ASSERT_EQ(PK_CURVE_output_vectors(circle, interval, 1e-4, M_PI / 30, 0.05, 0, &n, &points), 0);
    std::vector<double> p(points, points + 3 * n);
    PK_MEMORY_free(points);
    ASSERT_GT(n, 3);
    EXPECT_EQ(at(p, 0), at(p, size_t(n - 1)));
    for (int i = 1; i < n; ++i) {
        const V a = at(p, size_t(i - 1)), b = at(p, size_t(i));
        EXPECT_LE(norm(sub(b, a)), 0.05 + 1e-12);
        const V mid{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 0};
        EXPECT_LE(0.5 - norm(mid), 1e-4 + 1e-12) << "chord height within the tolerance";
    }
    const double onCircle[3] = {0, 0.5, 0}, off[3] = {0, 0.6, 0};
    double t = 0;
    ASSERT_EQ(PK_CURVE_parameterise_vector(circle, onCircle, &t), 0);
    EXPECT_NEAR(t, M_PI / 2, 1e-9);
    EXPECT_EQ(PK_CURVE_parameterise_vector(circle, off, &t), 67);
    ASSERT_EQ(PK_ENTITY_delete(1, &circle), 0);
}

// Bodies scaled down to within the mesher's own precision (its edges a few times 1e-7
// mm or less) are drawn without harm to the heap: what facets they get lie on the body.
// Scaled back they have the edge precision they had and are meshed in full again.
TEST_F(RenderTest, BodiesScaledDownToTheMeshersPrecisionAreDrawnSafely) {
    const double base[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    struct Case {
        const char* name;
        double factor;
        bool cylinder;  // else a 20 x 10 x 5 mm box
    };
    const Case cases[] = {
        {"box at 1e-6", 1e-6, false},  {"box at 3e-8", 3e-8, false},      {"box at 2.1e-8", 2.1e-8, false},
        {"box at 1e-8", 1e-8, false},  {"box at 1e-9", 1e-9, false},      {"box at 1e-11", 1e-11, false},
        {"cylinder at 1e-8", 1e-8, true}, {"cylinder at 1e-9", 1e-9, true}, {"box at 1e9", 1e9, false},
    };
    auto precisions = [](int body) {
        std::vector<double> out;
        for (int edge : edges(body)) {
            double p = 0;
            EXPECT_EQ(PK_EDGE_ask_precision(edge, &p), 0);
            out.push_back(p);
        }
        return out;
    };
    auto scale = [](int body, double factor) {
        pkx::TransfSf sf;
        for (int i = 0; i < 3; ++i) sf.matrix[i][i] = factor;
        int transf = 0;
        ASSERT_EQ(PK_TRANSF_create(&sf, &transf), 0);
        pkx::BodyTransformOptions options;
        ASSERT_EQ(PK_BODY_transform_2(body, transf, 1e-8, &options), 0);
        PK_ENTITY_delete(1, &transf);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int body = 0;
        if (c.cylinder) ASSERT_EQ(PKX_BODY_create_cylinder(base, up, 0.01, 0.005, &body), 0);
        else body = box(0.02, 0.01, 0.005);
        const V low = c.cylinder ? V{-0.01, -0.01, 0} : V{0, 0, 0};
        const V high = c.cylinder ? V{0.01, 0.01, 0.005} : V{0.02, 0.01, 0.005};
        const std::vector<double> precision = precisions(body);
        ASSERT_NO_FATAL_FAILURE(scale(body, c.factor));
        for (const Segment& s : renderFacets(body))
            for (size_t f = 0; f < s.geom.size() / 18; ++f)
                for (size_t corner = 0; corner < 3; ++corner) {
                    const V p = at(s.geom, 6 * f + corner);
                    for (int k = 0; k < 3; ++k) {
                        ASSERT_TRUE(std::isfinite(p[k]));
                        EXPECT_GE(p[k], (low[k] - 1e-3) * c.factor);
                        EXPECT_LE(p[k], (high[k] + 1e-3) * c.factor);
                    }
                }
        ASSERT_NO_FATAL_FAILURE(scale(body, 1 / c.factor));
        const std::vector<double> back = precisions(body);
        ASSERT_EQ(back.size(), precision.size());
        for (size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], precision[i], 1e-6 * precision[i]);
        const auto full = renderFacets(body);
        EXPECT_EQ(full.size(), c.cylinder ? 3u : 6u);
        EXPECT_EQ(openSides(full), 0);
    }
}

// An exception of the program's own type thrown by its segment function ends the
// call with an error instead of escaping the kernel; the kernel answers afterwards.
TEST_F(RenderTest, ForeignExceptionFromTheSegmentFunctionIsAnError) {
    const int body = box(0.01, 0.01, 0.01);
    throwFromSegment = true;
    pkx::RenderLineOptions o;
    EXPECT_EQ(PK_TOPOL_render_line(1, &body, 0, 0, &o), pkx::err::internal_failure);
    EXPECT_EQ(lastError().severity, pkx::severity::serious);
    throwFromSegment = false;
    EXPECT_EQ(renderLines(body).size(), 12u);
}

}  // namespace
}  // namespace kerneltest
