// Flattening reads the engine's current tolerances at every call: a change of
// settings shows at the next flatten, and unusable settings give bounded lists.
#include "tests/engine/geometry2d/curvetesting.h"

#include "engine/geometry2d/arcflattening.h"
#include "engine/geometry2d/bezierflattening.h"

#include <numbers>

using namespace zp;
using namespace zp::test;

namespace {

class FlatteningTolerances : public EngineFixture {
protected:
    void setTolerances(double angle, double chordal) {
        auto configuration = engine().configuration;
        configuration.maxMeshAngleError = angle;
        configuration.maxMeshChordalError = chordal;
        engine().setConfiguration(configuration);
    }
};

struct Sizes {
    std::size_t circle, arc, cubic, quadratic;
};

Sizes flattenEach() {
    return {
        Circle2D({0, 0}, 1).flatten()->size(),
        Arc2D({0, 0}, 1, {1, 0}, {0, 1}).flatten()->size(),
        CubicBezier2D({0, 0}, {0, 1}, {1, 1}, {1, 0}).flatten()->size(),
        QuadraticBezier2D({0, 0}, {1, 2}, {2, 0}).flatten()->size(),
    };
}

}  // namespace

TEST_F(FlatteningTolerances, TheNextFlattenSeesChangedSettings) {
    setTolerances(std::numbers::pi / 30, 0.0001);
    const Sizes fine = flattenEach();
    EXPECT_EQ(fine.circle, 224u);
    EXPECT_EQ(fine.arc, 57u);

    setTolerances(1, 0.01);
    const Sizes coarse = flattenEach();
    EXPECT_EQ(coarse.arc, 7u);
    EXPECT_LT(coarse.circle, fine.circle);
    EXPECT_LT(coarse.cubic, fine.cubic);
    EXPECT_LT(coarse.quadratic, fine.quadratic);

    // Only the angle changes: arcs follow it, Bezier curves do not look at it.
    setTolerances(0.1, 0.01);
    const Sizes angleOnly = flattenEach();
    EXPECT_EQ(angleOnly.arc, 17u);
    EXPECT_EQ(angleOnly.cubic, coarse.cubic);

    // Curves already made see the change too: nothing is cached.
    const Arc2D arc({0, 0}, 1, {1, 0}, {0, 1});
    setTolerances(std::numbers::pi / 30, 0.0001);
    EXPECT_EQ(arc.flatten()->size(), 57u);
    EXPECT_NEAR(arc.curveLength(), std::numbers::pi / 2, 1e-12);  // the arc's length is exact, not flattened
}

TEST_F(FlatteningTolerances, UnusableSettingsGiveBoundedFlattenings) {
    const std::size_t fallbackBezier = (1u << kFallbackBezierSubdivisionDepth) + 1;
    struct Case {
        std::string name;
        double angle, chordal;
        std::size_t circle, cubic;
    } cases[] = {
        // The engine starts with both tolerances zero, before the interface sends its settings.
        {"all zero", 0, 0, 17, fallbackBezier},
        {"negative", -1, -1, 17, fallbackBezier},
        {"not numbers", std::nan(""), std::nan(""), 17, fallbackBezier},
        {"tiny angle", 1e-12, 0.0001, kMaxArcFlatteningSteps + 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setTolerances(c.angle, c.chordal);
        const Sizes sizes = flattenEach();
        EXPECT_EQ(sizes.circle, c.circle);
        if (c.cubic) {
            EXPECT_EQ(sizes.cubic, c.cubic);
            EXPECT_EQ(sizes.quadratic, c.cubic);
        }
    }
}
