// The project tool through the engine on the real kernel: edges and faces projected
// onto a construction plane into a new sketch, or into the sketch being edited, with
// the preview lines, the commands that undo and the selections that record nothing.
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/sketch/sketchinputmanager.h"
#include "engine/tools/projectinputmanager.h"
#include "tests/engine/tools/facetoolfixture.h"

#include <cmath>
#include <set>
#include <tuple>

namespace zp {
namespace {

// Drives the projection tool with selections and key presses and compares three places: the tool's
// own state, the temporary polylines kept by the recording bridge, and the document with its undo
// history. A test starts the tool, selects sources and a destination, reads the preview, and in
// most cases ends with Return or Escape. The second fixture opens a sketch for editing before it
// starts the tool, so the destination comes from that sketch and the curves join it instead of
// founding a new one.
constexpr double kSide = 0.01;  // the cube and the cylinder's height
const ZephanId kXY{ZephanId::Type::OriginPlane, 4294967295u, 1};

// A point rounded to micrometres, so that sets of points compare.
using Rounded = std::tuple<long, long, long>;
// Rounding hides floating-point noise: 0.01 m becomes 10000, and a leftover of 1e-12 or a negative
// zero becomes 0, so equal corners give equal tuples.
Rounded rounded(double3 p) { return {std::lround(p.x * 1e6), std::lround(p.y * 1e6), std::lround(p.z * 1e6)}; }

// The plane's normal plays no part because sketch points have no height. In the circle test below,
// (-0.002, -0.003) on a plane with origin (0.002, 0.003, 0.03) maps to (0, 0, 0.03).
double3 toWorld(Workplane const& plane, double2 p) { return plane.origin + plane.xAxis * p.x + plane.yAxis * p.y; }

class ProjectToolTest : public test::FaceToolFixture {
protected:
    void SetUp() override {
        FaceToolFixture::SetUp();
        // The configuration is copied, changed and set back as a whole. The width and colour are
        // values that floats hold exactly, so the preview test can compare them with plain
        // equality.
        ZephanConfiguration configuration = engine().configuration;
        configuration.lineWidth = 1.5f;
        configuration.sketchConstructionLineColor = {0.25f, 0.5f, 0.75f, 1};
        engine().setConfiguration(configuration);
    }
    // Null when another kind of input manager is active, so asserting on the result also proves
    // that the mode switch worked. It is looked up on each call, so it follows the engine from one
    // tool to the next.
    std::shared_ptr<ProjectInputManager> tool() const {
        return std::dynamic_pointer_cast<ProjectInputManager>(engine().inputManager);
    }
    std::shared_ptr<ParasolidBodyElement> addCube10() { return addBox({0, 0, 0}, {kSide, kSide, kSide}); }
    // Relies on a new element standing at the back of the list. The result is null for an empty
    // document and when the last element is no sketch.
    std::shared_ptr<SketchElement> lastSketch() const {
        auto const& elements = document()->elements;
        return elements.empty() ? nullptr : std::dynamic_pointer_cast<SketchElement>(elements.back());
    }
    // The ends of every segment in world space.
    static std::set<Rounded> segmentEnds(SketchElement const& sketch) {
        // Neighbouring sides share corners, and the set merges them: the four sides of a square
        // have eight ends but leave four entries. The order and direction of the segments don't
        // matter either.
        std::set<Rounded> ends;
        for (auto const& curve : sketch.geometries) {
            auto segment = std::dynamic_pointer_cast<Segment2D>(curve);
            if (!segment) continue;
            ends.insert(rounded(toWorld(*sketch.workplane, segment->startPoint)));
            ends.insert(rounded(toWorld(*sketch.workplane, segment->endPoint)));
        }
        return ends;
    }
};

TEST_F(ProjectToolTest, ACubesTopFaceOntoXYPreviewsFourLinesAndBecomesANewSketch) {
    auto cube = addCube10();
    startTool(input_mode::ProjectOnPlane);
    ASSERT_TRUE(tool());
    EXPECT_FALSE(bridge
                     ->callsStartingWith("setUIMessage \"Project On Plane\" \"select edges or faces as source and a "
                                         "plane as destination\"")
                     .empty());
    const std::size_t before = document()->elements.size();
    select({face(cube, {0, 0, 1}), kXY});
    // The default planes show only while a tool that picks planes is active.
    auto xy = document()->defaultPlaneForZephanId(kXY);
    ASSERT_TRUE(xy);
    // Compares pointers, not values: while previewing, the tool refers to the picked plane's own
    // workplane. The committed sketch must hold a different object with the same frame.
    EXPECT_EQ(tool()->destination, xy->workplane);
    ASSERT_EQ(tool()->curves.size(), 4u);
    ASSERT_EQ(bridge->temporary.polylines.size(), 4u);
    for (auto const& line : bridge->temporary.polylines) {
        EXPECT_EQ(line.zephanId, (ZephanId{uint8_t(255), 65535, 65535}));
        EXPECT_EQ(line.color, (float4{0.25f, 0.5f, 0.75f, 1}));
        EXPECT_EQ(line.lineWidth, 1.5f);
        EXPECT_EQ(line.style, DrawablePolyline::Ordinary);
        ASSERT_GE(line.vertexCount(), 2u);
        // The selected face lies at z = 10 mm, so vertices at z = 0 show that the preview draws
        // the projected curves and not the source edges.
        for (float3 p : *line.vertices) EXPECT_NEAR(p.z, 0, 1e-9);
    }

    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_TRUE(bridge->temporary.polylines.empty());
    EXPECT_TRUE(engine().selection->empty());
    auto sketch = lastSketch();
    ASSERT_TRUE(sketch);
    ASSERT_EQ(document()->elements.size(), before + 1);
    ASSERT_TRUE(sketch->workplane);
    EXPECT_NE(sketch->workplane, xy->workplane);  // a copy
    EXPECT_TRUE(sketch->workplane->isSame(*xy->workplane));
    // Kept as a copy so that the loop below can tell that redo brings back the old name instead of
    // numbering the sketch anew.
    const std::string name = sketch->name();
    EXPECT_EQ(name, "Sketch 1");
    ASSERT_EQ(sketch->geometries.size(), 4u);
    EXPECT_EQ(segmentEnds(*sketch), (std::set<Rounded>{rounded({0, 0, 0}), rounded({kSide, 0, 0}),
                                                       rounded({kSide, kSide, 0}), rounded({0, kSide, 0})}));
    // The second round shows that a redo leaves a state which can be undone again.
    for (int round = 0; round < 2; ++round) {
        undo();
        EXPECT_EQ(document()->elements.size(), before);
        EXPECT_FALSE(document()->findElementById(sketch->zephanId));
        redo();
        // Pointer equality: redo puts the same sketch object back, not a rebuilt one.
        ASSERT_EQ(lastSketch(), sketch);
        EXPECT_EQ(sketch->name(), name);
        EXPECT_EQ(sketch->geometries.size(), 4u);
    }
}

TEST_F(ProjectToolTest, ACircularEdgeOntoAParallelPlaneGivesOneCircle) {
    auto cylinder = addCylinder({0, 0, 0}, {0, 0, 1}, 0.005, kSide);
    auto plane = addPlane(Workplane(double3{0.002, 0.003, 0.03}, double3{1, 0, 0}, double3{0, 1, 0}));
    startTool(input_mode::ProjectOnPlane);
    // A cylinder's top face is bounded by a single circular edge. Without an input manager the
    // list is empty, and the size check reports that.
    const auto topEdges = engine().inputManager ? tool()->faceEdgeIds(face(cylinder, {0, 0, 1})) : std::vector<ZephanId>{};
    ASSERT_EQ(topEdges.size(), 1u);
    select({topEdges.front(), plane->zephanId});
    ASSERT_EQ(tool()->curves.size(), 1u);
    auto circle = std::dynamic_pointer_cast<Circle2D>(tool()->curves.front());
    ASSERT_TRUE(circle);
    // The edge at z = 10 mm and the plane at z = 30 mm are parallel, so the radius stays 5 mm and
    // the result is still a true circle.
    EXPECT_NEAR(circle->radius, 0.005, 1e-9);
    // The centre (0, 0) of the world lies at (-2, -3) mm in the plane's frame.
    EXPECT_NEAR(circle->center.x, -0.002, 1e-9);
    EXPECT_NEAR(circle->center.y, -0.003, 1e-9);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    ASSERT_TRUE(lastSketch());
    EXPECT_EQ(lastSketch()->geometries.size(), 1u);
    EXPECT_NEAR(lastSketch()->workplane->origin.z, 0.03, 1e-12);
}

TEST_F(ProjectToolTest, APlaneAloneAddsAnEmptySketchAndAFaceAloneRecordsNothing) {
    auto cube = addCube10();
    startTool(input_mode::ProjectOnPlane);
    // The destination alone is enough to commit, with no curves to project.
    select({kXY});
    EXPECT_TRUE(tool()->destination);
    EXPECT_TRUE(tool()->curves.empty());
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    ASSERT_TRUE(lastSketch());
    EXPECT_TRUE(lastSketch()->geometries.empty());

    // A face never serves as destination: nothing is projected and Return records nothing.
    startTool(input_mode::ProjectOnPlane);
    select({face(cube, {0, 0, 1})});
    EXPECT_FALSE(tool()->destination);
    EXPECT_TRUE(tool()->curves.empty());
    EXPECT_TRUE(bridge->temporary.polylines.empty());
    pressReturn();
    // Still the one command from the first half of the test; the second Return added none.
    EXPECT_EQ(recorded(), 1u);
}

TEST_F(ProjectToolTest, AnUprightFaceDropsItsCollapsedEdges) {
    auto cube = addCube10();
    startTool(input_mode::ProjectOnPlane);
    select({face(cube, {-1, 0, 0}), kXY});
    // The two vertical edges become points and are left out; the others lie on x = 0.
    ASSERT_EQ(tool()->curves.size(), 2u);
    for (auto const& line : bridge->temporary.polylines)
        for (float3 p : *line.vertices) {
            // An edge shrunk to a point has no direction, and dividing by its zero length would
            // give NaN. For y and z this is the only check.
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            EXPECT_NEAR(p.x, 0, 1e-9);
        }
    pressReturn();
    ASSERT_TRUE(lastSketch());
    EXPECT_EQ(lastSketch()->geometries.size(), 2u);
}

TEST_F(ProjectToolTest, ADeletedBodysEdgesAreSkipped) {
    auto kept = addCube10();
    auto gone = addBox({0.02, 0, 0}, {kSide, kSide, kSide});
    startTool(input_mode::ProjectOnPlane);
    // The id has to be taken while the body still exists; after the erase it refers to nothing.
    const ZephanId goneEdge = frontTopEdge(gone);
    engine().database->perform([&](std::shared_ptr<Database> const& d) { d->erase(gone->zephanId); });
    // The stale id stands between a valid edge and the plane, so skipping it must not end the
    // handling of what follows.
    select({frontTopEdge(kept), goneEdge, kXY});
    ASSERT_EQ(tool()->curves.size(), 1u);
    auto segment = std::dynamic_pointer_cast<Segment2D>(tool()->curves.front());
    ASSERT_TRUE(segment);
    EXPECT_NEAR(simd::length(segment->endPoint - segment->startPoint), kSide, 1e-9);
}

TEST_F(ProjectToolTest, EscapeClearsThePreviewAndRecordsNothing) {
    auto cube = addCube10();
    startTool(input_mode::ProjectOnPlane);
    select({face(cube, {0, 0, 1}), kXY});
    ASSERT_EQ(bridge->temporary.polylines.size(), 4u);
    engine().keyPress(InputKey::Escape, 0);
    drainMainQueue();
    EXPECT_TRUE(bridge->temporary.polylines.empty());
    EXPECT_EQ(recorded(), 0u);
}

// Here the order of the set-up matters: the sketch must be open for editing when the tool starts,
// since that is how the tool comes by its sketch.
class ProjectOnSketchTest : public ProjectToolTest {
protected:
    void SetUp() override {
        ProjectToolTest::SetUp();
        cube = addCube10();
        // The rectangle and the circle start at 30 mm, clear of the cube's 0 to 10 mm, so the
        // projected edge doesn't touch them.
        drawn = addRectangleAndCircleSketch(0, {0.03, 0.03}, {0.04, 0.04}, {0.06, 0.06}, 0.005);
        engine().editSketch(drawn.sketch->zephanId);
        drainMainQueue();
        ASSERT_TRUE(std::dynamic_pointer_cast<SketchInputManager>(engine().inputManager));
        startTool(input_mode::ProjectOnPlane);
        ASSERT_TRUE(tool());
    }
    std::shared_ptr<ParasolidBodyElement> cube;
    RectangleAndCircle drawn;
};

TEST_F(ProjectOnSketchTest, AnEdgeAddsOneCurveToTheEditedSketchAndUndoRemovesExactlyIt) {
    EXPECT_EQ(tool()->sketch, drawn.sketch);
    EXPECT_FALSE(bridge->callsStartingWith("setUIMessage \"Project on sketch\" \"select edges or faces \"").empty());
    std::vector<ZephanId> earlier;
    for (auto const& curve : drawn.sketch->geometries) earlier.push_back(curve->zephanId);
    // Read before the commit, because the new curve must receive exactly this id.
    const uint32_t next = drawn.sketch->nextTopologyId;
    // The history is compared with its earlier length, so the test doesn't depend on what the
    // set-up has recorded.
    const std::size_t history = recorded();
    const std::size_t elements = document()->elements.size();

    // No plane is needed: the sketch's own plane is the destination.
    select({frontTopEdge(cube)});
    EXPECT_EQ(tool()->destination, drawn.sketch->workplane);
    ASSERT_EQ(tool()->curves.size(), 1u);
    pressReturn();
    ASSERT_EQ(recorded(), history + 1);
    EXPECT_EQ(document()->elements.size(), elements);
    ASSERT_EQ(drawn.sketch->geometries.size(), earlier.size() + 1);
    const ZephanId added = drawn.sketch->geometries.back()->zephanId;
    EXPECT_EQ(added, (ZephanId{ZephanId::Type::SketchGeometry, drawn.sketch->zephanId.elementId, next}));
    EXPECT_EQ(drawn.sketch->visibility, Element::Visible);

    undo();
    std::vector<ZephanId> after;
    for (auto const& curve : drawn.sketch->geometries) after.push_back(curve->zephanId);
    // Compares ids in order, so undo must leave the older curves untouched and in place, not just
    // restore their number.
    EXPECT_EQ(after, earlier);
    redo();
    ASSERT_EQ(drawn.sketch->geometries.size(), earlier.size() + 1);
    // Redo restores the old id instead of drawing the next one, so whatever names the curve by id
    // still finds it.
    EXPECT_EQ(drawn.sketch->geometries.back()->zephanId, added);
}

}  // namespace
}  // namespace zp
