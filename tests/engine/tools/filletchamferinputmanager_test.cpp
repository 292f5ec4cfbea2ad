// The fillet and chamfer tool on 20 mm cubes: a face standing for its edges, the
// handle and the "Size" field, previews that keep the last good size, blend chains
// re-radiused or removed, and commits of one undoable command or of nothing.
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/tools/filletchamferinputmanager.h"
#include "kernel/pk.h"
#include "tests/engine/tools/facetoolfixture.h"
#include "tests/support/liveheap.h"
#include "tests/support/occtreference.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zp {
namespace {

constexpr double kCube = 8e-6;
constexpr double kTopFaceFillet = 7.934395e-6, kEdgeFillet = 7.982832e-6, kEdgeFillet3mm = 7.961372e-6;
constexpr double kEdgeChamfer = 7.96e-6;
constexpr double kMillimetre = 0.001;

// Keeps the values the tool puts into its fields.
class FieldBridge : public test::RecordingBridge {
public:
    void setValueToUniqueInput(int64_t fieldId, double value) override { fields[fieldId] = value; }
    std::map<int64_t, double> fields;
};

using test::AimedFailure;

class FilletChamferToolTest : public test::FaceToolFixture {
protected:
    FilletChamferToolTest() { bridge = fieldBridge; }
    void SetUp() override {
        FaceToolFixture::SetUp();
        cube = addCube();
    }
    // Bodies and fillets are made before the tool starts: its start mark would drop later ones.
    void start(InputMode mode = input_mode::Fillet) {
        startTool(mode);
        ASSERT_TRUE(tool());
    }
    std::shared_ptr<FilletChamferInputManager> tool() const {
        return std::dynamic_pointer_cast<FilletChamferInputManager>(engine().inputManager);
    }
    std::string lastSelectElements() const {
        const auto calls = bridge->callsStartingWith("selectElements");
        return calls.empty() ? std::string() : calls.back();
    }
    void expectRoundTrip(std::shared_ptr<ParasolidBodyElement> const& body, double after) {
        for (int round = 0; round < 2; ++round) {
            undo();
            EXPECT_NEAR(volume(body->bodyTag), kCube, 1e-12);
            redo();
            EXPECT_NEAR(volume(body->bodyTag), after, 1e-12);
        }
    }

    std::shared_ptr<FieldBridge> fieldBridge = std::make_shared<FieldBridge>();
    std::shared_ptr<ParasolidBodyElement> cube;
};

TEST_F(FilletChamferToolTest, FilletModeOffersTheTwoTogglesWithTangentEdgesOn) {
    start();
    ASSERT_EQ(bridge->optionIcons.size(), 2u);
    EXPECT_EQ(bridge->optionIcons[0].uniqueId, 3);
    EXPECT_EQ(bridge->optionIcons[0].label, "Follow and include tangent edges");
    EXPECT_EQ(bridge->optionIcons[0].icon, "modelling-follow-include-tangent-edges");
    EXPECT_EQ(bridge->optionIcons[1].uniqueId, 2);
    EXPECT_EQ(bridge->optionIcons[1].label, "Setback corner type");
    EXPECT_EQ(bridge->optionIcons[1].icon, "modelling-setback-corner-type");
    EXPECT_TRUE(bridge->activeOptions[3]);
    EXPECT_FALSE(bridge->activeOptions[2]);
    EXPECT_EQ(bridge->callsStartingWith("setUIMessage").back(),
              "setUIMessage \"Fillet\" \"select edges or faces to modify\"");
}

TEST_F(FilletChamferToolTest, TheTopFaceFilletsItsFourEdgesAsOneUndoableCommand) {
    start();
    const ZephanId top = face(cube, {0, 0, 1});
    select({top});
    ASSERT_EQ(tool()->edgeTargets.size(), 1u);
    ASSERT_EQ(tool()->edgeTargets[0].edges.size(), 4u);
    // The edges are painted, not the face.
    std::string painted = "selectElements";
    for (auto const& e : tool()->edgeTargets[0].edges) painted += " " + e.toStorageKey();
    EXPECT_EQ(lastSelectElements(), painted);
    EXPECT_TRUE(engine().selection->contains(top));

    // The handle sits on the middle of the first edge and points into the cube.
    ASSERT_TRUE(tool()->arrow);
    EXPECT_EQ(tool()->arrow->type(), ArrowManipulator3D::Type::Up);
    std::vector<double3> ends;
    {
        KernelHold hold;
        ends = parasolid::edgeEndPoints(int(tool()->edgeTargets[0].edges[0].topologyId));
    }
    ASSERT_EQ(ends.size(), 2u);
    const double3 base = tool()->arrow->base(), axis = tool()->arrow->axis();
    EXPECT_NEAR(simd::length(base - (ends[0] + ends[1]) / 2.0), 0, 1e-9);
    EXPECT_NEAR(axis.z, -std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(simd::length(axis), 1, 1e-9);
    const double3 inside = base + 1e-3 * axis;
    for (double c : {inside.x, inside.y, inside.z}) {
        EXPECT_GT(c, 0);
        EXPECT_LT(c, kSide);
    }
    ASSERT_FALSE(bridge->panels.empty());
    EXPECT_EQ(bridge->panels.back().fields,
              (std::vector<InputPanelField>{{"Size", FormatterType::Length, FilletChamferInputManager::kSizeId, false}}))
        << "a size has no sign";
    EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 1");

    type(1, 2 * kMillimetre);
    EXPECT_EQ(tool()->previewRuns, 1);  // the arrow's echo of the typed value runs no second edit
    EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);  // the preview leaves the model alone
    EXPECT_TRUE(previewShows(cube));
    EXPECT_FALSE(permanentShows(cube));

    pressReturn();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    ASSERT_EQ(recorded(), 1u);
    EXPECT_EQ(faceCount(cube->bodyTag), 10);
    EXPECT_NEAR(volume(cube->bodyTag), kTopFaceFillet, 1e-12);
    expectDrawnAsModelled(cube, kSide);
    expectRoundTrip(cube, kTopFaceFillet);
}

TEST_F(FilletChamferToolTest, ARadiusTooLargeKeepsThePreviewAndReturnCommitsTheLastGoodOne) {
    start();
    select({frontTopEdge(cube)});
    type(1, 2 * kMillimetre);
    const auto filleted = bridge->temporary.triangles;
    ASSERT_FALSE(filleted.empty());
    type(1, 25 * kMillimetre);
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Radius too large\"");
    EXPECT_EQ(tool()->size, 2 * kMillimetre);
    EXPECT_EQ(bridge->temporary.triangles.size(), filleted.size());
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_NEAR(volume(cube->bodyTag), kEdgeFillet, 1e-12);
    EXPECT_EQ(lastError(), "setUIErrorMessage none");
    expectRoundTrip(cube, kEdgeFillet);
}

TEST_F(FilletChamferToolTest, SwitchingATogglePreviewsAgainAtTheSize) {
    start();
    select({frontTopEdge(cube)});
    type(1, 2 * kMillimetre);
    ASSERT_EQ(tool()->previewRuns, 1);
    bridge->temporary = {};
    bridge->setOptionIconActive(3, false);
    engine().updateOption(3);
    drainMainQueue();
    EXPECT_EQ(tool()->previewRuns, 2);
    EXPECT_TRUE(previewShows(cube));
    // The extending sub-modes preview again once the selection is locked.
    engine().setInputModeAndSubMode(input_mode::Fillet, 15);
    drainMainQueue();
    EXPECT_EQ(tool()->previewRuns, 3);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_NEAR(volume(cube->bodyTag), kEdgeFillet, 1e-12);
}

TEST_F(FilletChamferToolTest, EdgesOfTwoCubesChangeBothInOneCommand) {
    auto other = addCube({0.05, 0, 0});
    start();
    select({frontTopEdge(cube), frontTopEdge(other)});
    ASSERT_EQ(tool()->edgeTargets.size(), 2u);
    type(1, 2 * kMillimetre);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_NEAR(volume(cube->bodyTag), kEdgeFillet, 1e-12);
    EXPECT_NEAR(volume(other->bodyTag), kEdgeFillet, 1e-12);
    undo();
    EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
    EXPECT_NEAR(volume(other->bodyTag), kCube, 1e-12);
}

TEST_F(FilletChamferToolTest, SizesOutOfReachSayWhichLimit) {
    start();
    select({frontTopEdge(cube)});
    const struct {
        double size;
        const char* message;
    } cases[] = {
        {-2 * kMillimetre, "Negative values are not allowed"},
        {99999 * kMillimetre, "Radius too large"},
    };
    for (auto const& c : cases) {
        type(1, c.size);
        EXPECT_EQ(lastError(), "setUIErrorMessage \"" + std::string(c.message) + "\"") << c.size;
        EXPECT_EQ(tool()->size, 0);
    }
}

// The handle and its label show the size in force: a typed size moves them, drawn anew;
// a size dragged past what the kernel takes leaves them at the last good one.
TEST_F(FilletChamferToolTest, TheHandleShowsTheSizeInForce) {
    start();
    select({frontTopEdge(cube)});
    ASSERT_TRUE(tool()->arrow);
    ASSERT_EQ(bridge->temporary.tooltips.size(), 1u);
    const float3 atZero = bridge->temporary.tooltips.back().position;
    type(1, 2 * kMillimetre);
    EXPECT_EQ(tool()->arrow->value()->value, 2 * kMillimetre);
    ASSERT_EQ(bridge->temporary.tooltips.size(), 1u);
    const float3 atTwo = bridge->temporary.tooltips.back().position;
    // The label keeps its height over the handle, which is scaled for the screen.
    EXPECT_NEAR(simd::length(atTwo - atZero), 2 * kMillimetre, 2e-5) << "the drawn label stayed where it was";
    tool()->arrow->setValue(1, 99999 * kMillimetre);
    drainMainQueue();
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Radius too large\"");
    EXPECT_EQ(tool()->size, 2 * kMillimetre);
    EXPECT_EQ(tool()->arrow->value()->value, 2 * kMillimetre);
    EXPECT_LT(simd::length(bridge->temporary.tooltips.back().position - atTwo), 1e-6f);
}

TEST_F(FilletChamferToolTest, DeselectingEverythingBeforeAPreviewRemovesTheHandleAndThePanel) {
    start();
    select({frontTopEdge(cube)});
    ASSERT_TRUE(tool()->arrow);
    select({});
    EXPECT_FALSE(tool()->arrow);
    EXPECT_TRUE(tool()->manipulators.empty());
    EXPECT_EQ(bridge->callsStartingWith("showInputPanel").back(), "showInputPanel 0 fields 0");
}

// --- blend editing ------------------------------------------------------------------

class BlendEditingTest : public FilletChamferToolTest {
protected:
    void SetUp() override {
        FilletChamferToolTest::SetUp();
        filletEdge(cube, frontTopEdge(cube), 2 * kMillimetre);
        ASSERT_NEAR(volume(cube->bodyTag), kEdgeFillet, 1e-12);
        fillet = curvedFace(cube);
    }
    ZephanId fillet;
};

struct RadiusCase {
    const char* name;
    double radius;
    double volume;
    int faces;
};

class BlendRadiusTest : public BlendEditingTest, public ::testing::WithParamInterface<RadiusCase> {};

TEST_P(BlendRadiusTest, PickingTheFilletShowsItsRadiusAndCommitsTheNewOne) {
    const auto c = GetParam();
    start();
    select({fillet});
    ASSERT_TRUE(tool()->editingBlends);
    ASSERT_EQ(tool()->blendTargets.size(), 1u);
    EXPECT_TRUE(tool()->edgeTargets.empty());
    EXPECT_NE(lastSelectElements().find(fillet.toStorageKey()), std::string::npos);
    EXPECT_TRUE(tool()->clickCommits);
    EXPECT_NEAR(fieldBridge->fields[1], 2 * kMillimetre, 1e-12);
    ASSERT_TRUE(tool()->arrow);
    EXPECT_NEAR(tool()->arrow->value()->value, 2 * kMillimetre, 1e-12);
    // On the fillet, pointing into the cube.
    const double3 inside = tool()->arrow->base() + 1e-4 * tool()->arrow->axis();
    EXPECT_LT(inside.z, kSide);
    EXPECT_GT(inside.y, 0);

    type(1, c.radius);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_EQ(faceCount(cube->bodyTag), c.faces);
    EXPECT_NEAR(volume(cube->bodyTag), c.volume, 1e-12);
    for (int round = 0; round < 2; ++round) {
        undo();
        EXPECT_NEAR(volume(cube->bodyTag), kEdgeFillet, 1e-12);
        redo();
        EXPECT_NEAR(volume(cube->bodyTag), c.volume, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlendRadiusTest,
                         ::testing::Values(RadiusCase{"ThreeMillimetres", 3 * kMillimetre, kEdgeFillet3mm, 7},
                                           RadiusCase{"ZeroRemovesTheFillet", 0, kCube, 6}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(BlendEditingTest, AChainPickedAfterASharpEdgeTakesTheChainsRadius) {
    start();
    const ZephanId sharp = edge(cube, [](double3 p) { return std::abs(p.z) < 1e-9 && std::abs(p.y) < 1e-9; });
    select({sharp});
    type(1, kMillimetre);
    ASSERT_TRUE(tool()->arrow);
    // Shift-picking the fillet: the selection keeps the edge, the chain is edited.
    select({sharp, fillet});
    ASSERT_TRUE(tool()->editingBlends);
    EXPECT_NEAR(fieldBridge->fields[1], 2 * kMillimetre, 1e-12);
    EXPECT_NEAR(tool()->arrow->value()->value, 2 * kMillimetre, 1e-12);
    EXPECT_NEAR(tool()->size, 2 * kMillimetre, 1e-12);
    pressReturn();
    // The fillet keeps its radius and the sharp edge stays sharp.
    EXPECT_EQ(faceCount(cube->bodyTag), 7);
    EXPECT_NEAR(volume(cube->bodyTag), kEdgeFillet, 1e-12);
}

TEST_F(BlendEditingTest, ARefusedSeedLeavesTheFilletAlone) {
    start();
    const ZephanId sharp = edge(cube, [](double3 p) { return std::abs(p.z) < 1e-9 && std::abs(p.y) < 1e-9; });
    select({sharp});
    type(1, kMillimetre);
    AimedFailure refuse("PK_FACE_change");
    select({sharp, fillet});
    ASSERT_TRUE(tool()->editingBlends);
    EXPECT_FALSE(tool()->blendRadiusPreviewed);
    pressReturn();
    EXPECT_EQ(recorded(), 0u);
    EXPECT_EQ(faceCount(cube->bodyTag), 7);
    EXPECT_NEAR(volume(cube->bodyTag), kEdgeFillet, 1e-12);
    expectDrawnAsModelled(cube, kSide);
}

TEST_F(BlendEditingTest, ChamferModeBevelsTheFilletsEdgesInstead) {
    start(input_mode::Chamfer);
    EXPECT_TRUE(bridge->optionIcons.empty());
    EXPECT_EQ(bridge->callsStartingWith("setUIMessage").back(),
              "setUIMessage \"Chamfer\" \"select edges or faces to modify\"");
    select({fillet});
    EXPECT_FALSE(tool()->editingBlends);
    EXPECT_TRUE(tool()->blendTargets.empty());
    ASSERT_EQ(tool()->edgeTargets.size(), 1u);
    std::vector<ZephanId> expected;
    {
        KernelHold hold;
        for (int e : parasolid::faceEdges(int(fillet.topologyId)))
            expected.emplace_back(ZephanId::Type::Edge, cube->zephanId.elementId, uint32_t(e));
    }
    EXPECT_EQ(tool()->edgeTargets[0].edges, expected);
}

TEST_F(FilletChamferToolTest, ChamferOfOneEdge) {
    start(input_mode::Chamfer);
    select({frontTopEdge(cube)});
    type(1, 2 * kMillimetre);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_EQ(faceCount(cube->bodyTag), 7);
    EXPECT_NEAR(volume(cube->bodyTag), kEdgeChamfer, 1e-12);
    expectRoundTrip(cube, kEdgeChamfer);
}

// --- commits that record nothing ----------------------------------------------------

struct NothingCase {
    const char* name;
    InputMode mode;
    std::vector<double> sizes;
    const char* failingCall;  // made to fail at the commit; null: none
    const char* message;      // shown once the tool is done; null: none
};

class NothingRecordedTest : public test::FaceToolFixture, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(NothingRecordedTest, TheCubesStayWholeAndAreDrawnAsModelled) {
    const auto c = GetParam();
    auto cube = addCube();
    auto other = addCube({0.05, 0, 0});
    startTool(c.mode);
    select({frontTopEdge(cube), frontTopEdge(other)});
    for (double s : c.sizes) type(1, s);
    std::optional<AimedFailure> failure;
    if (c.failingCall) failure.emplace(c.failingCall);
    pressReturn();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(recorded(), 0u);
    for (auto const& body : {cube, other}) {
        EXPECT_NEAR(volume(body->bodyTag), kCube, 1e-12);
        EXPECT_EQ(faceCount(body->bodyTag), 6);
        expectDrawnAsModelled(body, kSide);
    }
    EXPECT_EQ(partitionBodies().size(), 2u);
    EXPECT_EQ(lastError(), c.message ? "setUIErrorMessage \"" + std::string(c.message) + "\"" : "setUIErrorMessage none");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NothingRecordedTest,
    ::testing::Values(NothingCase{"NoSize", input_mode::Fillet, {}, nullptr, nullptr},
                      NothingCase{"ZeroAfterAGoodSize", input_mode::Fillet, {0.002, 0}, nullptr, nullptr},
                      NothingCase{"BelowTheZeroThreshold", input_mode::Chamfer, {5e-9}, nullptr, nullptr},
                      NothingCase{"ARefusedFirstSize", input_mode::Fillet, {0.025}, nullptr, nullptr},
                      NothingCase{"AFilletFailingAtCommit", input_mode::Fillet, {0.002}, "PK_BODY_fix_blends",
                                  "Modelling operation impossible"},
                      NothingCase{"AChamferFailingAtCommit", input_mode::Chamfer, {0.002}, "PK_EDGE_set_blend_chamfer",
                                  "Modelling operation impossible"}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(FilletChamferToolTest, EdgesOfNoElementAreSkipped) {
    start();
    const ZephanId real = frontTopEdge(cube);
    const ZephanId stray(ZephanId::Type::Edge, cube->zephanId.elementId + 100, real.topologyId);
    select({stray});
    EXPECT_TRUE(tool()->edgeTargets.empty());
    EXPECT_FALSE(tool()->arrow);
    select({stray, real});
    ASSERT_EQ(tool()->edgeTargets.size(), 1u);
    EXPECT_EQ(tool()->edgeTargets[0].edges, std::vector<ZephanId>{real});
    ASSERT_TRUE(tool()->arrow);
    type(1, 2 * kMillimetre);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_NEAR(volume(cube->bodyTag), kEdgeFillet, 1e-12);
}

// A corner filleted an edge per commit: once the first fillet rounds the corner, the
// next edge runs tangent into the third through the fillet's arc, and a fillet follows
// that chain whether or not the tool adds tangent edges, as OCCT's own fillet does.
TEST_F(FilletChamferToolTest, ACornerFilletedEdgeByEdgeMatchesOcctsFilletsInTurn) {
    // The straight edge through the cube's corner at the origin along the axis, if still there.
    auto along = [&](int axis) -> std::optional<ZephanId> {
        KernelHold hold;
        for (int e : parasolid::bodyEdges(cube->bodyTag)) {
            const auto ends = parasolid::edgeEndPoints(e);
            if (ends.size() != 2) continue;
            bool onAxis = true;
            for (double3 p : ends)
                for (int k = 0; k < 3; ++k)
                    if (k != axis && std::abs(k == 0 ? p.x : k == 1 ? p.y : p.z) > 1e-9) onAxis = false;
            if (onAxis) return ZephanId{ZephanId::Type::Edge, cube->zephanId.elementId, uint32_t(e)};
        }
        return std::nullopt;
    };
    const double side = kSide, mid = kSide / 2;
    const TopoDS_Shape vertical = *::test::occt::fillet(::test::occt::box(side, side, side), {{{0, 0, mid}, 0.002}});
    const std::optional<TopoDS_Shape> reference = ::test::occt::fillet(vertical, {{{mid, 0, 0}, 0.003}});
    ASSERT_TRUE(reference);
    ASSERT_TRUE(::test::occt::valid(*reference));
    const double expected = ::test::occt::volume(*reference);

    for (const bool tangentEdges : {true, false}) {
        SCOPED_TRACE(tangentEdges ? "tangent edges followed" : "tangent edges not added");
        const struct {
            int axis;
            double radius;
        } commits[] = {{2, 0.002}, {0, 0.003}};
        for (auto const& c : commits) {
            start();
            bridge->setOptionIconActive(3, tangentEdges);
            engine().updateOption(3);
            drainMainQueue();
            const std::optional<ZephanId> picked = along(c.axis);
            ASSERT_TRUE(picked);
            select({*picked});
            type(1, c.radius);
            pressReturn();
            EXPECT_EQ(lastError(), "setUIErrorMessage none");
        }
        ASSERT_EQ(recorded(), 2u);  // one command per commit, the earlier round's undone ones dropped
        // The edge for the third radius went round with the second fillet.
        EXPECT_FALSE(along(1));
        EXPECT_EQ(faceCount(cube->bodyTag), ::test::occt::faceCount(*reference));
        EXPECT_NEAR(volume(cube->bodyTag), expected, 1e-6 * expected);
        {
            KernelHold hold;
            int n = 0;
            pkx::Fault* faults = nullptr;
            EXPECT_EQ(PK_BODY_check(cube->bodyTag, nullptr, &n, &faults), 0);
            PK_MEMORY_free(faults);
            EXPECT_EQ(n, 0);
        }
        undo();
        undo();
        EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
    }
}

// Rounds as wide as the face they take: a full round of a 4 mm plate's side at 2 mm
// and the outer top edge of a 2 mm wall at 2 mm give the exact rounded shapes.
TEST_F(FilletChamferToolTest, ARoundAsWideAsItsFaceGivesTheExactShape) {
    constexpr double kPi = 3.14159265358979323846;
    struct Case {
        const char* name;
        double3 corner, size;
        std::function<bool(double3)> onEdge[2];
        double volume;
    };
    const Case cases[] = {
        {"full round",
         {0.05, 0, 0},
         {0.04, 0.02, 0.004},
         {[](double3 p) { return std::abs(p.x - 0.09) < 1e-9 && std::abs(p.z - 0.004) < 1e-9; },
          [](double3 p) { return std::abs(p.x - 0.09) < 1e-9 && std::abs(p.z) < 1e-9; }},
         (40 * 20 * 4 - 20 * 4 * (2 - kPi / 2)) * 1e-9},
        {"wall",
         {0.1, 0, 0},
         {0.02, 0.002, 0.02},
         {[](double3 p) { return std::abs(p.y) < 1e-9 && std::abs(p.z - 0.02) < 1e-9; }, nullptr},
         (20 * 2 * 20 - 20 * 4 * (1 - kPi / 4)) * 1e-9},
    };
    std::vector<std::shared_ptr<ParasolidBodyElement>> bodies;
    for (auto const& c : cases) bodies.push_back(addBox(c.corner, c.size));
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        SCOPED_TRACE(c.name);
        start();
        std::vector<ZephanId> edges;
        for (auto const& where : c.onEdge)
            if (where) edges.push_back(edge(bodies[i], where));
        select(edges);
        type(1, 2 * kMillimetre);
        EXPECT_EQ(lastError().find('"'), std::string::npos) << lastError();
        pressReturn();
        ASSERT_EQ(recorded(), i + 1);
        EXPECT_NEAR(volume(bodies[i]->bodyTag), c.volume, c.volume * 1e-6);
    }
}

// A 40 x 30 x 20 mm box pocketed 15 mm deep leaving a 2 mm rim: a fillet or chamfer of
// 2 mm on one of the rim's top edges takes the rim's top along it whole. A size a hair
// beyond the rim is refused first and the exact one still previews and commits.
TEST_F(FilletChamferToolTest, ABlendAsWideAsAPocketsRimGivesTheExactShape) {
    constexpr double kPi = 3.14159265358979323846;
    const double rimVolume = 40 * 30 * 20 - 36 * 26 * 15;
    struct Case {
        const char* name;
        InputMode mode;
        double edgeY;  // of the rim's top edge along x, millimetres
        double volume;
        const char* tooLarge;
    };
    const Case cases[] = {
        {"fillet of the outer top edge", input_mode::Fillet, 0, rimVolume - (1 - kPi / 4) * 4 * 40, "Radius too large"},
        {"chamfer of the inner top edge", input_mode::Chamfer, 2, rimVolume - 2 * 36, "Chamfer too large"},
    };
    std::vector<std::shared_ptr<ParasolidBodyElement>> rims;
    for (size_t i = 0; i < std::size(cases); ++i)
        rims.push_back(addPocketedBox({0.1 * double(i + 1), 0, 0}, {0.04, 0.03, 0.02}, 0.002, 0.005));
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        SCOPED_TRACE(c.name);
        const double y = c.edgeY * kMillimetre;
        start(c.mode);
        select({edge(rims[i], [y](double3 p) { return std::abs(p.y - y) < 1e-9 && std::abs(p.z - 0.02) < 1e-9; })});
        type(1, 2.01 * kMillimetre);
        EXPECT_EQ(lastError(), "setUIErrorMessage \"" + std::string(c.tooLarge) + "\"");
        type(1, 2 * kMillimetre);
        EXPECT_EQ(tool()->size, 2 * kMillimetre);
        pressReturn();
        ASSERT_EQ(recorded(), i + 1);
        EXPECT_EQ(lastError(), "setUIErrorMessage none");
        EXPECT_NEAR(volume(rims[i]->bodyTag) * 1e9, c.volume, 1e-6);
        EXPECT_EQ(faceCount(rims[i]->bodyTag), 12);
    }
}

// Every edge of a 20 x 10 x 6 box at 3 mm: the short sides go and the rounds meet in
// the points within 3 mm of a 14 x 4 rectangle, with two flat faces, four half rounds
// and four corners left.
TEST_F(FilletChamferToolTest, EveryEdgeOfABoxAtHalfItsThicknessRoundsIntoASlab) {
    constexpr double kPi = 3.14159265358979323846;
    auto slab = addBox({0.05, 0, 0}, {0.02, 0.01, 0.006});
    start();
    std::vector<ZephanId> edges;
    {
        KernelHold hold;
        for (int e : parasolid::bodyEdges(slab->bodyTag))
            edges.push_back({ZephanId::Type::Edge, slab->zephanId.elementId, uint32_t(e)});
    }
    ASSERT_EQ(edges.size(), 12u);
    select(edges);
    type(1, 3 * kMillimetre);
    EXPECT_EQ(lastError().find('"'), std::string::npos) << lastError();
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    const double expected = (14 * 4 * 6 + 36 * kPi * 9 / 2 + 4 * kPi * 27 / 3) * 1e-9;
    EXPECT_NEAR(volume(slab->bodyTag), expected, expected * 1e-6);
    EXPECT_EQ(faceCount(slab->bodyTag), 10);
    KernelHold hold;
    int n = 0;
    pkx::Fault* faults = nullptr;
    EXPECT_EQ(PK_BODY_check(slab->bodyTag, nullptr, &n, &faults), 0);
    PK_MEMORY_free(faults);
    EXPECT_EQ(n, 0);
}

// With "Setback corner type" on, three edges meeting at a corner of the cube round into
// a corner set back twice the radius from the vertex and closed with one patch.
TEST_F(FilletChamferToolTest, TheSetbackToggleSetsTheCornerBack) {
    start();
    auto atCorner = [](double3 p) { return std::abs(p.x) < 1e-9 && std::abs(p.y) < 1e-9; };
    select({edge(cube, [&](double3 p) { return std::abs(p.x) < 1e-9 && std::abs(p.z) < 1e-9; }),
            edge(cube, [&](double3 p) { return std::abs(p.y) < 1e-9 && std::abs(p.z) < 1e-9; }), edge(cube, atCorner)});
    bridge->setOptionIconActive(2, true);
    engine().updateOption(2);
    drainMainQueue();
    type(1, 3 * kMillimetre);
    EXPECT_EQ(lastError().find('"'), std::string::npos) << lastError();
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    KernelHold hold;
    int type = 0;
    ASSERT_EQ(PK_BODY_ask_type(cube->bodyTag, &type), 0);
    EXPECT_EQ(type, PK_BODY_type_solid_c);
    // The patch's edges end on the sphere of the setback about the corner.
    int patches = 0;
    for (int face : parasolid::bodyFaces(cube->bodyTag)) {
        int surf = 0, cls = 0;
        ASSERT_EQ(PK_FACE_ask_surf(face, &surf), 0);
        ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
        if (cls == 4001 || cls == 4002) continue;
        ++patches;
        for (int e : parasolid::faceEdges(face))
            for (double3 p : parasolid::edgeEndPoints(e)) EXPECT_NEAR(simd::length(p), 0.006, 1e-8);
    }
    EXPECT_EQ(patches, 1);
}

// The plate's top face stands for its 28 edges: a fine preview of their fillets is the
// largest drawing a tool makes.
class FilletPreviewMemoryTest : public test::FaceToolFixture {
protected:
    void SetUp() override {
        FaceToolFixture::SetUp();
        plate = addHoledPlate();
    }
    std::shared_ptr<ParasolidBodyElement> plate;
};

TEST_F(FilletPreviewMemoryTest, ThePreviewsMemoryGoesWhenThePreviewGoes) {
    // A second preview finds nothing of the first to add to.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const std::size_t before = test::liveHeapBytes();
        startTool(input_mode::Fillet);
        select({face(plate, {0, 0, 1})});
        type(1, 0.001);
        ASSERT_TRUE(previewShows(plate));
        const std::size_t shown = test::liveHeapBytes();
        engine().keyPress(InputKey::Escape, engine().inputSubMode);
        drainMainQueue();
        ASSERT_TRUE(bridge->temporary.triangles.empty());
        ASSERT_EQ(faceCount(plate->bodyTag), 2 + 4 + 24);  // nothing was filleted
        const std::size_t after = test::liveHeapBytes();
        ASSERT_GT(shown, before + (8u << 20)) << "the preview is too small to tell";
        EXPECT_LT(double(after) - double(before), 0.1 * double(shown - before))
            << "held " << test::megabytes(shown - before) << " MB with the preview, "
            << test::megabytes(after - before) << " MB after it";
    }
}

}  // namespace
}  // namespace zp
