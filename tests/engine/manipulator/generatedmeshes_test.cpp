// The handle meshes the build generates: every file loads, lies where its handle
// expects it, has sound triangles, and can be grabbed anywhere it is drawn; the
// orientation gizmo answers the view's ray test by part; output is reproducible.
#include "engine/engine.h"
#include "engine/manipulator/gizmomeshmanager.h"
#include "engine/manipulator/gizmopicking.h"
#include "engine/manipulator/symbol3d.h"
#include "engine/picking.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zp::test {
namespace {

const std::vector<std::string> kHandles = {"arrow", "up-arrow", "down-arrow", "rotation", "origin", "scale"};
// Suffixes for the resting, grabbed and hovered look; the empty one selects the plain mesh.
const std::vector<std::string> kLooks = {"", "-active", "-hover"};

// Six handles in three looks plus the rotation circle, which has a single look: 19 names. The byte
// comparison at the end uses the same list, so a new mesh added here is covered by both.
std::vector<std::string> allMeshNames() {
    std::vector<std::string> names;
    for (auto const& h : kHandles)
        for (auto const& l : kLooks) names.push_back(h + "-manipulator" + l);
    names.push_back("rotation-manipulator-circle");
    return names;
}

// Starts inside out, so the first point sets both corners. A mesh without triangles leaves min
// above max.
struct Box {
    float3 min{FLT_MAX, FLT_MAX, FLT_MAX};
    float3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
};

Box boxOf(Symbol3D const& s) {
    Box b;
    for (auto const& t : *s.triangles)
        for (float3 p : {t.p0, t.p1, t.p2})
            for (std::size_t k = 0; k < 3; ++k) {
                b.min[k] = std::min(b.min[k], p[k]);
                b.max[k] = std::max(b.max[k], p[k]);
            }
    return b;
}

class GeneratedMeshesTest : public ::testing::Test {
protected:
    // Meshes are loaded by bare name, so the shared engine must know the resource folder before a
    // test loads one.
    void SetUp() override { Engine::shared().resourcePath = MORVEL_RESOURCE_DIR; }
};

TEST_F(GeneratedMeshesTest, EveryMeshLoadsWithUnitNormalsAndNoDegenerateTriangle) {
    for (auto const& name : allMeshNames()) {
        auto symbol = loadGizmoSymbol3D(name, {0, 0});
        ASSERT_FALSE(symbol->triangles->empty()) << name;
        EXPECT_LE(symbol->triangles->size(), 2000u) << name;
        for (auto const& t : *symbol->triangles) {
            // ASSERT stops at the first bad triangle instead of reporting thousands.
            ASSERT_NEAR(simd::length(t.normal0), 1.0f, 1e-5f) << name;
            // The cross product's length is twice the triangle's area, so slivers and repeated
            // corners fall below the limit.
            ASSERT_GT(simd::length(simd::cross(t.p1 - t.p0, t.p2 - t.p0)), 1e-3f) << name;
            ASSERT_EQ(t.color.w, 1.0f) << name;
        }
    }
}

TEST_F(GeneratedMeshesTest, MeshesLieAlongTheAxesTheirHandlesUse) {
    for (auto const& look : kLooks) {
        for (std::string handle : {"arrow", "up-arrow", "down-arrow", "scale"}) {
            const auto name = handle + "-manipulator" + look;
            const Box b = boxOf(*loadGizmoSymbol3D(name, {0, 0}));
            // Straight handles start at or above z = 0 and rise along +z. Their tips lie between
            // 600 and 800, short of the place where the arrow's value label sits.
            EXPECT_GE(b.min.z, 0) << name;
            EXPECT_GT(b.max.z, 600) << name;
            EXPECT_LT(b.max.z, 800) << name;  // below the value label
            EXPECT_LE(std::max({-b.min.x, b.max.x, -b.min.y, b.max.y}), 75) << name;
            // The second number of the offset moves the mesh along z, so raising it by 100 must
            // lift the lowest point to at least 100.
            EXPECT_GE(boxOf(*loadGizmoSymbol3D(name, {0, 100})).min.z, 100) << name;
        }
        // The ring lies flat in the xz plane: thin in y, with an outer radius of about 618.
        const Box ring = boxOf(*loadGizmoSymbol3D("rotation-manipulator" + look, {0, 0}));
        EXPECT_LE(std::max(-ring.min.y, ring.max.y), 20);
        EXPECT_NEAR(ring.max.x, 618, 2);
        EXPECT_NEAR(ring.min.z, -618, 2);
        const Box origin = boxOf(*loadGizmoSymbol3D("origin-manipulator" + look, {0, 0}));
        EXPECT_LE(std::max({-origin.min.x, origin.max.x, -origin.min.z, origin.max.z}), 80);
    }
    // The down arrow's head sits at the base and points back along -z.
    const auto down = loadGizmoSymbol3D("down-arrow-manipulator", {0, 0});
    // Looks for a corner more than 60 from the axis below z = 200. The thin shaft does not reach
    // that far out, so finding one means the head is at the base.
    const auto wideNearBase = std::any_of(down->triangles->begin(), down->triangles->end(),
                                          [](auto const& t) {
                                              for (float3 p : {t.p0, t.p1, t.p2})
                                                  if (p.z < 200 && std::fabs(p.x) > 60) return true;
                                              return false;
                                          });
    EXPECT_TRUE(wideNearBase);
}

// Every ray that crosses a drawn handle passes within three pixels (22.5 mesh units
// at scale 1) of one of its edges, seen from across and along the handle.
TEST_F(GeneratedMeshesTest, APickSweepHitsEverywhereOnTheSilhouette) {
    const double tolerance = 22.5;
    struct View {
        double3 direction;
        // Must be unit vectors at right angles to the direction, as the sweep adds them up to
        // place its rays. In the slanted view (-1, -2, -1) and (2, -1, 0) have a dot product of -2
        // + 2 = 0, and their cross product gives the third axis.
        double3 u, v;  // the screen axes the sweep walks
    };
    const std::vector<View> views = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                     {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                     {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
                                     {simd::normalize(double3{-1, -2, -1}), simd::normalize(double3{2, -1, 0}),
                                      simd::normalize(simd::cross(double3{-1, -2, -1}, double3{2, -1, 0}))}};
    std::vector<std::string> names;
    // Covers the resting look of each handle and the circle; the active and hover meshes are not
    // swept.
    for (auto const& h : kHandles) names.push_back(h + "-manipulator");
    names.push_back("rotation-manipulator-circle");
    for (auto const& name : names) {
        auto symbol = loadGizmoSymbol3D(name, {0, 0});
        const Box box = boxOf(*symbol);
        for (auto const& view : views) {
            // Walk only the screen rectangle the mesh's box covers.
            double uMin = DBL_MAX, uMax = -DBL_MAX, vMin = DBL_MAX, vMax = -DBL_MAX;
            for (int corner = 0; corner < 8; ++corner) {
                // The three low bits of the corner number choose max or min for x, y and z: corner
                // 5 is max x, min y, max z.
                const double3 p{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                                corner & 4 ? box.max.z : box.min.z};
                uMin = std::min(uMin, simd::dot(p, view.u)), uMax = std::max(uMax, simd::dot(p, view.u));
                vMin = std::min(vMin, simd::dot(p, view.v)), vMax = std::max(vMax, simd::dot(p, view.v));
            }
            // The rings are over 1200 units across, so they are walked more coarsely to keep the
            // number of rays down.
            const double step = name.starts_with("rotation") ? 12.5 : 4.0;
            int crossed = 0;
            for (double a = uMin; a <= uMax; a += step)
                for (double b = vMin; b <= vMax; b += step) {
                    TouchEvent e;
                    // Backs off 5000 units, well clear of the mesh, without shifting the ray on
                    // the screen plane.
                    e.rayOrigin = view.u * a + view.v * b - view.direction * 5000.0;
                    e.rayDirection = view.direction;
                    e.pickTolerance = tolerance;
                    bool crosses = false;
                    // An exact triangle test decides whether the ray crosses the drawing; the
                    // picker, which works with a tolerance, is then held to that answer.
                    for (auto const& t : *symbol->triangles)
                        if (intersectRayTriangle(e.rayOrigin, e.rayDirection, t.p0, t.p1, t.p2)) {
                            crosses = true;
                            break;
                        }
                    // Near misses are left out: the picker may accept or reject them.
                    if (!crosses) continue;
                    ++crossed;
                    ASSERT_TRUE(pickGizmoSymbol3D(*symbol, float4x4::identity(), e, e.rayDirection, tolerance))
                        << name << " at " << a << ", " << b;
                }
            // Without this a sweep that met no triangle would pass without having tested a pick.
            EXPECT_GT(crossed, 0) << name;
        }
    }
}

// The view's ray test: the first part in stored order with a triangle facing the
// ray and crossed by it (both ends of the ray unbounded).
std::optional<std::string> viewHitTest(std::vector<MeshElementVertexGroup> const& groups, double3 o, double3 d) {
    // Returns at the first hit, so the order of the groups decides and not the distance along the
    // ray.
    for (auto const& g : groups)
        for (std::size_t i = 0; i + 2 < g.vertices.size(); i += 3) {
            // The third vertex's normal stands for the whole triangle when judging which way it
            // faces. A triangle seen exactly edge-on passes this check and is left to the
            // determinant below.
            const double3 n = simd::convert<double>(g.vertices[i + 2].normal);
            if (simd::dot(n, d) > 0) continue;
            const double3 p0 = simd::convert<double>(g.vertices[i].position);
            const double3 e1 = simd::convert<double>(g.vertices[i + 1].position) - p0;
            const double3 e2 = simd::convert<double>(g.vertices[i + 2].position) - p0;
            const double3 p = simd::cross(d, e2);
            const double det = simd::dot(e1, p);
            // A determinant near zero means the ray runs parallel to the triangle, and dividing by
            // it would give meaningless coordinates.
            if (std::fabs(det) < 2.220446049250313e-16) continue;
            const double3 s = o - p0;
            const double u = simd::dot(s, p) / det;
            const double3 q = simd::cross(s, e1);
            const double v = simd::dot(d, q) / det;
            // u and v measure the crossing point along the two edges. Their sum must stay within
            // 1: at u = v = 0.6 the point is inside the parallelogram but outside the triangle.
            // The distance is not computed, so a triangle behind the origin counts as well.
            if (u >= 0 && v >= 0 && u + v <= 1) return g.name;
        }
    return std::nullopt;
}

TEST_F(GeneratedMeshesTest, OrientationGizmoHasNineOrderedPartsThatRaysFindByName) {
    const auto groups = loadGizmoMeshDefinition(std::string(MORVEL_RESOURCE_DIR) + "/Gizmo.obj");
    const std::vector<std::string> expected = {"X_Top", "X_Cylinder", "X_Bottom", "Y_Top", "Y_Cylinder",
                                               "Y_Bottom", "Z_Top", "Z_Cylinder", "Z_Bottom"};
    // ASSERT, because the loop below indexes the expected names by group.
    ASSERT_EQ(groups.size(), expected.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].name, expected[i]);
        EXPECT_FALSE(groups[i].vertices.empty());
        // Vertices are read three at a time without an index list, so a remainder would mean a
        // broken triangle.
        EXPECT_EQ(groups[i].vertices.size() % 3, 0u);
        for (auto const& v : groups[i].vertices) ASSERT_NEAR(simd::length(v.normal), 1.0f, 1e-4f) << groups[i].name;
    }
    const double3 down{0, 0, -1};
    struct Case {
        double3 origin, direction;
        std::optional<std::string> part;
    };
    // Rays going down at 1.0, 0.5 and -0.9 on x meet the top, shaft and bottom of that axis. The
    // one at (0.6, 0.6) passes between the x and y arms and finds nothing.
    const std::vector<Case> cases = {
        {{1.0, 0, 2}, down, "X_Top"},
        {{-0.9, 0, 2}, down, "X_Bottom"},
        {{0.5, 0, 2}, down, "X_Cylinder"},
        {{0, 0.95, 2}, down, "Y_Top"},
        {{0, -0.9, 2}, down, "Y_Bottom"},
        {{2, 0, 1.0}, {-1, 0, 0}, "Z_Top"},
        {{0.6, 0.6, 2}, down, std::nullopt},
        // Along an axis the ray crosses both ends; the end stored first wins.
        {{2, 0.01, 0.005}, {-1, 0, 0}, "X_Top"},
    };
    for (auto const& c : cases) EXPECT_EQ(viewHitTest(groups, c.origin, c.direction), c.part) << c.part.value_or("none");
}

TEST_F(GeneratedMeshesTest, TheGeneratorWritesTheSameBytesEveryTime) {
    TempFolder again;
    // Both paths are quoted so that a space in a folder name does not split them into two
    // arguments.
    const std::string command = std::string("\"") + MORVEL_GIZMO_GENERATOR + "\" \"" + again.path.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto names = allMeshNames();
    for (auto& n : names) n += ".glb";
    names.push_back("Gizmo.obj");
    for (auto const& n : names) {
        const auto built = fileBytes(std::filesystem::path(MORVEL_RESOURCE_DIR) / n);
        // Two empty results would compare equal, so the built file must have content for the
        // comparison to mean anything.
        EXPECT_FALSE(built.empty()) << n;
        EXPECT_EQ(fileBytes(again.path / n), built) << n;
    }
}

}  // namespace
}  // namespace zp::test
