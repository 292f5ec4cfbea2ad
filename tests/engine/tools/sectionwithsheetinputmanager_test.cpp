// The section tool through the engine on the real kernel: a default plane, a face
// and a sketch curve as cutters, the sheet and piece previews, commits that undo
// and redo, and commits that cut nothing and so record nothing.
#include "engine/formatter.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/tools/sectionwithsheetinputmanager.h"
#include "kernel/pk.h"
#include "tests/engine/tools/facetoolfixture.h"
#include "tests/engine/tools/testtools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

namespace zp {
namespace {

using Kind = SectionWithSheetInputManager::CutterKind;
constexpr int64_t kArrow = SectionWithSheetInputManager::kArrowId;
const ZephanId kXYPlane{ZephanId::Type::OriginPlane, 4294967295u, 1};

struct Box2D {
    float lowX = FLT_MAX, highX = -FLT_MAX, lowY = FLT_MAX, highY = -FLT_MAX, lowZ = FLT_MAX, highZ = -FLT_MAX;
};

Box2D boundsOf(DrawableGeometry const& drawable) {
    Box2D b;
    for (auto const& t : *drawable.transparentMeshElementTriangles)
        for (float3 p : {t.p0, t.p1, t.p2}) {
            b.lowX = std::min(b.lowX, p.x), b.highX = std::max(b.highX, p.x);
            b.lowY = std::min(b.lowY, p.y), b.highY = std::max(b.highY, p.y);
            b.lowZ = std::min(b.lowZ, p.z), b.highZ = std::max(b.highZ, p.z);
        }
    return b;
}

bool allColoured(DrawableGeometry const& drawable, float4 colour) {
    auto const& triangles = *drawable.transparentMeshElementTriangles;
    return !triangles.empty() && std::all_of(triangles.begin(), triangles.end(), [&](auto const& t) {
        return simd::length(t.color - colour) < 1e-6f;
    });
}

class SectionToolTest : public test::FaceToolFixture {
protected:
    void SetUp() override {
        FaceToolFixture::SetUp();
        engine().resourcePath = MORVEL_RESOURCE_DIR;
    }
    // Starts the tool on the model built so far: its start mark comes after it.
    void begin() {
        startTool(input_mode::SplitBody);
        tool = std::dynamic_pointer_cast<SectionWithSheetInputManager>(engine().inputManager);
        ASSERT_TRUE(tool);
    }
    // The 8 mm cube centred on the origin, in a colour of its own.
    std::shared_ptr<ParasolidBodyElement> addCentredCube() {
        auto cube = addBox({-0.004, -0.004, -0.004}, {0.008, 0.008, 0.008});
        cube->setColor({0.2f, 0.4f, 0.6f});
        return cube;
    }
    std::vector<std::shared_ptr<ParasolidBodyElement>> bodies() const {
        std::vector<std::shared_ptr<ParasolidBodyElement>> out;
        for (auto const& e : document()->elements)
            if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(e)) out.push_back(body);
        return out;
    }
    std::vector<double> volumes() const {
        std::vector<double> out;
        for (auto const& body : bodies()) out.push_back(volume(body->bodyTag));
        std::sort(out.begin(), out.end());
        return out;
    }
    // The kernel stands exactly at the tool's start mark.
    bool atStartMark() const {
        int mark = 0;
        bool unchanged = false;
        EXPECT_EQ(PK_PARTITION_ask_pmark(engine().parasolid.partition, &mark, &unchanged), 0);
        return tool->commitFrame && mark == tool->commitFrame->startMark() && unchanged;
    }
    // A segment on the plane z = 0 along x through the origin, in a sketch of its own.
    ZephanId addSegmentOnXY(double halfLength) {
        auto sketch = makeSketchElement(
            std::make_shared<Workplane>(Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1})));
        auto segment = sketch->assignId(std::make_shared<Segment2D>(double2{-halfLength, 0}, double2{halfLength, 0}));
        sketch->addGeometry(segment);
        addElement(sketch);
        return segment->zephanId;
    }

    std::shared_ptr<SectionWithSheetInputManager> tool;
};

TEST_F(SectionToolTest, ShowsItsTitleAndPromptAndNeverAField) {
    addCentredCube();
    begin();
    EXPECT_FALSE(bridge->callsStartingWith("setUIMessage \"Section\" \"select face of body to cut , or plane\"").empty());
    EXPECT_EQ(engine().inputMode, input_mode::SplitBody);
    select({kXYPlane});
    for (auto const& panel : bridge->panels) EXPECT_TRUE(panel.fields.empty());
}

TEST_F(SectionToolTest, APlaneCutsTheCubeInTheSheetAndPieceColours) {
    auto cube = addCentredCube();
    begin();
    select({kXYPlane});
    EXPECT_EQ(tool->cutterKind, Kind::Plane);
    ASSERT_TRUE(tool->arrow);
    EXPECT_LT(simd::length(tool->arrow->base()), 1e-12);
    EXPECT_LT(simd::length(tool->arrow->axis() - double3{1, 0, 0}), 1e-12);
    EXPECT_TRUE(tool->arrow->absoluteValue);
    EXPECT_DOUBLE_EQ(tool->value, 0.005);

    // The 10 x 10 mm sheet on the plane, in translucent red.
    const Box2D sheet = boundsOf(*tool->sheetPreview);
    EXPECT_NEAR(sheet.lowX, -0.005, 1e-7);
    EXPECT_NEAR(sheet.highX, 0.005, 1e-7);
    EXPECT_NEAR(sheet.lowY, -0.005, 1e-7);
    EXPECT_NEAR(sheet.highY, 0.005, 1e-7);
    EXPECT_NEAR(sheet.lowZ, 0, 1e-9);
    EXPECT_NEAR(sheet.highZ, 0, 1e-9);
    EXPECT_TRUE(allColoured(*tool->sheetPreview, {1, 0, 0, 0.15f}));
    const float3 selected = engine().configuration.bodySelectedColor.xyz();
    EXPECT_TRUE(allColoured(*tool->frontPreview, {selected, 0.5f}));
    EXPECT_TRUE(allColoured(*tool->backPreview, {selected, 0.15f}));

    // Drawn back, front, sheet; the cube itself only through the preview.
    const size_t back = tool->backPreview->transparentMeshElementTriangles->size();
    const size_t front = tool->frontPreview->transparentMeshElementTriangles->size();
    auto const& shown = bridge->temporary.transparentTriangles;
    ASSERT_EQ(shown.size(), back + front + tool->sheetPreview->transparentMeshElementTriangles->size());
    EXPECT_NEAR(shown.front().color.w, 0.15f, 1e-6f);
    EXPECT_NEAR(shown[back].color.w, 0.5f, 1e-6f);
    EXPECT_EQ(shown.back().color.x, 1.0f);
    EXPECT_EQ(shown[back + front].color.w, 0.15f);
    EXPECT_FALSE(permanentShows(cube));
    EXPECT_TRUE(atStartMark());
    EXPECT_EQ(partitionBodies().size(), 1u);
    // The first square comes with the pick: further picks stay open until it is sized.
    EXPECT_FALSE(tool->clickCommits);
    EXPECT_FALSE(tool->hoverSuspended);

    pressReturn();
    ASSERT_EQ(bodies().size(), 2u);
    int fresh = 0;
    for (auto const& body : bodies()) {
        EXPECT_NEAR(volume(body->bodyTag), 2.56e-7, 1e-12);
        EXPECT_LT(simd::length(body->color() - float3{0.2f, 0.4f, 0.6f}), 1e-6f);
        if (body != cube) ++fresh;
        EXPECT_TRUE(permanentShows(body));
    }
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(recorded(), 1u);
    EXPECT_TRUE(bridge->temporary.transparentTriangles.empty());

    undo();
    ASSERT_EQ(bodies().size(), 1u);
    EXPECT_NEAR(volume(bodies().front()->bodyTag), 5.12e-7, 1e-12);
    redo();
    ASSERT_EQ(bodies().size(), 2u);
    for (double v : volumes()) EXPECT_NEAR(v, 2.56e-7, 1e-12);
}

TEST_F(SectionToolTest, TheArrowSizesThePlaneSquareAndTinyValuesChangeNothing) {
    addCentredCube();
    begin();
    select({kXYPlane});
    ASSERT_TRUE(tool->arrow);
    // A drag 8 mm behind the origin: the arrow reports the size.
    tool->arrow->setValue(kArrow, -0.008);
    drainMainQueue();
    EXPECT_DOUBLE_EQ(tool->value, 0.008);
    EXPECT_TRUE(tool->clickCommits) << "a sized square commits on the next click";
    EXPECT_TRUE(tool->hoverSuspended);
    Box2D sheet = boundsOf(*tool->sheetPreview);
    EXPECT_NEAR(sheet.lowX, -0.008, 1e-7);
    EXPECT_NEAR(sheet.highY, 0.008, 1e-7);

    const size_t drawn = tool->sheetPreview->transparentMeshElementTriangles->size();
    for (double tiny : {0.0, 5e-9, -9e-9}) {
        type(kArrow, tiny);
        EXPECT_DOUBLE_EQ(tool->value, 0.008) << tiny;
        EXPECT_DOUBLE_EQ(tool->arrow->value()->value, 0.008) << tiny;
        EXPECT_EQ(tool->sheetPreview->transparentMeshElementTriangles->size(), drawn) << tiny;
        sheet = boundsOf(*tool->sheetPreview);
        EXPECT_NEAR(sheet.highX, 0.008, 1e-7) << tiny;
    }
}

// The plane's arrow sets the half side of the square, and its label shows the square's
// size. A square short of the body, which the plane crosses, says what to do, in the
// preview and at Done alike.
TEST_F(SectionToolTest, APlaneSquareTooSmallForTheBodySaysToDragItsArrow) {
    const std::string tooSmall =
        "setUIErrorMessage \"The square does not cross the whole body: drag its arrow to enlarge it\"";
    auto labels = [&] {
        std::vector<std::string> shown;
        for (auto const& tip : bridge->temporary.tooltips) shown.push_back(tip.label);
        return shown;
    };
    struct Case {
        const char* what;
        double dragged;  // 0: the first square is kept
        double side;
        std::string message;
        std::size_t bodiesAfterDone;
    };
    const Case cases[] = {
        {"the first 10 mm square", 0, 0.010, tooSmall, 1},
        {"a 16 mm square, still short", 0.008, 0.016, tooSmall, 1},
        {"a 24 mm square across it", -0.012, 0.024, "setUIErrorMessage none", 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A 20 mm cube centred on the origin, the only one shown: the XY plane passes
        // through its middle.
        for (auto const& body : bodies()) document()->setVisibilityToElements({body->zephanId}, Element::Hidden);
        addBox({-0.01, -0.01, -0.01}, {0.02, 0.02, 0.02});
        const std::size_t before = bodies().size();
        begin();
        select({kXYPlane});
        ASSERT_TRUE(tool->arrow);
        EXPECT_FALSE(tool->arrow->hideValueLabel);
        if (c.dragged != 0) {
            tool->arrow->setValue(kArrow, c.dragged);
            drainMainQueue();
        }
        EXPECT_DOUBLE_EQ(2 * tool->value, c.side);
        const std::string side = Formatter::formatLengthFromMeters(c.side);
        EXPECT_EQ(labels(), std::vector<std::string>{side + " \u00d7 " + side});
        EXPECT_EQ(lastError(), c.message);
        const std::size_t commands = recorded();
        pressReturn();
        EXPECT_EQ(bodies().size(), before - 1 + c.bodiesAfterDone);
        EXPECT_EQ(recorded(), commands + c.bodiesAfterDone - 1);
        if (c.bodiesAfterDone == 1) {
            EXPECT_EQ(lastError(), tooSmall);
        }
    }
}

TEST_F(SectionToolTest, AStepFaceCutsOnlyItsOwnBody) {
    // 20 x 10 mm base 10 mm high, a 5 mm upright at x 0..5 up to 20 mm.
    const double2 points[] = {{0, 0}, {0.02, 0}, {0.02, 0.01}, {0.005, 0.01}, {0.005, 0.02}, {0, 0.02}};
    Contour profile;
    for (int i = 0; i < 6; ++i) profile.addCurve(std::make_shared<Segment2D>(points[i], points[(i + 1) % 6]));
    auto plane = std::make_shared<Workplane>(Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}));
    auto made = parasolid::buildBodiesForExtrude({profile}, plane, -0.01, 0, false);
    ASSERT_EQ(made.size(), 1u);
    auto block = std::make_shared<ParasolidBodyElement>(made.front());
    addElement(block);
    auto other = addBox({-0.03, 0, 0}, {0.01, 0.01, 0.03});  // crosses z = 10 mm as well

    ZephanId step;
    {
        KernelHold hold;
        for (int f : parasolid::bodyFaces(block->bodyTag)) {
            auto w = parasolid::getPlanarFaceWorkplane(uint32_t(f));
            if (w && simd::dot(w->normal, double3{0, 0, 1}) > 0.999 && std::abs(w->origin.z - 0.01) < 1e-9)
                step = {ZephanId::Type::Face, block->zephanId.elementId, uint32_t(f)};
        }
    }
    ASSERT_FALSE(step.isZero());
    begin();
    select({step});
    EXPECT_EQ(tool->cutterKind, Kind::Face);
    ASSERT_EQ(tool->targets.size(), 1u);
    EXPECT_EQ(tool->targets.front().body, block);
    ASSERT_TRUE(tool->arrow);
    EXPECT_DOUBLE_EQ(tool->value, 0.01);
    EXPECT_NEAR(tool->arrow->base().z, 0.01, 1e-9);
    EXPECT_NEAR(tool->arrow->axis().z, 0, 1e-9);
    EXPECT_TRUE(permanentShows(other));
    EXPECT_FALSE(permanentShows(block));

    pressReturn();
    ASSERT_EQ(bodies().size(), 3u);
    EXPECT_NEAR(volume(other->bodyTag), 3e-6, 1e-12);
    std::vector<double> pieces;
    for (auto const& body : bodies())
        if (body != other) pieces.push_back(volume(body->bodyTag));
    std::sort(pieces.begin(), pieces.end());
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0], 5e-7, 1e-12);
    EXPECT_NEAR(pieces[1], 2e-6, 1e-12);
}

TEST_F(SectionToolTest, ASketchSegmentSweptUpCutsTheBoxAboveIt) {
    addBox({-0.005, -0.005, 0.001}, {0.01, 0.01, 0.003});  // z from 1 to 4 mm
    const ZephanId segment = addSegmentOnXY(0.01);
    begin();
    select({segment});
    EXPECT_EQ(tool->cutterKind, Kind::SketchCurve);
    ASSERT_TRUE(tool->arrow);
    EXPECT_FALSE(tool->arrow->absoluteValue);
    EXPECT_LT(simd::length(tool->arrow->base()), 1e-12);
    EXPECT_LT(simd::length(tool->arrow->axis() - double3{0, 0, 1}), 1e-12);
    EXPECT_DOUBLE_EQ(tool->value, 0.005);
    EXPECT_FALSE(tool->frontPreview->transparentMeshElementTriangles->empty());
    EXPECT_TRUE(atStartMark());

    pressReturn();
    EXPECT_EQ(recorded(), 1u);
    ASSERT_EQ(bodies().size(), 2u);
    for (double v : volumes()) EXPECT_NEAR(v, 1.5e-7, 1e-12);
}

TEST_F(SectionToolTest, ASketchSegmentSweptDownMissesAndRecordsNothing) {
    auto box = addBox({-0.005, -0.005, 0.001}, {0.01, 0.01, 0.003});
    const ZephanId segment = addSegmentOnXY(0.01);
    begin();
    select({segment});
    type(kArrow, -0.005);
    EXPECT_DOUBLE_EQ(tool->value, -0.005);
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Nothing was split: the cut does not pass through a body\"");
    EXPECT_TRUE(tool->frontPreview->transparentMeshElementTriangles->empty());
    EXPECT_TRUE(permanentShows(box));
    EXPECT_TRUE(atStartMark());

    // Nothing cut: nothing recorded, the commit says why, the model is shown as it is.
    pressReturn();
    EXPECT_EQ(recorded(), 0u);
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Nothing was split: the cut does not pass through a body\"");
    EXPECT_TRUE(atStartMark());
    EXPECT_EQ(partitionBodies().size(), 1u);
    ASSERT_EQ(bodies().size(), 1u);
    EXPECT_NEAR(volume(box->bodyTag), 3e-7, 1e-12);
    expectDrawnAsModelled(box, 0.004);
}

TEST_F(SectionToolTest, OfTwoCurvesTheFirstCutsOnItsOwnSketchPlane) {
    addBox({-0.005, -0.005, 0.001}, {0.01, 0.01, 0.003});
    const ZephanId first = addSegmentOnXY(0.01);
    // A second sketch 10 mm up: its plane would lift the first curve clear of the box.
    auto high = makeSketchElement(
        std::make_shared<Workplane>(Workplane::fromAxes({0, 0, 0.01}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1})));
    auto second = high->assignId(std::make_shared<Segment2D>(double2{0.02, 0.02}, double2{0.03, 0.02}));
    high->addGeometry(second);
    addElement(high);
    begin();
    select({first, second->zephanId});
    ASSERT_EQ(tool->sketchCurves.size(), 2u);
    ASSERT_TRUE(tool->arrow);
    EXPECT_LT(simd::length(tool->arrow->base()), 1e-12);
    EXPECT_FALSE(tool->frontPreview->transparentMeshElementTriangles->empty());
    pressReturn();
    EXPECT_EQ(recorded(), 1u);
    for (double v : volumes()) EXPECT_NEAR(v, 1.5e-7, 1e-12);
}

TEST_F(SectionToolTest, AFaceCutterThatCutsNothingRecordsNothing) {
    // A cube's top face lies on the cube's boundary: its sheet cuts nothing.
    auto cube = addCube();
    begin();
    select({face(cube, {0, 0, 1})});
    ASSERT_TRUE(tool->arrow);
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Nothing was split: the cut does not pass through a body\"");
    EXPECT_TRUE(atStartMark());
    pressReturn();
    EXPECT_EQ(recorded(), 0u);
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Nothing was split: the cut does not pass through a body\"");
    ASSERT_EQ(bodies().size(), 1u);
    EXPECT_NEAR(volume(cube->bodyTag), 8e-6, 1e-12);
    EXPECT_EQ(partitionBodies().size(), 1u);
    expectDrawnAsModelled(cube, float(kSide));
}

TEST_F(SectionToolTest, BadSelectionsGiveNoArrowAndNoPreview) {
    auto cube = addCentredCube();
    begin();
    struct Case {
        char const* what;
        std::vector<ZephanId> ids;
    };
    const ZephanId deadFace{ZephanId::Type::Face, 9999, 4242};
    const ZephanId foreignFace{ZephanId::Type::Face, cube->zephanId.elementId, 4242};
    const ZephanId body = cube->zephanId;
    const ZephanId edge = this->edge(cube, [](double3 p) { return std::abs(p.z - 0.004) < 1e-9 && std::abs(p.y + 0.004) < 1e-9; });
    for (auto const& c : std::vector<Case>{{"dead and foreign ids", {deadFace, foreignFace}},
                                           {"ids of other kinds", {body, edge}}}) {
        select(c.ids);
        EXPECT_TRUE(tool->targets.empty()) << c.what;
        EXPECT_FALSE(tool->arrow) << c.what;
        EXPECT_TRUE(bridge->temporary.transparentTriangles.empty()) << c.what;
        EXPECT_TRUE(permanentShows(cube)) << c.what;
    }
    // No visible body: a plane has nothing to cut.
    document()->setVisibilityToElements({cube->zephanId}, Element::Hidden);
    select({kXYPlane});
    EXPECT_FALSE(tool->arrow);
    EXPECT_TRUE(tool->sheetPreview->transparentMeshElementTriangles->empty());
    pressReturn();
    EXPECT_EQ(recorded(), 0u);
    EXPECT_TRUE(atStartMark());
}

TEST_F(SectionToolTest, ALaterSelectionMovesTheArrowWithoutANewPreview) {
    addCentredCube();
    begin();
    select({kXYPlane});
    ASSERT_TRUE(tool->arrow);
    const size_t drawn = tool->sheetPreview->transparentMeshElementTriangles->size();
    auto raised = addPlane(Workplane::fromAxes({0.002, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}));
    select({raised->zephanId});
    EXPECT_LT(simd::length(tool->arrow->base() - double3{0.002, 0, 0}), 1e-12);
    EXPECT_LT(simd::length(tool->arrow->axis() - double3{0, 1, 0}), 1e-12);
    EXPECT_EQ(tool->sheetPreview->transparentMeshElementTriangles->size(), drawn);
    EXPECT_NEAR(boundsOf(*tool->sheetPreview).highZ, 0, 1e-9);
    // The next value cuts with the new plane: a square across x = 2 mm.
    type(kArrow, 0.006);
    const Box2D sheet = boundsOf(*tool->sheetPreview);
    EXPECT_NEAR(sheet.lowX, 0.002, 1e-7);
    EXPECT_NEAR(sheet.highX, 0.002, 1e-7);
    EXPECT_NEAR(sheet.highZ, 0.006, 1e-7);
}

// A default plane on a face of the box cuts nothing; the refusal goes with the next pick,
// and Done with the plane left says why nothing was split.
TEST_F(SectionToolTest, ARefusedCutterLeavesNoMessageBehindAndDoneSaysWhyNothingWasSplit) {
    addBox({-0.004, -0.004, 0}, {0.008, 0.008, 0.004});
    begin();
    select({kXYPlane});
    ASSERT_TRUE(tool->arrow);
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Nothing was split: the cut does not pass through a body\"");
    auto across = addPlane(Workplane::fromAxes({0.002, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}));
    select({across->zephanId});
    EXPECT_EQ(lastError(), "setUIErrorMessage none");
    select({kXYPlane});
    type(kArrow, 0.02);
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Nothing was split: the cut does not pass through a body\"");
    pressReturn();
    EXPECT_EQ(recorded(), 0u);
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Nothing was split: the cut does not pass through a body\"");
    EXPECT_EQ(bodies().size(), 1u);
    EXPECT_TRUE(atStartMark());
}

// Picks in the view as a person makes them: the pointer over the entity, then a click.
// Choosing the cutter never ends the tool; once the square is sized, a click elsewhere
// commits it.
TEST_F(SectionToolTest, PicksInTheViewKeepTheToolUntilTheSquareIsSizedAndCommitted) {
    auto cube = addCentredCube();
    begin();
    auto click = [&](double x, double y) {
        tool->pointerMoved(downAt(x, y));
        test::settle(*tool);
        tool->pointerClick(downAt(x, y));
        drainMainQueue();
    };
    // The default XY plane's square, beside the cube; its cut is centred on the origin.
    click(0.007, 0.007);
    ASSERT_EQ(engine().inputManager, tool) << "picking the plane ended the tool";
    EXPECT_EQ(tool->cutterKind, Kind::Plane);
    ASSERT_TRUE(tool->arrow);
    EXPECT_FALSE(tool->sheetPreview->transparentMeshElementTriangles->empty()) << "the square is shown";

    // The cube's top face picked too, then again to take it back: still the same tool.
    click(0, 0);
    ASSERT_EQ(engine().inputManager, tool) << "a second pick ended the tool";
    EXPECT_EQ(tool->cutterKind, Kind::Face);
    click(0, 0);
    ASSERT_EQ(engine().inputManager, tool);
    EXPECT_EQ(tool->cutterKind, Kind::Plane);
    ASSERT_TRUE(tool->arrow);

    // The arrow dragged to a 6 mm half side, then a click beside the model commits.
    tool->arrow->setValue(kArrow, 0.006);
    drainMainQueue();
    EXPECT_DOUBLE_EQ(tool->value, 0.006);
    EXPECT_EQ(engine().inputManager, tool);
    click(0.05, 0.05);
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(recorded(), 1u);
    ASSERT_EQ(bodies().size(), 2u);
    for (double v : volumes()) EXPECT_NEAR(v, 2.56e-7, 1e-12);
}

TEST_F(SectionToolTest, EscapeShowsTheModelAsItWas) {
    auto cube = addCentredCube();
    begin();
    select({kXYPlane});
    ASSERT_FALSE(permanentShows(cube));
    engine().keyPress(InputKey::Escape, 0);
    drainMainQueue();
    EXPECT_EQ(recorded(), 0u);
    EXPECT_TRUE(atStartMark());
    EXPECT_EQ(bodies().size(), 1u);
    expectDrawnAsModelled(cube, 0.004f);
    EXPECT_EQ(engine().inputMode, input_mode::Default);
}

}  // namespace
}  // namespace zp
