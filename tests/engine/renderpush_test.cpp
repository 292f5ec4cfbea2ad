/*
 * Checks what the document hands to the bridge for drawing, and which element a ray picks. The
 * push tests fill drawables, append their elements to the document, trigger a rebuild and compare
 * the calls the fixture's bridge has recorded, order and counts included. The pick tests send rays
 * at the same kind of geometry and need no push, since picking reads the elements themselves.
 * Calls still waiting on the main queue are drained first where they could change the planes or
 * the recorded calls.
 */
#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/planeelement.h"
#include "engine/sketch/sketchelement.h"
#include "tests/support/documentfixture.h"

using namespace zp;
using zp::test::DocumentFixture;

namespace {

constexpr float3 kUp{0, 0, 1};

// Points and normals alternate. The triangle lies flat at height z with its right angle on the z
// axis and legs of length 1, so a vertical ray at (0.2, 0.2) passes through it.
MeshElementTriangle triangleAt(float z, ZephanId id) { return {{0, 0, z}, kUp, {1, 0, z}, kUp, {0, 1, z}, kUp, {}, id}; }

// An element whose drawable is filled by the test.
struct FilledElement : Element {
    FilledElement() { visibility = Visible; }
};

std::shared_ptr<ParasolidBodyElement> bodyWithTriangle(float z) {
    auto b = std::make_shared<ParasolidBodyElement>(0);
    b->visibility = Element::Visible;
    // The triangle carries the body's own element id, which is how a pick result is matched to its
    // body.
    b->drawable->geometry->append(triangleAt(z, {4, b->zephanId.elementId, 1}));
    return b;
}

// The order is part of the check: the permanent push has to deliver its arrays in this sequence.
const std::vector<std::string> kElementArrays{"triangleVertices",  "overlappedTriangleVertices", "text", "polyline",
                                              "contourVertices",   "symbol",                     "tooltip"};

TouchEvent ray(double3 origin, double3 direction) {
    TouchEvent e;
    e.rayOrigin = origin;
    e.rayDirection = direction;
    // The edge and plane tests choose their offsets, a few thousandths, to fit within this radius.
    e.pickTolerance = 0.01;
    return e;
}

// A bridge that breaks the contract: it keeps the handed vectors to read later.
struct PointerKeepingBridge : Bridge {
    // Copies the shared handle, not the triangles, so later changes to the vector show through it.
    void triangleVertices(SharedVector<MeshElementTriangle> const& v) override { kept.push_back(v); }
    std::vector<SharedVector<MeshElementTriangle>> kept;
};

}  // namespace

using RenderPush = DocumentFixture;

TEST_F(RenderPush, PermanentPushSendsOneBatchInTheFixedOrderThenTheWholeList) {
    auto d = document();
    auto shown = std::make_shared<FilledElement>();
    shown->drawable->geometry->append(triangleAt(0, {4, shown->zephanId.elementId, 1}));
    // Counted nowhere in the expected calls: the permanent push leaves transparent triangles out,
    // while the preview push sends them.
    shown->drawable->geometry->append(TransparentMeshElementTriangle{});
    shown->drawable->geometry->append(DrawablePolyline({3, shown->zephanId.elementId, 1}, {}, 1, 0, {{}, {1, 0, 0}}));
    auto hidden = std::make_shared<FilledElement>();
    hidden->visibility = Element::Hidden;
    auto excluded = std::make_shared<FilledElement>();
    d->append(shown);
    d->append(hidden);
    d->append(excluded);
    engine().setVisibleWorkplane(nullptr);
    // Runs what the workplane change has queued, so that it cannot land among the calls recorded
    // after the clear.
    drainMainQueue();
    d->showDefaultPlanes(true);
    bridge->clear();

    // The set names elements to leave out of the drawing batch; they still appear in the element
    // list.
    d->rebuildGPUVertexBuffer(std::make_shared<std::set<std::shared_ptr<Element>>>(
        std::set<std::shared_ptr<Element>>{excluded}));
    // The three contour calls come from the default planes switched on above, and they precede the
    // arrays of the elements.
    std::vector<std::string> expected{"beginUpdatingBuffers", "contourVertices 2", "contourVertices 2",
                                      "contourVertices 2"};
    // One triangle and one polyline, both from the shown element; the zeros show that empty arrays
    // are sent as well.
    const std::vector<std::string> counts{"1", "0", "0", "1", "0", "0", "0"};
    for (std::size_t i = 0; i < kElementArrays.size(); ++i) expected.push_back(kElementArrays[i] + " " + counts[i]);
    expected.push_back("endUpdatingBuffers");
    // Counts the hidden and the excluded element too, because the list describes the whole
    // document and not just what is drawn.
    expected.push_back("elementDatabaseUpdate 3");
    EXPECT_EQ(bridge->calls, expected);
    EXPECT_TRUE(bridge->permanent.transparentTriangles.empty());
    ASSERT_EQ(bridge->elementList.size(), 3u);
    EXPECT_EQ(bridge->elementList[1].visibility, Element::Hidden);
    EXPECT_EQ(bridge->elementList[2].name, "undef 3");
}

TEST_F(RenderPush, AllHiddenPushesOnlyTheFrameOfTheBatch) {
    auto d = document();
    auto hidden = std::make_shared<FilledElement>();
    hidden->visibility = Element::Hidden;
    d->append(hidden);
    bridge->clear();
    d->rebuildGPUVertexBuffer();
    // With nothing visible the arrays are left out altogether rather than sent empty, but the
    // element list still goes out.
    EXPECT_EQ(bridge->calls,
              (std::vector<std::string>{"beginUpdatingBuffers", "endUpdatingBuffers", "elementDatabaseUpdate 1"}));
}

TEST_F(RenderPush, PreviewPushSendsAllEightArraysTransparentIncluded) {
    auto d = document();
    d->temporaryDrawables->geometry->append(TransparentMeshElementTriangle{});
    d->rebuildGPUTemporaryVertexBuffer();
    // Unlike the permanent push with nothing to show, the preview sends its empty arrays too. The
    // bridge is not cleared beforehand, so this also requires that nothing was pushed earlier.
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{
                                 "beginUpdatingTemporaryBuffers", "temporaryTriangleVertices 0",
                                 "temporaryTransparentTriangleVertices 1", "overlappedTemporaryTriangleVertices 0",
                                 "temporarySymbol 0", "temporaryTooltip 0", "temporaryPolyline 0", "temporaryText 0",
                                 "temporaryContourVertices 0", "endUpdatingTemporaryBuffers"}));
}

TEST_F(RenderPush, TheBridgeMustCopyBecauseTheEngineRefillsTheSameVectors) {
    auto d = document();
    auto b = bodyWithTriangle(1.0f);
    d->append(b);
    auto keeping = std::make_shared<PointerKeepingBridge>();
    // The first push goes to the keeping bridge and the second to the recording one, both with the
    // triangle at height 1.
    engine().bridge = keeping;
    d->rebuildGPUVertexBuffer();
    engine().bridge = bridge;
    d->rebuildGPUVertexBuffer();

    // The element is redrawn in place, as every rebuild does.
    b->drawable->geometry->clear();
    // Changed without another push, so a bridge showing 7 can only have read the engine's own
    // vector.
    b->drawable->geometry->append(triangleAt(7.0f, b->zephanId));

    ASSERT_EQ(bridge->permanent.triangles.size(), 1u);
    EXPECT_EQ(bridge->permanent.triangles[0].p0.z, 1.0f);  // the copy shows what was pushed
    ASSERT_EQ(keeping->kept.size(), 1u);
    EXPECT_EQ((*keeping->kept[0])[0].p0.z, 7.0f);  // a kept pointer shows something never pushed
}

TEST_F(RenderPush, ElementPicksSkipHiddenAndOtherClassesAndTheEarlierWinsTies) {
    auto d = document();
    auto first = bodyWithTriangle(2.0f);
    auto second = bodyWithTriangle(2.0f);
    auto hiddenNearer = bodyWithTriangle(1.0f);
    hiddenNearer->visibility = Element::Hidden;
    auto otherClass = std::make_shared<FilledElement>();
    otherClass->drawable->geometry->append(triangleAt(0.5f, {4, otherClass->zephanId.elementId, 1}));
    // The two nearer elements are appended first, so neither distance nor order would rule them
    // out; only the class and the hidden state do. The two bodies left tie at height 2, and the
    // one appended earlier is picked.
    for (auto e : std::vector<std::shared_ptr<Element>>{otherClass, hiddenNearer, first, second}) d->append(e);
    auto hit = d->pickFace(ray({0.2, 0.2, 0}, {0, 0, 1}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->zephanId.elementId, first->zephanId.elementId);
    EXPECT_FALSE(d->pickFacet(ray({0.2, 0.2, 0}, {0, 0, 1})));
}

TEST_F(RenderPush, PlanePickSeesDefaultPlanesOnlyWhileShown) {
    auto d = document();
    engine().setVisibleWorkplane(nullptr);
    drainMainQueue();
    // A ray down through the XY default plane's square (6 mm off the origin, 5 mm wide).
    const TouchEvent down = ray({0.006, 0.006, 1}, {0, 0, -1});
    EXPECT_FALSE(d->pickPlane(down));
    d->showDefaultPlanes(true);
    auto hit = d->pickPlane(down);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->zephanId, ZephanId(13, ZephanId::kReferenceElementId, 1));
    d->showDefaultPlanes(false);
    EXPECT_FALSE(d->pickPlane(down));

    auto plane = std::make_shared<PlaneElement>(Workplane(double3{0.006, 0.006, 0.5}, {1, 0, 0}, {0, 1, 0}));
    plane->visibility = Element::Visible;
    // Fills the plane's drawable, which the pick needs. The default planes are off again by now,
    // so the hit can only be this plane.
    plane->generateVertexBuffers(false);
    d->append(plane);
    EXPECT_EQ(d->pickPlane(down)->zephanId, plane->zephanId);
}

TEST_F(RenderPush, AxisPickThroughTheOriginGivesTheZAxis) {
    auto d = document();
    engine().setVisibleWorkplane(nullptr);
    drainMainQueue();
    // All three axes meet the ray at the same distance: the later axis wins.
    auto hit = d->pickAxis(ray({0, 0, 0}, double3{1, 2, 3}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->zephanId, ZephanId(9, ZephanId::kReferenceElementId, 3));
    // Runs along -y at z = 0 and meets the x axis at (5, 0, 0), well away from the z axis.
    auto x = d->pickAxis(ray({5, 1, 0}, {0, -1, 0}));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->zephanId, ZephanId(9, ZephanId::kReferenceElementId, 1));
    EXPECT_NEAR(x->point.x, 5, 1e-9);
    // Raised by 1, the ray passes the x axis at distance 1 and the other two at 5 or more, far
    // beyond the tolerance of 0.01.
    EXPECT_FALSE(d->pickAxis(ray({5, 1, 1}, {0, -1, 0})));
}

TEST_F(RenderPush, EdgePickPassesOverALineBehindAFaceForOneInSight) {
    // A roof at z = 2 over y >= 0.002 with its rim edge on the roof, a line under the roof
    // nearer along the downward ray than an edge in the open at y = 0, all within the pick radius.
    auto d = document();
    auto body = std::make_shared<ParasolidBodyElement>(0);
    body->visibility = Element::Visible;
    const uint32_t id = body->zephanId.elementId;
    body->drawable->geometry->append(
        MeshElementTriangle{{-1, 0.002f, 2}, kUp, {2, 0.002f, 2}, kUp, {-1, 3, 2}, kUp, {}, {4, id, 1}});
    // Lines run from x = 0 to 1, so the ray at x = 0.5 passes their middle. The index comes back
    // as topologyId in the hit.
    auto line = [&](uint32_t index, float y, float z) {
        body->drawable->geometry->append(DrawablePolyline({3, id, index}, {}, 1, 0, {{0, y, z}, {1, y, z}}));
    };
    // From a start at height 10 this line is 8.005 away and the open one 8.01, so depth alone
    // would choose the hidden line. The ray itself, at y = 0, misses the roof, so cover has to be
    // judged at the line and not along the ray.
    line(1, 0.005f, 1.995f);  // under the roof
    line(2, 0.0f, 1.99f);     // in the open, below the roof's height
    d->append(body);
    const TouchEvent down = ray({0.5, 0, 10}, {0, 0, -1});
    auto hit = d->pickEdge(down);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->zephanId.topologyId, 2u) << "the line under the roof is out of sight";

    // Lies exactly on the border of the roof, so a face touching an edge must not count as
    // covering it. It is added after the body joined the document, and the next pick sees it
    // without a rebuild.
    line(3, 0.002f, 2.0f);  // the roof's own rim: in sight, and nearest
    hit = d->pickEdge(down);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->zephanId.topologyId, 3u);
}
