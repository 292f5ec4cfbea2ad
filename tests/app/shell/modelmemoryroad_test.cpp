// What a long modelling session costs in memory in the running window: a holed plate
// with a pocket, copies of it moved by the transform tool, STEP parts imported, all of
// it deleted and the project closed, on the real engine and GL view.
#include "app/view3d/gpurecords.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/manipulator/translategizmomanipulator3d.h"
#include "engine/parasolid/parasolidboolean.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/tools/selection.h"
#include "engine/tools/transformwithgizmomanipulator.h"
#include "engine/undomanager.h"
#include "kernel/pk.h"
#include "tests/support/liveheap.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/windowroadfixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace zp::test;
zp::Engine& theEngine() { return zp::Engine::shared(); }

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::vector<std::shared_ptr<zp::ParasolidBodyElement>> bodies() {
    return theEngine().database->perform([](std::shared_ptr<zp::Database> const& document) {
        std::vector<std::shared_ptr<zp::ParasolidBodyElement>> found;
        for (auto const& element : document->elements)
            if (auto body = std::dynamic_pointer_cast<zp::ParasolidBodyElement>(element); body && body->hasValidBody())
                found.push_back(body);
        return found;
    });
}

class ModelMemoryRoad : public WindowRoadTest {
protected:
    // 200 x 120 x 10 mm, 13 x 7 holes of 4 mm radius, a 5 mm pocket across three rows of them.
    void addHoledPlate() {
        std::vector<double> holes;
        for (int i = 0; i < 91; ++i)
            holes.insert(holes.end(), {0.016 + 0.014 * (i % 13), 0.015 + 0.015 * (i / 13), 0.004});
        const double corner[3] = {0, 0, 0}, size[3] = {0.2, 0.12, 0.01};
        int plate = 0;
        ASSERT_EQ(PKX_BODY_create_plate(corner, size, 91, holes.data(), &plate), 0);
        const double pocketCorner[3] = {0.03, 0.035, 0.005}, pocketSize[3] = {0.14, 0.04, 0.006};
        int pocket = 0;
        ASSERT_EQ(PKX_BODY_create_box(pocketCorner, pocketSize, &pocket), 0);
        auto targets = std::make_shared<zp::BodyElementList::element_type>(
            1, std::make_shared<zp::ParasolidBodyElement>(plate));
        auto tools = std::make_shared<zp::BodyElementList::element_type>(
            1, std::make_shared<zp::ParasolidBodyElement>(pocket));
        auto result = zp::parasolid::boolean(zp::BooleanMode::subtract, targets, tools);
        ASSERT_FALSE(result.error);
        ASSERT_EQ(result.bodies.size(), 1u);
        auto element = std::make_shared<zp::ParasolidBodyElement>(result.bodies.front()->bodyTag);
        element->visibility = zp::Element::Visible;
        element->generateVertexBuffers(false);
        theEngine().database->perform([&](std::shared_ptr<zp::Database> const& document) {
            document->append(element);
            document->rebuildGPUVertexBuffer();
        });
        spin(300);
    }
    // The transform tool with Copy on: the plate moves by dx and a copy stays behind.
    void copyMove(zp::ZephanId id, double dx) {
        theEngine().selection->select(id, false);
        theEngine().setInputModeAndSubMode(zp::input_mode::Transform, zp::input_submode::Move);
        spin(100);
        auto tool = std::dynamic_pointer_cast<zp::TransformWithGizmoManipulator>(theEngine().inputManager);
        ASSERT_TRUE(tool);
        theEngine().bridge->setOptionIconActive(zp::TransformWithGizmoManipulator::kCopyOptionId, true);
        theEngine().updateOption(zp::TransformWithGizmoManipulator::kCopyOptionId);
        auto gizmo = std::dynamic_pointer_cast<zp::TranslateGizmoManipulator3D>(tool->gizmo);
        ASSERT_TRUE(gizmo);
        gizmo->drawableGeometry();
        const zp::float3 p = (gizmo->handles[0].modelMatrix * zp::float4(0, 0, 400, 1)).xyz();
        zp::TouchEvent at;
        at.rayOrigin = {p.x, p.y, 1};
        at.rayDirection = {0, 0, -1};
        ASSERT_TRUE(gizmo->dragBegan(at));
        gizmo->dragEnded(at);
        theEngine().setValueToUniqueInput(4, dx);
        theEngine().confirm();
        spin(300);
        theEngine().setInputModeAndSubMode(zp::input_mode::Default, 0);
        spin(200);
    }
};

// What a body's own drawing needs at the size of its records: the engine's face mesh
// and edge points, and in the window the view's vertex records (shared within a face)
// with their mark bytes, corners and draw ranges, and their GL copy.
struct DrawingBytes {
    double engine = 0;
    double window = 0;
};

DrawingBytes drawingBytes(zp::ParasolidBodyElement const& body) {
    std::lock_guard lock(body.drawable->mutex);
    auto const& drawing = *body.drawable->geometry;
    double points = 0, segments = 0;
    for (auto const& line : *drawing.drawablePolylines) {
        points += double(line.vertexCount());
        segments += double(line.vertexCount()) - 1;
    }
    double meshes = 0, vertices = 0, corners = 0;
    for (auto const& mesh : drawing.faceMeshes) {
        meshes += double(mesh->allocatedBytes());
        vertices += double(mesh->positions.size());
        corners += double(mesh->corners.size());
    }
    const double faces = vertices * (sizeof(view3d::FaceVertex) + 1) + corners * sizeof(uint32_t);
    const double view = faces + segments * (4 * 65 + 64);
    const double gl = faces + segments * 4 * 65;
    return {meshes + points * sizeof(zp::float3), view + gl};
}

// The kernel's share of a copy: its shape and the triangulation its drawing is cut from.
double kernelBytesOfACopy(int body) {
    const std::size_t before = liveHeapBytes();
    int copy = 0;
    EXPECT_EQ(PK_ENTITY_copy(body, &copy), 0);
    {
        auto element = std::make_shared<zp::ParasolidBodyElement>(copy);
        element->generateVertexBuffers(false);
        element->drawable->geometry->release();
        const double bytes = double(liveHeapBytes()) - double(before);
        EXPECT_EQ(PK_ENTITY_delete(1, &copy), 0);
        return bytes;
    }
}

TEST_F(ModelMemoryRoad, ACopyCostsItsOwnShapeAndDrawingAndDeletesAndCloseGiveBackWhatTheyHeld) {
    auto& control = morvel->control();
    ASSERT_TRUE(activateUntilActive(&morvel->window()));
    control.closeCurrentProject();
    spin(1000);
    const double browser = megabytes(liveHeapBytes());
    control.newProject();
    ASSERT_TRUE(waitFor([&] { return control.mode() == 1; }));
    spin(500);
    const double emptyProject = megabytes(liveHeapBytes());
    const double residentAtStart = residentMegabytes();
    const std::string folder = theEngine().database->perform(
        [](std::shared_ptr<zp::Database> const& document) { return document->storage->currentProject()->path; });

    ASSERT_NO_FATAL_FAILURE(addHoledPlate());
    const double plate = megabytes(liveHeapBytes());
    auto original = bodies().front();
    const zp::ZephanId plateId = original->zephanId;
    const DrawingBytes drawing = drawingBytes(*original);
    const double own = megabytes(kernelBytesOfACopy(original->bodyTag) + drawing.engine + drawing.window);
    const double shown = megabytes(drawing.window);
    original.reset();

    // The first copy also brings what the tool keeps for the session.
    std::vector<double> afterCopy;
    for (int copy = 0; copy < 4; ++copy) {
        ASSERT_NO_FATAL_FAILURE(copyMove(plateId, 0.21));
        afterCopy.push_back(megabytes(liveHeapBytes()));
    }
    ASSERT_EQ(bodies().size(), 5u);
    const double perCopy = (afterCopy.back() - afterCopy.front()) / 3;
    EXPECT_LT(perCopy, 1.5 * own) << "live heap a copy (MB), the body's own shape and drawing " << own;

    // Undone, the copies leave the view; what undo keeps of them is their shape and the
    // engine's drawing, which redo shows again.
    const std::size_t entries = theEngine().undoManager->size();
    for (std::size_t i = 0; i < entries; ++i) theEngine().undo();
    spin(500);
    const double undone = megabytes(liveHeapBytes());
    EXPECT_LT(undone - plate, 4 * (own - 0.9 * shown)) << "live heap with every copy undone (MB)";
    for (std::size_t i = 0; i < entries; ++i) theEngine().redo();
    spin(500);
    ASSERT_EQ(bodies().size(), 5u);

    for (char const* part : {"/usr/share/opencascade/data/step/linkrods.step", "/usr/share/opencascade/data/step/screw.step"}) {
        if (!std::filesystem::exists(part)) GTEST_SKIP() << "needs OCCT's sample parts (occt-misc)";
        bool done = false;
        control.importFile(QString::fromUtf8(part), [&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }, 60000)) << part;
    }
    spin(500);
    std::vector<zp::ZephanId> ids;
    for (auto const& body : bodies())
        if (body->zephanId != plateId) ids.push_back(body->zephanId);
    ASSERT_GT(ids.size(), 4u);

    // Deleted, every body but the original plate leaves the view and its GL copies; undo
    // keeps what it needs to bring them back.
    const double beforeDelete = megabytes(liveHeapBytes());
    theEngine().deleteElements(ids.data(), ids.size());
    spin(1000);
    ASSERT_EQ(bodies().size(), 1u);
    const double deleted = megabytes(liveHeapBytes());
    EXPECT_GT(beforeDelete - deleted, 4 * 0.9 * shown) << "live heap given back by the delete (MB)";

    control.closeCurrentProject();
    // Until the closed project's view has written the thumbnail and gone.
    ASSERT_TRUE(waitFor([&] { return morvel->window().findChildren<QOpenGLWidget*>().empty(); }));
    spin(500);
    const double residentAfterClose = residentMegabytes();
    const double closed = megabytes(liveHeapBytes());
    EXPECT_LT(closed - browser, 4.0) << "live heap after the close against before the project opened (MB)";
    EXPECT_LT(residentAfterClose - residentAtStart, 50.0) << "resident after the close against the empty project (MB)";

    SqliteFile file(std::filesystem::path(folder) / "database");
    const double live = std::stod(file.value("SELECT sum(length(id) + length(data)) FROM geometry;")) +
                        std::stod(file.value("SELECT sum(length(id) + length(data)) FROM property;"));
    EXPECT_LT(double(std::filesystem::file_size(std::filesystem::path(folder) / "database")), 1.5 * live);

    std::printf("live heap (MB): browser %.1f, empty project %.1f, plate %.1f, copies %s, undone %.1f, "
                "before the delete %.1f, deleted %.1f, closed %.1f; a copy %.1f against its own %.1f; "
                "the window's share %.1f; resident (MB) at start %.1f, after the close %.1f\n",
                browser, emptyProject, plate, ::testing::PrintToString(afterCopy).c_str(), undone, beforeDelete,
                deleted, closed, perCopy, own, shown, residentAtStart, residentAfterClose);
}

}  // namespace
