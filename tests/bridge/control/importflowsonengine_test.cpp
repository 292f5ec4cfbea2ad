// The controller's model-file import on the real engine and kernel: while the file is
// read on the worker, the window goes on resizing and changing its colours on the
// main thread, and the active tool is touched by the main thread alone.
#include "bridge/control/zephancontrol.h"
#include "bridge/engineforwarder.h"
#include "bridge/qtbridge.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "tests/bridge/control/threadnotingtool.h"
#include "tests/support/tempfolder.h"
#include "tests/support/toolfixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

using control::test::ThreadNotingTool;

class ImportOnEngineTest : public zp::test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        engine().bridge = std::make_shared<zp::QtBridge>();
    }
    void TearDown() override {
        // Members are destroyed only after TearDown returns, so the control is released here,
        // ahead of the base fixture's own teardown.
        control.reset();
        ToolFixture::TearDown();
    }
    // Counts inside the callback given to perform; an element that is not a ParasolidBodyElement
    // fails the cast and adds 0.
    size_t bodies() {
        return engine().database->perform([](std::shared_ptr<zp::Database> const& document) {
            size_t n = 0;
            for (auto const& e : document->elements) n += std::dynamic_pointer_cast<zp::ParasolidBodyElement>(e) ? 1 : 0;
            return n;
        });
    }

    EngineForwarder calls;
    // Must stay declared after calls: members are initialised in declaration order, and this
    // initialiser uses it.
    std::unique_ptr<ZephanControl> control = std::make_unique<ZephanControl>(calls);
    zp::test::TempFolder folder;
};

TEST_F(ImportOnEngineTest, AResizeAndASchemeChangeDuringAStepImportLeaveTheToolToTheMainThread) {
    // This box stays in the document after the export, so importing its own file brings the count
    // to two.
    addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    const auto path = (folder.path / "box.step").string();
    ASSERT_FALSE(calls.exportFile(path, zp::ExportOptions::Step{}));

    auto tool = std::make_shared<ThreadNotingTool>(std::this_thread::get_id());
    engine().startNewInputmanger(tool, zp::input_mode::Extrude);
    control->setIsProjectPickerPresented(false);

    bool done = false;
    control->importFile(QString::fromStdString(path), [&] { done = true; });
    auto configuration = calls.configuration();
    QElapsedTimer clock;
    clock.start();
    // The 60 s limit turns an import that never reports back into a failed assertion instead of a
    // hang.
    for (int turn = 0; !done && clock.elapsed() < 60000; ++turn) {
        // Each turn differs from the last: the width runs from 800 to 849 and, at turn 50, returns
        // to 800, while gridMode alternates between 0 and 1.
        calls.setViewPort({float(800 + turn % 50), 600});
        configuration.gridMode = turn % 2;
        calls.setConfiguration(configuration);
        // Handles events posted to this thread, which would otherwise wait while the loop spins.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(tool->callsOffTheMainThread(), 0);
    EXPECT_TRUE(tool->finished) << "the tool was ended before the file was read";
    EXPECT_EQ(engine().inputMode, zp::input_mode::Default);
    EXPECT_EQ(bodies(), 2u);
    EXPECT_FALSE(control->filesErrorMessage());
}

}  // namespace
