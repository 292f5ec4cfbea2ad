// The selection queries on a document with two sketches, two boxes and a plane.
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/tools/selection.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zp {
namespace {

using Type = ZephanId::Type;

// Axis ids share this element id; the topology id picks the axis: 1 is x, 2 is y, 3 is z.
constexpr uint32_t kReference = ZephanId::kReferenceElementId;
const ZephanId kXAxis(Type::Axis, kReference, 1), kYAxis(Type::Axis, kReference, 2), kZAxis(Type::Axis, kReference, 3);

// The bound is on the distance between the two points. A failure prints the first argument and not
// the second, so pass the measured value first.
void expectNear(double3 a, double3 b, const char* what) {
    EXPECT_LT(simd::length(a - b), 1e-9) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

// Several queries take the first or the last match, so the order in which a test hands its ids to
// selectOnly is part of the case. The two boxes and the two sketches lie apart, so a wrong pick
// shows as a different id, point or plane.
class SelectionQueries : public test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        box = addBox({0, 0, 0}, {0.02, 0.02, 0.02});
        otherBox = addBox({0.1, 0, 0}, {0.01, 0.01, 0.01});
        // Heights 0.05 and 0.08 tell the two workplanes apart; a segment of the low sketch has z
        // 0.05 in the world.
        low = addRectangleAndCircleSketch(0.05, {0, 0}, {0.01, 0.01}, {0.03, 0.005}, 0.004);
        high = addRectangleAndCircleSketch(0.08, {0, 0}, {0.02, 0.01}, {0.05, 0.005}, 0.004);
        plane = addPlane(Workplane::fromOriginAndNormal({0, 0, 0.5}, {0, 1, 0}));
        // Index 0 is whichever face the kernel lists first, so tests may use it as some face of
        // the box but not as a particular side.
        for (int face : parasolid::bodyFaces(box->bodyTag)) boxFaces.emplace_back(Type::Face, box->zephanId.elementId, face);
        for (int edge : parasolid::bodyEdges(box->bodyTag)) boxEdges.emplace_back(Type::Edge, box->zephanId.elementId, edge);
        for (int face : parasolid::bodyFaces(otherBox->bodyTag))
            otherFaces.emplace_back(Type::Face, otherBox->zephanId.elementId, face);
        for (int edge : parasolid::bodyEdges(otherBox->bodyTag))
            otherEdges.emplace_back(Type::Edge, otherBox->zephanId.elementId, edge);
        for (auto const& face : boxFaces) {
            // Normals of this box have a z part of -1, 0 or 1, so 0.5 picks out the top. A face
            // that gives no point is passed over.
            auto pn = parasolid::faceInteriorPointAndNormal(int(face.topologyId));
            if (pn && pn->second.z > 0.5) topFace = face;
        }
        // Type 0 means no upward face was found. A fatal failure in SetUp keeps the test body from
        // running with an unset id.
        ASSERT_NE(topFace.type, 0);
    }
    Selection& selection() { return *engine().selection; }
    void selectOnly(std::vector<ZephanId> const& ids) {
        selection().clear();
        for (auto const& id : ids) selection().select(id, true);
    }
    // A sketch curve added to the low sketch after its contours were built.
    ZephanId addCurve(std::shared_ptr<Geometry2D> curve) {
        auto withId = low.sketch->assignId(curve);
        low.sketch->addGeometry(withId);
        return withId->zephanId;
    }

    std::shared_ptr<ParasolidBodyElement> box, otherBox;
    RectangleAndCircle low, high;
    std::shared_ptr<PlaneElement> plane;
    std::vector<ZephanId> boxFaces, boxEdges, otherFaces, otherEdges;
    ZephanId topFace;
};

TEST_F(SelectionQueries, MatchesFilterTable) {
    struct Case {
        const char* what;
        std::vector<ZephanId> ids;
        // The rows show what the bits admit: 0x01 more than one item, 0x02 contours, 0x04 axes,
        // 0x08 faces, 0x10 edges, 0x80 planes, 0x200 mesh facets.
        uint16_t flags;
        bool expected;
    };
    // Two faces fail with 0x08 and pass with 0x09, but two axes fail even with 0x05. Under 0x24,
    // which lacks the edge bit 0x10, an edge counts as an axis, so an edge and an axis make two.
    // Kinds not asked for are ignored: one face and two edges pass 0x08 because a single face
    // counts.
    const Case cases[] = {
        {"empty selection", {}, 0x3FF, false},
        {"one face, faces", {boxFaces[0]}, 0x08, true},
        {"two faces, faces alone", {boxFaces[0], boxFaces[1]}, 0x08, false},
        {"two faces, faces and multiple", {boxFaces[0], boxFaces[1]}, 0x09, true},
        {"one face, edges only", {boxFaces[0]}, 0x10, false},
        {"one axis", {kXAxis}, 0x04, true},
        {"two axes even with multiple", {kXAxis, kYAxis}, 0x05, false},
        {"an edge is an axis to a tool taking no edges", {boxEdges[0]}, 0x24, true},
        {"an edge beside an axis is a second axis", {boxEdges[0], kXAxis}, 0x24, false},
        {"an edge is an edge to a tool taking edges", {boxEdges[0]}, 0x14, true},
        {"contour and axis for a contour tool", {low.rectangle, kXAxis}, 0x02, true},
        {"one kind accepted is enough", {boxFaces[0], boxEdges[0], boxEdges[1]}, 0x08, true},
        {"default plane counts as plane", {ZephanId(Type::OriginPlane, 1, 0)}, 0x80, true},
        {"plane and default plane need multiple", {plane->zephanId, ZephanId(Type::OriginPlane, 1, 0)}, 0x80, false},
        {"mesh facet", {ZephanId(Type::MeshFacet, 40, 2)}, 0x200, true},
        {"sketch element counts as no kind", {low.sketch->zephanId}, 0x3FF, false},
    };
    for (auto const& c : cases) {
        selectOnly(c.ids);
        EXPECT_EQ(selection().matchesFilter(c.flags), c.expected) << c.what;
    }
}

TEST_F(SelectionQueries, AxisFromAxisIdsSketchSegmentsAndStraightEdges) {
    const ZephanId arc = addCurve(std::make_shared<Arc2D>(double2{0.2, 0.2}, 0.01, double2{0.21, 0.2}, double2{0.2, 0.21}));
    // Start and end coincide, so the segment has no length and no direction to give.
    const ZephanId point = addCurve(std::make_shared<Segment2D>(double2{0.3, 0.3}, double2{0.3, 0.3}));
    struct Case {
        const char* what;
        std::vector<ZephanId> ids;
        bool found;
        ZephanId id;
        double3 origin, direction;
    };
    // Ids that give no axis are skipped: after the arc, z wins over x because it comes earlier.
    // The sketch segment starts at (0, 0) in its plane, hence (0, 0, 0.05). Where found is false
    // the remaining fields are not compared.
    const Case cases[] = {
        {"body then axis", {box->zephanId, kYAxis}, true, kYAxis, {0, 0, 0}, {0, 1, 0}},
        {"sketch segment", {low.rectangleSides[0]}, true, low.rectangleSides[0], {0, 0, 0.05}, {1, 0, 0}},
        {"first that gives one", {arc, kZAxis, kXAxis}, true, kZAxis, {0, 0, 0}, {0, 0, 1}},
        {"an arc alone", {arc}, false, {}, {}, {}},
        {"a zero-length segment", {point}, false, {}, {}, {}},
        {"a curve id naming nothing", {ZephanId(Type::SketchGeometry, low.sketch->zephanId.elementId, 999)}, false,
         {}, {}, {}},
    };
    for (auto const& c : cases) {
        selectOnly(c.ids);
        auto axis = selection().axis();
        ASSERT_EQ(bool(axis), c.found) << c.what;
        if (!axis) continue;
        EXPECT_EQ(axis->id, c.id) << c.what;
        expectNear(axis->origin, c.origin, c.what);
        expectNear(axis->direction, c.direction, c.what);
    }

    // A straight edge runs from one corner of the 2 cm box along one of its sides.
    selectOnly({boxEdges[0]});
    auto edge = selection().axis();
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->id, boxEdges[0]);
    const double3 d = edge->direction, o = edge->origin;
    // For a unit vector the absolute parts add up to 1 just when it lies along one axis; (0.6,
    // 0.8, 0) would give 1.4.
    EXPECT_NEAR(std::abs(d.x) + std::abs(d.y) + std::abs(d.z), 1, 1e-12);
    // The product is zero at 0 and at 0.02, so either end passes in each coordinate; the middle of
    // a side, 0.01, gives -0.0001 and fails.
    for (double coordinate : {o.x, o.y, o.z}) EXPECT_NEAR(coordinate * (coordinate - 0.02), 0, 1e-12);
}

TEST_F(SelectionQueries, AxisIdsFollowTheVisibleWorkplane) {
    // This plane lies at height 0.05, so an axis still taken from the world origin would miss the
    // origin check by that much.
    engine().setVisibleWorkplane(low.sketch->workplane);
    selectOnly({kYAxis});
    auto axis = selection().axis();
    ASSERT_TRUE(axis);
    expectNear(axis->origin, low.sketch->workplane->origin, "origin");
    expectNear(axis->direction, low.sketch->workplane->yAxis, "direction");
}

TEST_F(SelectionQueries, PlaneFromDefaultPlanesPlaneElementsAndPlanarFaces) {
    selectOnly({boxEdges[0], topFace});
    auto fromFace = selection().plane();
    ASSERT_TRUE(fromFace);
    EXPECT_EQ(fromFace->id, topFace);
    EXPECT_NEAR(fromFace->workplane->origin.z, 0.02, 1e-9);
    EXPECT_NEAR(std::abs(fromFace->workplane->normal.z), 1.0, 1e-9);

    // The face id names no face of the box and is skipped. The plane element then wins over the
    // top face by coming first.
    selectOnly({ZephanId(Type::Face, box->zephanId.elementId, 999999), plane->zephanId, topFace});
    auto fromElement = selection().plane();
    ASSERT_TRUE(fromElement);
    EXPECT_EQ(fromElement->workplane, plane->workplane);  // shared, not copied
    EXPECT_EQ(fromElement->id, plane->zephanId);

    // A construction plane is never a face.
    selectOnly({topFace});
    EXPECT_FALSE(selection().constructionPlane());
    selectOnly({topFace, plane->zephanId});
    ASSERT_TRUE(selection().constructionPlane());
    EXPECT_EQ(selection().constructionPlane()->id, plane->zephanId);
}

TEST_F(SelectionQueries, PlaneAndAxisInEitherOrder) {
    selectOnly({plane->zephanId, kXAxis});
    auto forward = selection().planeAndAxis();
    selectOnly({kXAxis, plane->zephanId});
    auto backward = selection().planeAndAxis();
    ASSERT_TRUE(forward);
    ASSERT_TRUE(backward);
    EXPECT_EQ(forward->workplane, backward->workplane);
    expectNear(forward->axis.direction, backward->axis.direction, "direction");
    expectNear(forward->axis.origin, backward->axis.origin, "origin");
    selectOnly({plane->zephanId, boxEdges[0]});
    EXPECT_TRUE(selection().planeAndAxis());
}

TEST_F(SelectionQueries, ContourQueries) {
    // The face is no contour and is ignored; the same selection also serves the loft query below.
    selectOnly({low.rectangle, high.circle, boxFaces[0]});
    auto extrude = selection().contourAndWorkplane();
    ASSERT_TRUE(extrude);
    EXPECT_EQ(extrude->contours.size(), 2u);
    // Each contour keeps its own sketch's plane, and both sketches are named.
    ASSERT_EQ(extrude->workplanes.size(), 2u);
    // The planes run parallel to the contours, in the order of selection: entry 0 belongs to the
    // low rectangle, entry 1 to the high circle.
    EXPECT_EQ(extrude->workplanes[0], low.sketch->workplane);
    EXPECT_EQ(extrude->workplanes[1], high.sketch->workplane);
    EXPECT_EQ(extrude->sketchIds, (std::vector<ZephanId>{low.sketch->zephanId, high.sketch->zephanId}));

    auto loft = selection().contourAndWorkplanes();
    ASSERT_TRUE(loft);
    ASSERT_EQ(loft->workplanes.size(), 2u);
    EXPECT_EQ(loft->workplanes[0], low.sketch->workplane);
    EXPECT_EQ(loft->workplanes[1], high.sketch->workplane);
    // Two contours of one sketch name it once.
    selectOnly({low.rectangle, low.circle, high.circle});
    extrude = selection().contourAndWorkplane();
    ASSERT_TRUE(extrude);
    EXPECT_EQ(extrude->contours.size(), 3u);
    EXPECT_EQ(extrude->sketchIds, (std::vector<ZephanId>{low.sketch->zephanId, high.sketch->zephanId}));

    // The contour is the profile and the segment the path. They come from different sketches, so
    // elementsWorkplane has to be the segment's plane, at 0.08, and not the contour's.
    selectOnly({low.rectangle, high.rectangleSides[1]});
    auto sweep = selection().contourElementsAndWorkplane();
    ASSERT_TRUE(sweep);
    EXPECT_EQ(sweep->contours.size(), 1u);
    ASSERT_EQ(sweep->elements.size(), 1u);
    EXPECT_EQ(sweep->elements[0]->zephanId, high.rectangleSides[1]);
    EXPECT_EQ(sweep->elementsWorkplane, high.sketch->workplane);

    selectOnly({boxFaces[0], kXAxis});
    EXPECT_FALSE(selection().contourAndWorkplane());
    EXPECT_FALSE(selection().contourElementsAndWorkplane());
}

TEST_F(SelectionQueries, RevolveNeedsBothAContourAndAnAxis) {
    struct Case {
        const char* what;
        std::vector<ZephanId> ids;
        bool found;
    };
    const Case cases[] = {
        {"contours without an axis", {low.rectangle, low.circle}, false},
        {"an axis without a contour", {kXAxis}, false},
        {"contour and world axis", {low.circle, kXAxis}, true},
        {"contour and sketch segment", {high.rectangleSides[0], low.circle}, true},
        {"contour id naming no contour", {ZephanId(Type::Contour, low.sketch->zephanId.elementId, 999), kXAxis}, false},
    };
    for (auto const& c : cases) {
        selectOnly(c.ids);
        EXPECT_EQ(bool(selection().contourAxisAndWorkplane()), c.found) << c.what;
    }
    // With y before the contour and x after it the result is (1, 0, 0). This differs from axis(),
    // which returns the first id that gives one.
    selectOnly({kYAxis, low.circle, kXAxis});  // a later axis replaces an earlier one
    auto revolve = selection().contourAxisAndWorkplane();
    ASSERT_TRUE(revolve);
    expectNear(revolve->axisDirection, {1, 0, 0}, "direction");
    EXPECT_EQ(revolve->sketchIds, (std::vector<ZephanId>{low.sketch->zephanId}));

    // Contours of two sketches each keep their own sketch's plane.
    selectOnly({high.rectangle, kXAxis, low.circle});
    revolve = selection().contourAxisAndWorkplane();
    ASSERT_TRUE(revolve);
    ASSERT_EQ(revolve->workplanes.size(), 2u);
    EXPECT_EQ(revolve->workplanes[0], high.sketch->workplane);
    EXPECT_EQ(revolve->workplanes[1], low.sketch->workplane);
    EXPECT_EQ(revolve->sketchIds, (std::vector<ZephanId>{high.sketch->zephanId, low.sketch->zephanId}));
}

TEST_F(SelectionQueries, FacesAndEdgesKeepTheFirstBodyWhenAsked) {
    selectOnly({otherFaces[0], boxFaces[0], otherFaces[1], boxEdges[0], otherEdges[0], low.rectangle,
                ZephanId(Type::Face, 999, 1)});
    EXPECT_EQ(selection().faces(false), (std::vector<ZephanId>{otherFaces[0], boxFaces[0], otherFaces[1]}));
    EXPECT_EQ(selection().faces(true), (std::vector<ZephanId>{otherFaces[0], otherFaces[1]}));
    // Each kind picks its own first body: the first face is from otherBox, the first edge from
    // box. Asking for one body can therefore still give faces of one and edges of the other, as
    // facesAndEdges shows below.
    EXPECT_EQ(selection().edges(true), (std::vector<ZephanId>{boxEdges[0]}));
    auto both = selection().facesAndEdges(true);
    EXPECT_EQ(both.faces.size(), 2u);
    EXPECT_EQ(both.edges, (std::vector<ZephanId>{boxEdges[0]}));

    // This query takes no one-body flag: edges of both boxes come through, two in all.
    selectOnly({boxFaces[0], plane->zephanId, boxEdges[0], otherEdges[0]});
    auto project = selection().facesEdgesPlane();
    EXPECT_EQ(project.faces.size(), 1u);
    EXPECT_EQ(project.edges.size(), 2u);
    EXPECT_EQ(project.planeId, plane->zephanId);
    EXPECT_EQ(project.workplane, plane->workplane);
}

TEST_F(SelectionQueries, ElementQueriesSkipIdsOfTheWrongKind) {
    // Element 999 does not exist, and the mesh id carries the number of a sketch. Both are
    // dropped, so a matching type in the id is not enough.
    selectOnly({box->zephanId, low.sketch->zephanId, ZephanId(Type::Body, 999, 0), otherBox->zephanId,
                ZephanId(Type::Mesh, low.sketch->zephanId.elementId, 0)});
    EXPECT_EQ(selection().bodyAndMeshElementIds(), (std::vector<ZephanId>{box->zephanId, otherBox->zephanId}));

    selectOnly({low.rectangleSides[0], low.rectangle, high.circleCurve, boxEdges[0]});
    EXPECT_EQ(selection().sketchGeometryIds(), (std::vector<ZephanId>{low.rectangleSides[0], high.circleCurve}));

    selectOnly({low.rectangle});
    // A contour stands for the sketch it lies in; with contours of two sketches there is no single
    // one and the result is empty.
    EXPECT_EQ(selection().singleSketchElement(), low.sketch);
    selectOnly({low.rectangle, high.rectangle});
    EXPECT_FALSE(selection().singleSketchElement());
}

}  // namespace
}  // namespace zp
