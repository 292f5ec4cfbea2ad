// Fixture of the NURBS curve tests: the engine's kernel session with the default
// display tolerances, a check that no kernel entity survives a test, and the
// standard forms the tests share.
#pragma once

#include "engine/geometry2d/nurbs2d.h"
#include "kernel/pk.h"
#include "tests/engine/geometry2d/curvetesting.h"
#include "tests/support/debuglog.h"

#include <string>

namespace zp::test {

class NurbsFixture : public CurveFixture {
protected:
    void SetUp() override {
        CurveFixture::SetUp();
        entitiesAtStart = entityCount();
    }
    void TearDown() override {
        EXPECT_EQ(entityCount(), entitiesAtStart) << "a curve operation left kernel entities behind";
        CurveFixture::TearDown();
    }

    static int entityCount() {
        int n = -1;
        EXPECT_EQ(PKX_PARTITION_ask_n_entities(engine().parasolid.partition, &n), 0);
        return n;
    }

    // Runs f and returns what it printed.
    template <class F> static std::string printed(F&& f) {
        zp::test::CapturedDiagnostics diagnostics("engine,kernel");
        f();
        return diagnostics.text();
    }

    // The open cubic through (0,0), (1,2), (2,-1), (3,1), (4,0) with knots 0..1.
    static Nurbs2D openCubic() {
        NurbsStandardForm f;
        f.degree = 3;
        f.vertexDim = 3;
        f.vertex = {0, 0, 0, 1, 2, 0, 2, -1, 0, 3, 1, 0, 4, 0, 0};
        f.knot = {0, 0.5, 1};
        f.knotMult = {4, 1, 4};
        f.nKnots = 3;
        return Nurbs2D(f);
    }

    int entitiesAtStart = 0;
};

}  // namespace zp::test
