// Bad input to every function that takes it: dead tags, NaN and infinities, zero and
// sub-tolerance sizes give an error code, create nothing and leave the partition at
// its mark.
#include "tests/kernel/kernelfixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kerneltest {
namespace {

// Inside this namespace the name hides the C function nan of <cmath>.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One row of the table: what is printed when a check fails, and call runs the kernel function and
// returns its error code. Wrapping the call delays it until the state to compare with has been
// recorded.
struct BadCall {
    std::string what;
    std::function<int()> call;
};

class BadInputTest : public KernelTest {};

// Builds valid entities first, then a table of calls meant to have a single fault each, and only
// then records the mark, the entity count and the list of bodies. Each call must return a nonzero
// code and leave all three unchanged. The valid parts matter: with two faults in one call, the
// test could not tell which of them was refused.
TEST_F(BadInputTest, RefusedWithoutTrace) {
    const int body = box(0.01, 0.01, 0.01);
    const int sheetBody = sheet(0.01);
    int dead = box(0.01, 0.01, 0.01);
    // Must be asked before the deletion. Afterwards both tags are known to the test but name
    // nothing.
    const int deadFace = faces(dead)[0];
    ASSERT_EQ(PK_ENTITY_delete(1, &dead), 0);
    const int face = faces(body)[0], edge = edges(body)[0];
    int transf = 0;
    const double shift[3] = {0.01, 0, 0};
    ASSERT_EQ(PK_TRANSF_create_translation(shift, &transf), 0);

    // Outputs shared by all calls. The closures write to them by reference, so the loop can
    // inspect them after each call, and they must outlive the table.
    int out = 0, n = 0, check = 0;
    int *lateral = nullptr, *base = nullptr, *made = nullptr;
    // The parameters are copied into the returned closure because they are gone by the time it
    // runs; the shared outputs are still taken by reference.
    auto sweep = [&](int b, std::vector<double> path) {
        return [&, b, path] { return PK_BODY_sweep(b, path.data(), true, &n, &lateral, &base, &check); };
    };
    auto spin = [&](int b, pkx::Axis axis, double angle) {
        return [&, b, axis, angle] { return PK_BODY_spin(b, &axis, angle, true, &n, &lateral, &base, &check); };
    };
    // A valid plane, so that in the sheet rows only the parameter ranges can be at fault.
    pkx::PlaneSf planeSf;
    int plane = 0;
    ASSERT_EQ(PK_PLANE_create(&planeSf, &plane), 0);
    auto sheetOver = [&](std::vector<double> uv) {
        return [&, uv] { return PK_SURF_make_sheet_body(plane, uv.data(), &out); };
    };
    auto block = [&](std::vector<double> corner, std::vector<double> size) {
        return [&, corner, size] { return PKX_BODY_create_box(corner.data(), size.data(), &out); };
    };
    // radius and x each spoil one field; the rest keeps the defaults of the standard form.
    auto circle = [&](double radius, double x) {
        return [&, radius, x] {
            pkx::CircleSf sf;
            sf.radius = radius;
            sf.basis_set.location[0] = x;
            return PK_CIRCLE_create(&sf, &out);
        };
    };
    auto ellipse = [&](double r1, double r2) {
        return [&, r1, r2] {
            pkx::EllipseSf sf;
            sf.R1 = r1;
            sf.R2 = r2;
            return PK_ELLIPSE_create(&sf, &out);
        };
    };
    // x goes into the location and dz into the third component of the direction, so a row can
    // spoil either one alone.
    auto lineAlong = [&](double x, double dz) {
        return [&, x, dz] {
            pkx::LineSf sf;
            sf.basis_set.location[0] = x;
            sf.basis_set.axis[2] = dz;
            return PK_LINE_create(&sf, &out);
        };
    };
    auto cylinder = [&](double radius, double height) {
        return [&, radius, height] {
            const double at[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
            return PKX_BODY_create_cylinder(at, axis, radius, height, &out);
        };
    };
    // The code is held in a local so that both result structures are released before it is
    // returned, after a refusal as well.
    auto taper = [&](int f, int ref, double angle) {
        return [&, f, ref, angle] {
            const double dir[3] = {0, 0, 1};
            pkx::TaperOptions options;
            pkx::TrackResults tracking;
            PK_TOPOL_local_r_t local;
            const int code = PK_FACE_taper(1, &f, &ref, dir, angle, 1e-8, &options, &tracking, &local);
            PK_TOPOL_track_r_f(&tracking);
            PK_TOPOL_local_r_f(&local);
            return code;
        };
    };
    // A valid line; the wire rows vary only the interval on it.
    pkx::LineSf lineSf;
    int line = 0;
    ASSERT_EQ(PK_LINE_create(&lineSf, &line), 0);
    auto wire = [&](double t0, double t1) {
        return [&, t0, t1] {
            const PK_INTERVAL_s interval{{t0, t1}};
            return PK_CURVE_make_wire_body_2(1, &line, &interval, nullptr, &out, &n, &made);
        };
    };
    // The first axis has a bad location, the other two a bad direction: a zero vector and an
    // infinite component.
    pkx::Axis nanAxis, zeroAxis, infAxis;
    nanAxis.location[0] = nan;
    zeroAxis.axis[2] = 0;
    infAxis.axis[0] = inf;
    // A valid axis along y, for the rows where the body or the angle is wrong.
    pkx::Axis side;
    side.axis[0] = 0;
    side.axis[1] = 1;
    side.axis[2] = 0;

    // Filling the table calls nothing in the kernel. The rows below tolerance use sizes that are
    // positive but too small: 5e-9 is half of the 1e-8 passed as tolerance elsewhere here. The
    // sheet of 20 by 1e-12 and the box of 1 by 1 by 1e-12 have good sizes next to the bad one, so
    // each dimension has to be checked by itself.
    const std::vector<BadCall> calls = {
        {"copy dead", [&] { return PK_ENTITY_copy(dead, &out); }},
        {"copy dead face", [&] { return PK_ENTITY_copy(deadFace, &out); }},
        {"delete dead", [&] { return PK_ENTITY_delete(1, &dead); }},
        {"boolean dead tool",
         [&] {
             // The target body and the operation are valid, which leaves the deleted tool as the
             // only fault.
             pkx::BooleanOptions o;
             o.function = pkx::token::boolean_unite;
             pkx::BooleanResults r;
             const int code = PK_BODY_boolean_2(body, 1, &dead, &o, nullptr, &r);
             PK_boolean_r_f(&r);
             return code;
         }},
        {"sweep dead", sweep(dead, {0, 0, 0.01})},
        {"sweep nan", sweep(sheetBody, {0, 0, nan})},
        {"sweep inf", sweep(sheetBody, {inf, 0, 0.01})},
        {"sweep zero", sweep(sheetBody, {0, 0, 0})},
        {"sweep below tolerance", sweep(sheetBody, {0, 0, 5e-9})},
        {"spin dead", spin(dead, side, 1.0)},
        {"spin nan location", spin(sheetBody, nanAxis, 1.0)},
        {"spin zero axis", spin(sheetBody, zeroAxis, 1.0)},
        {"spin inf axis", spin(sheetBody, infAxis, 1.0)},
        {"spin nan angle", spin(sheetBody, side, nan)},
        {"spin zero angle", spin(sheetBody, side, 0)},
        {"sheet nan", sheetOver({0, nan, 0, 1})},
        {"sheet inf", sheetOver({-inf, 1, 0, 1})},
        {"sheet zero wide", sheetOver({0, 0, 0, 1})},
        {"sheet below tolerance", sheetOver({-10, 10, 0, 1e-12})},
        {"box nan", block({nan, 0, 0}, {1, 1, 1})},
        {"box inf", block({0, 0, 0}, {1, inf, 1})},
        {"box zero", block({0, 0, 0}, {1, 0, 1})},
        {"box below tolerance", block({0, 0, 0}, {1, 1, 1e-12})},
        {"cylinder below tolerance", cylinder(1e-12, 1)},
        {"cylinder nan", cylinder(nan, 1)},
        {"circle zero", circle(0, 0)},
        {"circle below tolerance", circle(1e-12, 0)},
        {"circle nan", circle(nan, 0)},
        {"circle inf centre", circle(1, inf)},
        {"ellipse zero", ellipse(0.01, 0)},
        {"ellipse below tolerance", ellipse(1e-12, 0.01)},
        {"ellipse nan", ellipse(0.01, nan)},
        {"line nan", lineAlong(nan, 1)},
        {"line zero axis", lineAlong(0, 0)},
        {"wire nan", wire(0, nan)},
        {"wire zero length", wire(0.5, 0.5)},
        {"wire below tolerance", wire(0, 1e-12)},
        {"point nan",
         [&] {
             const double p[3] = {0, nan, 0};
             return PK_POINT_create(p, &out);
         }},
        {"translation inf",
         [&] {
             const double v[3] = {inf, 0, 0};
             return PK_TRANSF_create_translation(v, &out);
         }},
        {"reflection zero normal",
         [&] {
             // A zero normal has no direction and cannot be normalised.
             const double p[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
             return PK_TRANSF_create_reflection(p, normal, &out);
         }},
        {"transform dead body",
         [&] {
             pkx::BodyTransformOptions o;
             return PK_BODY_transform_2(dead, transf, 1e-8, &o);
         }},
        {"transform by a body",
         [&] {
             // sheetBody is alive but is no transformation, so here the class of the tag has to be
             // checked and not just its existence.
             pkx::BodyTransformOptions o;
             return PK_BODY_transform_2(body, sheetBody, 1e-8, &o);
         }},
        {"taper dead face", taper(deadFace, edge, 0.1)},
        {"taper nan angle", taper(face, edge, nan)},
        {"attribute on dead owner",
         [&] { return PK_ATTRIB_create_empty(dead, attdef("SDL/TYSA_NAME"), &out); }},
        {"mass of dead",
         [&] {
             double amount = 0, mass = 0, c[3];
             return PK_TOPOL_eval_mass_props(1, &dead, 1.0, nullptr, &amount, &mass, c, nullptr, nullptr);
         }},
    };

    // Taken after all the valid entities are made, so that none of them counts as a change.
    const int start = mark();
    int entities = 0;
    ASSERT_EQ(PKX_PARTITION_ask_n_entities(partition, &entities), 0);
    // The entity count alone would miss one body being replaced by another; the list of tags would
    // not.
    const std::vector<int> before = bodies();
    for (const BadCall& bad : calls) {
        out = 0;
        EXPECT_NE(bad.call(), 0) << bad.what;
        int pmark = 0, now = 0;
        bool at = false;
        EXPECT_EQ(PK_PARTITION_ask_pmark(partition, &pmark, &at), 0);
        // at tells whether the partition still stands exactly at the mark, so even a change that
        // keeps the count the same would show.
        EXPECT_TRUE(at && pmark == start) << bad.what;
        EXPECT_EQ(PKX_PARTITION_ask_n_entities(partition, &now), 0);
        EXPECT_EQ(now, entities) << bad.what;
        EXPECT_EQ(bodies(), before) << bad.what;
        // A refused call must not hand out arrays either.
        EXPECT_EQ(lateral, nullptr) << bad.what;
        EXPECT_EQ(made, nullptr) << bad.what;
        PK_MEMORY_free(made);
        PK_MEMORY_free(lateral);
        // Cleared after release, so that one failing row is not reported again by the rows after
        // it.
        made = nullptr;
        lateral = nullptr;
        // If a call did change something, going back to the mark gives the next row the same
        // starting state.
        if (!at) go(start);
    }
    // None of these belongs to a body, so they are deleted by tag. The deletion also shows that
    // all three are still alive after the refused calls.
    const int orphans[] = {transf, plane, line};
    ASSERT_EQ(PK_ENTITY_delete(3, orphans), 0);
}

}  // namespace
}  // namespace kerneltest
