// Closing a project while a tool is active, on the real kernel: the next opening does
// not hang, a pending preview lands in the project it was made in and nowhere else,
// and the selection ends with its project.
#include "engine/atomicdatabase.h"
#include "engine/sketch/sketchelement.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "tests/engine/tools/facetoolfixture.h"
#include "tests/support/capturedoutput.h"
#include "tests/support/liveheap.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/tempfolder.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <thread>

namespace zp {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class CloseWithToolTest : public test::FaceToolFixture {
protected:
    void SetUp() override {
        FaceToolFixture::SetUp();
        engine().projectManager = ProjectManager{};
        engine().projectManager.setProjectsFolder(root.path.string());
        engine().resourcePath = MORVEL_RESOURCE_DIR;  // the extrude arrow's meshes
    }
    void TearDown() override {
        engine().closeProject();
        FaceToolFixture::TearDown();
    }

    // Both open steps, the first on a worker as the interface runs it; a hang ends the test program.
    void open(std::string const& path) {
        test::withinDeadline("opening " + path, [&] {
            bool opened = false;
            std::thread worker([&] { opened = engine().openProjectStep1LoadFromDB(path); });
            worker.join();
            ASSERT_TRUE(opened);
            engine().openProjectStep2UpdateUI();
            drainMainQueue();
        }, 10s);
    }
    void close() {
        test::withinDeadline("closing", [&] {
            engine().closeProject();
            drainMainQueue();
        }, 10s);
    }
    std::string newProject(std::string const& name) {
        const std::string path = engine().createNewProject(name);
        EXPECT_FALSE(path.empty());
        return path;
    }
    static std::string storedCount(std::string const& path, std::string const& type) {
        test::SqliteFile file(fs::path(path) / "database");
        return file.value("SELECT count(*) FROM geometry WHERE json_extract(data, '$._type') = '" + type + "';");
    }

    test::TempFolder root;
};

TEST_F(CloseWithToolTest, ReopeningAfterLeavingAnActiveToolDoesNotHang) {
    const std::string path = newProject("Bracket");
    for (InputMode mode : {input_mode::Extrude, input_mode::MoveFace, input_mode::OffsetPlane}) {
        SCOPED_TRACE(mode);
        open(path);
        engine().setInputModeAndSubMode(mode, input_submode::Default);
        drainMainQueue();
        ASSERT_EQ(engine().inputMode, mode);
        close();
        // The project now keeps its units: opening applies them with the tool's view hook live.
        open(path);
        EXPECT_EQ(engine().inputMode, input_mode::Sketch);  // its only element is the empty sketch
        close();
    }
}

TEST_F(CloseWithToolTest, APendingPreviewIsCommittedIntoItsOwnProjectOnly) {
    const std::string path = newProject("Bracket");
    open(path);
    auto sketch = addRectangleAndCircleSketch(0, {0, 0}, {0.02, 0.01}, {0.1, 0.1}, 0.004);
    engine().selection->select(sketch.rectangle, false);
    engine().setInputModeAndSubMode(input_mode::Extrude, input_submode::ExtrudeAutomatic);
    drainMainQueue();
    engine().setValueToUniqueInput(7, 0.01);
    drainMainQueue();
    ASSERT_FALSE(bridge->temporary.triangles.empty()) << "no preview";

    // A new project has no stored units, the case in which the old tool was committed there.
    const std::string other = newProject("Other");
    std::string said;
    {
        test::CapturedOutput output;
        close();
        open(other);
        said = output.text();
    }
    EXPECT_EQ(said.find("not_a_tag"), std::string::npos) << said;
    EXPECT_EQ(storedCount(path, "pbel"), "1") << "the extrusion was not stored in its project";
    EXPECT_TRUE(bridge->temporary.triangles.empty()) << "the preview outlived its project";
    EXPECT_TRUE(partitionBodies().empty()) << "a body of the closed project is in the kernel";
    EXPECT_EQ(engine().undoManager->size(), 0u);
    EXPECT_EQ(storedCount(other, "pbel"), "0");
    close();

    open(path);
    auto bodies = partitionBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_NEAR(volume(bodies[0]), 2e-6, 1e-12);
    EXPECT_EQ(engine().undoManager->size(), 0u);
}

TEST_F(CloseWithToolTest, ASelectionEndsWithItsProject) {
    const std::string path = newProject("Bracket");
    open(path);
    auto cube = addCube();
    engine().setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    engine().selection->select(face(cube, {0, 0, 1}), false);
    ASSERT_FALSE(engine().selection->empty());
    bridge->clear();

    close();
    EXPECT_TRUE(engine().selection->empty());
    EXPECT_EQ(bridge->callsStartingWith("selectElements").back(), "selectElements");
    const std::string other = newProject("Other");
    open(other);
    EXPECT_TRUE(engine().selection->empty());
    // Delete Face starts with nothing of the closed project to work on.
    engine().setInputModeAndSubMode(input_mode::DeleteFace, input_submode::Default);
    drainMainQueue();
    EXPECT_TRUE(engine().selection->empty());
    EXPECT_TRUE(bridge->callsStartingWith("setUIErrorMessage \"Modelling").empty());
}

// A project of the sizes users reach, opened and closed over and over: what it holds
// goes with it.
class ProjectMemoryTest : public CloseWithToolTest {
protected:
    std::shared_ptr<ParasolidBodyElement> openedPlate() {
        return engine().database->perform([](std::shared_ptr<Database> const& document) {
            for (auto const& element : document->elements)
                if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(element)) return body;
            return std::shared_ptr<ParasolidBodyElement>();
        });
    }
    // A fillet of the plate's top face previewed, then left with Escape.
    void previewFilletAndCancel(std::shared_ptr<ParasolidBodyElement> const& plate) {
        startTool(input_mode::Fillet);
        select({face(plate, {0, 0, 1})});
        type(1, 0.001);
        engine().keyPress(InputKey::Escape, engine().inputSubMode);
        drainMainQueue();
    }
    // Circles drawn with the sketch tool, one undoable command each.
    void drawCircles(int first, int count) {
        engine().setInputModeAndSubMode(input_mode::Sketch, 3);
        drainMainQueue();
        for (int i = first; i < first + count; ++i) {
            const float x = 0.01f + 0.02f * float(i % 12), y = 0.06f + 0.02f * float(i / 12);
            for (float px : {x, x + 0.004f}) {
                engine().pointerClick(TouchEvent::Source::Pointer, {px, y, 1}, {0, 0, -1}, 0, 1e-4f);
                drainMainQueue();
            }
        }
        startTool(input_mode::Default);
    }
    static std::size_t curveCount() {
        return engine().database->perform([](std::shared_ptr<Database> const& document) {
            std::size_t curves = 0;
            for (auto const& element : document->elements)
                if (auto sketch = std::dynamic_pointer_cast<SketchElement>(element)) curves += sketch->geometries.size();
            return curves;
        });
    }
};

TEST_F(ProjectMemoryTest, CloseAndReopenCyclesLeaveTheLiveHeapFlat) {
    engine().enableUndo(true);
    const std::string path = newProject("Plate");
    open(path);
    auto plate = addHoledPlate();
    drawCircles(0, 12);
    previewFilletAndCancel(plate);
    close();

    // The first cycle may fill the caches that live as long as the process.
    std::vector<double> heaps;
    for (int cycle = 0; cycle < 6; ++cycle) {
        open(path);
        auto reopened = openedPlate();
        ASSERT_TRUE(reopened);
        previewFilletAndCancel(reopened);
        engine().undo();  // nothing to undo: the history starts empty with the project
        drainMainQueue();
        close();
        heaps.push_back(test::megabytes(test::liveHeapBytes()));
    }
    EXPECT_LT(heaps.back() - heaps.front(), 2.0) << "live heap after each cycle (MB): " << ::testing::PrintToString(heaps);
}

TEST_F(ProjectMemoryTest, ASketchCurveCostsKilobytes) {
    engine().enableUndo(true);
    open(newProject("Holes"));
    addHoledPlate();
    drawCircles(0, 8);  // the tool's first strokes make what it keeps for the session
    const std::size_t curvesBefore = curveCount();
    const std::size_t before = test::liveHeapBytes();
    drawCircles(8, 40);
    const std::size_t after = test::liveHeapBytes();
    ASSERT_EQ(curveCount(), curvesBefore + 40);
    const double perCurve = (double(after) - double(before)) / 40;
    EXPECT_LT(perCurve, 64.0 * 1024) << perCurve / 1024 << " KB a circle";
}

}  // namespace
}  // namespace zp
