// The face align tool on real boxes and a cylinder: where the alignment puts the
// moving body, the gizmo and fields each kind of face gets, and the one undoable
// motion its commit records.
#include "engine/tools/facealigninputmanager.h"

#include "engine/manipulator/translategizmomanipulator3d.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/tools/rotationbetweendirections.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zp::test {
namespace {

// Exercises a tool that moves one body so that its selected face lies against a second one, and
// checks the rotation helper on its own. The fixture selects faces in order, starts the mode and
// returns the live tool; the body of the first face is the one that moves. Tests then read the
// tool's transform, the calls the bridge recorded, and the kernel's own face frame, which serves
// as the position probe. That frame stays put during the preview and changes on commit, so a test
// that compares positions reads it before confirming. The main queue is drained before results are
// read.
double3 apply(double4x4 const& m, double3 p) { return (m * double4(p, 1.0)).xyz(); }
// The tolerance is an absolute distance, used alike for positions and for unit directions.
bool near(double3 a, double3 b, double tolerance = 1e-9) { return simd::distance(a, b) <= tolerance; }

// Checks the result by its properties instead of against stored matrices, because the axis is not
// unique when the directions are opposite.
TEST(RotationBetweenDirections, TurnsTheFirstDirectionOntoTheSecondByTheLeastAngle) {
    struct Case {
        double3 a, b;
        double angle;  // radians
    };
    const double3 tilted = simd::normalize(double3{1, 2, -0.5});
    // Inputs need not be unit length: (0,0,2) against (0,3,-3) has cosine -6 / (2 * 4.243) =
    // -0.707, hence 135 degrees. The last case is a hair off opposite, where the cross product
    // nearly vanishes and gives a poor axis.
    const std::vector<Case> cases = {
        {{1, 0, 0}, {1, 0, 0}, 0},
        {{1, 0, 0}, {0, 1, 0}, M_PI / 2},
        {{0, 0, 2}, {0, 3, -3}, 3 * M_PI / 4},
        {tilted, -tilted, M_PI},
        {{1, 0, 0}, {-1, 0, 0}, M_PI},
        {{0, 0, 1}, {0, 1e-9, -1}, M_PI},
    };
    for (auto const& c : cases) {
        const double4x4 r = rotationBetweenDirections(c.a, c.b);
        // A w of 0 makes the matrix act on a direction, so a translation could not hide in this
        // result; the fourth column is checked separately.
        const double3 turned = (r * double4(simd::normalize(c.a), 0.0)).xyz();
        EXPECT_TRUE(near(turned, simd::normalize(c.b), 1e-9)) << c.angle;
        // A rotation: orthonormal columns, no translation, the angle from the trace.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(simd::dot(r[size_t(i)].xyz(), r[size_t(j)].xyz()), i == j ? 1 : 0, 1e-12);
        // This is the determinant. Orthonormal columns alone would also admit a mirror image,
        // which has -1 here.
        EXPECT_NEAR(simd::dot(simd::cross(r[0].xyz(), r[1].xyz()), r[2].xyz()), 1, 1e-12);
        EXPECT_EQ(r[3], double4(0, 0, 0, 1));
        const double trace = r[0].x + r[1].y + r[2].z;
        // The trace of a rotation is 1 + 2 cos(angle): for 135 degrees it is -0.414, and (-0.414 -
        // 1) / 2 = -0.707. The clamp keeps rounding from pushing acos outside its domain into a
        // NaN. The tolerance is looser because acos magnifies tiny errors near 0 and pi.
        EXPECT_NEAR(std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)), c.angle, 1e-6) << c.angle;
    }
    // Opposite directions turn about an axis across them.
    const double4x4 half = rotationBetweenDirections({1, 0, 0}, {-1, 0, 0});
    // A half turn about y would also take +x to -x but would flip z, so a z that stays fixed pins
    // the axis to z itself.
    EXPECT_TRUE(near((half * double4(0, 0, 1, 0)).xyz(), {0, 0, 1}));
}

class FaceAlignTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        engine().resourcePath = MORVEL_RESOURCE_DIR;
    }
    // The face of the body whose outward normal is the given one.
    static int faceFacing(std::shared_ptr<ParasolidBodyElement> const& body, double3 normal) {
        // Compares the normal at one interior point of each face and returns the first match, so
        // the wanted normal must be of unit length and the face should be flat.
        for (int face : parasolid::bodyFaces(body->bodyTag))
            if (auto pn = parasolid::faceInteriorPointAndNormal(face); pn && near(pn->second, normal)) return face;
        // This failure does not stop the test; the caller carries on with face 0.
        ADD_FAILURE() << "no face facing " << normal.x << " " << normal.y << " " << normal.z;
        return 0;
    }
    // Pairs the owning body's element id with the kernel's face tag, the form in which the
    // selection takes a face.
    static ZephanId faceId(std::shared_ptr<ParasolidBodyElement> const& body, int face) {
        return ZephanId(uint8_t(ZephanId::Type::Face), body->zephanId.elementId, uint32_t(face));
    }
    // Selects the faces in order and starts the tool.
    std::shared_ptr<FaceAlignInputManager> alignFaces(std::vector<ZephanId> const& faces) {
        // The flag is false for the first face and true for later ones, so that they join the
        // selection. Order matters: the first face belongs to the moving body.
        for (size_t i = 0; i < faces.size(); ++i) engine().selection->select(faces[i], i > 0);
        // The mode starts after the selection is made, so the tool has to pick up faces that are
        // already selected.
        engine().setInputModeAndSubMode(input_mode::AlignFace, 0);
        drainMainQueue();
        auto tool = std::dynamic_pointer_cast<FaceAlignInputManager>(engine().inputManager);
        // GoogleTest's fatal assertions need a function returning void, so this only records the
        // failure and callers assert on the pointer again.
        EXPECT_TRUE(tool);
        return tool;
    }
    // Two boxes side by side, the first one's +x face to be laid against the second one's -x face.
    struct TwoBoxes {
        std::shared_ptr<ParasolidBodyElement> moved;
        int movingFace = 0;
        Workplane start;  // the moving face's frame before anything moved
        std::shared_ptr<FaceAlignInputManager> tool;
    };
    TwoBoxes alignTwoBoxes() {
        auto a = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
        auto b = addBox({0.03, 0, 0}, {0.01, 0.01, 0.01});
        const int moving = faceFacing(a, {1, 0, 0});
        // Read before the tool starts, so that a test can later compare the face with where it
        // began.
        const Workplane start = *FaceAlignInputManager::faceWorkplane(moving);
        return {a, moving, start, alignFaces({faceId(a, moving), faceId(b, faceFacing(b, {-1, 0, 0}))})};
    }
    // Gives null when the tool has no gizmo or one of another type, so callers assert before
    // reading its handles.
    std::shared_ptr<TranslateGizmoManipulator3D> gizmoOf(FaceAlignInputManager const& tool) {
        return std::dynamic_pointer_cast<TranslateGizmoManipulator3D>(tool.gizmo);
    }
};

TEST_F(FaceAlignTest, AFaceIsLaidAgainstTheOtherWithTwoDistanceFields) {
    auto a = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    // The 0.002 shift in y means that closing the gap along x is not enough: the transform has to
    // carry the face sideways as well.
    auto b = addBox({0.03, 0.002, 0}, {0.01, 0.01, 0.01});
    const int moving = faceFacing(a, {1, 0, 0}), target = faceFacing(b, {-1, 0, 0});
    auto tool = alignFaces({faceId(a, moving), faceId(b, target)});
    ASSERT_TRUE(tool);
    const auto prompts = bridge->callsStartingWith("setUIMessage");
    EXPECT_NE(std::find(prompts.begin(), prompts.end(), "setUIMessage \"Face face align\" \"select faces to align\""),
              prompts.end());
    ASSERT_EQ(tool->entries.size(), 2u);
    const auto from = FaceAlignInputManager::faceWorkplane(moving), onto = FaceAlignInputManager::faceWorkplane(target);
    ASSERT_TRUE(from && onto);
    // Frame origins together, the moved normal against the target's.
    EXPECT_TRUE(near(apply(tool->alignTransform, from->origin), onto->origin));
    // The moving normal is +x and the target's is -x, so the negated target normal is +x and this
    // pair needs no turn, only a shift.
    EXPECT_TRUE(near((tool->alignTransform * double4(from->normal, 0.0)).xyz(), -onto->normal));
    EXPECT_TRUE(near(tool->gizmoFrame.origin, onto->origin));
    auto gizmo = gizmoOf(*tool);
    ASSERT_TRUE(gizmo);
    // Handles 0 and 1 slide within the plane of contact and are bound to fields 25 and 26. An id
    // of 0 marks a handle without a field, so no distance can be typed that would part the faces.
    EXPECT_EQ(gizmo->handles[0].uniqueInputId, 25);
    EXPECT_EQ(gizmo->handles[1].uniqueInputId, 26);
    EXPECT_EQ(gizmo->handles[2].uniqueInputId, 0);
    EXPECT_EQ(gizmo->handles[3].uniqueInputId, 0);
    // Looks at the last panel call only, since earlier ones may have shown other fields.
    EXPECT_NE(bridge->callsStartingWith("showInputPanel").back().find("fields 2"), std::string::npos);
    EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 25");
    EXPECT_TRUE(tool->clickCommits);
    // The moved body is shown as temporary triangles while the real one stays where it is.
    EXPECT_FALSE(bridge->temporary.triangles.empty());
    // Nothing moved in the kernel yet.
    EXPECT_TRUE(near(FaceAlignInputManager::faceWorkplane(moving)->origin, from->origin));
}

TEST_F(FaceAlignTest, FacesFacingTheSameWayMakeAHalfTurn) {
    auto a = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    auto b = addBox({0.03, 0, 0}, {0.01, 0.01, 0.01});
    // Both normals point to +x, so the moving one has to be reversed. The box centre lies 0.005
    // behind its own face, and after the turn it lies 0.005 beyond the target face at x = 0.04,
    // which gives 0.045.
    auto tool = alignFaces({faceId(a, faceFacing(a, {1, 0, 0})), faceId(b, faceFacing(b, {1, 0, 0}))});
    ASSERT_TRUE(tool);
    const double4x4& m = tool->alignTransform;
    EXPECT_TRUE(near((m * double4(1, 0, 0, 0)).xyz(), {-1, 0, 0}));
    const double trace = m[0].x + m[1].y + m[2].z;
    // 1 + 2 cos(180 degrees) = -1, so the turn is exactly half a revolution.
    EXPECT_NEAR(trace, -1, 1e-12);
    // The box now lies beyond the target face, x in [0.04, 0.05].
    EXPECT_NEAR(apply(m, {0.005, 0.005, 0.005}).x, 0.045, 1e-9);
}

TEST_F(FaceAlignTest, ACylinderFaceSlidesAlongItsAxisOnly) {
    auto cylinder = addCylinder({0, 0, 0}, {0, 0, 1}, 0.005, 0.01);
    auto b = addBox({0.03, 0, 0}, {0.01, 0.01, 0.01});
    int side = 0;
    // The curved side has no single normal to search by, so it is found by its surface kind
    // instead of with faceFacing.
    for (int face : parasolid::bodyFaces(cylinder->bodyTag))
        if (parasolid::isAxialFace(face)) side = face;
    ASSERT_NE(side, 0);
    auto tool = alignFaces({faceId(cylinder, side), faceId(b, faceFacing(b, {0, 0, 1}))});
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->axialFace);
    auto gizmo = gizmoOf(*tool);
    ASSERT_TRUE(gizmo);
    // The reverse of the flat case: the two sideways handles lose their fields, and handle 2 gets
    // the only one, 27.
    EXPECT_EQ(gizmo->handles[0].uniqueInputId, 0);
    EXPECT_EQ(gizmo->handles[1].uniqueInputId, 0);
    EXPECT_EQ(gizmo->handles[2].uniqueInputId, 27);
    EXPECT_NE(bridge->callsStartingWith("showInputPanel").back().find("fields 1"), std::string::npos);
    EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 27");
}

TEST_F(FaceAlignTest, ATypedDistanceCommitsAsOneMotionThatUndoesAndRedoes) {
    auto a = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    auto b = addBox({0.03, 0, 0}, {0.01, 0.01, 0.01});
    const int moving = faceFacing(a, {1, 0, 0});
    auto tool = alignFaces({faceId(a, moving), faceId(b, faceFacing(b, {-1, 0, 0}))});
    ASSERT_TRUE(tool);
    const Workplane start = *FaceAlignInputManager::faceWorkplane(moving);
    // Field 25 moves along the gizmo frame's x axis, so that axis times the distance is the
    // expected slide.
    const double3 slide = tool->gizmoFrame.xAxis * 0.005;
    engine().setValueToUniqueInput(25, 0.005);
    drainMainQueue();
    // The align transform does not contain the typed distance, so the slide is added on top of it.
    const double3 expected = apply(tool->alignTransform, start.origin) + slide;
    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    // The alignment and the slide share a single undo entry.
    ASSERT_EQ(engine().undoManager->size(), 1u);
    EXPECT_TRUE(near(FaceAlignInputManager::faceWorkplane(moving)->origin, expected));
    // A rigid motion keeps the volume: 0.01 cubed is 1e-6.
    EXPECT_NEAR(volume(a->bodyTag), 1e-6, 1e-12);
    engine().undoManager->undo();
    drainMainQueue();
    // The same face tag is read after commit, undo and redo, so the test also relies on the tag
    // surviving all three.
    EXPECT_TRUE(near(FaceAlignInputManager::faceWorkplane(moving)->origin, start.origin));
    engine().undoManager->redo();
    drainMainQueue();
    EXPECT_TRUE(near(FaceAlignInputManager::faceWorkplane(moving)->origin, expected));
}

TEST_F(FaceAlignTest, AMotionTheKernelRefusesRefusesTheCommitAndLeavesTheBody) {
    // The two calls fail at different stages, one while the transform is being created and one
    // while it is applied to the body; both must end alike.
    for (const char* refused : {"PK_BODY_transform_2", "PK_TRANSF_create"}) {
        SCOPED_TRACE(refused);
        // Each round adds its own pair of boxes and starts the tool afresh, because the commit
        // ends the mode even when it is refused.
        const TwoBoxes boxes = alignTwoBoxes();
        ASSERT_TRUE(boxes.tool);
        engine().setValueToUniqueInput(25, 0.005);
        drainMainQueue();
        // Drops what the preview recorded, so the checks below see what the commit sends.
        bridge->clear();
        {
            // The failure object lives only around the confirm, ahead of the kernel queries
            // further down.
            AimedFailure refuse(refused);
            engine().confirm();
        }
        drainMainQueue();
        EXPECT_EQ(engine().inputMode, input_mode::Default);
        EXPECT_EQ(lastErrorCall(), "setUIErrorMessage \"Modelling operation impossible\"");
        EXPECT_EQ(engine().undoManager->size(), 0u);
        EXPECT_TRUE(near(FaceAlignInputManager::faceWorkplane(boxes.movingFace)->origin, boxes.start.origin));
        EXPECT_TRUE(bridge->temporary.triangles.empty());
        const uint32_t moved = boxes.moved->zephanId.elementId;
        // The preview is gone, so the unmoved body has to be back among the permanent triangles or
        // it would vanish from view.
        EXPECT_TRUE(std::any_of(bridge->permanent.triangles.begin(), bridge->permanent.triangles.end(),
                                [&](auto const& t) { return t.zephanId.elementId == moved; }));
    }
}

TEST_F(FaceAlignTest, OneFaceCommitsNothingAndClearsThePrompt) {
    auto a = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    const int moving = faceFacing(a, {1, 0, 0});
    auto tool = alignFaces({faceId(a, moving)});
    ASSERT_TRUE(tool);
    // One face gives nothing to align to, so no gizmo appears and the confirm has no motion to
    // record.
    EXPECT_FALSE(tool->gizmo);
    bridge->clear();
    engine().confirm();
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_FALSE(bridge->callsStartingWith("setUIMessage none none").empty());
}

TEST_F(FaceAlignTest, CancelLeavesTheBodyWhereItWas) {
    auto a = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    auto b = addBox({0.03, 0, 0}, {0.01, 0.01, 0.01});
    const int moving = faceFacing(a, {1, 0, 0});
    auto tool = alignFaces({faceId(a, moving), faceId(b, faceFacing(b, {-1, 0, 0}))});
    ASSERT_TRUE(tool);
    const Workplane start = *FaceAlignInputManager::faceWorkplane(moving);
    // A distance is pending when Escape arrives, so the cancel has to discard a real preview and
    // not just an idle tool.
    engine().setValueToUniqueInput(26, 0.004);
    engine().keyPress(InputKey::Escape, 0);
    drainMainQueue();
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_TRUE(near(FaceAlignInputManager::faceWorkplane(moving)->origin, start.origin));
    EXPECT_TRUE(bridge->temporary.triangles.empty());
    EXPECT_FALSE(bridge->permanent.triangles.empty());
}

}  // namespace
}  // namespace zp::test
