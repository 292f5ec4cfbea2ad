// A kernel session for curve tests: standard forms written as plain values, and a
// check that every test leaves as many live entities as it found.
#pragma once

#include "tests/kernel/kernelfixture.h"

#include <cmath>
#include <vector>

namespace kerneltest {

// A standard form held by value; `record()` points into it.
struct Form {
    int degree = 1;
    int dim = 3;
    std::vector<double> vertex;
    std::vector<int> mults;
    std::vector<double> knots;
    bool periodic = false;
    bool closed = false;
    int form = 8650;

    PK_BCURVE_sf_s record() {
        PK_BCURVE_sf_s sf;
        sf.degree = degree;
        sf.vertex_dim = dim;
        sf.n_vertices = dim > 0 ? int(vertex.size()) / dim : 0;
        sf.is_rational = dim == 4;
        sf.vertex = vertex.data();
        sf.form = form;
        sf.n_knots = int(knots.size());
        sf.knot_mult = mults.data();
        sf.knot = knots.data();
        sf.is_periodic = periodic;
        sf.is_closed = closed;
        return sf;
    }
};

class CurveTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        entitiesAtStart = entityCount();
    }
    void TearDown() override {
        EXPECT_EQ(entityCount(), entitiesAtStart) << "a test left kernel entities behind";
        KernelTest::TearDown();
    }

    int entityCount() const {
        int n = -1;
        EXPECT_EQ(PKX_PARTITION_ask_n_entities(partition, &n), 0);
        return n;
    }

    static int create(Form form) {
        PK_BCURVE_sf_s sf = form.record();
        int tag = 0;
        EXPECT_EQ(PK_BCURVE_create(&sf, &tag), 0);
        return tag;
    }

    static void remove(int tag) { EXPECT_EQ(PK_ENTITY_delete(1, &tag), 0); }

    struct Eval {
        double p[4][3];
    };
    static Eval eval(int curve, double t, int derivatives = 0) {
        Eval e{};
        EXPECT_EQ(PK_CURVE_eval(curve, t, derivatives, e.p), 0);
        return e;
    }

    static PK_INTERVAL_s interval(int curve) {
        PK_INTERVAL_s i{};
        EXPECT_EQ(PK_CURVE_ask_interval(curve, &i), 0);
        return i;
    }

    // Clamped forms the tests share, in metres.
    static Form clampedCubic() {
        return Form{3, 3, {0, 0, 0, 1, 2, 0, 2, -1, 0, 3, 1, 0, 4, 0, 0}, {4, 1, 4}, {0, 0.5, 1}};
    }
    // A quarter of the unit circle from (1, 0) to (0, 1).
    static Form quarterCircle() {
        const double w = std::sqrt(0.5);
        return Form{2, 4, {1, 0, 0, 1, w, w, 0, w, 0, 1, 0, 1}, {3, 3}, {0, 1}};
    }
    // The closed degree-2 curve through the unit square's corners, in the wrapped form.
    static Form periodicSquare() {
        Form f{2, 3, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}, {}};
        for (int i = 0; i < 8; ++i) f.knots.push_back(i / 8.0);
        f.periodic = f.closed = true;
        return f;
    }
    // Degree 2 with uniform knots that are not clamped: the curve starts inside its polygon.
    static Form unclampedQuadratic() {
        return Form{2, 3, {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0}, {1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6}};
    }

    int entitiesAtStart = 0;
};

}  // namespace kerneltest
