/*
 * Drives the shared Engine through its view setters and compares the grid, projection, viewport
 * and view frame with values worked out by hand. The fixture tests reach the engine through
 * engine() and read results from its public fields or from the calls kept by the recording bridge.
 * The construction test takes Engine::shared() directly, because it looks at the engine as first
 * built. Inside a test the engine keeps its state from one setter to the next, so the order of the
 * cases matters.
 */
#include "tests/support/enginefixture.h"

#include <cmath>
#include <limits>

using namespace zp;
using zp::test::EngineFixture;

using EngineView = EngineFixture;

TEST(EngineConstruction, MakesNoBridgeCallAndStartsAtNoMode) {
    // The first call builds the engine; it must not report anything yet.
    auto& e = Engine::shared();
    // typeid on the dereferenced pointer gives the dynamic type, so a bridge of a derived class
    // would fail here.
    EXPECT_EQ(typeid(*e.bridge), typeid(Bridge));
    EXPECT_EQ(e.inputMode, 99999);
    EXPECT_TRUE(e.inputManager);
    EXPECT_EQ(e.viewPort, float2(1, 1));
    EXPECT_EQ(e.screenSize, float2(1024, 768));
    EXPECT_EQ(e.grid.step, 0.001);
    EXPECT_EQ(e.projectionViewModelMatrix, float4x4::identity());
    EXPECT_EQ(&Engine::shared(), &e);
}

TEST_F(EngineView, GridStepFollowsViewScaleInHalfDecades) {
    // The uneven scales lie just past half powers of ten: 3.2 is above 3.1623 and already gives
    // half the base step, 0.316 is below 0.31623 and gives five times it.
    struct Case {
        float scale;
        double stepInBase;  // step / baseStep
    } cases[] = {
        {1.0f, 1.0}, {10.0f, 0.1}, {0.316f, 5.0}, {3.2f, 0.5}, {0.1f, 10.0}, {0.0316f, 50.0}, {31.7f, 0.05},
    };
    for (const auto& c : cases) {
        engine().setViewScaleFactor(c.scale);
        // The tolerance grows with the expected ratio, so 0.05 and 50 are held to the same
        // relative precision.
        EXPECT_NEAR(engine().grid.step / engine().grid.baseStep, c.stepInBase, 1e-6 * c.stepInBase) << c.scale;
    }
}

TEST_F(EngineView, UnchangedScaleDoesNothingAndInvalidScaleIsIgnored) {
    // The scale is already 1, so setting it again must not reach the bridge.
    engine().setViewScaleFactor(1.0f);
    EXPECT_TRUE(bridge->calls.empty());
    // NaN compares false with everything, so a plain "less than or equal to zero" test would let
    // it through.
    for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        engine().setViewScaleFactor(bad);
        EXPECT_EQ(engine().viewScaleFactor, 1.0f);
        EXPECT_EQ(engine().grid.step, 0.001);
    }
    EXPECT_TRUE(bridge->calls.empty());
}

TEST_F(EngineView, GridSizeIsReportedInTheDisplayUnit) {
    engine().setViewScaleFactor(10.0f);
    // The base step of 0.001 m times 0.1 is 0.0001 m, which is 0.1 mm.
    EXPECT_NEAR(bridge->lastGridSize, 0.1, 1e-9);  // millimetres
    engine().setViewScaleFactor(0.316f);
    EXPECT_NEAR(bridge->lastGridSize, 5.0, 1e-6);
    // One workplane call for each of the two scale changes.
    EXPECT_EQ(bridge->callsStartingWith("setWorkplane").size(), 2u);
}

TEST_F(EngineView, BaseStepFromUnitsAndGridMode) {
    ZephanConfiguration config;
    config.gridMode = 1;
    config.units.length = UnitLength::Inch;
    engine().setConfiguration(config);
    // Grid mode 1 doubles the inch base: 2 * 0.00127 = 0.00254 m.
    EXPECT_DOUBLE_EQ(engine().grid.baseStep, 0.00254);
    engine().setUnit({UnitLength::Inch, UnitAngle::Degree});
    EXPECT_DOUBLE_EQ(engine().grid.baseStep, 0.00127);  // the grid mode plays no part here
    // 0.00127 m / 0.0254 is 0.05 inch.
    EXPECT_NEAR(bridge->lastGridSize, 0.05, 1e-12);     // inches

    // Units 0 and 9 fall back to a base of 1.0, and the doubling by grid mode 1 applies to them as
    // well.
    struct Case {
        int unit;
        double base;
    } cases[] = {{1, 0.001}, {2, 0.001}, {3, 0.001}, {4, 0.00127}, {5, 0.001524}, {0, 1.0}, {9, 1.0}};
    for (const auto& c : cases) {
        config.units.length = UnitLength(c.unit);
        config.gridMode = 0;
        engine().setConfiguration(config);
        EXPECT_DOUBLE_EQ(engine().grid.baseStep, c.base) << c.unit;
        config.gridMode = 1;
        engine().setConfiguration(config);
        EXPECT_DOUBLE_EQ(engine().grid.baseStep, 2 * c.base) << c.unit;
    }
}

TEST_F(EngineView, WorldUnitPerPixel) {
    // A degenerate projection measures nothing: the fallback, scaled by the pixel scale.
    float4x4 zero{};
    engine().pixelScale = 2.0f;
    engine().setProjectionViewModelMatrix(zero, float4x4::identity(), float4x4::identity());
    EXPECT_FLOAT_EQ(engine().worldUnitPerPixel({0, 0, 0}), 2e-4f);

    // Orthographic view 2 units wide on a 1000-point viewport: 0.002 per point.
    engine().pixelScale = 1.0f;
    engine().setProjectionViewModelMatrix(float4x4::identity(), float4x4::identity(), float4x4::identity());
    engine().setViewPort({1000, 500});
    // Clip x runs from -1 to 1, so 2 / 1000 = 0.002; the height of 500 would have given 0.004.
    EXPECT_NEAR(engine().worldUnitPerPixel({0.3, -0.2, 0}), 0.002f, 1e-7);
    // Three times the size of a point: 3 * 0.002.
    EXPECT_NEAR(engine().scaledSketchUnit(), 0.006f, 1e-7);  // at the origin when no plane was set
}

TEST_F(EngineView, ViewportMatrixMapsClipSpaceToPointsWithYDown) {
    engine().setViewPort({800, 600});
    const auto& m = engine().viewPortMatrix;
    // The top left corner of clip space becomes the origin, and depth goes from -1..1 to 0..1.
    // Halves of 800 and 600 are exact in float, so exact comparison holds.
    EXPECT_EQ(m * float4(-1, 1, -1, 1), float4(0, 0, 0, 1));
    EXPECT_EQ(m * float4(1, -1, 1, 1), float4(800, 600, 1, 1));
}

TEST_F(EngineView, SimpleQueries) {
    // With no stored centre the answer is the origin.
    EXPECT_EQ(engine().bodiesApproximateCenter(), double3(0, 0, 0));
    engine().centerOfBodies = std::make_unique<double3>(1, 2, 3);
    EXPECT_EQ(engine().bodiesApproximateCenter(), double3(1, 2, 3));
    engine().centerOfBodies.reset();
    EXPECT_EQ(engine().sketchTextSize(), 350.0f);
    engine().setUiMessage("Modelling operation impossible");
    engine().setUiMessage(std::nullopt);
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{"setUIErrorMessage \"Modelling operation impossible\"",
                                                       "setUIErrorMessage none"}));
}

TEST_F(EngineView, ResetBridgeDropsTheInterfaceBridge) {
    std::weak_ptr<test::RecordingBridge> weak = bridge;
    // The test's own reference has to go first, or the weak pointer could not expire whatever the
    // engine did.
    bridge.reset();
    engine().resetBridge();
    EXPECT_TRUE(weak.expired());
    // The engine still has a bridge to call after the reset, one that answers with an empty text
    // and false.
    EXPECT_EQ(engine().bridge->formatLength(1.0, 1), "");
    EXPECT_FALSE(engine().bridge->isOptionIconActive(3));
}

namespace {

// Right-handed look-at: the camera looks along -z of its own frame.
float4x4 lookAt(float3 eye, float3 centre, float3 up) {
    const float3 f = simd::normalize(centre - eye);
    const float3 s = simd::normalize(simd::cross(f, up));
    const float3 u = simd::cross(s, f);
    float4x4 m;
    // Each m[i] is a column, so s, u and -f end up as the rows of the rotation, and the last
    // column moves the eye to the origin.
    m[0] = {s.x, u.x, -f.x, 0};
    m[1] = {s.y, u.y, -f.y, 0};
    m[2] = {s.z, u.z, -f.z, 0};
    m[3] = {-simd::dot(s, eye), -simd::dot(u, eye), simd::dot(f, eye), 1};
    return m;
}

float4x4 perspective(float near, float far) {
    float4x4 m;
    m[0].x = m[1].y = 1.5f;
    // Depth -near becomes -1 and -far becomes 1 after the division by w, which is -z.
    m[2] = {0, 0, (near + far) / (near - far), -1};
    m[3] = {0, 0, 2 * far * near / (near - far), 0};
    return m;
}

}  // namespace

TEST_F(EngineView, TheViewFrameLooksIntoTheSceneForEitherCameraKind) {
    struct Case {
        const char* what;
        float4x4 projection, view;
        double3 normal;
    };
    float4x4 orthographic = float4x4::identity();
    // The negative z scale makes depth grow towards -z, so this camera looks down from above.
    orthographic[2].z = -0.1f;
    const std::vector<Case> cases = {
        {"perspective from +x", perspective(0.1f, 100), lookAt({3, 0, 0}, {0, 0, 0}, {0, 0, 1}), {-1, 0, 0}},
        {"perspective from below", perspective(0.1f, 100), lookAt({1, 1, -4}, {1, 1, 0}, {0, 1, 0}), {0, 0, 1}},
        {"orthographic from above", orthographic, float4x4::identity(), {0, 0, -1}},
    };
    for (auto const& c : cases) {
        engine().setProjectionViewModelMatrix(c.projection, c.view, float4x4::identity());
        const double3 n = engine().viewWorkplane.normal;
        EXPECT_NEAR(n.x, c.normal.x, 1e-5) << c.what;
        EXPECT_NEAR(n.y, c.normal.y, 1e-5) << c.what;
        EXPECT_NEAR(n.z, c.normal.z, 1e-5) << c.what;
    }
    // A camera that cannot be inverted keeps the last frame.
    engine().setProjectionViewModelMatrix(float4x4{}, float4x4::identity(), float4x4::identity());
    // The value comes from the orthographic case, which therefore has to stay last in the table.
    EXPECT_NEAR(engine().viewWorkplane.normal.z, -1, 1e-9);
}
