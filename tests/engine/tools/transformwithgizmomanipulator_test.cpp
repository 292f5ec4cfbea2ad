// The transform tool through the engine on real bodies and a mesh: where its gizmo
// starts, the field a grabbed handle brings up, steps recorded by drags and typed
// values (also before any grab), where the gizmo stands after drags and origin drops,
// and commits that undo and redo as one step, with and without copies.
#include "engine/tools/transformwithgizmomanipulator.h"

#include "engine/database.h"
#include "engine/drawablegeometry.h"
#include "engine/manipulator/rotategizmomanipulator3d.h"
#include "engine/manipulator/translategizmomanipulator3d.h"
#include "engine/manipulator/uniformscalegizmomanipulator3d.h"
#include "engine/parasolid/meshelement.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "kernel/pk.h"
#include "tests/support/countingkernel.h"
#include "tests/support/recordingstore.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace zp::test {
namespace {

bool near(double3 a, double3 b, double tolerance = 1e-9) { return simd::distance(a, b) <= tolerance; }
std::string text(double3 p) {
    return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
}

class TransformToolTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        engine().resourcePath = MORVEL_RESOURCE_DIR;
    }
    static double3 centre(int body) {
        double v = 0, c[3] = {0, 0, 0};
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &v, nullptr, c, nullptr, nullptr), 0);
        return {c[0], c[1], c[2]};
    }
    std::shared_ptr<MeshElement> addMesh() {
        // Two triangles spanning (-1, 0, 0) to (0, 1, 1).
        auto mesh = MeshElement::makeMeshElementFromTriangle(
            {BaseTriangle<float3>{{float3{-1, 0, 0}, float3{0, 1, 0}, float3{0, 0, 1}}},
             BaseTriangle<float3>{{float3{-1, 1, 1}, float3{0, 0, 0}, float3{-1, 0, 1}}}});
        addElement(mesh);
        return mesh;
    }
    std::shared_ptr<TransformWithGizmoManipulator> transform(std::vector<ZephanId> const& ids,
                                                              InputSubmode subMode = input_submode::Move) {
        for (size_t i = 0; i < ids.size(); ++i) engine().selection->select(ids[i], i > 0);
        engine().setInputModeAndSubMode(input_mode::Transform, subMode);
        drainMainQueue();
        auto tool = std::dynamic_pointer_cast<TransformWithGizmoManipulator>(engine().inputManager);
        EXPECT_TRUE(tool);
        return tool;
    }
    // A pointer straight down on a point of a drawn handle, in its mesh units.
    static TouchEvent onHandle(float4x4 const& model, float3 meshPoint, double3 shift = {0, 0, 0}) {
        const float3 p = (model * float4(meshPoint, 1)).xyz();
        return downAt(p.x + shift.x, p.y + shift.y);
    }
    // Grabs the x arrow of the move gizmo and lets it go: its field comes up.
    static void grabXArrow(TransformWithGizmoManipulator& tool) {
        auto gizmo = std::dynamic_pointer_cast<TranslateGizmoManipulator3D>(tool.gizmo);
        ASSERT_TRUE(gizmo);
        gizmo->drawableGeometry();
        const auto at = onHandle(gizmo->handles[0].modelMatrix, {0, 0, 400});
        ASSERT_TRUE(gizmo->dragBegan(at));
        gizmo->dragEnded(at);
    }
    // A pointer ray along world y through a point of a drawn handle: the scale arrow
    // stands along the view, so it is grabbed from the side.
    static TouchEvent besideHandle(float4x4 const& model, float3 meshPoint) {
        const float3 p = (model * float4(meshPoint, 1)).xyz();
        TouchEvent event = downAt(p.x, p.y);
        event.rayOrigin = double3{p.x, p.y - 1.0, p.z};
        event.rayDirection = {0, 1, 0};
        return event;
    }
    std::string lastPanel() const { return bridge->callsStartingWith("showInputPanel").back(); }
};

TEST_F(TransformToolTest, TheGizmoStartsAtTheSmallestCornerOnWorldAxes) {
    auto box = addBox({0, 0, 0}, {1, 2, 3});
    auto mesh = addMesh();
    auto tool = transform({box->zephanId, mesh->zephanId});
    ASSERT_TRUE(tool);
    const auto prompts = bridge->callsStartingWith("setUIMessage \"Transform\"");
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.back(), "setUIMessage \"Transform\" \"select bodies to transform\"");
    ASSERT_TRUE(tool->gizmo);
    const Workplane frame = tool->gizmo->workplane();
    EXPECT_TRUE(near(frame.origin, {-1, 0, 0}, 1e-6));
    EXPECT_TRUE(near(frame.xAxis, {1, 0, 0}));
    EXPECT_TRUE(near(frame.normal, {0, 0, 1}));
    EXPECT_EQ(tool->bodies.size(), 1u);
    EXPECT_EQ(tool->meshes.size(), 1u);
    EXPECT_EQ(tool->meshes[0].previewId.elementId, tool->bodies[0].previewId.elementId + 1);
    EXPECT_FALSE(bridge->callsStartingWith("showOptionsIcons 1").empty());
    // The selected elements leave the permanent buffers and come back as the preview.
    EXPECT_TRUE(bridge->permanent.triangles.empty());
    EXPECT_FALSE(bridge->temporary.triangles.empty());

    // An untouched selection commits nothing and draws the elements again.
    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_FALSE(bridge->permanent.triangles.empty());
}

TEST_F(TransformToolTest, HiddenElementsPutTheGizmoAtTheOrigin) {
    auto box = addBox({0.5, 0.5, 0.5}, {1, 1, 1});
    box->visibility = Element::Hidden;
    auto tool = transform({box->zephanId});
    ASSERT_TRUE(tool && tool->gizmo);
    EXPECT_TRUE(near(tool->gizmo->workplane().origin, {0, 0, 0}));
    // Other sub-modes leave no gizmo; a valid one brings it back.
    engine().setInputModeAndSubMode(input_mode::Transform, 99);
    EXPECT_FALSE(tool->gizmo);
    EXPECT_TRUE(tool->manipulators.empty());
    engine().setInputModeAndSubMode(input_mode::Transform, input_submode::UniformScale);
    EXPECT_TRUE(std::dynamic_pointer_cast<UniformScaleGizmoManipulator3D>(tool->gizmo));
}

TEST_F(TransformToolTest, ATypedDistanceIsOneStepAndTheCommitOneEntry) {
    auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    auto tool = transform({box->zephanId});
    ASSERT_TRUE(tool);
    grabXArrow(*tool);
    EXPECT_NE(lastPanel().find("fields 1"), std::string::npos);
    EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 4");
    // A release that moved nothing records nothing.
    EXPECT_TRUE(tool->steps.empty());
    engine().setValueToUniqueInput(4, 0.01);
    drainMainQueue();
    ASSERT_EQ(tool->steps.size(), 1u);
    EXPECT_NEAR(tool->steps.back()[3].x, 0.01, 1e-15);
    EXPECT_TRUE(tool->clickCommits);
    // Nothing has moved yet.
    EXPECT_TRUE(near(centre(box->bodyTag), {0.005, 0.005, 0.005}));

    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_TRUE(near(centre(box->bodyTag), {0.015, 0.005, 0.005}));
    EXPECT_EQ(engine().undoManager->size(), 1u);
    engine().undoManager->undo();
    drainMainQueue();
    EXPECT_TRUE(near(centre(box->bodyTag), {0.005, 0.005, 0.005}));
}

TEST_F(TransformToolTest, AMoveThenAScaleAboutTheMovedCornerUndoAndRedoAsOneStep) {
    auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    auto mesh = addMesh();
    auto tool = transform({box->zephanId, mesh->zephanId});
    ASSERT_TRUE(tool);
    // The gizmo starts at the mesh's corner (-1, 0, 0).
    auto translate = std::dynamic_pointer_cast<TranslateGizmoManipulator3D>(tool->gizmo);
    ASSERT_TRUE(translate);
    translate->drawableGeometry();
    const auto at = onHandle(translate->handles[0].modelMatrix, {0, 0, 400});
    ASSERT_TRUE(translate->dragBegan(at));
    translate->dragMoved(onHandle(translate->handles[0].modelMatrix, {0, 0, 400}, {0.0103, 0.001, 0}));
    translate->dragEnded(at);
    ASSERT_EQ(tool->steps.size(), 1u);
    EXPECT_NEAR(tool->currentTransform[3].x, 0.0103, 1e-12);

    engine().setInputModeAndSubMode(input_mode::Transform, input_submode::UniformScale);
    auto scale = std::dynamic_pointer_cast<UniformScaleGizmoManipulator3D>(tool->gizmo);
    ASSERT_TRUE(scale);
    EXPECT_TRUE(near(scale->workplane().origin, {-1 + 0.0103, 0, 0}));
    scale->drawableGeometry();
    const auto arrow = besideHandle(scale->scaleHandle.modelMatrix, {0, 0, 400});
    ASSERT_TRUE(scale->dragBegan(arrow));
    scale->dragEnded(arrow);
    EXPECT_NE(lastPanel().find("fields 1"), std::string::npos);
    EXPECT_TRUE(tool->steps.size() == 1u);
    engine().setValueToUniqueInput(24, 2);
    // A factor that is not positive is refused and records nothing.
    const size_t recorded = tool->steps.size();
    engine().setValueToUniqueInput(24, 0);
    engine().setValueToUniqueInput(24, -1);
    EXPECT_EQ(tool->steps.size(), recorded);

    engine().confirm();
    drainMainQueue();
    // Scaled 2 about (-0.9897, 0, 0) after the move.
    const double3 moved{0.005 + 0.0103, 0.005, 0.005};
    const double3 scaled = double3{-1 + 0.0103, 0, 0} + (moved - double3{-1 + 0.0103, 0, 0}) * 2.0;
    EXPECT_TRUE(near(centre(box->bodyTag), scaled, 1e-9));
    EXPECT_NEAR(volume(box->bodyTag), 8e-6, 1e-12);
    EXPECT_NEAR(mesh->triangles->front().corners[0].x, float(-1 + 0.0103), 1e-6f);
    EXPECT_NEAR(mesh->triangles->front().corners[1].y, 2.0f, 1e-6f);

    // The move the scale went on from was never confirmed on its own: one undo goes back
    // to the start, one redo to what was committed.
    EXPECT_EQ(engine().undoManager->size(), 1u);
    engine().undoManager->undo();
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->doneCount(), 0u);
    EXPECT_TRUE(near(centre(box->bodyTag), {0.005, 0.005, 0.005}, 1e-9));
    EXPECT_NEAR(mesh->triangles->front().corners[0].x, -1.0f, 1e-6f);
    EXPECT_NEAR(mesh->triangles->front().corners[1].y, 1.0f, 1e-6f);
    engine().undoManager->redo();
    drainMainQueue();
    EXPECT_TRUE(near(centre(box->bodyTag), scaled, 1e-9));
    EXPECT_NEAR(mesh->triangles->front().corners[0].x, float(-1 + 0.0103), 1e-6f);
    EXPECT_NEAR(mesh->triangles->front().corners[1].y, 2.0f, 1e-6f);
}

TEST_F(TransformToolTest, ACubeScaledTwiceItsSizeAboutItsCorner) {
    auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    auto tool = transform({box->zephanId}, input_submode::UniformScale);
    auto scale = std::dynamic_pointer_cast<UniformScaleGizmoManipulator3D>(tool->gizmo);
    ASSERT_TRUE(scale);
    scale->drawableGeometry();
    const auto arrow = besideHandle(scale->scaleHandle.modelMatrix, {0, 0, 400});
    ASSERT_TRUE(scale->dragBegan(arrow));
    scale->dragEnded(arrow);
    engine().setValueToUniqueInput(24, 2);
    engine().confirm();
    drainMainQueue();
    EXPECT_NEAR(volume(box->bodyTag), 8e-6, 1e-12);
    EXPECT_TRUE(near(centre(box->bodyTag), {0.01, 0.01, 0.01}));
}

TEST_F(TransformToolTest, WithCopyTheOriginalsStayAndUndoRemovesTheCopies) {
    auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    auto mesh = addMesh();
    auto tool = transform({box->zephanId, mesh->zephanId});
    ASSERT_TRUE(tool);
    const size_t elements = document()->elements.size();
    const auto bodiesBefore = partitionBodies().size();
    bridge->activeOptions[TransformWithGizmoManipulator::kCopyOptionId] = true;
    engine().updateOption(TransformWithGizmoManipulator::kCopyOptionId);
    EXPECT_GT(tool->copyPreview->stats().meshElementTriangleCount, 0u);
    grabXArrow(*tool);
    engine().setValueToUniqueInput(4, 0.02);
    engine().confirm();
    drainMainQueue();
    // The copies and the move are one step.
    EXPECT_EQ(engine().undoManager->size(), 1u);
    EXPECT_EQ(document()->elements.size(), elements + 2);
    EXPECT_EQ(partitionBodies().size(), bodiesBefore + 1);
    EXPECT_TRUE(near(centre(box->bodyTag), {0.025, 0.005, 0.005}));
    EXPECT_NEAR(mesh->triangles->front().corners[0].x, float(-1 + 0.02), 1e-6f);
    engine().undoManager->undo();
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->doneCount(), 0u);
    EXPECT_EQ(document()->elements.size(), elements);
    EXPECT_EQ(partitionBodies().size(), bodiesBefore);
    EXPECT_TRUE(near(centre(box->bodyTag), {0.005, 0.005, 0.005}));
    EXPECT_NEAR(mesh->triangles->front().corners[0].x, -1.0f, 1e-6f);
    engine().undoManager->redo();
    drainMainQueue();
    EXPECT_EQ(document()->elements.size(), elements + 2);
    EXPECT_EQ(partitionBodies().size(), bodiesBefore + 1);
    EXPECT_TRUE(near(centre(box->bodyTag), {0.025, 0.005, 0.005}));
    EXPECT_NEAR(mesh->triangles->front().corners[0].x, float(-1 + 0.02), 1e-6f);
}

TEST_F(TransformToolTest, AnOriginDragMovesTheGizmoWithoutAStepAndCancelRestoresAll) {
    auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    auto tool = transform({box->zephanId});
    auto gizmo = std::dynamic_pointer_cast<TranslateGizmoManipulator3D>(tool->gizmo);
    ASSERT_TRUE(gizmo);
    gizmo->drawableGeometry();
    // Grabbed at the origin handle by a ray that meets no arrow, and dropped on the
    // box's far top corner.
    const double3 handleCentre = simd::convert<double>((gizmo->handles[3].modelMatrix * float4(0, 0, 0, 1)).xyz());
    TouchEvent grab = downAt(0, 0);
    grab.rayDirection = simd::normalize(double3{1, 1, 0});
    grab.rayOrigin = handleCentre - grab.rayDirection;
    ASSERT_TRUE(gizmo->dragBegan(grab));
    ASSERT_EQ(gizmo->activeHandle, TranslateGizmoManipulator3D::Origin);
    gizmo->dragMoved(downAt(0.0101, 0.0101));
    gizmo->dragEnded(downAt(0.0101, 0.0101));
    EXPECT_TRUE(tool->steps.empty());
    EXPECT_TRUE(near(gizmo->workplane().origin, {0.01, 0.01, 0.01}));
    EXPECT_NE(bridge->callsStartingWith("highlightElements").back().find(" 3:"), std::string::npos);

    grabXArrow(*tool);
    engine().setValueToUniqueInput(4, 0.005);
    EXPECT_NEAR(tool->currentTransform[3].x, 0.005, 1e-15);
    engine().keyPress(InputKey::Escape, 0);
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(near(centre(box->bodyTag), {0.005, 0.005, 0.005}));
    EXPECT_TRUE(bridge->temporary.triangles.empty());
    EXPECT_FALSE(bridge->permanent.triangles.empty());
}

TEST_F(TransformToolTest, AMoveThenAQuarterTurnOfTheThirdRingAreOneEntry) {
    auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    auto tool = transform({box->zephanId});
    ASSERT_TRUE(tool);
    grabXArrow(*tool);
    engine().setValueToUniqueInput(4, 0.01);
    engine().setInputModeAndSubMode(input_mode::Transform, input_submode::RotateGizmo);
    auto rotate = std::dynamic_pointer_cast<RotateGizmoManipulator3D>(tool->gizmo);
    ASSERT_TRUE(rotate);
    // It stands where the move left the frame.
    EXPECT_TRUE(near(rotate->workplane().origin, {0.01, 0, 0}));
    rotate->drawableGeometry();
    ASSERT_TRUE(rotate->handle(3).modelMatrix);
    const float4x4 ring = *rotate->handle(3).modelMatrix;
    const float r = 600 * float(M_SQRT1_2);
    ASSERT_TRUE(rotate->dragBegan(onHandle(ring, {r, 0, r})));
    EXPECT_EQ(rotate->activeHandle(), 3);
    EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 16");
    rotate->dragMoved(onHandle(ring, {-r, 0, r}));
    rotate->dragEnded(onHandle(ring, {-r, 0, r}));
    ASSERT_EQ(tool->steps.size(), 2u);
    EXPECT_NEAR(tool->steps.back()[0].x, 0, 1e-9);
    EXPECT_NEAR(std::fabs(tool->steps.back()[0].y), 1, 1e-9);

    engine().confirm();
    drainMainQueue();
    ASSERT_EQ(engine().undoManager->size(), 1u);
    // A quarter turn about the moved corner (0.01, 0) of the moved centre (0.015, 0.005).
    const double3 turned = centre(box->bodyTag);
    EXPECT_NEAR(turned.z, 0.005, 1e-9);
    EXPECT_NEAR(std::fabs(turned.x - 0.01), 0.005, 1e-9);
    EXPECT_NEAR(std::fabs(turned.y), 0.005, 1e-9);
    EXPECT_NEAR(volume(box->bodyTag), 1e-6, 1e-12);
    engine().undoManager->undo();
    drainMainQueue();
    EXPECT_TRUE(near(centre(box->bodyTag), {0.005, 0.005, 0.005}));
    engine().undoManager->redo();
    drainMainQueue();
    EXPECT_TRUE(near(centre(box->bodyTag), turned, 1e-12));
}

// Also keeps the fields the gizmos anchor beside their handles.
class AnchoringBridge : public RecordingBridge {
public:
    void setPositionToUniqueInput(int64_t id, float3 const&) override { anchored.insert(id); }
    std::set<int64_t> anchored;
};

class TransformTypingTest : public TransformToolTest {
protected:
    void SetUp() override {
        bridge = anchors;
        TransformToolTest::SetUp();
    }
    std::shared_ptr<AnchoringBridge> anchors = std::make_shared<AnchoringBridge>();
};

TEST_F(TransformTypingTest, AValueTypedBeforeAnyGrabTurnsOrScalesAsADragWould) {
    struct Case {
        InputSubmode subMode;
        int64_t field;
        double value;
        double3 centre;  // of the 1 cm cube from the corner at the origin, after Return
        double volume;
    };
    // Ring 3 turns about -z: a quarter turn takes (x, y) to (y, -x).
    for (auto const& c : {Case{input_submode::RotateGizmo, 16, M_PI / 2, {0.005, -0.005, 0.005}, 1e-6},
                          Case{input_submode::UniformScale, 24, 2, {0.01, 0.01, 0.01}, 8e-6}}) {
        SCOPED_TRACE(c.field);
        auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
        auto tool = transform({box->zephanId}, c.subMode);
        ASSERT_TRUE(tool && tool->gizmo);
        // The field is up, focused and floats by its handle before anything is grabbed.
        EXPECT_NE(lastPanel().find("fields 1"), std::string::npos);
        EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(),
                  "setFocusToUniqueInput " + std::to_string(c.field));
        EXPECT_TRUE(anchors->anchored.contains(c.field));

        engine().setValueToUniqueInput(c.field, c.value);
        drainMainQueue();
        EXPECT_EQ(tool->steps.size(), 1u);
        engine().keyPress(InputKey::Return, c.subMode);
        drainMainQueue();
        EXPECT_EQ(engine().inputMode, input_mode::Default);
        EXPECT_EQ(engine().undoManager->size(), 1u);
        EXPECT_TRUE(near(centre(box->bodyTag), c.centre));
        EXPECT_NEAR(volume(box->bodyTag), c.volume, 1e-12);
        engine().undoManager->undo();
        drainMainQueue();
    }
}

TEST_F(TransformTypingTest, SwitchingToMoveTakesAwayTheTypingField) {
    auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    auto tool = transform({box->zephanId}, input_submode::RotateGizmo);
    ASSERT_TRUE(tool);
    engine().setInputModeAndSubMode(input_mode::Transform, input_submode::Move);
    EXPECT_EQ(lastPanel(), "showInputPanel 0 fields 0");
    EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 0");
}

// One gizmo at a time, as the window's commands and fields drive it: the sub-mode,
// then the values typed into its field, each with Return. Within one gizmo the
// last value counts; the next gizmo starts from what the earlier ones reached.
struct Session {
    InputSubmode subMode;
    std::vector<double> typed;  // metres along x, radians about -z, or factors
};

// Where the typing should leave the block: each session's last value, taken about
// the gizmo's corner (moved along by the moves) and in its axes (turned by the turns).
struct Expected {
    double3 centre;
    double volume;
    double3 corner;  // where the gizmo stands
};
Expected expectedAfter(std::vector<Session> const& sessions, double3 size) {
    double3 corner{0, 0, 0}, xAxis{1, 0, 0};
    double3 centre = size / 2.0;
    double volume = size.x * size.y * size.z;
    for (auto const& session : sessions) {
        const double v = session.typed.back();
        if (session.subMode == input_submode::Move) {
            corner += xAxis * v;
            centre += xAxis * v;
        } else if (session.subMode == input_submode::RotateGizmo) {
            // About -z: (x, y) goes to (x cos + y sin, -x sin + y cos).
            const auto turn = [v](double3 p) {
                return double3{p.x * std::cos(v) + p.y * std::sin(v), -p.x * std::sin(v) + p.y * std::cos(v), p.z};
            };
            centre = corner + turn(centre - corner);
            xAxis = turn(xAxis);
        } else {
            centre = corner + (centre - corner) * v;
            volume *= v * v * v;
        }
    }
    return {centre, volume, corner};
}

// The middle of the moved preview's box: for a block, its centre.
double3 previewMiddle(DrawableGeometry const& preview) {
    float3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (auto const& t : preview.allTriangles())
        for (float3 p : {t.p0, t.p1, t.p2}) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    return simd::convert<double>((lo + hi) / 2.0f);
}

TEST_F(TransformTypingTest, TheCommitIsWhatTheLastTypedValuesShowAfterAnyMixOfGizmos) {
    const double3 size{0.02, 0.01, 0.005};
    using S = Session;
    constexpr auto Move = input_submode::Move, Turn = input_submode::RotateGizmo,
                   Scale = input_submode::UniformScale;
    const std::vector<std::vector<Session>> cases = {
        {S{Turn, {M_PI / 4}}, S{Scale, {2, 1e9, 2}}},
        {S{Scale, {2, 1e9, 2}}},
        {S{Turn, {M_PI / 4}}, S{Scale, {1e-6, 3}}},
        {S{Turn, {M_PI / 6}}, S{Scale, {1e-9, 0.5}}, S{Turn, {M_PI / 3, M_PI / 2}}},
        {S{Scale, {1e9}}, S{Turn, {M_PI / 4}}, S{Scale, {1e-9}}},
        {S{Move, {0.01}}, S{Turn, {M_PI / 2}}, S{Scale, {0.5}}, S{Move, {0.003, 0.004}}},
        {S{Turn, {M_PI / 4}}, S{Move, {0.005}}, S{Turn, {M_PI / 4}}, S{Scale, {1e6, 2}}, S{Move, {-0.002}}},
        {S{Scale, {3}}, S{Move, {0.01}}, S{Scale, {1e6, 1e-3}}, S{Turn, {-M_PI / 5}}},
        // Back from so far out that the way back alone is a factor the kernel refuses:
        // only what the last value shows is kept.
        {S{Scale, {2}}, S{Turn, {M_PI / 4}}, S{Scale, {1e12, 1e-3}}},
    };
    for (auto const& sessions : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&sessions - cases.data()));
        auto box = addBox({0, 0, 0}, size);
        auto tool = transform({box->zephanId}, sessions.front().subMode);
        ASSERT_TRUE(tool);
        for (auto const& session : sessions) {
            engine().setInputModeAndSubMode(input_mode::Transform, session.subMode);
            ASSERT_TRUE(tool->gizmo);
            // Each gizmo comes where the earlier ones left the block's corner.
            const std::vector<Session> before(sessions.data(), &session);
            const double3 corner = expectedAfter(before, size).corner;
            EXPECT_TRUE(near(tool->gizmo->workplane().origin, corner, 1e-9))
                << "gizmo " << session.subMode << " at " << text(tool->gizmo->workplane().origin) << " against "
                << text(corner);
            if (session.subMode == Move) grabXArrow(*tool);
            const int64_t field = session.subMode == Move   ? 4
                                  : session.subMode == Turn ? 16
                                                            : TransformWithGizmoManipulator::kScaleId;
            for (double v : session.typed) engine().setValueToUniqueInput(field, v);
            drainMainQueue();
        }
        const Expected expected = expectedAfter(sessions, size);
        const double scale = std::cbrt(expected.volume);
        EXPECT_TRUE(near(previewMiddle(*tool->movedPreview), expected.centre, 1e-4 * scale))
            << text(previewMiddle(*tool->movedPreview)) << " against " << text(expected.centre);
        const std::size_t done = engine().undoManager->doneCount();
        engine().confirm();
        drainMainQueue();
        EXPECT_NEAR(volume(box->bodyTag) / expected.volume, 1, 1e-9);
        EXPECT_TRUE(near(centre(box->bodyTag), expected.centre, 1e-9 * scale))
            << text(centre(box->bodyTag)) << " against " << text(expected.centre);
        // One entry, whatever the sessions: undo goes back to the start, redo to the end.
        EXPECT_EQ(engine().undoManager->doneCount(), done + 1);
        EXPECT_TRUE(bridge->callsStartingWith("setUIErrorMessage \"").empty());
        engine().undoManager->undo();
        drainMainQueue();
        EXPECT_TRUE(near(centre(box->bodyTag), size / 2.0, 1e-12));
        engine().undoManager->redo();
        drainMainQueue();
        EXPECT_TRUE(near(centre(box->bodyTag), expected.centre, 1e-9 * scale));
    }
}

TEST_F(TransformTypingTest, AStepTheKernelRefusesRefusesTheCommitAndLeavesTheBody) {
    const double3 size{0.02, 0.01, 0.005};
    using S = Session;
    constexpr auto Turn = input_submode::RotateGizmo, Scale = input_submode::UniformScale;
    // Far below what the kernel keeps apart, after a turn or on its own.
    const std::vector<std::vector<Session>> cases = {
        {S{Turn, {M_PI / 4}}, S{Scale, {1e-14}}},
        {S{Scale, {1e-14}}},
    };
    for (auto const& sessions : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&sessions - cases.data()));
        auto box = addBox({0, 0, 0}, size);
        auto tool = transform({box->zephanId}, sessions.front().subMode);
        ASSERT_TRUE(tool);
        size_t typed = 0;
        for (auto const& session : sessions) {
            engine().setInputModeAndSubMode(input_mode::Transform, session.subMode);
            const int64_t field = session.subMode == Turn ? 16 : TransformWithGizmoManipulator::kScaleId;
            for (double v : session.typed) engine().setValueToUniqueInput(field, v);
            typed += session.typed.size();
            drainMainQueue();
        }
        // The preview showed every value.
        ASSERT_EQ(tool->steps.size(), typed);
        bridge->clear();
        engine().confirm();
        drainMainQueue();
        EXPECT_EQ(engine().inputMode, input_mode::Default);
        ASSERT_FALSE(bridge->callsStartingWith("setUIErrorMessage").empty());
        EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage").back(),
                  "setUIErrorMessage \"Modelling operation impossible\"");
        EXPECT_EQ(engine().undoManager->size(), 0u);
        EXPECT_NEAR(volume(box->bodyTag), 1e-6, 1e-15);
        EXPECT_TRUE(near(centre(box->bodyTag), size / 2.0, 1e-12));
        // Drawn again where it is.
        EXPECT_TRUE(bridge->temporary.triangles.empty());
        EXPECT_FALSE(bridge->permanent.triangles.empty());
    }
}

TEST(TransformStepDeltas, ApplyingTheDeltasInOrderGivesTheLastStep) {
    double4x4 a = double4x4::identity(), b = double4x4::identity();
    a[3] = {0.01, 0, 0, 1};
    b[0].x = b[1].y = b[2].z = 2;
    b[3] = {0.03, 0, 0, 1};
    const auto deltas = TransformWithGizmoManipulator::stepDeltas({a, b});
    ASSERT_EQ(deltas.size(), 2u);
    const double4x4 reached = deltas[1] * deltas[0];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(reached[size_t(c)][size_t(r)], b[size_t(c)][size_t(r)], 1e-15);
}

namespace gizmo_drags {

// What a mouse does to the gizmo of the moment: drag a handle by a measure in its own
// terms (metres along the x arrow, a turn of the third ring, a factor of the scale
// arrow), or drop the origin handle on the block's far top corner as it is shown.
enum class Drag { Move, Turn, Scale, Origin };
struct Action {
    Drag drag;
    double amount = 0;
};

double3 asPoint(double4x4 const& m, double3 p) { return (m * double4(p, 1)).xyz(); }
double3 translationOf(float4x4 const& m) { return simd::convert<double>(m[3].xyz()); }

InputSubmode subModeOf(Drag drag, InputSubmode current) {
    switch (drag) {
    case Drag::Move: return input_submode::Move;
    case Drag::Turn: return input_submode::RotateGizmo;
    case Drag::Scale: return input_submode::UniformScale;
    case Drag::Origin: return current;
    }
    return current;
}

// Where the gizmo is drawn: the middle of its origin handle.
double3 drawnOrigin(Manipulator3D& gizmo) {
    gizmo.drawableGeometry();
    if (auto* move = dynamic_cast<TranslateGizmoManipulator3D*>(&gizmo))
        return translationOf(move->handles[3].modelMatrix);
    if (auto* turn = dynamic_cast<RotateGizmoManipulator3D*>(&gizmo))
        return translationOf(*turn->handle(RotateGizmoManipulator3D::kOriginHandle).modelMatrix);
    return translationOf(dynamic_cast<UniformScaleGizmoManipulator3D&>(gizmo).originHandle.modelMatrix);
}

}  // namespace gizmo_drags

// The gizmo stays on the point of the block it was put on, through any mix of
// dragged moves, turns and scales and of origin drops between them; each new gizmo
// comes where the last one was, and the commit is what the preview showed.
TEST_F(TransformToolTest, DraggedGizmosStayOnTheBlockThroughAnyMixOfSteps) {
    using namespace gizmo_drags;
    const double3 size{0.02, 0.01, 0.005};
    using A = Action;
    const std::vector<std::vector<Action>> cases = {
        {A{Drag::Scale, 2}, A{Drag::Origin}, A{Drag::Scale, 0.5}},
        {A{Drag::Scale, 3}, A{Drag::Origin}, A{Drag::Scale, 2}, A{Drag::Move, 0.01}},
        {A{Drag::Turn, 90}, A{Drag::Scale, 2}, A{Drag::Origin}, A{Drag::Turn, 45}, A{Drag::Move, 0.01}},
        {A{Drag::Move, 0.01}, A{Drag::Origin}, A{Drag::Move, 0.005}, A{Drag::Turn, 30}, A{Drag::Scale, 2}},
        {A{Drag::Turn, 60}, A{Drag::Origin}, A{Drag::Turn, 90}, A{Drag::Scale, 1.5}, A{Drag::Origin},
         A{Drag::Scale, 0.5}, A{Drag::Move, 0.02}},
        {A{Drag::Scale, 2}, A{Drag::Turn, 90}, A{Drag::Move, 0.01}, A{Drag::Origin}, A{Drag::Scale, 2}},
    };
    // A ray through the middle of the origin handle that meets no arrow or ring.
    const auto atOriginHandle = [](Manipulator3D& gizmo) {
        TouchEvent event = downAt(0, 0);
        event.rayDirection = simd::normalize(double3{1, 1, 1});
        event.rayOrigin = drawnOrigin(gizmo) - event.rayDirection;
        return event;
    };
    for (auto const& actions : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&actions - cases.data()));
        auto box = addBox({0, 0, 0}, size);
        auto tool = transform({box->zephanId}, subModeOf(actions.front().drag, input_submode::Move));
        ASSERT_TRUE(tool && tool->gizmo);
        // The point of the block (in its own coordinates) the gizmo stands on.
        double3 anchor{0, 0, 0};
        InputSubmode subMode = engine().inputSubMode;
        for (auto const& action : actions) {
            SCOPED_TRACE(testing::Message() << "action " << (&action - actions.data()));
            const double3 before = tool->gizmo->workplane().origin;
            // The command is chosen only to change gizmos, as a user would.
            if (subModeOf(action.drag, subMode) != subMode) {
                subMode = subModeOf(action.drag, subMode);
                engine().setInputModeAndSubMode(input_mode::Transform, subMode);
            }
            ASSERT_TRUE(tool->gizmo);
            EXPECT_TRUE(near(tool->gizmo->workplane().origin, before, 1e-9)) << "the new gizmo jumped";
            Manipulator3D& gizmo = *tool->gizmo;
            gizmo.drawableGeometry();
            const size_t stepsBefore = tool->steps.size();
            if (action.drag == Drag::Origin) {
                const double3 corner = asPoint(tool->currentTransform, size);
                const TouchEvent grab = atOriginHandle(gizmo);
                ASSERT_TRUE(gizmo.dragBegan(grab));
                gizmo.dragMoved(downAt(corner.x + 1e-6, corner.y + 1e-6));
                gizmo.dragEnded(downAt(corner.x + 1e-6, corner.y + 1e-6));
                EXPECT_TRUE(near(gizmo.workplane().origin, corner, 1e-9))
                    << text(gizmo.workplane().origin) << " against the corner " << text(corner);
                EXPECT_EQ(tool->steps.size(), stepsBefore);
                anchor = size;
            } else if (action.drag == Drag::Move) {
                auto& move = dynamic_cast<TranslateGizmoManipulator3D&>(gizmo);
                const double3 axis = move.workplane().xAxis * action.amount;
                const auto at = onHandle(move.handles[0].modelMatrix, {0, 0, 400});
                ASSERT_TRUE(move.dragBegan(at));
                move.dragMoved(onHandle(move.handles[0].modelMatrix, {0, 0, 400}, axis));
                move.dragEnded(at);
            } else if (action.drag == Drag::Turn) {
                auto& turn = dynamic_cast<RotateGizmoManipulator3D&>(gizmo);
                const float4x4 ring = *turn.handle(3).modelMatrix;
                const auto onRing = [&](double degrees) {
                    const double a = degrees * M_PI / 180;
                    return onHandle(ring, {float(600 * std::cos(a)), 0, float(600 * std::sin(a))});
                };
                ASSERT_TRUE(turn.dragBegan(onRing(45)));
                turn.dragMoved(onRing(45 + action.amount));
                turn.dragEnded(onRing(45 + action.amount));
            } else {
                auto& scale = dynamic_cast<UniformScaleGizmoManipulator3D&>(gizmo);
                const float4x4 arrow = scale.scaleHandle.modelMatrix;
                // The grip stands 700 mesh units out: that far again doubles the size.
                const float along = 400 + 700 * float(action.amount - 1);
                ASSERT_TRUE(scale.dragBegan(besideHandle(arrow, {0, 0, 400})));
                scale.dragMoved(besideHandle(arrow, {0, 0, along}));
                scale.dragEnded(besideHandle(arrow, {0, 0, along}));
            }
            if (action.drag != Drag::Origin) {
                EXPECT_EQ(tool->steps.size(), stepsBefore + 1) << "no step recorded";
            }
            const double3 expected = asPoint(tool->currentTransform, anchor);
            EXPECT_TRUE(near(gizmo.workplane().origin, expected, 1e-9))
                << "gizmo at " << text(gizmo.workplane().origin) << ", its point of the block at " << text(expected);
            EXPECT_TRUE(near(drawnOrigin(gizmo), expected, 1e-6)) << "drawn at " << text(drawnOrigin(gizmo));
        }
        const double3 middle = asPoint(tool->currentTransform, size / 2.0);
        EXPECT_TRUE(near(previewMiddle(*tool->movedPreview), middle, 1e-6))
            << text(previewMiddle(*tool->movedPreview)) << " against " << text(middle);
        engine().confirm();
        drainMainQueue();
        EXPECT_TRUE(near(centre(box->bodyTag), middle, 1e-9))
            << text(centre(box->bodyTag)) << " against " << text(middle);
        // Out of the way of the next case's drops.
        box->visibility = Element::Hidden;
    }
}

// Dropped on a face of a turned block, the rotate gizmo takes that face's axes, as
// the move and scale gizmos do, and the move gizmo after it pushes along the face.
TEST_F(TransformToolTest, ATurnedGizmoDroppedOnAFaceTakesTheFacesAxes) {
    using namespace gizmo_drags;
    const double3 size{0.02, 0.01, 0.005};
    auto box = addBox({0, 0, 0}, size);
    auto tool = transform({box->zephanId}, input_submode::RotateGizmo);
    ASSERT_TRUE(tool);
    auto turn = std::dynamic_pointer_cast<RotateGizmoManipulator3D>(tool->gizmo);
    ASSERT_TRUE(turn);
    engine().setValueToUniqueInput(16, M_PI / 6);
    drainMainQueue();
    turn->drawableGeometry();

    // The +x side of the block as it is shown now, met head on.
    const double3 faceNormal = simd::normalize((tool->currentTransform * double4(1, 0, 0, 0)).xyz());
    const double3 facePoint = asPoint(tool->currentTransform, {size.x, size.y / 4, size.z / 4});
    TouchEvent grab = downAt(0, 0);
    grab.rayDirection = simd::normalize(double3{1, 1, 1});
    grab.rayOrigin = drawnOrigin(*turn) - grab.rayDirection;
    ASSERT_TRUE(turn->dragBegan(grab));
    TouchEvent drop = downAt(0, 0);
    drop.rayDirection = -faceNormal;
    drop.rayOrigin = facePoint + faceNormal * 0.1;
    turn->dragMoved(drop);
    turn->dragEnded(drop);

    const Workplane shown = turn->workplane();
    EXPECT_TRUE(near(shown.origin, facePoint, 1e-9)) << text(shown.origin) << " against " << text(facePoint);
    const auto along = [&](double3 axis) { return std::fabs(std::fabs(simd::dot(axis, faceNormal)) - 1) < 1e-9; };
    EXPECT_TRUE(along(shown.xAxis) || along(shown.yAxis) || along(shown.normal))
        << "axes " << text(shown.xAxis) << ", " << text(shown.yAxis) << ", " << text(shown.normal)
        << " against the face's normal " << text(faceNormal);

    engine().setInputModeAndSubMode(input_mode::Transform, input_submode::Move);
    auto move = std::dynamic_pointer_cast<TranslateGizmoManipulator3D>(tool->gizmo);
    ASSERT_TRUE(move);
    EXPECT_TRUE(near(move->workplane().normal, shown.normal, 1e-9));
}

// What a copy costs must not grow with the project: the bodies it leaves alone are
// neither drawn nor written again, by the commit or by the undo and redo after it.
TEST_F(TransformToolTest, ACopyDrawsAndWritesOnlyTheBodiesItMakesAndMoves) {
    std::vector<std::shared_ptr<ParasolidBodyElement>> boxes;
    for (int i = 0; i < 4; ++i) boxes.push_back(addBox({0.02 * i, 0, 0}, {0.01, 0.01, 0.01}));
    auto kernel = std::make_shared<CountingKernel>();
    engine().kernel = kernel;
    auto recording = std::make_unique<RecordingStore>();
    auto& store = *recording;
    document()->storage = std::move(recording);
    auto tool = transform({boxes[0]->zephanId}, input_submode::RotateGizmo);
    ASSERT_TRUE(tool);
    bridge->activeOptions[TransformWithGizmoManipulator::kCopyOptionId] = true;
    engine().updateOption(TransformWithGizmoManipulator::kCopyOptionId);
    engine().setValueToUniqueInput(TransformWithGizmoManipulator::kAngleIds[2], 0.5);
    auto untouched = [&](const char* when) {
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(kernel->renders[boxes[i]->bodyTag], 0) << when << ": box " << i;
            for (auto const& line : store.log)
                EXPECT_FALSE(line.ends_with(" " + boxes[i]->zephanId.toStorageKey())) << when << ": " << line;
        }
        kernel->renders.clear();
        store.log.clear();
    };
    engine().confirm();
    drainMainQueue();
    ASSERT_EQ(document()->elements.size(), 5u);
    EXPECT_GE(kernel->renders[boxes[0]->bodyTag], 1);
    untouched("commit");
    for (int i = 0; i < 2; ++i) engine().undoManager->undo();
    drainMainQueue();
    untouched("undo");
    for (int i = 0; i < 2; ++i) engine().undoManager->redo();
    drainMainQueue();
    untouched("redo");
}

}  // namespace
}  // namespace zp::test
