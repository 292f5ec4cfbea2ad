// The axis gizmo clicked through the vertex-buffer store's ray test, on a fixture
// mesh of nine flat squares, one per named part, facing a camera on +z.
#include "app/view3d/decomposedmatrix.h"
#include "app/view3d/gizmo.h"
#include "app/view3d/vertexbufferstore.h"
#include "tests/app/view3d/matrixexpect.h"
#include "tests/app/view3d/viewfixture.h"

#include <QFile>

#include <array>

using namespace view3d;
using namespace view3d::test;

namespace {

struct FixturePart {
    const char* name;
    float x, y;  // centre in gizmo units
};
constexpr std::array<FixturePart, 9> parts{{
    {"X_Top", -0.8f, 0.8f},   {"X_Cylinder", 0, 0.8f},   {"X_Bottom", 0.8f, 0.8f},
    {"Y_Top", -0.8f, 0},      {"Y_Cylinder", 0, 0},      {"Y_Bottom", 0.8f, 0},
    {"Z_Top", -0.8f, -0.8f},  {"Z_Cylinder", 0, -0.8f},  {"Z_Bottom", 0.8f, -0.8f},
}};

std::vector<GizmoMeshGroup> fixtureMesh() {
    std::vector<GizmoMeshGroup> groups;
    const float h = 0.3f;
    for (const FixturePart& p : parts) {
        GizmoMeshGroup g;
        g.name = p.name;
        const float3 n{0, 0, 1};
        const float3 a{p.x - h, p.y - h, 0}, b{p.x + h, p.y - h, 0}, c{p.x + h, p.y + h, 0}, d{p.x - h, p.y + h, 0};
        for (float3 v : {a, b, c, a, c, d}) g.vertices.push_back({v, n, {}});
        groups.push_back(std::move(g));
    }
    return groups;
}

class GizmoStoreTest : public ViewFixture {
protected:
    GizmoStoreTest() : parameters(makeParameters()) {
        QFile marker(folder.filePath("Gizmo.obj"));
        marker.open(QIODevice::WriteOnly);
        store.setResourceDirectory(folder.path().toStdString());
        store.setGizmoMeshReader([](const std::string&) { return std::optional(fixtureMesh()); });
        store.loadGizmo(ColorScheme::Light);
    }

    // Looking down -z, animations over: the gizmo shows the fixture face on.
    void resetToTop() {
        parameters = makeParameters();
        parameters.rotateToTopView();
        fakeNow += 2;
    }

    // The view point over gizmo coordinates (gx, gy), orientation left, view 1000 x 700.
    static float2 pointOver(float gx, float gy) {
        return {915 + (gx / 1.2f + 1) * 35, 570 + (gy / 1.2f + 1) * 35};
    }

    ViewParameters parameters;
    VertexBufferStore store;
    Gizmo gizmo{parameters, [this](float3 o, float3 d) { return store.hitTestGizmo(o, d); }, settings};
};

}  // namespace

TEST_F(GizmoStoreTest, AClickOnEachPartTurnsToItsStandardView) {
    const std::map<std::string, float3> toward{
        {"X_Top", {-1, 0, 0}}, {"X_Cylinder", {-1, 0, 0}}, {"X_Bottom", {1, 0, 0}},
        {"Y_Top", {0, -1, 0}}, {"Y_Cylinder", {0, -1, 0}}, {"Y_Bottom", {0, 1, 0}},
        {"Z_Top", {0, 0, -1}}, {"Z_Cylinder", {0, 0, -1}}, {"Z_Bottom", {0, 0, 1}},
    };
    for (const FixturePart& p : parts) {
        SCOPED_TRACE(p.name);
        resetToTop();
        const float2 point = pointOver(p.x, p.y);
        ASSERT_TRUE(gizmo.hitTest({1000, 700}, {}, point));
        EXPECT_EQ(gizmo.click({1000, 700}, {}, point), p.name);
        const auto d = DecomposedMatrix::of(parameters.viewMatrix);
        const float4x4 r = rotationMatrix(d->quaternion);
        EXPECT_TRUE(near(float3{-r[0].z, -r[1].z, -r[2].z}, toward.at(p.name), 1e-5f));
    }
}

TEST_F(GizmoStoreTest, AClickBetweenPartsChangesNothing) {
    resetToTop();
    const float4x4 before = parameters.viewMatrix;
    const auto animation = parameters.viewMatrixInterpolator;
    EXPECT_FALSE(gizmo.click({1000, 700}, {}, pointOver(-0.4f, 0.4f)));
    EXPECT_EQ(parameters.viewMatrix, before);
    EXPECT_EQ(parameters.viewMatrixInterpolator->start, animation->start);
}

TEST_F(GizmoStoreTest, UniformsCarryTheGizmoFrameAndTheScenesViewport) {
    resetToTop();
    Uniforms scene;
    scene.viewport = {1000, 700};
    scene.bodySelectColor = {1, 0, 0, 1};
    const Uniforms u = gizmo.uniforms(scene);
    const ViewMatrices m = gizmo.viewMatrices();
    EXPECT_EQ(u.viewMatrix, m.viewMatrix);
    EXPECT_EQ(u.projectionViewModelMatrix, m.projectionViewModelMatrix);
    EXPECT_TRUE(near(u.cameraPosition, {0, 0, 3}, 1e-6f));
    EXPECT_TRUE(near(u.cameraDirection, {0, 0, -1}, 1e-6f));
    EXPECT_EQ(u.scale, 1);
    EXPECT_EQ(u.viewport, (float2{1000, 700}));
    EXPECT_EQ(u.bodySelectColor, (float4{0, 0, 0, 1}));
    EXPECT_EQ(u.safeareaRect, (float4{0, 0, 1000, 700}));
}
