// The body element: names and colours in kernel attributes, copies, transmit
// text, deletion from the document, and a project saved, closed and opened again.
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/project.h"
#include "engine/sqlitedatabase.h"
#include "kernel/pk.h"
#include "tests/support/debuglog.h"
#include "tests/support/kernelenginefixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace zp {
namespace {

// Checks what a body element keeps in its kernel body and what survives copying, transmitting,
// moving, deleting and a trip through a project on disk. A test makes a kernel body, wraps its tag
// in an element, acts through the element and then measures the body with direct kernel calls.
// Tags hold only within one kernel session: after clearDatabase the old ones are dead, and
// geometry can come back only from transmitted text in the store. Steps expected to log run under
// a diagnostics capture, whose text some tests check.
class BodyElementTest : public test::KernelEngineFixture {
protected:
    // The three sides differ, 0.1 x 0.05 x 0.025 by default, so a swapped axis shows up in the
    // centre of the body. One corner lies at the origin.
    static int box(double side = 0.1) {
        double corner[3] = {0, 0, 0}, size[3] = {side, side / 2, side / 4};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        return body;
    }
    static double volume(int body) {
        double v = 0;
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &v, nullptr, nullptr, nullptr, nullptr), 0);
        return v;
    }
    static std::shared_ptr<Database> document() { return Engine::shared().database->database; }
};

TEST_F(BodyElementTest, NameIsReadOnceAndCopiesKeepColourButNoName) {
    auto element = std::make_shared<ParasolidBodyElement>(box());
    EXPECT_EQ(element->zephanId.type, uint8_t(ZephanId::Type::Body));
    EXPECT_EQ(element->name(), "");
    element->setName("Bracket");
    EXPECT_EQ(element->name(), "Bracket");
    EXPECT_EQ(ParasolidBodyElement(element->bodyTag).name(), "Bracket") << "the name lives on the body";
    element->setColor(float3{0.25f, 0.5f, 0.75f});

    // The copy is a second kernel body with its own tag. Colour comes along and the name does not,
    // unlike a transmit round trip, which keeps the name.
    auto copy = ParasolidBodyElement::makeCopyOfBody(element->bodyTag);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->bodyTag, element->bodyTag);
    EXPECT_EQ(copy->name(), "");
    EXPECT_EQ(copy->color(), (float3{0.25f, 0.5f, 0.75f}));
    EXPECT_NEAR(volume(copy->bodyTag), volume(element->bodyTag), 1e-15);
}

// A drawing lives as long as its body, and every copy of a body has one: growth by
// doubling while the body is drawn must not stay in it.
TEST_F(BodyElementTest, ADrawingKeepsLittleMoreStorageThanItsRecords) {
    // Forty holes in ten columns and four rows, 0.02 apart. The last one, i = 39, is centred at
    // (0.19, 0.07), still inside the 0.2 x 0.08 plate.
    std::vector<double> holes;
    for (int i = 0; i < 40; ++i) holes.insert(holes.end(), {0.01 + 0.02 * (i % 10), 0.01 + 0.02 * (i / 10), 0.004});
    const double corner[3] = {0, 0, 0}, size[3] = {0.2, 0.08, 0.01};
    int plate = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 40, holes.data(), &plate), 0);
    auto element = std::make_shared<ParasolidBodyElement>(plate);
    // Allows one eighth of slack: 1000 records may take room for 1125. Growth by doubling can
    // leave room for nearly twice the records, which fails this.
    auto within = [](auto const& records) { return records.capacity() <= records.size() + records.size() / 8; };
    // The first round draws the body in place, the second after a move of 0.3 along x, so a
    // drawing made again has to be trimmed as well.
    for (double dx : {0.0, 0.3}) {
        SCOPED_TRACE(dx);
        double4x4 move = double4x4::identity();
        move.columns[3] = {dx, 0, 0, 1};
        ASSERT_TRUE(element->transform(move));
        element->generateVertexBuffers(false);
        auto const& drawing = *element->drawable->geometry;
        ASSERT_EQ(drawing.faceMeshes.size(), 1u);
        auto const& mesh = *drawing.faceMeshes.front();
        // Makes sure the plate is rich enough for the storage limits below to mean something. A
        // handful of triangles would hardly show wasted room.
        ASSERT_GT(mesh.triangleCount(), 1000u);
        EXPECT_TRUE(within(mesh.corners)) << mesh.corners.capacity() << " for " << mesh.corners.size();
        EXPECT_TRUE(within(mesh.positions)) << mesh.positions.capacity() << " for " << mesh.positions.size();
        EXPECT_TRUE(within(*drawing.drawablePolylines))
            << drawing.drawablePolylines->capacity() << " for " << drawing.drawablePolylines->size();
    }
}

TEST_F(BodyElementTest, TransmitTextRoundTripsAndRefusesWhatIsNoBlob) {
    auto element = std::make_shared<ParasolidBodyElement>(box());
    element->setName("Plate");
    const std::string text = element->transmitToString();
    ASSERT_FALSE(text.empty());
    auto back = ParasolidBodyElement::makeFromTransmitString(text);
    ASSERT_TRUE(back);
    EXPECT_NE(back->bodyTag, element->bodyTag);
    EXPECT_EQ(back->name(), "Plate");
    EXPECT_NEAR(volume(back->bodyTag), volume(element->bodyTag), 1e-15);

    zp::test::CapturedDiagnostics diagnostics("engine,kernel");
    // An element without a body gives empty text and a logged error, not an exception, so callers
    // have to test for the empty string.
    EXPECT_EQ(ParasolidBodyElement().transmitToString(), "");
    EXPECT_NE(diagnostics.text().find("parasolid save error"), std::string::npos);

    // Bad text fails in two ways: this one throws, while the longer text below gives a null
    // element. A caller has to be ready for both.
    EXPECT_THROW(ParasolidBodyElement::makeFromTransmitString("abc"), std::runtime_error);
    zp::test::CapturedDiagnostics laterDiagnostics("engine,kernel");
    EXPECT_FALSE(ParasolidBodyElement::makeFromTransmitString("aGVsbG8gd29ybGQh"));
    laterDiagnostics.text();
}

TEST_F(BodyElementTest, TransformMovesTheBodyKeepingTagsAndRefusesBadMatrices) {
    auto element = std::make_shared<ParasolidBodyElement>(box());
    const double before = volume(element->bodyTag);
    // Keeps the order in which the kernel lists the faces, so the comparison after the turn covers
    // both the tags and their order.
    auto faceTags = [&] {
        int n = 0;
        int* tags = nullptr;
        EXPECT_EQ(PK_BODY_ask_faces(element->bodyTag, &n, &tags), 0);
        std::vector<int> out(tags, tags + n);
        PK_MEMORY_free(tags);
        return out;
    };
    auto centre = [&] {
        double amount = 0, c[3];
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &element->bodyTag, 1.0, nullptr, &amount, nullptr, c, nullptr, nullptr), 0);
        return double3{c[0], c[1], c[2]};
    };
    const auto tags = faceTags();
    const double3 start = centre();  // (0.05, 0.025, 0.0125)

    double4x4 turn = double4x4::identity();  // a quarter turn about z, then 1 m along x
    // Each column is the image of an axis, and the fourth is the shift: x goes to y, and y goes to
    // -x. A point (x, y) lands on (1 - y, x), so the centre moves from (0.05, 0.025) to (0.975,
    // 0.05).
    turn.columns[0] = {0, 1, 0, 0};
    turn.columns[1] = {-1, 0, 0, 0};
    turn.columns[3] = {1, 0, 0, 1};
    EXPECT_TRUE(element->transform(turn));
    EXPECT_EQ(faceTags(), tags);
    const double3 moved = centre();
    EXPECT_NEAR(moved.x, 1 - start.y, 1e-12);
    EXPECT_NEAR(moved.y, start.x, 1e-12);
    EXPECT_NEAR(volume(element->bodyTag), before, before * 1e-12);

    double4x4 mirror = double4x4::identity();
    // Comes on top of the turn, which left z alone, so the centre goes from 0.0125 to -0.0125. A
    // reflection reverses orientation, and the positive volume below shows that the solid was kept
    // the right way out.
    mirror.columns[2] = {0, 0, -1, 0};
    EXPECT_TRUE(element->transform(mirror));
    EXPECT_NEAR(centre().z, -start.z, 1e-12);
    EXPECT_NEAR(volume(element->bodyTag), before, before * 1e-12) << "a mirrored solid is not inside out";

    double4x4 stretch = double4x4::identity();
    stretch.columns[0] = {2, 0, 0, 0};
    double4x4 broken = double4x4::identity();
    broken.columns[3] = {std::nan(""), 0, 0, 1};
    // An uneven scale and a shift that is not a number are both refused. The body must stay where
    // the mirror left it, since a half-applied matrix would spoil the next round as well.
    for (double4x4 const& bad : {stretch, broken}) {
        zp::test::CapturedDiagnostics diagnostics("engine,kernel");
        EXPECT_FALSE(element->transform(bad));
        EXPECT_FALSE(diagnostics.text().empty()) << "a refusal is logged";
        EXPECT_NEAR(centre().z, -start.z, 1e-12);
        EXPECT_NEAR(volume(element->bodyTag), before, before * 1e-12);
    }
}

TEST_F(BodyElementTest, ManipulatorPlacesOnEdgesAndFaces) {
    auto element = std::make_shared<ParasolidBodyElement>(box());  // 0.1 x 0.05 x 0.025
    int n = 0;
    int* edges = nullptr;
    ASSERT_EQ(PK_BODY_ask_edges(element->bodyTag, &n, &edges), 0);
    std::vector<int> edgeTags(edges, edges + n);
    PK_MEMORY_free(edges);
    int checked = 0;
    for (int edge : edgeTags) {
        auto placed = element->edgeMidpointAndMeanNormal(edge);
        ASSERT_TRUE(placed);
        const double3 p = placed->first, d = placed->second;
        // The normal of a box edge has no part along the edge and equal parts, about 0.707 in
        // size, along the other two axes. That makes exactly one zero component.
        EXPECT_NEAR(length(d), 1.0, 1e-12);
        // Between two perpendicular box faces the mean normal leans out at 45 degrees.
        int zeros = (std::abs(d.x) < 1e-12) + (std::abs(d.y) < 1e-12) + (std::abs(d.z) < 1e-12);
        EXPECT_EQ(zeros, 1);
        // Picks the edge along x at the top front. Its faces look along -y and +z, so the mean
        // normal is (0, -0.707, 0.707) and the midpoint lies at half of 0.1.
        if (std::abs(p.z - 0.025) < 1e-12 && std::abs(p.y) < 1e-12) {
            EXPECT_NEAR(p.x, 0.05, 1e-12);
            EXPECT_NEAR(d.y, -std::sqrt(0.5), 1e-12);
            EXPECT_NEAR(d.z, std::sqrt(0.5), 1e-12);
            ++checked;
        }
    }
    // Proves that the exact check above ran once. Without this count, midpoints that were all
    // wrong could skip it unnoticed.
    EXPECT_EQ(checked, 1);

    int faceCount = 0;
    int* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(element->bodyTag, &faceCount, &faces), 0);
    for (int i = 0; i < faceCount; ++i) {
        // The two calls choose their points independently. Both points lie in the same plane
        // exactly when the vector between them is square to the normal.
        auto along = element->computePointAndVectorParallelToFaceOnAGenericeFaceEdge(faces[i]);
        auto inside = element->faceInteriorPointAndNormal(faces[i]);
        ASSERT_TRUE(along && inside);
        EXPECT_NEAR(dot(along->second, inside->second), 0, 1e-12) << "the direction lies in the face";
        EXPECT_NEAR(dot(along->first - inside->first, inside->second), 0, 1e-12) << "the point is on the face";
    }
    PK_MEMORY_free(faces);

    // A sheet's boundary edge has one face: no mean normal.
    pkx::PlaneSf plane;
    int surf = 0, sheet = 0;
    ASSERT_EQ(PK_PLANE_create(&plane, &surf), 0);
    const double uv[4] = {0, 1, 0, 1};
    ASSERT_EQ(PK_SURF_make_sheet_body(surf, uv, &sheet), 0);
    int sheetEdges = 0;
    int* sheetEdge = nullptr;
    ASSERT_EQ(PK_BODY_ask_edges(sheet, &sheetEdges, &sheetEdge), 0);
    // The edge belongs to the sheet and not to the element's box, so the answer has to come from
    // the edge tag. The result is empty, not a guess from the single face.
    EXPECT_FALSE(element->edgeMidpointAndMeanNormal(sheetEdge[0]));
    PK_MEMORY_free(sheetEdge);
}

TEST_F(BodyElementTest, DeletingAListSkipsADeadBodyAndKeepsItsElement) {
    auto list = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>();
    for (int i = 0; i < 3; ++i) {
        auto e = std::make_shared<ParasolidBodyElement>(box());
        e->visibility = Element::Visible;
        document()->append(e);
        list->push_back(e);
    }
    const int dead = (*list)[1]->bodyTag;
    // Removes the middle body behind its element's back. The list and the document still hold the
    // element, now with a dead tag.
    ASSERT_EQ(PK_ENTITY_delete(1, &dead), 0);
    EXPECT_FALSE((*list)[1]->hasValidBody());
    ParasolidBodyElement::deleteBodies(list);
    EXPECT_FALSE((*list)[0]->hasValidBody());
    EXPECT_FALSE((*list)[2]->hasValidBody());
    // The two elements whose bodies were deleted have left the document. The one whose body was
    // already dead is passed over and stays.
    ASSERT_EQ(document()->elements.size(), 1u);
    EXPECT_EQ(document()->elements[0], (*list)[1]);

    ParasolidBodyElement::deleteBody((*list)[1]);  // nothing to delete: stays
    EXPECT_EQ(document()->elements.size(), 1u);
}

TEST_F(BodyElementTest, ProjectKeepsGeometryNameAndColourThroughCloseAndOpen) {
    test::TempFolder temp;
    auto project = std::make_shared<Project>();
    project->path = (temp.path / "project").string();
    std::filesystem::create_directories(project->path);

    auto element = std::make_shared<ParasolidBodyElement>(box(0.2));
    element->visibility = Element::Visible;
    element->setName("Housing");
    element->setColor(float3{1, 0.5f, 0});
    const double expectedVolume = volume(element->bodyTag);
    {
        // The inner scope ends this store before a second one opens the same folder, so what is
        // read later comes from disk and not from the first store's memory.
        SqliteDatabase store;
        store.openProject(project);
        store.append(element);
        // Its tag is 0, so there is nothing to transmit. It must still get a row, which is why two
        // elements are expected back.
        store.append(std::make_shared<ParasolidBodyElement>());  // a body the kernel could not transmit
        store.closeProject(false);
    }
    Engine::shared().clearDatabase();  // a new session: the old bodies are gone
    EXPECT_FALSE(element->hasValidBody());

    SqliteDatabase store;
    store.openProject(project);
    auto loaded = store.openProject();
    store.closeProject(false);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 2u);
    std::shared_ptr<ParasolidBodyElement> withBody, without;
    // Sorts the loaded elements by whether they have a tag, so the test does not depend on the
    // order of the rows.
    for (auto const& e : *loaded) {
        auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(e);
        ASSERT_TRUE(body);
        (body->bodyTag ? withBody : without) = body;
    }
    ASSERT_TRUE(withBody && without);
    EXPECT_TRUE(withBody->hasValidBody());
    // The body gets loaded into a new session, but the element's own id has to be the same as
    // before the save, or references to it would break.
    EXPECT_EQ(withBody->zephanId, element->zephanId);
    EXPECT_TRUE(withBody->isVisible());
    EXPECT_EQ(withBody->name(), "Housing");
    EXPECT_EQ(withBody->color(), (float3{1, 0.5f, 0}));
    EXPECT_NEAR(volume(withBody->bodyTag), expectedVolume, expectedVolume * 1e-12);
    EXPECT_FALSE(without->isVisible());
}

TEST_F(BodyElementTest, ABodyThatCannotBeTransmittedKeepsItsLastGoodRow) {
    test::TempFolder temp;
    auto project = std::make_shared<Project>();
    project->path = (temp.path / "project").string();
    std::filesystem::create_directories(project->path);

    auto element = std::make_shared<ParasolidBodyElement>(box(0.2));
    const double expectedVolume = volume(element->bodyTag);
    SqliteDatabase store;
    int failures = 0;
    // Counts failed writes. It has to be 0 after the append and exactly 1 after the update, so the
    // failure is reported once and in the right place.
    store.setWriteFailureHandler([&] { ++failures; });
    store.openProject(project);
    store.append(element);
    ASSERT_EQ(failures, 0);

    int dead = element->bodyTag;
    ASSERT_EQ(PK_ENTITY_delete(1, &dead), 0);
    zp::test::CapturedDiagnostics diagnostics("engine,kernel");
    // The row written by the append holds good geometry. The failed transmit must not replace it
    // with empty text, or the user's last saved shape would be lost.
    store.update(element);  // the transmit fails now
    diagnostics.text();
    EXPECT_EQ(failures, 1);

    Engine::shared().clearDatabase();
    // The same store is still open and reads the row into the new session. The volume, 0.2 x 0.1 x
    // 0.05 = 0.001, can only come from the first write.
    auto loaded = store.openProject();
    store.closeProject(false);
    ASSERT_TRUE(loaded && loaded->size() == 1u);
    auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(loaded->front());
    ASSERT_TRUE(body && body->hasValidBody());
    EXPECT_NEAR(volume(body->bodyTag), expectedVolume, expectedVolume * 1e-12);
}

}  // namespace
}  // namespace zp
