// Sweeps and spins of profile sheets in place: volumes, kept tags, lateral faces
// and end-cap edges, refused input.
#include "tests/kernel/kernelfixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace kerneltest {
namespace {

// Makes profile bodies, sweeps or spins them in place and hands back the new faces and edges as
// vectors. Lengths are in metres and angles in radians. Most helpers return a value, so they
// record failures with EXPECT and the test goes on. sweep and spin expect success; tests of
// refused input call the kernel directly to see the error code.
class SweepTest : public KernelTest {
protected:
    // A rectangle sheet on the plane through `origin` with normal `axis`, u along `ref`.
    static int rectangle(std::array<double, 3> origin, std::array<double, 3> axis, std::array<double, 3> ref,
                         std::array<double, 4> uvbox) {
        // The box gives the u range and then the v range, with v along axis cross ref. The plane
        // serves only to make the sheet and is deleted once that exists.
        pkx::PlaneSf sf;
        std::copy(origin.begin(), origin.end(), sf.basis_set.location);
        std::copy(axis.begin(), axis.end(), sf.basis_set.axis);
        std::copy(ref.begin(), ref.end(), sf.basis_set.ref_direction);
        int plane = 0, body = 0;
        EXPECT_EQ(PK_PLANE_create(&sf, &plane), 0);
        EXPECT_EQ(PK_SURF_make_sheet_body(plane, uvbox.data(), &body), 0);
        EXPECT_EQ(PK_ENTITY_delete(1, &plane), 0);
        return body;
    }
    static int square10mm() { return rectangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0.01, 0, 0.01}); }
    // A sheet on the plane z = 0 made from closed curves (orphans, deleted again), as
    // the sketch road makes its profiles: the sheet is checked as it is made.
    static int sheetOfCurves(std::vector<int> curves, std::vector<PK_INTERVAL_s> intervals) {
        pkx::WireBodyOptions options;
        // A profile with a hole has two loops that do not touch, so its curves make a wire body in
        // separate pieces.
        options.allow_disjoint = true;
        int body = 0, n = 0;
        int* made = nullptr;
        EXPECT_EQ(PK_CURVE_make_wire_body_2(int(curves.size()), curves.data(), intervals.data(), &options, &body, &n,
                                            &made),
                  0);
        std::vector<int> edges(made, made + n);
        PK_MEMORY_free(made);
        // A std::vector<bool> packs its bits and has no array of bool to point to, so the flags
        // are kept as chars, each set to 1 for true.
        std::vector<char> senses(edges.size(), 1);
        std::vector<int> faces(edges.size(), 0);
        EXPECT_EQ(PK_EDGE_make_faces_from_wire(int(edges.size()), edges.data(), reinterpret_cast<bool*>(senses.data()),
                                               nullptr, faces.data()),
                  0);
        // The curves passed in are used up here, so callers make new ones for each sheet.
        EXPECT_EQ(PK_ENTITY_delete(int(curves.size()), curves.data()), 0);
        return body;
    }
    // Returns a curve that belongs to no body; sheetOfCurves deletes it after use.
    static int circle(double x, double y, double radius) {
        pkx::CircleSf sf;
        sf.basis_set.location[0] = x;
        sf.basis_set.location[1] = y;
        sf.radius = radius;
        int curve = 0;
        EXPECT_EQ(PK_CIRCLE_create(&sf, &curve), 0);
        return curve;
    }
    // The 10 mm square of four line edges.
    static int squareOfEdges() {
        const double corners[4][2] = {{0, 0}, {0.01, 0}, {0.01, 0.01}, {0, 0.01}};
        std::vector<int> lines;
        for (int i = 0; i < 4; ++i) {
            const double* a = corners[i];
            const double* b = corners[(i + 1) % 4];
            pkx::LineSf sf;
            sf.basis_set.location[0] = a[0];
            sf.basis_set.location[1] = a[1];
            // Dividing by the side length gives a unit direction, so the line's parameter is a
            // length and the interval from 0 to 0.01 ends on the next corner. From (0.01, 0) to
            // (0.01, 0.01) the direction is (0, 1, 0).
            sf.basis_set.axis[0] = (b[0] - a[0]) / 0.01;
            sf.basis_set.axis[1] = (b[1] - a[1]) / 0.01;
            sf.basis_set.axis[2] = 0;
            int line = 0;
            EXPECT_EQ(PK_LINE_create(&sf, &line), 0);
            lines.push_back(line);
        }
        return sheetOfCurves(lines, std::vector<PK_INTERVAL_s>(4, PK_INTERVAL_s{{0, 0.01}}));
    }
    // Runs the body check with null options and copies out what it finds; an empty result means
    // that no fault was reported.
    static std::vector<pkx::Fault> faults(int body) {
        int n = 0;
        pkx::Fault* found = nullptr;
        EXPECT_EQ(PK_BODY_check(body, nullptr, &n, &found), 0);
        std::vector<pkx::Fault> out(found, found + n);
        PK_MEMORY_free(found);
        return out;
    }
    // For a sheet body the same amount is its area, which the wire test relies on.
    static double volume(int body) {
        double amount = 0, mass = 0, cofg[3];
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99, nullptr, &amount, &mass, cofg, nullptr, nullptr), 0);
        return amount;
    }
    static int type(int body) {
        int t = 0;
        EXPECT_EQ(PK_BODY_ask_type(body, &t), 0);
        return t;
    }
    // The two vectors run in parallel: base[i] is the edge of lateral[i] at the far end of the
    // sweep. After a full turn there is no far end and the base entries are 0.
    struct Swept {
        std::vector<int> lateral, base;
        int check = 0;
    };
    // Takes over the two kernel arrays: it copies them and then frees them, so the caller must not
    // use the pointers afterwards.
    static Swept take(int n, int* lateral, int* base, int check) {
        Swept s{{lateral, lateral + n}, {base, base + n}, check};
        PK_MEMORY_free(lateral);
        PK_MEMORY_free(base);
        return s;
    }
    static Swept sweep(int body, std::array<double, 3> path) {
        int n = 0, check = 0;
        int *lateral = nullptr, *base = nullptr;
        EXPECT_EQ(PK_BODY_sweep(body, path.data(), true, &n, &lateral, &base, &check), 0);
        return take(n, lateral, base, check);
    }
    static Swept spin(int body, pkx::Axis axis, double angle) {
        int n = 0, check = 0;
        int *lateral = nullptr, *base = nullptr;
        EXPECT_EQ(PK_BODY_spin(body, &axis, angle, true, &n, &lateral, &base, &check), 0);
        return take(n, lateral, base, check);
    }
};

TEST_F(SweepTest, ASquareSweptUpOrDownKeepsItsTagsAndGivesTheVolume) {
    // Along the sheet's normal and against it; the volume must come out positive both ways.
    for (double distance : {0.01, -0.01}) {
        const int body = square10mm();
        // Noted before the sweep, because the sweep changes this same body and the tags are
        // compared afterwards.
        const std::vector<int> profileFaces = faces(body), profileEdges = edges(body);
        ASSERT_EQ(profileFaces.size(), 1u);
        // The mark is set after the sheet is made, so going back to it undoes the sweep but keeps
        // the sheet.
        const int start = mark();
        Swept s = sweep(body, {0, 0, distance});
        EXPECT_EQ(s.check, pkx::token::local_check_ok);
        EXPECT_EQ(type(body), PK_BODY_type_solid_c);
        EXPECT_NEAR(volume(body), 1e-6, 1e-12);
        const std::vector<int> all = faces(body);
        // The profile, four lateral faces and the far cap.
        EXPECT_EQ(all.size(), 6u);
        EXPECT_TRUE(std::count(all.begin(), all.end(), profileFaces[0])) << "the profile face keeps its tag";
        const std::vector<int> allEdges = edges(body);
        for (int e : profileEdges) EXPECT_TRUE(std::count(allEdges.begin(), allEdges.end(), e));
        ASSERT_EQ(s.lateral.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            // The base edge lies on its lateral face, away from the profile.
            const std::vector<int> sides = list(PK_EDGE_ask_faces, s.base[i]);
            EXPECT_TRUE(std::count(sides.begin(), sides.end(), s.lateral[i]));
            EXPECT_FALSE(std::count(sides.begin(), sides.end(), profileFaces[0]));
            EXPECT_FALSE(std::count(profileEdges.begin(), profileEdges.end(), s.base[i]));
            const std::vector<int> lateralEdges = list(PK_FACE_ask_edges, s.lateral[i]);
            // Of the edges of a lateral face exactly one comes from the profile; the far edge and
            // the two uprights are new.
            EXPECT_EQ(std::count_if(lateralEdges.begin(), lateralEdges.end(),
                                    [&](int e) { return std::count(profileEdges.begin(), profileEdges.end(), e); }),
                      1);
        }
        // Back at the start mark the sheet is as it was.
        go(start);
        EXPECT_EQ(type(body), PK_BODY_type_sheet_c);
        // Compares the whole list, so the face must come back under the same tag and without any
        // companions.
        EXPECT_EQ(faces(body), profileFaces);
        EXPECT_EQ(PK_ENTITY_delete(1, &body), 0);
    }
}

// Profiles made from curves, as sketches give them, swept either way along and across
// their normal: the solids pass the full body check and hold area times height.
TEST_F(SweepTest, ProfilesMadeFromCurvesSweepIntoSoundSolids) {
    const double turn = 2 * std::numbers::pi, r = 0.004, hole = 0.0015;
    // Holds a maker instead of a body, because a sweep turns its profile into a solid and each
    // path needs a new one. `lateral` is the number of side faces, one for each profile curve.
    struct Profile {
        const char* what;
        std::function<int()> make;
        double area;
        size_t lateral;
    };
    // The hole of the ring is off centre by 0.001 and reaches 0.0025 from the middle, so it stays
    // inside the radius of 0.004. The ellipse covers pi * 0.005 * 0.002.
    const Profile profiles[] = {
        {"square of four lines", [] { return squareOfEdges(); }, 1e-4, 4},
        {"disc", [&] { return sheetOfCurves({circle(0, 0, r)}, {{{0, turn}}}); }, std::numbers::pi * r * r, 1},
        {"ellipse", [&] { return sheetOfCurves({ellipse(0.005, 0.002)}, {{{0, turn}}}); }, std::numbers::pi * 1e-5, 1},
        {"ring", [&] { return sheetOfCurves({circle(0, 0, r), circle(0.001, 0, hole)}, {{{0, turn}}, {{0, turn}}}); },
         std::numbers::pi * (r * r - hole * hole), 2},
    };
    // The last path leans to the side. Only its height along the normal counts for the volume: the
    // square gives 1e-4 * 0.003 = 3e-7.
    const std::array<double, 3> paths[] = {{0, 0, 0.01}, {0, 0, -0.01}, {0.005, -0.002, 0.003}};
    for (const Profile& p : profiles)
        for (const auto& path : paths) {
            const int body = p.make();
            const std::vector<int> profileFaces = faces(body);
            Swept s = sweep(body, path);
            EXPECT_EQ(s.check, pkx::token::local_check_ok) << p.what;
            EXPECT_EQ(type(body), PK_BODY_type_solid_c) << p.what;
            EXPECT_NEAR(volume(body), p.area * std::abs(path[2]), 1e-12) << p.what;
            EXPECT_EQ(s.lateral.size(), p.lateral) << p.what;
            const std::vector<int> all = faces(body);
            // The side faces and two caps, one of which is the profile's own face.
            EXPECT_EQ(all.size(), p.lateral + 2) << p.what;
            EXPECT_TRUE(std::count(all.begin(), all.end(), profileFaces[0])) << p.what;
            EXPECT_TRUE(faults(body).empty()) << p.what << " swept by " << path[0] << ", " << path[2];
            EXPECT_EQ(PK_ENTITY_delete(1, &body), 0);
        }
}

TEST_F(SweepTest, AWireSweepsToASheetKeepingItsEdge) {
    pkx::LineSf sf;
    sf.basis_set.axis[0] = 1;
    sf.basis_set.axis[2] = 0;
    int line = 0, body = 0, n = 0;
    int* made = nullptr;
    ASSERT_EQ(PK_LINE_create(&sf, &line), 0);
    const PK_INTERVAL_s interval{{0, 0.01}};
    ASSERT_EQ(PK_CURVE_make_wire_body_2(1, &line, &interval, nullptr, &body, &n, &made), 0);
    ASSERT_EQ(n, 1);
    const int edge = made[0];
    PK_MEMORY_free(made);
    ASSERT_EQ(PK_ENTITY_delete(1, &line), 0);
    Swept s = sweep(body, {0, 0.02, 0});
    EXPECT_EQ(type(body), PK_BODY_type_sheet_c);
    // The wire of 0.01 moved by 0.02 across its length covers 2e-4.
    EXPECT_NEAR(volume(body), 2e-4, 1e-12);  // the sheet's area
    ASSERT_EQ(s.lateral.size(), 1u);
    // A swept wire has no caps, so the lateral face is the only one.
    EXPECT_EQ(faces(body), s.lateral);
    const std::vector<int> all = edges(body);
    EXPECT_EQ(all.size(), 4u);
    EXPECT_TRUE(std::count(all.begin(), all.end(), edge));
    EXPECT_NE(s.base[0], edge);
}

TEST_F(SweepTest, ARectangleOffFromTheAxisSpinsToARing) {
    // x 0.02 .. 0.03, z 0 .. 0.01 in the plane y = 0; spun about the z axis.
    const double ring = std::numbers::pi * (0.03 * 0.03 - 0.02 * 0.02) * 0.01;
    struct Case {
        double angle;
        double volume;
        bool fullTurn;
    };
    // A quarter turn gives a quarter of the ring, and half a turn backwards gives half of it, with
    // a positive volume.
    for (Case c : {Case{2 * std::numbers::pi, ring, true}, Case{std::numbers::pi / 2, ring / 4, false},
                   Case{-std::numbers::pi, ring / 2, false}}) {
        // With the axis along -y and u along x, v runs along +z, so the box reads as x from 0.02
        // to 0.03 and z from 0 to 0.01.
        const int body = rectangle({0, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0.02, 0.03, 0, 0.01});
        Swept s = spin(body, pkx::Axis{}, c.angle);
        EXPECT_EQ(type(body), PK_BODY_type_solid_c);
        EXPECT_NEAR(volume(body), c.volume, 1e-12) << c.angle;
        EXPECT_EQ(s.lateral.size(), 4u) << c.angle;
        // A full turn closes on itself and has no end cap, so its base entries are 0; a partial
        // turn has to name an edge in each.
        for (int e : s.base) EXPECT_EQ(e != 0, !c.fullTurn);
        EXPECT_EQ(PK_ENTITY_delete(1, &body), 0);
    }
}

TEST_F(SweepTest, BadSweepsAndSpinsLeaveTheProfileAlone) {
    const int body = square10mm();
    const int start = mark();
    // Starts at 5 so that the 0 checked below shows that the refused call reset the count itself.
    int n = 5, check = 0;
    int *lateral = nullptr, *base = nullptr;
    // The path is not zero but only 1e-9 long, which must still be refused as too short.
    const double none[3] = {0, 0, 1e-9};
    EXPECT_EQ(PK_BODY_sweep(body, none, true, &n, &lateral, &base, &check), pkx::err::bad_argument);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(lateral, nullptr);
    // An axis through the middle of the square, in its plane and across it.
    pkx::Axis inPlane;
    // The axis runs along y at x = 0.005, so half of the square lies on either side and would
    // sweep through the other half.
    inPlane.location[0] = 0.005;
    inPlane.axis[0] = 0;
    inPlane.axis[1] = 1;
    inPlane.axis[2] = 0;
    EXPECT_EQ(PK_BODY_spin(body, &inPlane, std::numbers::pi, true, &n, &lateral, &base, &check), pkx::err::bad_argument);
    pkx::Axis across;
    across.location[0] = across.location[1] = 0.005;
    EXPECT_EQ(PK_BODY_spin(body, &across, 1.0, true, &n, &lateral, &base, &check), pkx::err::bad_argument);
    const pkx::Axis zAxis;
    EXPECT_EQ(PK_BODY_spin(body, &zAxis, 0.0, true, &n, &lateral, &base, &check), pkx::err::bad_argument);
    // An axis along one side is fine: the square spins to a cylinder.
    pkx::Axis side;
    side.axis[0] = 0;
    side.axis[1] = 1;
    side.axis[2] = 0;
    EXPECT_EQ(PK_BODY_spin(body, &side, 2 * std::numbers::pi, true, &n, &lateral, &base, &check), 0);
    // The side lies on the axis, so the opposite side is the radius: a cylinder of radius 0.01 and
    // height 0.01.
    EXPECT_NEAR(volume(body), std::numbers::pi * 0.01 * 0.01 * 0.01, 1e-12);
    // The kernel was called directly here, so the arrays have to be freed by hand; the refused
    // calls above are not expected to hand any out.
    PK_MEMORY_free(lateral);
    PK_MEMORY_free(base);
    // Turns the cylinder back into the sheet, which the last check of the test relies on.
    go(start);
    // Solids cannot be swept again.
    const int solid = box(0.01, 0.01, 0.01);
    const double up[3] = {0, 0, 0.01};
    EXPECT_EQ(PK_BODY_sweep(solid, up, true, &n, &lateral, &base, &check), pkx::err::wrong_class);
    EXPECT_EQ(type(body), PK_BODY_type_sheet_c);
}

// A profile moved within its own plane makes nothing with volume: every such sweep
// or spin fails, leaves no body behind and the partition at its mark.
TEST_F(SweepTest, SweepsAndSpinsWithoutThicknessAreRefused) {
    for (const bool ofCurves : {false, true}) {
        SCOPED_TRACE(ofCurves ? "profile made from curves" : "profile made on a plane");
        const int body = ofCurves ? squareOfEdges() : square10mm();
        const std::vector<int> profileFaces = faces(body);
        // The first two paths lie in the sheet's plane. The other two leave it by only 1e-12, so
        // testing the height for exact zero would not be enough to refuse them.
        const std::array<double, 3> paths[] = {{0.01, 0, 0}, {0.003, -0.02, 0}, {0.01, 0, 1e-12}, {0, 0.01, -1e-12}};
        // `corner` keeps its default values, an axis along the normal through the corner at the
        // origin; `outside` is moved clear of the square. Turning about either keeps the sheet in
        // its own plane.
        pkx::Axis corner, outside, tilted;
        outside.location[0] = 0.05;
        outside.location[1] = -0.02;
        // Off the normal by 1e-12 radians: the swept thickness stays far below the tolerance.
        tilted.axis[0] = 1e-12;
        tilted.location[1] = 0.02;
        struct SpinCase {
            pkx::Axis axis;
            double angle;
        };
        const SpinCase spins[] = {{corner, std::numbers::pi / 2}, {outside, 1.0}, {outside, 2 * std::numbers::pi},
                                  {tilted, 2.0}};
        // The mark and the count are taken once the profile is complete, and again in each pass,
        // since the second profile adds entities of its own.
        const int start = mark();
        int entities = 0;
        ASSERT_EQ(PKX_PARTITION_ask_n_entities(partition, &entities), 0);
        // Run after each refused call. The entity count catches leftover surfaces or curves that
        // the checks on the body would not show, and the mark shows that the partition has not
        // moved on.
        auto unchanged = [&](const char* what) {
            int pmark = 0, now = 0;
            bool at = false;
            EXPECT_EQ(PK_PARTITION_ask_pmark(partition, &pmark, &at), 0);
            EXPECT_TRUE(at && pmark == start) << what;
            EXPECT_EQ(PKX_PARTITION_ask_n_entities(partition, &now), 0);
            EXPECT_EQ(now, entities) << what;
            EXPECT_EQ(type(body), PK_BODY_type_sheet_c) << what;
            EXPECT_EQ(faces(body), profileFaces) << what;
        };
        // Shared by the calls below. Each is refused and must leave `lateral` null, so there is
        // nothing to free between them.
        int n = 0, check = 0;
        int *lateral = nullptr, *base = nullptr;
        for (const auto& path : paths) {
            EXPECT_EQ(PK_BODY_sweep(body, path.data(), true, &n, &lateral, &base, &check), pkx::err::bad_argument);
            EXPECT_EQ(lateral, nullptr);
            unchanged("sweep");
        }
        for (const SpinCase& c : spins) {
            EXPECT_EQ(PK_BODY_spin(body, &c.axis, c.angle, true, &n, &lateral, &base, &check), pkx::err::bad_argument);
            EXPECT_EQ(lateral, nullptr);
            unchanged("spin");
        }
    }

    // A straight wire moved along itself makes no sheet either.
    int n = 0, check = 0;
    int *lateral = nullptr, *base = nullptr;
    pkx::LineSf sf;
    sf.basis_set.axis[0] = 1;
    sf.basis_set.axis[2] = 0;
    int line = 0, wire = 0, made = 0;
    int* edgesMade = nullptr;
    ASSERT_EQ(PK_LINE_create(&sf, &line), 0);
    const PK_INTERVAL_s interval{{0, 0.01}};
    ASSERT_EQ(PK_CURVE_make_wire_body_2(1, &line, &interval, nullptr, &wire, &made, &edgesMade), 0);
    PK_MEMORY_free(edgesMade);
    // The wire lies along x and is moved along x, so it only slides over its own line and covers
    // no area.
    const double along[3] = {0.02, 0, 0};
    EXPECT_EQ(PK_BODY_sweep(wire, along, true, &n, &lateral, &base, &check), pkx::err::bad_argument);
    // The refused sweep must leave the body the wire it was.
    EXPECT_EQ(type(wire), PK_BODY_type_wire_c);
}

}  // namespace
}  // namespace kerneltest
