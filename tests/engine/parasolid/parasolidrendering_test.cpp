// Bodies into drawables through the kernel's graphical output.
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidboolean.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidrendering.h"
#include "kernel/pk.h"
#include "tests/support/debuglog.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace zp {
namespace {

// Turns kernel bodies into lines and triangles and checks them against the exact shapes. Rendering
// an element fills its drawable with a polyline for each edge and triangles for each face, tagged
// so that they can be traced back to the kernel's topology. During such a call the shared renderer
// holds the element being drawn, and the kernel's output callback goSegment depends on it.
// Previews append to a geometry the caller passes in, while the tessellation calls hand triangles
// straight back without an element. Each test starts with a restarted session and a default
// configuration.
class RenderingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::shared().parasolid.restart();
        Engine::shared().configuration = ZephanConfiguration{};
    }
    void TearDown() override { Engine::shared().parasolid.restart(); }

    // The kernel's question is passed as a function, so one helper serves both faces and edges.
    // The tags are copied before the kernel's array is freed.
    static std::vector<int> tags(int (*ask)(int, int*, int**), int body) {
        int n = 0;
        int* out = nullptr;
        EXPECT_EQ(ask(body, &n, &out), 0);
        std::vector<int> v(out, out + n);
        PK_MEMORY_free(out);
        return v;
    }
    static std::shared_ptr<ParasolidBodyElement> boxElement() {
        double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.05};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        return std::make_shared<ParasolidBodyElement>(body);
    }
};

TEST_F(RenderingTest, BoxGivesTwelveEdgeLinesAndOutwardFacetsWithIdentities) {
    auto element = boxElement();
    ParasolidRendering::shared().renderBodyElement(element, 0);
    const DrawableGeometry& d = *element->drawable->geometry;
    // One line for each of the box's twelve edges: an edge shared by two faces is drawn once.
    ASSERT_EQ(d.drawablePolylines->size(), 12u);
    const auto edgeTags = tags(PK_BODY_ask_edges, element->bodyTag);
    for (const DrawablePolyline& line : *d.drawablePolylines) {
        EXPECT_EQ(line.vertexCount(), 2u);
        EXPECT_EQ(line.zephanId.type, uint8_t(ZephanId::Type::Edge));
        EXPECT_EQ(line.zephanId.elementId, element->zephanId.elementId);
        EXPECT_NE(std::find(edgeTags.begin(), edgeTags.end(), int(line.zephanId.topologyId)), edgeTags.end());
    }
    const std::vector<MeshElementTriangle> triangles = d.allTriangles();
    // Six faces need at least two triangles each.
    ASSERT_GE(triangles.size(), 12u);
    const auto faceTags = tags(PK_BODY_ask_faces, element->bodyTag);
    std::set<uint32_t> faces;
    const float3 centre{0.05f, 0.04f, 0.025f};
    for (const MeshElementTriangle& t : triangles) {
        EXPECT_EQ(t.zephanId.type, uint8_t(ZephanId::Type::Face));
        faces.insert(t.zephanId.topologyId);
        // The box is convex, so the vector from its centre to a corner leans the same way as the
        // outward normal of each face at that corner.
        EXPECT_GT(dot(t.normal0, t.p0 - centre), 0);
        // The order of the corners must agree with the normal: seen from outside they run
        // counter-clockwise.
        EXPECT_GT(dot(cross(t.p1 - t.p0, t.p2 - t.p0), t.normal0), 0);
    }
    // Equal sets mean that no face is left without triangles and that no triangle names a face of
    // another body.
    EXPECT_EQ(faces, std::set<uint32_t>(faceTags.begin(), faceTags.end()));
    // The current element must be cleared after the call, or later kernel output would be added to
    // this box.
    EXPECT_EQ(ParasolidRendering::shared().currentlyDrawingParasolidElement(), nullptr);
}

TEST_F(RenderingTest, CylinderCircleIsOneClosedPolylineWithinTheChordLimit) {
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int body = 0;
    ASSERT_EQ(PKX_BODY_create_cylinder(base, axis, 0.02, 0.05, &body), 0);
    auto element = std::make_shared<ParasolidBodyElement>(body);
    ParasolidRendering::shared().renderBodyElement(element, 1);
    const auto& lines = *element->drawable->geometry->drawablePolylines;
    ASSERT_EQ(lines.size(), 2u) << "no seam";
    for (const DrawablePolyline& line : lines) {
        const auto& p = *line.vertices;
        ASSERT_GT(p.size(), 8u);
        // The first point is repeated exactly at the end, which is what closes the line.
        EXPECT_EQ(p.front(), p.back());
        for (size_t i = 1; i < p.size(); ++i) {
            // A chord is furthest from its circle at its middle, so the gap there is the chord's
            // error. With radius 0.02 and a limit of 1e-4, a chord may span about 0.2 radians, so
            // a full circle needs about 32 of them. The extra 1e-6 allows for float rounding.
            const float3 mid = (p[i - 1] + p[i]) * 0.5f;
            EXPECT_LE(0.02f - length(float2{mid.x, mid.y}), 1e-4f + 1e-6f);
        }
    }
}

TEST_F(RenderingTest, PreviewsAppendTransparentFacetsAndRenderingWithoutContextAddsNothing) {
    auto element = boxElement();
    auto into = std::make_shared<DrawableGeometry>();
    const float4 colour{0, 1, 0, 0.5f};
    ParasolidRendering::shared().renderPreviewBody(element, into, true, colour);
    const size_t once = into->transparentMeshElementTriangles->size();
    ASSERT_GT(once, 0u);
    // The triangles go to the transparent list alone; the opaque one stays empty.
    EXPECT_TRUE(into->meshElementTriangles->empty());
    EXPECT_EQ(into->transparentMeshElementTriangles->front().color, colour);
    ParasolidRendering::shared().renderPreviewBody(element, into, true, colour);
    // A second preview adds to the geometry and does not replace what is there. The lines double
    // in the same way, from 12 to 24.
    EXPECT_EQ(into->transparentMeshElementTriangles->size(), 2 * once);
    EXPECT_EQ(into->drawablePolylines->size(), 24u);

    const double line[9] = {0, 0, 0, 1, 0, 0, 1, 0, 0};
    const int tag = 7, lntp[2] = {1, 3001};
    // Starts at -1 so that the 0 checked at the end must have been written by goSegment.
    int code = -1;
    zp::test::CapturedDiagnostics diagnostics("engine,kernel");
    // Called outside a rendering call, so there is no current element to draw into. It logs that
    // and still reports 0 to its caller.
    goSegment(2006, 1, &tag, 9, line, 2, lntp, &code);
    EXPECT_EQ(diagnostics.text(),
              "ParasolidRendering::shared().currentlyDrawingParasolidElement() ==  nullptr\n");
    EXPECT_EQ(code, 0);
}

TEST_F(RenderingTest, TessellatingABodyCountsFacetsAndAnUnknownTagGivesMinusOne) {
    auto element = boxElement();
    int calls = 0;
    double area = 0;
    const int count = ParasolidRendering::shared().tesselateBody(element->bodyTag, 1e-4, 0.1, [&](float3 a, float3 b, float3 c) {
        ++calls;
        // Half the length of the cross product is the area of the triangle; the sum is checked
        // against the surface of the box.
        area += double(length(cross(b - a, c - a))) / 2;
    });
    EXPECT_EQ(count, calls);
    // Two triangles for each of the six flat faces, and the callback runs once for each triangle
    // counted.
    EXPECT_EQ(count, 12);
    // Twice the sum of 0.008, 0.005 and 0.004 is 0.034.
    EXPECT_NEAR(area, 2 * (0.1 * 0.08 + 0.1 * 0.05 + 0.08 * 0.05), 1e-6);
    calls = 0;
    // An unknown tag is told by the return value alone; the callback is not run.
    EXPECT_EQ(ParasolidRendering::shared().tesselateBody(99999999, 1e-4, 0.1, [&](float3, float3, float3) { ++calls; }), -1);
    EXPECT_EQ(calls, 0);
}

TEST_F(RenderingTest, PlanarFaceWithHolesFillsItsAreaInWorkplaneCoordinates) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.01};
    // Centre x, centre y and radius of the one hole.
    const double holes[3] = {0.05, 0.04, 0.02};
    int body = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 1, holes, &body), 0);
    int top = 0;
    for (int face : tags(PK_BODY_ask_faces, body)) {
        double area = 0, cofg[3];
        ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &face, 1.0, nullptr, &area, nullptr, cofg, nullptr, nullptr), 0);
        // The bottom has its centroid at z = 0, and the sides and the wall of the hole at 0.005,
        // so only the top matches 0.01.
        if (std::abs(cofg[2] - 0.01) < 1e-12) top = face;
    }
    ASSERT_NE(top, 0);
    const Workplane plane = Workplane::fromOriginAndNormal({0, 0, 0.01}, {0, 0, 1});
    auto triangles = ParasolidRendering::shared().tesselatePlanarFace2D(top, plane);
    double area = 0;
    for (const auto& t : *triangles) {
        const float2 a = t.p1 - t.p0, b = t.p2 - t.p0;
        // The area of a triangle in the plane from the 2D cross product. The absolute value makes
        // the sum independent of the order of the corners.
        area += std::abs(double(a.x) * b.y - double(a.y) * b.x) / 2;
    }
    // The facets replace the circle by chords that cut across the hole, so they may cover a little
    // too much but not too little. The excess is at most the circumference times the chord limit,
    // 0.1257 * 1e-4, or about 1.26e-5.
    const double exact = 0.1 * 0.08 - M_PI * 0.02 * 0.02;
    EXPECT_GE(area, exact - 1e-7);
    EXPECT_LE(area, exact + 2 * M_PI * 0.02 * 1e-4 + 1e-7);

    // Faceted together with a tag that names nothing, the face still gets the same fill.
    zp::test::CapturedDiagnostics diagnostics("engine,kernel");
    // The tag that names nothing comes first, so the test also shows that the results keep the
    // order of the tags: its entry is there but empty, and the top face is still the second.
    auto together = ParasolidRendering::shared().tesselatePlanarFaces2D({987654321, top}, plane);
    diagnostics.text();
    ASSERT_EQ(together.size(), 2u);
    EXPECT_TRUE(together[0].empty());
    EXPECT_EQ(together[1].size(), triangles->size());
}

TEST_F(RenderingTest, EllipticalEdgesBecomePolylinesOnTheEllipse) {
    // x^2 / 0.04^2 + y^2 / 0.02^2 = 1 in z = 0: a full ellipse and a half from (0.04, 0) to (-0.04, 0).
    pkx::EllipseSf sf;
    sf.R1 = 0.04;
    sf.R2 = 0.02;
    // The parameter is an angle in radians: 2 pi closes the ellipse and pi stops half way round.
    for (double end : {2 * M_PI, M_PI}) {
        int ellipse = 0, body = 0;
        ASSERT_EQ(PK_ELLIPSE_create(&sf, &ellipse), 0);
        PK_INTERVAL_s interval{{0, end}};
        ASSERT_EQ(PK_CURVE_make_wire_body_2(1, &ellipse, &interval, nullptr, &body, nullptr, nullptr), 0);
        // The curve is deleted before drawing, so the wire body must not depend on it any more.
        ASSERT_EQ(PK_ENTITY_delete(1, &ellipse), 0);
        auto element = std::make_shared<ParasolidBodyElement>(body);
        ParasolidRendering::shared().renderBodyElement(element, 0);
        const auto& lines = *element->drawable->geometry->drawablePolylines;
        ASSERT_EQ(lines.size(), 1u);
        const auto& p = *lines[0].vertices;
        ASSERT_GT(p.size(), 8u);
        // Puts each point into the equation of the ellipse, with 0.0016 and 0.0004 as the squares
        // of its radii.
        for (const float3& q : p) EXPECT_NEAR(q.x * q.x / 0.0016f + q.y * q.y / 0.0004f, 1.0f, 1e-4f);
        EXPECT_NEAR(p.front().x, 0.04f, 1e-6f);
        // The limit of 4 parts pi from 2 pi: the half ends at x = -0.04 and the full ellipse
        // returns to 0.04.
        EXPECT_NEAR(p.back().x, end < 4 ? -0.04f : 0.04f, 1e-6f);
    }
}

}  // namespace
}  // namespace zp

namespace zp {
namespace {

// Each face's triangles as drawn: corners and normals, in order.
std::map<uint32_t, std::vector<float>> trianglesByFace(DrawableGeometry const& d) {
    std::map<uint32_t, std::vector<float>> faces;
    for (const MeshElementTriangle& t : d.allTriangles()) {
        auto& v = faces[t.zephanId.topologyId];
        // Each triangle adds 18 floats, a corner and then its normal three times over. The search
        // for the top face below steps through this layout.
        for (const float3& p : {t.p0, t.normal0, t.p1, t.normal1, t.p2, t.normal2}) v.insert(v.end(), {p.x, p.y, p.z});
    }
    return faces;
}

// Triangle sides not shared by exactly two triangles of the drawable.
int openSides(DrawableGeometry const& d) {
    using P = std::array<float, 3>;
    // A side is known by the exact floats of its two ends, so corners that differ by a rounding
    // error count as a gap. Ordering the ends gives neighbours the same key although they run
    // along the side in opposite directions. Sides of no length are left out.
    std::map<std::pair<P, P>, int> uses;
    for (const MeshElementTriangle& t : d.allTriangles()) {
        const P c[3] = {{t.p0.x, t.p0.y, t.p0.z}, {t.p1.x, t.p1.y, t.p1.z}, {t.p2.x, t.p2.y, t.p2.z}};
        for (int k = 0; k < 3; ++k)
            if (c[k] != c[(k + 1) % 3]) ++uses[std::minmax(c[k], c[(k + 1) % 3])];
    }
    int open = 0;
    // A side used once is a gap in the skin, and one used three times or more is counted as well.
    for (const auto& [side, n] : uses) open += n != 2;
    return open;
}

// Drawing a body again after a fuse: the faces the tool never touched come back with
// the very triangles they had, the changed top face is meshed again, and the seams
// between kept and new faces stay closed.
TEST_F(RenderingTest, AfterAFuseUntouchedFacesKeepTheirTrianglesAndTheMeshStaysClosed) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.2, 0.1, 0.01};
    // Four holes, each as centre x, centre y and radius. The plate therefore has 6 + 4 = 10 faces.
    const double holes[] = {0.04, 0.05, 0.01, 0.08, 0.05, 0.01, 0.12, 0.05, 0.01, 0.16, 0.05, 0.008};
    int plate = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 4, holes, &plate), 0);
    auto target = std::make_shared<ParasolidBodyElement>(plate);
    // Has to be drawn before the fuse, since these triangles are what the later drawing is
    // compared with.
    target->generateVertexBuffers(false);
    const auto before = trianglesByFace(*target->drawable->geometry);
    ASSERT_EQ(before.size(), 10u);
    EXPECT_EQ(openSides(*target->drawable->geometry), 0);

    // A block standing on the top face between the first two holes, touching neither.
    const double blockCorner[3] = {0.055, 0.03, 0.01}, blockSize[3] = {0.01, 0.04, 0.02};
    // The block spans x = 0.055 to 0.065, between the first hole, which ends at 0.05, and the
    // second, which starts at 0.07. It stands on z = 0.01, the top of the plate.
    int block = 0;
    ASSERT_EQ(PKX_BODY_create_box(blockCorner, blockSize, &block), 0);
    const parasolid::ElementBooleanResult r = parasolid::boolean(
        BooleanMode::unite, std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>(1, target),
        std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>(
            1, std::make_shared<ParasolidBodyElement>(block)));
    ASSERT_FALSE(r.error) << *r.error;
    ASSERT_EQ(r.bodies.size(), 1u);
    const auto& fused = r.bodies.front();
    // The result keeps the tag of the target, so the faces before and after can be matched by
    // their own tags.
    ASSERT_EQ(fused->bodyTag, plate);
    fused->generateVertexBuffers(false);
    const auto after = trianglesByFace(*fused->drawable->geometry);
    EXPECT_EQ(after.size(), 10u + 5u);  // the block's bottom face is gone

    // The top face, all of whose corners lie at the plate's top, now holds the block's footprint.
    uint32_t top = 0;
    for (const auto& [face, values] : before) {
        bool atTop = true;
        // Starting at 2 and stepping by 6 reads the z of the corners and passes over the normals.
        // One corner below the top rules a face out, which drops the sides and the walls of the
        // holes.
        for (size_t i = 2; i < values.size(); i += 6) atTop &= std::abs(values[i] - 0.01f) < 1e-6f;
        if (atTop) top = face;
    }
    ASSERT_NE(top, 0u);
    for (const auto& [face, values] : before) {
        SCOPED_TRACE(face);
        ASSERT_TRUE(after.contains(face)) << "every face of the plate keeps its tag";
        // The floats are compared exactly, so an untouched face has to return the same triangles
        // in the same order, not merely a mesh of the same shape.
        if (face == top) EXPECT_NE(after.at(face), values) << "the changed face is meshed again";
        else EXPECT_EQ(after.at(face), values) << "an untouched face keeps its triangles";
    }
    // The new mesh of the top face has to meet the kept walls of the holes and sides at exactly
    // the same points, or sides would be left open here.
    EXPECT_EQ(openSides(*fused->drawable->geometry), 0);
}

}  // namespace
}  // namespace zp
