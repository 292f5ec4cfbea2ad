// The mesh to body tool through the engine: selected cube meshes become six-face
// bodies named and coloured after their meshes in one undoable command, bodies
// that outlive undo and redo of earlier commands, meshes that give no body and
// open pieces left out of meshes that do.
#include "engine/database.h"
#include "engine/parasolid/meshelement.h"
#include "engine/tools/convertmeshtobodyinputmanager.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "tests/support/countingkernel.h"
#include "tests/support/meshfixtures.h"
#include "tests/support/recordingstore.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zp {
namespace {

// Meshes built from plain corner lists go into the document, are selected and are handed to the
// tool by switching the engine's input mode. The selection has to stand before the mode changes,
// because the tool takes it as it finds it, and the main queue is drained before the result is
// read. Checks then compare what the document holds, which bodies the kernel partition holds, how
// many commands the undo manager has and which messages reached the bridge. kCube is kSide cubed:
// 0.02 * 0.02 * 0.02 = 8e-6.
constexpr double kSide = 0.02, kCube = 8e-6;
const float3 kRed{1, 0, 0}, kBlue{0, 0, 1};
const std::string kImpossible = "setUIErrorMessage \"Modelling operation impossible\"";

class ConvertMeshToBodyToolTest : public test::ToolFixture {
protected:
    // A 20 mm cube mesh at the corner; without its top facets when open.
    std::shared_ptr<MeshElement> addCubeMesh(std::string const& name, double x, float3 color, bool open = false) {
        auto corners = test::boxCorners({x, 0, 0}, {kSide, kSide, kSide});
        // Three corners make a triangle, so erasing corners 6 to 11 takes out the third and fourth
        // triangles, the two that close one side. The other sides keep theirs, which leaves a hole
        // with a square rim.
        if (open) corners.erase(corners.begin() + 6, corners.begin() + 12);
        return addMesh(name, corners, color);
    }
    std::shared_ptr<MeshElement> addMesh(std::string const& name, std::vector<test::Corner> const& corners, float3 color) {
        std::vector<BaseTriangle<float3>> triangles;
        // Testing i + 2 rather than size() - 2 keeps an empty list from wrapping the unsigned
        // size. A tail of one or two corners makes no triangle.
        for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
            BaseTriangle<float3> t;
            for (int k = 0; k < 3; ++k) {
                auto const& c = corners[i + std::size_t(k)];
                t.corners[std::size_t(k)] = float3{float(c[0]), float(c[1]), float(c[2])};
            }
            triangles.push_back(t);
        }
        auto mesh = MeshElement::makeMeshElementFromTriangle(triangles);
        mesh->setName(name);
        mesh->setColor(color);
        // Name and colour are set before the mesh enters the document. The returned pointer keeps
        // the mesh alive after the tool takes it out, so a test can still look for this same
        // object.
        addElement(mesh);
        return mesh;
    }
    // Leftovers of an earlier selection are cleared first, then the ids are added one by one; the
    // true argument keeps those already selected. When the ids include a closed mesh, the
    // conversion has run by the time this returns.
    void start(std::vector<ZephanId> const& selected) {
        engine().selection->clear();
        for (auto const& id : selected) engine().selection->select(id, true);
        engine().setInputModeAndSubMode(input_mode::ConvertMeshToBody, input_submode::Default);
        drainMainQueue();
    }
    // Elements of another kind cast to null and are skipped. The result keeps the document's
    // order, which expectBodies relies on when it pairs bodies with names.
    template <class Kind> std::vector<std::shared_ptr<Kind>> inDocument() const {
        std::vector<std::shared_ptr<Kind>> found;
        for (auto const& element : document()->elements)
            if (auto kind = std::dynamic_pointer_cast<Kind>(element)) found.push_back(kind);
        return found;
    }
    // Compares pointers, not ids or names, so after an undo the very same element object has to be
    // back in the document.
    bool inDocument(std::shared_ptr<Element> const& element) const {
        auto const& all = document()->elements;
        return std::find(all.begin(), all.end(), element) != all.end();
    }
    std::size_t recorded() const { return engine().undoManager->size(); }
    // Gives an empty string when no error was shown, since back() on an empty vector is undefined.
    std::string lastError() const {
        const auto errors = bridge->callsStartingWith("setUIErrorMessage");
        return errors.empty() ? std::string() : errors.back();
    }
    void undo() {
        engine().undo();
        drainMainQueue();
    }
    void redo() {
        engine().redo();
        drainMainQueue();
    }
    static void expectColor(float3 a, float3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-6);
        EXPECT_NEAR(a.y, b.y, 1e-6);
        EXPECT_NEAR(a.z, b.z, 1e-6);
    }
    // Both bodies are in the document, alive in the kernel, named and coloured after their meshes.
    void expectBodies() {
        std::vector<std::shared_ptr<ParasolidBodyElement>> bodies;
        // Filtering by name lets the document hold further bodies, such as the extruded one in the
        // test that undoes two commands.
        for (auto const& body : inDocument<ParasolidBodyElement>())
            if (body->name() == "Bracket" || body->name() == "Lid") bodies.push_back(body);
        // The fixed indices below need exactly two bodies. A failed ASSERT leaves only this
        // helper, so the calling test carries on.
        ASSERT_EQ(bodies.size(), 2u);
        // Bracket comes first because the tests select it before Lid, and the bodies are expected
        // in that order.
        const std::string names[] = {"Bracket", "Lid"};
        const float3 colors[] = {kRed, kBlue};
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_TRUE(bodies[i]->hasValidBody());
            EXPECT_TRUE(bodies[i]->isVisible());
            EXPECT_EQ(bodies[i]->name(), names[i]);
            expectColor(bodies[i]->color(), colors[i]);
            // A cube mesh has twelve facets. Six faces mean that the two coplanar triangles of a
            // side were merged into one face.
            EXPECT_EQ(faceCount(bodies[i]->bodyTag), 6);
            EXPECT_NEAR(volume(bodies[i]->bodyTag), kCube, 1e-12);
        }
        EXPECT_TRUE(inDocument<MeshElement>().empty());
    }
};

TEST_F(ConvertMeshToBodyToolTest, TwoCubeMeshesBecomeBodiesInTheirOwnColoursAndUndo) {
    auto bracket = addCubeMesh("Bracket", 0, kRed);
    auto lid = addCubeMesh("Lid", 0.05, kBlue);
    // Taken with the meshes already in the document but before the tool runs, so an undo has to
    // bring the partition back to exactly this list.
    const auto before = partitionBodies();
    start({bracket->zephanId, lid->zephanId});
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(engine().inputSubMode, input_submode::Default);
    ASSERT_EQ(recorded(), 1u);
    expectBodies();
    EXPECT_TRUE(engine().selection->empty());
    const auto bodies = inDocument<ParasolidBodyElement>();
    // The bodies are drawn, the meshes no longer.
    auto drawn = [&](std::shared_ptr<Element> const& element) {
        // Triangles carry the id of the element they were made from, so one match is enough to
        // call the element drawn.
        return std::any_of(bridge->permanent.triangles.begin(), bridge->permanent.triangles.end(),
                           [&](MeshElementTriangle const& t) { return t.zephanId.elementId == element->zephanId.elementId; });
    };
    EXPECT_TRUE(drawn(bodies[0]) && drawn(bodies[1]));
    EXPECT_FALSE(drawn(bracket) || drawn(lid));

    // The second round shows that a redo leaves a state which can be undone and redone again.
    for (int round = 0; round < 2; ++round) {
        undo();
        EXPECT_TRUE(inDocument(bracket) && inDocument(lid));
        EXPECT_TRUE(inDocument<ParasolidBodyElement>().empty());
        EXPECT_EQ(partitionBodies(), before);
        EXPECT_TRUE(drawn(bracket) && drawn(lid));
        redo();
        expectBodies();
    }
}

TEST_F(ConvertMeshToBodyToolTest, BodiesOutliveUndoAndRedoOfAnExtrudeMadeBefore) {
    auto sketch = addRectangleAndCircleSketch(0, {0.2, 0}, {0.22, 0.01}, {0.3, 0.3}, 0.004);
    engine().selection->select(sketch.rectangle, false);
    engine().setInputModeAndSubMode(input_mode::Extrude, input_submode::ExtrudeAutomatic);
    drainMainQueue();
    // Input 7 is the distance field of the extrude panel, so this asks for a height of 10 mm.
    engine().setValueToUniqueInput(7, 0.01);
    engine().confirm();
    drainMainQueue();
    ASSERT_EQ(recorded(), 1u);

    auto bracket = addCubeMesh("Bracket", 0, kRed);
    auto lid = addCubeMesh("Lid", 0.05, kBlue);
    start({bracket->zephanId, lid->zephanId});
    ASSERT_EQ(recorded(), 2u);
    // The first undo takes the converted bodies away, the second the extrusion. Adding the meshes
    // recorded no command, so both are still in the document afterwards.
    undo();
    undo();
    EXPECT_TRUE(inDocument(bracket) && inDocument(lid));
    redo();
    redo();
    expectBodies();
    // The two converted bodies and the extruded one.
    EXPECT_EQ(document()->getAllParasolidVisibleElements()->size(), 3u);
}

TEST_F(ConvertMeshToBodyToolTest, WithoutMeshesTheToolWaitsForOne) {
    auto bracket = addCubeMesh("Bracket", 0, kRed);
    auto box = addBox({0.1, 0, 0}, {0.01, 0.01, 0.01});
    // A box is no mesh, so the tool finds nothing to convert, stays open and asks for a mesh.
    start({box->zephanId});
    EXPECT_EQ(engine().inputMode, input_mode::ConvertMeshToBody);
    EXPECT_EQ(recorded(), 0u);
    EXPECT_EQ(bridge->callsStartingWith("setUIMessage").back(),
              "setUIMessage \"Convert Mesh To Body\" \"select mesh to convert\"");
    // A click on the mesh hands the selection to the tool.
    engine().selection->clear();
    engine().selection->select(bracket->zephanId, false);
    std::dynamic_pointer_cast<InputManagerWithSelection>(engine().inputManager)->selectionDidUpdate();
    drainMainQueue();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(recorded(), 1u);
    EXPECT_FALSE(inDocument(bracket));
    // The box that was there from the start and the body made from the mesh.
    EXPECT_EQ(inDocument<ParasolidBodyElement>().size(), 2u);
}

TEST_F(ConvertMeshToBodyToolTest, DeadIdsAndOtherKindsAreSkipped) {
    auto bracket = addCubeMesh("Bracket", 0, kRed);
    auto box = addBox({0.1, 0, 0}, {0.01, 0.01, 0.01});
    // An id of the mesh type whose element number belongs to no element here, as a selection could
    // still hold after a deletion.
    const ZephanId dead(ZephanId::Type::Mesh, 9999, 0);
    // Only ids that name no mesh: nothing is taken and the tool keeps waiting.
    start({dead, box->zephanId});
    EXPECT_EQ(engine().inputMode, input_mode::ConvertMeshToBody);
    EXPECT_EQ(recorded(), 0u);
    auto tool = std::dynamic_pointer_cast<ConvertMeshToBodyInputManager>(engine().inputManager);
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->meshIds.empty());
    engine().selection->clear();
    // The usable mesh comes last, so the two ids before it must be passed over without ending the
    // run.
    for (auto const& id : {dead, box->zephanId, bracket->zephanId}) engine().selection->select(id, true);
    tool->selectionDidUpdate();
    drainMainQueue();
    EXPECT_EQ(recorded(), 1u);
    EXPECT_FALSE(inDocument(bracket));
    EXPECT_TRUE(inDocument(box));
    EXPECT_EQ(inDocument<ParasolidBodyElement>().size(), 2u);
}

TEST_F(ConvertMeshToBodyToolTest, EachRunDrawsAndWritesTheBodyOnce) {
    auto kernel = std::make_shared<test::CountingKernel>();
    engine().kernel = kernel;
    auto recording = std::make_unique<test::RecordingStore>();
    // The reference stays good after the move below, because only ownership passes to the document
    // and the store object stays where it is.
    auto& store = *recording;
    document()->storage = std::move(recording);
    auto bracket = addCubeMesh("Bracket", 0, kRed);
    start({bracket->zephanId});
    const auto bodies = inDocument<ParasolidBodyElement>();
    ASSERT_EQ(bodies.size(), 1u);
    const auto body = bodies[0];
    const std::string key = body->zephanId.toStorageKey();
    auto statements = [&] {
        std::vector<std::string> about;
        // The space before the key matters: without it, a line for a longer key that merely ends
        // in the same characters would count too.
        for (auto const& line : store.log)
            if (line.ends_with(" " + key)) about.push_back(line);
        return about;
    };
    EXPECT_EQ(statements(), std::vector<std::string>{"append " + key});
    // Counted under the body's tag: one render for the whole run, however many steps it took to
    // add, name and colour the body.
    EXPECT_EQ(kernel->renders[body->bodyTag], 1);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        store.log.clear();
        // Renders are cleared only here and not between undo and redo, so the single render
        // expected below covers both steps. The log is cleared before each of them, because their
        // statements are checked apart.
        kernel->renders.clear();
        undo();
        EXPECT_FALSE(inDocument(body));
        EXPECT_EQ(statements(), std::vector<std::string>{"erase " + key});
        store.log.clear();
        redo();
        EXPECT_TRUE(inDocument(body));
        EXPECT_EQ(body->name(), "Bracket");
        EXPECT_EQ(statements(), std::vector<std::string>{"append " + key});
        // The tag is read again after the redo, so the check does not depend on the body keeping
        // the tag it had before.
        EXPECT_EQ(kernel->renders[body->bodyTag], 1);
        EXPECT_EQ(inDocument<ParasolidBodyElement>().size(), 1u);
    }
}

// An open mesh gives no body and stays where it is, with the message.
struct OpenMeshCase {
    const char* name;
    bool withClosedMesh;
};

// Deriving from the tool fixture gives the parameterised test the same mesh builders and checks.
class OpenMeshTest : public ConvertMeshToBodyToolTest, public ::testing::WithParamInterface<OpenMeshCase> {};

TEST_P(OpenMeshTest, TheOpenMeshStays) {
    const auto c = GetParam();
    auto open = addCubeMesh("Open", 0, kRed, true);
    std::vector<ZephanId> selected{open->zephanId};
    std::shared_ptr<MeshElement> closed;
    if (c.withClosedMesh) {
        closed = addCubeMesh("Closed", 0.05, kBlue);
        selected.push_back(closed->zephanId);
    }
    const auto before = partitionBodies();
    start(selected);
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    // The message is expected in both cases, even when the closed mesh beside the open one was
    // converted.
    EXPECT_EQ(lastError(), kImpossible);
    EXPECT_TRUE(inDocument(open));
    EXPECT_EQ(recorded(), c.withClosedMesh ? 1u : 0u);
    EXPECT_EQ(inDocument<ParasolidBodyElement>().size(), c.withClosedMesh ? 1u : 0u);
    if (!c.withClosedMesh) {
        // A conversion that fails must leave no half-made body behind in the kernel.
        EXPECT_EQ(partitionBodies(), before);
        // Nothing was recorded in this case and closed is still null, so the undo checks below do
        // not apply.
        return;
    }
    EXPECT_FALSE(inDocument(closed));
    undo();
    EXPECT_TRUE(inDocument(open) && inDocument(closed));
    EXPECT_TRUE(inDocument<ParasolidBodyElement>().empty());
}

// Open pieces of a mesh that gave a body go with the mesh, and the user is told.
TEST_F(ConvertMeshToBodyToolTest, OpenPiecesBesideAClosedOneAreLeftOutWithAMessage) {
    struct Case {
        int openPieces;
        const char* message;
    } const cases[] = {{1, "setUIErrorMessage \"1 open piece of the mesh was left out.\""},
                       {2, "setUIErrorMessage \"2 open pieces of the mesh were left out.\""}};
    // Each pass ends with an undo, so the next one starts without bodies. The mesh of the earlier
    // pass stays in the document but is not selected again.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.openPieces);
        auto corners = test::boxCorners({0, 0, 0}, {kSide, kSide, kSide});
        for (int k = 0; k < c.openPieces; ++k) {
            // Pieces start at 0.05 and 0.10 and are 0.02 wide, so they touch neither the closed
            // cube nor each other and count as separate pieces.
            auto open = test::boxCorners({0.05 * (k + 1), 0, 0}, {kSide, kSide, kSide});
            open.erase(open.begin() + 6, open.begin() + 12);
            corners.insert(corners.end(), open.begin(), open.end());
        }
        auto mesh = addMesh("Motor", corners, kRed);
        start({mesh->zephanId});
        EXPECT_EQ(lastError(), c.message);
        const auto bodies = inDocument<ParasolidBodyElement>();
        ASSERT_EQ(bodies.size(), 1u);
        // The volume is that of one cube, so the open pieces added nothing to the body.
        EXPECT_NEAR(volume(bodies[0]->bodyTag), kCube, 1e-12);
        EXPECT_FALSE(inDocument(mesh));
        undo();
        EXPECT_TRUE(inDocument(mesh));
        EXPECT_TRUE(inDocument<ParasolidBodyElement>().empty());
    }
}

TEST_F(ConvertMeshToBodyToolTest, AFacetedCylinderBecomesABodyOfThreeFaces) {
    // The outline runs from the axis out to 0.01, up to 0.03 and back to the axis, which closes
    // the mesh at both ends.
    auto mesh = addMesh("Pin", test::revolvedCorners({{0, 0}, {0.01, 0}, {0.01, 0.03}, {0, 0.03}}, 240), kBlue);
    start({mesh->zephanId});
    const auto bodies = inDocument<ParasolidBodyElement>();
    ASSERT_EQ(bodies.size(), 1u);
    // Two flat caps and one round side: the narrow facets around the axis have to be recognised as
    // a single cylinder.
    EXPECT_EQ(faceCount(bodies[0]->bodyTag), 3);
    EXPECT_TRUE(bodies[0]->hasValidBody());
    // Also holds when no error was shown at all, because searching an empty string gives npos.
    EXPECT_EQ(lastError().find("left out"), std::string::npos);
}

// The case name becomes the end of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, OpenMeshTest,
                         ::testing::Values(OpenMeshCase{"Alone", false}, OpenMeshCase{"BesideAClosedOne", true}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zp
