// The controller's exports on the real engine and kernel, which write on the worker:
// a tool still open is ended on the main thread first, so the file holds what the
// user would have after confirming it, whatever the format, and the window may go
// on resizing meanwhile.
#include "bridge/control/zephancontrol.h"
#include "bridge/engineforwarder.h"
#include "bridge/qtbridge.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"
#include "tests/bridge/control/threadnotingtool.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/tempfolder.h"
#include "tests/support/toolfixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using control::test::ThreadNotingTool;

// Joins a real engine to a controller through EngineForwarder. The test's thread acts as the main
// thread, so exports finish only while exported() keeps processing events.
class ExportOnEngineTest : public zp::test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        engine().bridge = std::make_shared<zp::QtBridge>();
        engine().resourcePath = MORVEL_RESOURCE_DIR;  // the extrude arrow's meshes
        // A new manager pointed at the temporary folder keeps the test's projects out of any other
        // library.
        engine().projectManager = zp::ProjectManager{};
        engine().projectManager.setProjectsFolder(root.path.string());
        openNewProject();
    }
    // Called by SetUp and again for each row of the format test, so it first closes a project that
    // is still open. Its ASSERT leaves only this function; a caller that must stop has to check
    // for fatal failures itself.
    void openNewProject() {
        if (engine().database->perform([](std::shared_ptr<zp::Database> const& d) { return d->doc() != nullptr; }))
            engine().closeProject();
        const std::string folder = engine().createNewProject("Bracket");
        bool opened = false;
        // Loading runs on a second thread and the interface step on the calling one. The join
        // comes before opened is read, so a plain bool is enough.
        std::thread worker([&] { opened = engine().openProjectStep1LoadFromDB(folder); });
        worker.join();
        ASSERT_TRUE(opened);
        engine().openProjectStep2UpdateUI();
        zp::drainMainQueue();
        control->setIsProjectPickerPresented(false);
        control->setCurrentProject(ZephanControl::projectFromFolder(QString::fromStdString(folder)));
    }
    // The exported file is removed while the controller still knows it, and the controller goes
    // before the base fixture is torn down.
    void TearDown() override {
        if (auto const& exported = control->exportableProject()) exported->removeFile();
        engine().closeProject();
        control.reset();
        ToolFixture::TearDown();
    }
    // Runs the export as the export sheet does, resizing the window until it is over.
    std::string exported(QString const& extension, ZephanControl::ExportStep step) {
        control->runExport("Exporting", extension, std::move(step));
        QElapsedTimer clock;
        clock.start();
        for (int turn = 0; control->longOperationModal() && clock.elapsed() < 60000; ++turn) {
            // The width runs from 800 to 849 and starts again, so each turn brings a new size:
            // turn 49 gives 849, turn 50 gives 800.
            calls.setViewPort({float(800 + turn % 50), 600});
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        EXPECT_FALSE(control->filesErrorMessage());
        auto const& project = control->exportableProject();
        // An export that leaves no project gives an empty string, which callers must check before
        // they open the path.
        return project ? project->fileURL.toStdString() : std::string();
    }

    zp::test::TempFolder root;
    // Declared before control, which is built on it, so it is also destroyed after control.
    EngineForwarder calls;
    std::unique_ptr<ZephanControl> control = std::make_unique<ZephanControl>(calls);
};

// A file that cannot be opened gives an empty string, which the size check in the STL row catches.
std::string bytesOf(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST_F(ExportOnEngineTest, AToolOpenDuringAnExportIsEndedOnTheMainThread) {
    // Gives the export a body to write.
    addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    auto tool = std::make_shared<ThreadNotingTool>(std::this_thread::get_id());
    engine().startNewInputmanger(tool, zp::input_mode::Extrude);
    const std::string path =
        exported("step", [this](QString const& p) { return control->exportStep(p, zp::ExportOptions::Step{}); });
    EXPECT_FALSE(path.empty());
    EXPECT_EQ(tool->callsOffTheMainThread(), 0);
    // Needed beside the count above, which would also be zero if the export had left the tool
    // alone.
    EXPECT_TRUE(tool->finished);
    EXPECT_EQ(engine().inputMode, zp::input_mode::Default);
}

TEST_F(ExportOnEngineTest, APendingPreviewIsInTheFileOfEveryFormat) {
    struct Row {
        const char* name;
        QString extension;
        ZephanControl::ExportStep step;
        std::function<void(std::string const& path)> check;
    };
    const Row rows[] = {
        {"project archive", "mvl", [this](QString const& p) { return control->exportNativeProject(p); },
         [](std::string const& path) {
             // Unpacked as the next import would.
             zp::test::TempFolder elsewhere;
             zp::ProjectManager library;
             library.setProjectsFolder(elsewhere.path.string());
             auto copy = library.importProject(path);
             ASSERT_TRUE(copy);
             zp::test::SqliteFile file(fs::path(copy->path) / "database");
             EXPECT_EQ(file.value("SELECT count(*) FROM geometry WHERE json_extract(data, '$._type') = 'pbel';"), "1");
         }},
        {"STL", "stl",
         [this](QString const& p) {
             zp::ExportOptions::STL options;
             // The check reads fixed byte offsets, which only the binary form has.
             options.binaryFormat = true;
             return control->exportStl(p, options);
         },
         [](std::string const& path) {
             const std::string bytes = bytesOf(path);
             // Binary STL starts with an 80-byte header and a 4-byte triangle count, 84 bytes
             // before the first triangle.
             ASSERT_GE(bytes.size(), 84u);
             uint32_t triangles = 0;
             std::memcpy(&triangles, bytes.data() + 80, 4);
             // A box has six faces of two triangles each, hence 12.
             EXPECT_EQ(triangles, 12u) << "the box the commit makes";
         }},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(openNewProject());
        auto sketch = addRectangleAndCircleSketch(0, {0, 0}, {0.02, 0.01}, {0.1, 0.1}, 0.004);
        // Only the rectangle is selected, so the extrusion is a plain box; the circle would add
        // more triangles.
        engine().selection->select(sketch.rectangle, false);
        engine().setInputModeAndSubMode(zp::input_mode::Extrude, zp::input_submode::ExtrudeAutomatic);
        zp::drainMainQueue();
        engine().setValueToUniqueInput(7, 0.01);
        zp::drainMainQueue();
        // The tool must still be open here, or the export would have no pending preview to commit.
        ASSERT_EQ(engine().inputMode, zp::input_mode::Extrude);

        const std::string path = exported(row.extension, row.step);
        ASSERT_FALSE(path.empty());
        row.check(path);
        EXPECT_EQ(engine().inputMode, zp::input_mode::Default);
        EXPECT_EQ(engine().undoManager->doneCount(), 1u) << "the commit, once";
        control->exportableProject()->removeFile();
        // Cleared so that the next row cannot take this row's path for its own.
        control->setExportableProject(std::nullopt);
    }
}

}  // namespace
