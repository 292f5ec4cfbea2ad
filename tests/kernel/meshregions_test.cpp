/*
 * Builds meshes from lists of facet corners, turns them into bodies, and checks which surfaces the
 * faces get, whether the body has faults and how close its volume is to the mesh's. The later
 * tests work a level lower, on a mesh: whether the fin between two facets is sharp, and which
 * loops bound a region grown facet by facet. The body tests run corners through bodyOf and then
 * faces, surfaceClasses, faultCount and volume. The mesh tests run corners through meshOf and
 * fixed, then pass a seed facet and a filter to the perimeter search. The filter asks the same
 * sharpness question that the fin test checks directly.
 */
#include "tests/kernel/meshfixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using kerneltest::Corner;
using kerneltest::MeshTest;
using zp::test::boxCorners;
using zp::test::heightFieldBoxCorners;
using zp::test::revolvedCorners;

namespace {

using Profile = std::vector<std::array<double, 2>>;

// Sorting makes the result independent of the order in which the body lists its faces. An expected
// list must therefore be in ascending class order too, and its length also fixes the number of
// faces.
std::vector<int> surfaceClasses(std::vector<int> const& faces) {
    std::vector<int> classes;
    for (int face : faces) {
        int surf = 0, cls = 0;
        // A function that returns a value can't use the fatal ASSERT forms, so a failed query is
        // recorded and the loop goes on with 0 for that face.
        EXPECT_EQ(PK_FACE_ask_surf(face, &surf), 0);
        EXPECT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
        classes.push_back(cls);
    }
    std::sort(classes.begin(), classes.end());
    return classes;
}

// Faults of the body and of a copy of it, which the check cannot know as built from
// a mesh and so checks in full.
int faultCount(int body) {
    int copy = 0;
    EXPECT_EQ(PK_ENTITY_copy(body, &copy), 0);
    int total = 0;
    for (int checked : {body, copy}) {
        // Starts at -1 so that a check that fails without setting the count can't pass for a body
        // with no faults.
        int n = -1;
        pkx::Fault* faults = nullptr;
        EXPECT_EQ(PK_BODY_check(checked, nullptr, &n, &faults), 0);
        PK_MEMORY_free(faults);
        total += n;
    }
    EXPECT_EQ(PK_ENTITY_delete(1, &copy), 0);
    return total;
}

// Profile points are {radius, height}, running from the bottom pole (0, -r) to the top pole (0, r)
// in steps + 1 points. With 120 steps they lie 1.5 degrees apart and index 60 is the equator.
Profile semicircle(double r, int steps) {
    Profile p;
    for (int i = 0; i <= steps; ++i) {
        const double a = std::numbers::pi * i / steps - std::numbers::pi / 2;
        // The cosine of a rounded pi / 2 is a tiny number, not 0. Setting the poles' radius to
        // exactly 0 puts them on the axis, where the facets meet in one point instead of round a
        // minute ring.
        p.push_back({i == 0 || i == steps ? 0.0 : r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

TEST_F(MeshTest, SmoothRegionsThatFitAnAnalyticSurfaceBecomeOneFaceEach) {
    using namespace pkx::cls;
    const double r = 0.01, h = 0.02;
    // Each profile is a closed outline of {radius, height} points turned about the z axis: the
    // last point joins back to the first. For the solids that closing side lies on the axis and
    // sweeps no area, while for the tube it sweeps the bore, hence its second cylinder. The finer
    // cylinder has an extra ring of corners at half height, and the two rows of side facets must
    // still merge into one face.
    struct Case {
        const char* name;
        Profile profile;
        int segments;
        std::vector<int> classes;
    } const cases[] = {
        {"cylinder", {{0, 0}, {r, 0}, {r, h}, {0, h}}, 240, {plane, plane, cyl}},
        {"finer cylinder", {{0, 0}, {r, 0}, {r, h / 2}, {r, h}, {0, h}}, 400, {plane, plane, cyl}},
        {"frustum", {{0, 0}, {r, 0}, {r / 2, h}, {0, h}}, 240, {plane, plane, cone}},
        {"tube", {{r / 2, 0}, {r, 0}, {r, h}, {r / 2, h}}, 240, {plane, plane, cyl, cyl}},
        {"sphere", semicircle(r, 120), 240, {sphere}},
        {"hemisphere on a disc", [&] {
             // Dropping the first 60 of 121 points leaves the quarter arc from the equator (r, 0)
             // to the top pole. The axis point put in front of it adds the flat disc that closes
             // the bottom.
             Profile p = semicircle(r, 120);
             p.erase(p.begin(), p.begin() + 60);
             p.insert(p.begin(), {0, 0});
             return p;
         }(),
         240, {plane, sphere}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = bodyOf(revolvedCorners(c.profile, c.segments));
        ASSERT_NE(body, 0);
        EXPECT_EQ(surfaceClasses(faces(body)), c.classes);
        EXPECT_EQ(faultCount(body), 0) << "watertight and valid";
        // A face on the true surface encloses slightly more than the chords of the mesh. For 240
        // segments a cylinder gains about (2 * pi / 240)^2 / 6, or 1.1e-4 of the volume, well
        // inside this bound.
        EXPECT_NEAR(volume(body), meshVolume, 5e-3 * meshVolume);
    }
}

TEST_F(MeshTest, ABodyFromCoarseFacetsHasTheMeshsVolumeAndAFittedFaceStaysCloseToEveryFacet) {
    const double r = 0.01, h = 0.02;
    // The volume bound tells the two outcomes apart without looking at surface classes. A body
    // that keeps the planes of its facets matches the mesh to rounding, so 1e-6 is enough. Were
    // the 16-sided prism given a round side, its volume would grow by about 2.6 percent and the
    // case would fail.
    struct Case {
        const char* name;
        Profile profile;
        int segments;
        double volumeBound;  // relative to the mesh's
    } const cases[] = {
        // Corners on a cylinder, cone or sphere, yet facets too coarse for one face on it.
        {"16-sided prism", {{0, 0}, {r, 0}, {r, h}, {0, h}}, 16, 1e-6},
        {"coarse frustum", {{0, 0}, {r, 0}, {r / 2, h}, {0, h}}, 12, 1e-6},
        {"coarse sphere", semicircle(r, 8), 16, 1e-6},
        {"tube with a coarse bore", {{r / 2, 0}, {r, 0}, {r, h}, {r / 2, h}}, 20, 1e-6},
        // Fine facets: one face on the cylinder, as close to them as their chords are.
        {"fine cylinder", {{0, 0}, {r, 0}, {r, h}, {0, h}}, 240, 2e-4},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = bodyOf(revolvedCorners(c.profile, c.segments));
        ASSERT_NE(body, 0);
        EXPECT_EQ(faultCount(body), 0);
        // The fine cylinder does gain volume, about 1.1e-4 of the mesh's, so its bound of 2e-4
        // leaves room for the fitted surface but not for one with a noticeably larger radius.
        EXPECT_NEAR(volume(body), meshVolume, c.volumeBound * meshVolume);
    }
}

TEST_F(MeshTest, AFilletBetweenTwoSidesBecomesOneCylindricalFace) {
    using namespace pkx::cls;
    // A square with one corner rounded in steps of 2.25 degrees: each step is a facet
    // strip, below the hard-edge angle, so the fillet and its two sides form one region.
    const double side = 0.02, radius = 0.005;
    std::vector<std::array<double, 2>> profile{{0, 0}, {side, 0}};
    // The 41 points go through 90 degrees about the centre (side - radius, side - radius). The
    // first is (0.02, 0.015) and the last (0.015, 0.02), where the arc is tangent to the two
    // straight sides, so no sharp edge separates fillet and sides.
    for (int k = 0; k <= 40; ++k) {
        const double a = std::numbers::pi / 80 * k;
        profile.push_back({side - radius + radius * std::cos(a), side - radius + radius * std::sin(a)});
    }
    profile.push_back({0, side});
    // As drawn, and turned away from the axes, moved two metres off and rounded to
    // floats as files hold them: the strips' sides along the axis are then only nearly
    // parallel.
    for (bool turned : {false, true}) {
        auto corners = zp::test::extrudedCorners(profile, 0.01);
        if (turned)
            for (auto& p : corners) {
                const double a = 0.7, b = 1.9;
                // The turn about x needs the old p[1] and p[2] for both results, and the turn
                // about z needs the old p[0] and this y. Separate names keep each input until p is
                // overwritten as a whole.
                const double y = p[1] * std::cos(a) - p[2] * std::sin(a), z = p[1] * std::sin(a) + p[2] * std::cos(a);
                const double x = p[0] * std::cos(b) - y * std::sin(b), y2 = p[0] * std::sin(b) + y * std::cos(b);
                // Rounding comes after the move because that is where floats are coarse: from 2
                // upwards they are about 2.4e-7 apart, so a coordinate can shift by about 1.2e-7.
                // Rounded near the origin, these corners would keep far more of their digits.
                p = {double(float(x + 2.0)), double(float(y2 - 1.5)), double(float(z + 0.3))};
            }
        const int body = bodyOf(corners);
        ASSERT_NE(body, 0);
        // Six planes are the two end caps and the four straight sides; the 40 strips of the fillet
        // together give the one cylinder.
        EXPECT_EQ(surfaceClasses(faces(body)), (std::vector<int>{plane, plane, plane, plane, plane, plane, cyl})) << turned;
        EXPECT_EQ(faultCount(body), 0);
        EXPECT_NEAR(volume(body), meshVolume, 5e-3 * meshVolume);
    }

    // Two sides meeting at 20 degrees have their corners on a cylinder too, yet stay planes.
    const double d = 0.01 * std::tan(10 * std::numbers::pi / 180);
    const int roof = bodyOf(zp::test::extrudedCorners({{0, 0}, {0.02, 0}, {0.02 + d, 0.01}, {0.02, 0.02}, {0, 0.02}}, 0.01));
    // Five sides and two end caps, with none merged.
    EXPECT_EQ(surfaceClasses(faces(roof)), std::vector<int>(7, plane));
}

TEST_F(MeshTest, ACylinderTurnedAwayFromTheAxesAndFarFromTheOriginInFloatsIsStillOneFace) {
    using namespace pkx::cls;
    // With a radius of 0.004 and 240 segments a side facet is about 1e-4 wide. Float rounding two
    // metres out can tilt so narrow a facet by around a tenth of a degree, against the 1.5 degrees
    // between neighbours, so the fit has to put up with noisy normals.
    auto corners = revolvedCorners({{0, 0}, {0.004, 0}, {0.004, 0.01}, {0, 0.01}}, 240);
    // Turned about x then z, moved two metres off, and rounded to floats as files hold them.
    const double a = 0.7, b = 1.9;
    for (auto& p : corners) {
        const double y = p[1] * std::cos(a) - p[2] * std::sin(a), z = p[1] * std::sin(a) + p[2] * std::cos(a);
        const double x = p[0] * std::cos(b) - y * std::sin(b), y2 = p[0] * std::sin(b) + y * std::cos(b);
        p = {double(float(x + 2.0)), double(float(y2 - 1.5)), double(float(z + 0.3))};
    }
    const int body = bodyOf(corners);
    ASSERT_NE(body, 0);
    EXPECT_EQ(surfaceClasses(faces(body)), (std::vector<int>{plane, plane, cyl}));
    EXPECT_EQ(faultCount(body), 0);
    EXPECT_NEAR(volume(body), meshVolume, 5e-3 * meshVolume);
}

TEST_F(MeshTest, AFacetedTorusMakesNoCylindricalPatchesFromShortStripsOfIt) {
    // Short strips across a faceted torus have their corners within the tolerance of a
    // cylinder, yet the torus curves along that cylinder's axis beyond each strip.
    Profile ring;
    const int steps = 40;
    // Stops before the full turn, since the outline closes itself. A repeated first point would
    // add a side of no length.
    for (int i = 0; i < steps; ++i) {
        const double t = 2 * std::numbers::pi * i / steps;
        ring.push_back({0.05 + 0.015 * std::cos(t), 0.015 * std::sin(t)});
    }
    const int body = bodyOf(revolvedCorners(ring, 48));
    ASSERT_NE(body, 0);
    const auto classes = surfaceClasses(faces(body));
    // Only cylinders are ruled out here. How the torus is otherwise divided into faces is left
    // open, so the class list isn't compared as a whole.
    EXPECT_EQ(std::count(classes.begin(), classes.end(), pkx::cls::cyl), 0);
    EXPECT_EQ(faultCount(body), 0);
    EXPECT_NEAR(volume(body), meshVolume, 5e-3 * meshVolume);
}

TEST_F(MeshTest, FittedFacesLieOnTheSurfaceTheFacetsSample) {
    const double r = 0.01, h = 0.02;
    const int body = bodyOf(revolvedCorners({{0, 0}, {r, 0}, {r / 2, h}, {0, h}}, 48));
    ASSERT_NE(body, 0);
    for (int face : faces(body)) {
        int surf = 0, cls = 0;
        ASSERT_EQ(PK_FACE_ask_surf(face, &surf), 0);
        ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
        // The flat ends are planes and have no cone data to ask for.
        if (cls != pkx::cls::cone) continue;
        pkx::ConeSf sf;
        ASSERT_EQ(PK_CONE_ask(surf, &sf), 0);
        // The corners lie exactly on the cone, with slope 0.005 / 0.02 = 0.25, so the fit can be
        // held to 1e-9. A cone through the middles of the 48 facets' chords would be narrower by
        // cos(3.75 degrees) and give about 0.2495, which this catches.
        EXPECT_NEAR(std::tan(sf.semi_angle), (r / 2) / h, 1e-9);
        // The axis may point up or down, so its sign is left open.
        EXPECT_NEAR(std::abs(sf.basis_set.axis[2]), 1, 1e-9);
        EXPECT_NEAR(sf.basis_set.axis[0], 0, 1e-9);
    }
}

TEST_F(MeshTest, ABoxStaysSixPlanarFacesAndAFreeformRegionStaysFaceted) {
    const int box = bodyOf(boxCorners({0, 0, 0}, {0.01, 0.02, 0.03}));
    EXPECT_EQ(surfaceClasses(faces(box)), std::vector<int>(6, pkx::cls::plane));

    // Gentle bumps: neighbouring facets turn by well under a degree, so the top is one
    // smooth region, and no analytic surface fits it.
    const auto bumpy = heightFieldBoxCorners(0.01, 0.005, 20, [](double x, double y) {
        // The bumps are 5e-5 high with a period of 0.01, which makes the steepest slope about
        // 0.031, or 1.8 degrees.
        return 5e-5 * std::sin(2 * std::numbers::pi * x / 0.01) * std::sin(2 * std::numbers::pi * y / 0.01);
    });
    const int body = bodyOf(bumpy);
    ASSERT_NE(body, 0);
    const auto classes = surfaceClasses(faces(body));
    EXPECT_GT(classes.size(), 400u) << "the top keeps its facets";
    EXPECT_EQ(std::count(classes.begin(), classes.end(), pkx::cls::plane), long(classes.size()));
    EXPECT_EQ(faultCount(body), 0);
    // No facet is replaced by a fitted surface, so the volumes agree to rounding and the bound can
    // be far tighter than for the curved bodies.
    EXPECT_NEAR(volume(body), meshVolume, 1e-9 * meshVolume);
}

// Two facets hinged on the x axis, the second turned up by the angle.
std::vector<Corner> hinge(double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    // The second facet runs along the shared edge the opposite way, from (0.01, 0, 0) to the
    // origin, so both face the same side. At 0 degrees its tip is (0.005, -0.01, 0) and the two
    // are coplanar; at 90 the tip stands straight above the edge.
    return {{0, 0, 0}, {0.01, 0, 0}, {0, 0.01, 0}, {0.01, 0, 0}, {0, 0, 0}, {0.005, -0.01 * std::cos(a), 0.01 * std::sin(a)}};
}

TEST_F(MeshTest, AFinIsSharpWhenItsFacetsTurnByMoreThanTheAngle) {
    struct Case {
        double degrees;
        double angle;  // option, radians; 0 for the default of one degree
        bool sharp;
    } const cases[] = {{0, 0, false}, {0.5, 0, false}, {2, 0, true}, {2, 3 * std::numbers::pi / 180, false}, {90, 0, true}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.degrees);
        const int mesh = meshOf(hinge(c.degrees));
        const auto pieces = fixed(mesh);
        ASSERT_EQ(pieces.size(), 1u);
        pkx::SharpOptions options;
        if (c.angle > 0) options.angle = c.angle;
        // Starts as the wrong answer, so a call that leaves it untouched fails the comparison.
        bool sharp = !c.sharp;
        // Fin 0 of facet 0 is the edge on the x axis, which both facets use. Fin 1, asked about
        // further down, belongs to that facet alone.
        const pkx::MFin shared{pieces[0], 0, 0};
        EXPECT_EQ(PK_MFIN_is_sharp(shared, &options, &sharp), 0);
        EXPECT_EQ(sharp, c.sharp);
        pkx::MFacet across;
        ASSERT_EQ(PK_MFIN_ask_mfacet(shared, &across), 0);
        EXPECT_EQ(across.mesh, pieces[0]);
        EXPECT_EQ(across.index, 1);

        const pkx::MFin border{pieces[0], 0, 1};
        EXPECT_EQ(PK_MFIN_is_sharp(border, &options, &sharp), 0);
        EXPECT_TRUE(sharp) << "nothing lies across a border";
        EXPECT_NE(PK_MFIN_ask_mfacet(border, &across), 0);
        // The mesh has facets 0 and 1, so index 2 is the first one out of range.
        EXPECT_NE(PK_MFIN_is_sharp(pkx::MFin{pieces[0], 2, 0}, &options, &sharp), 0) << "no such facet";
        std::vector<int> all{mesh, pieces[0]};
        EXPECT_EQ(PK_ENTITY_delete(2, all.data()), 0);
    }
}

// The region filter of the conversion: grow across fins that are not sharp.
struct Growth {
    // The count starts at 0 and only goes up, so a stopAfter of -1 never matches and the filter
    // runs to the end.
    int calls = 0;
    int stopAfter = -1;  // answer something else than continue on this call
};

int acrossSmoothFins(pkx::MFin fin, void* context, int* answer) {
    auto& growth = *static_cast<Growth*>(context);
    // Compares the count from before this call: with stopAfter 3, three calls go through and the
    // fourth returns 0 without giving an answer.
    if (growth.calls++ == growth.stopAfter) return 0;
    pkx::SharpOptions options;
    // Starts as sharp so that a failed query keeps the region from growing across that fin.
    bool sharp = true;
    if (PK_MFIN_is_sharp(fin, &options, &sharp) == 0 && !sharp) *answer = 1;
    return pkx::token::visit_continue;
}

// Plain copies of the coordinates, which stay usable after the curves and the result arrays are
// gone.
struct Perimeters {
    int facets = 0;
    std::vector<std::vector<std::array<double, 3>>> loops;
};

// Grows a region from one facet, copies out its boundary loops and releases what the search made,
// so the caller owns nothing in the kernel. The search calls the filter through the pointer to
// growth, whose call count the caller can read afterwards.
Perimeters perimetersFrom(int mesh, int facet, Growth& growth) {
    pkx::FindPerimetersOptions options;
    options.filter = acrossSmoothFins;
    options.context = &growth;
    pkx::PerimeterResults results;
    const pkx::MFacet seed{mesh, facet};
    Perimeters out;
    EXPECT_EQ(PK_MFACET_find_perimeters(1, &seed, &options, &results), 0);
    out.facets = results.n_facets;
    for (int i = 0; i < results.n_perimeters; ++i) {
        int cls = 0;
        EXPECT_EQ(PK_ENTITY_ask_class(results.perimeters[i], &cls), 0);
        EXPECT_EQ(cls, pkx::cls::pline);
        pkx::PlineSf sf;
        EXPECT_EQ(PK_PLINE_ask(results.perimeters[i], &sf), 0);
        auto& loop = out.loops.emplace_back();
        for (int k = 0; k < sf.n_positions; ++k) loop.push_back({sf.positions[k][0], sf.positions[k][1], sf.positions[k][2]});
        PK_INTERVAL_s interval;
        EXPECT_EQ(PK_CURVE_ask_interval(results.perimeters[i], &interval), 0);
        // A polyline's parameter advances by one per segment: a closed square has 5 positions, the
        // first repeated at the end, and an interval of length 4.
        EXPECT_DOUBLE_EQ(interval.value[1] - interval.value[0], sf.n_positions - 1);
        PK_MEMORY_free(sf.positions);
    }
    // Deleting the curves reads their tags from the results, so it has to come before the results
    // are released.
    EXPECT_EQ(PK_ENTITY_delete(results.n_perimeters, results.perimeters), 0);
    EXPECT_EQ(PK_MFACET_perimeters_r_f(&results), 0);
    return out;
}

TEST_F(MeshTest, PerimetersBoundTheRegionGrownAcrossTheFinsTheFilterLetsThrough) {
    const auto cube = fixed(meshOf(boxCorners({0, 0, 0}, {0.01, 0.01, 0.01})));
    ASSERT_EQ(cube.size(), 1u);
    Growth growth;
    const Perimeters side = perimetersFrom(cube[0], 0, growth);
    EXPECT_EQ(side.facets, 2);
    ASSERT_EQ(side.loops.size(), 1u);
    ASSERT_EQ(side.loops[0].size(), 5u) << "a closed square";
    EXPECT_EQ(side.loops[0].front(), side.loops[0].back());
    for (auto const& p : side.loops[0]) EXPECT_EQ(p[2], 0) << "on the cube's bottom";
    // The seed facet has three fins to ask about. Crossing the diagonal adds one facet with two
    // more, and the diagonal isn't asked about again from its far side: 3 + 2 = 5.
    EXPECT_EQ(growth.calls, 5) << "each fin leading out of the growing region, once";

    // Facets of the bottom fan come first, then the side; side facets turn by 0.9 degrees.
    const auto cylinder = fixed(meshOf(revolvedCorners({{0, 0}, {0.01, 0}, {0.01, 0.02}, {0, 0.02}}, 400)));
    ASSERT_EQ(cylinder.size(), 1u);
    Growth around;
    // Facets 0 to 399 are the bottom fan, so 400 is the first on the side. Each of the 400
    // segments has two side facets, which gives 800, and the region ends at one closed loop of 400
    // segments at either end.
    const Perimeters band = perimetersFrom(cylinder[0], 400, around);
    EXPECT_EQ(band.facets, 800);
    ASSERT_EQ(band.loops.size(), 2u);
    EXPECT_EQ(band.loops[0].size(), 401u);
    EXPECT_EQ(band.loops[1].size(), 401u);

    const auto coarse = fixed(meshOf(revolvedCorners({{0, 0}, {0.01, 0}, {0.01, 0.02}, {0, 0.02}}, 64)));
    Growth strip;
    // Neighbouring strips turn by 360 / 64, about 5.6 degrees, so the growth crosses just the
    // diagonal between the two coplanar facets of one strip.
    EXPECT_EQ(perimetersFrom(coarse[0], 64, strip).facets, 2) << "64 side facets turn by more than a degree";

    // The helper still expects the search to succeed, so stopping early gives a smaller region and
    // not an error.
    Growth stopped{0, 3};
    EXPECT_LT(perimetersFrom(cylinder[0], 400, stopped).facets, 800) << "a filter that stops ends the growth";
}

TEST_F(MeshTest, WithoutAFilterRegionsGrowAcrossSmoothFinsAndStopAtTheMeshBorder) {
    // An open box: its four sides are bounded by sharp fins and, at the top, by the border.
    auto corners = boxCorners({0, 0, 0}, {0.01, 0.01, 0.01});
    // Each facet takes three corners, so this removes facets 2 and 3, the top. The front's two
    // facets move up to become 2 and 3, which is why 2 is a seed below.
    corners.erase(corners.begin() + 6, corners.begin() + 12);
    const auto pieces = fixed(meshOf(corners));
    ASSERT_EQ(pieces.size(), 1u);
    pkx::PerimeterResults results;
    const pkx::MFacet seeds[2] = {{pieces[0], 0}, {pieces[0], 2}};
    ASSERT_EQ(PK_MFACET_find_perimeters(2, seeds, nullptr, &results), 0);
    EXPECT_EQ(results.n_facets, 4) << "the bottom and the front, each two coplanar facets";
    EXPECT_EQ(results.n_perimeters, 1) << "one loop round the two, which share an edge";
    EXPECT_EQ(PK_ENTITY_delete(results.n_perimeters, results.perimeters), 0);
    EXPECT_EQ(PK_MFACET_perimeters_r_f(&results), 0);

    const pkx::MFacet mixed[2] = {{pieces[0], 0}, {0, 0}};
    EXPECT_NE(PK_MFACET_find_perimeters(2, mixed, nullptr, &results), 0) << "facets of two meshes";
    // The results still held the counts of the successful search, so a zero shows that the failed
    // call reset them.
    EXPECT_EQ(results.n_facets, 0);
    pkx::PlineSf sf;
    EXPECT_NE(PK_PLINE_ask(pieces[0], &sf), 0) << "a mesh is no polyline";
}

// The side region ends exactly where the body's side face already ends, so imprinting its loops
// must be accepted yet make no new edges or faces.
TEST_F(MeshTest, ImprintingTheRegionPerimetersOnAMeshBodySplitsNothing) {
    const auto corners = revolvedCorners({{0, 0}, {0.01, 0}, {0.01, 0.02}, {0, 0.02}}, 400);
    const auto pieces = fixed(meshOf(corners));
    ASSERT_EQ(pieces.size(), 1u);
    int n = 0;
    int* made = nullptr;
    ASSERT_EQ(PK_MESH_make_bodies(pieces[0], nullptr, &n, &made), 0);
    // The tag is read before the array that holds it is freed.
    const int body = made[0];
    PK_MEMORY_free(made);
    pkx::FindPerimetersOptions options;
    Growth growth;
    options.filter = acrossSmoothFins;
    options.context = &growth;
    pkx::PerimeterResults results;
    const pkx::MFacet seed{pieces[0], 400};
    ASSERT_EQ(PK_MFACET_find_perimeters(1, &seed, &options, &results), 0);
    // Taken before the imprint, so that the comparison at the end shows the same face tags in the
    // same order.
    const auto before = faces(body);
    pkx::TrackResults tracking;
    EXPECT_EQ(PK_FACE_imprint_curves_2(before[0], results.n_perimeters, results.perimeters, nullptr, nullptr, &tracking),
              0);
    // One record for each of the two loops, even though neither produces anything.
    EXPECT_EQ(tracking.n_track_records, 2);
    for (int i = 0; i < tracking.n_track_records; ++i) EXPECT_EQ(tracking.track_records[i].n_product_entities, 0);
    EXPECT_EQ(faces(body), before);
    PK_ENTITY_track_r_f(&tracking);
    EXPECT_EQ(PK_ENTITY_delete(results.n_perimeters, results.perimeters), 0);
    PK_MFACET_perimeters_r_f(&results);
}

}  // namespace
