// The road from project to project with a tool open, through the controller on the
// real engine and kernel: every tool the window reaches, left just activated, with a
// selection and with a preview pending; back to the browser; then the same project,
// another closed one and a new one. No step hangs (each runs under a watchdog),
// nothing of the first project shows in the next, and the first project's file holds
// what confirming the tool before leaving would have stored.
#include "bridge/control/commandtable.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/engineforwarder.h"
#include "bridge/qtbridge.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/sketchelement.h"
#include "engine/undomanager.h"
#include "kernel/pk.h"
#include "tests/support/capturedoutput.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/watchdog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using zp::test::withinDeadline;
using Rows = std::vector<std::vector<std::string>>;

constexpr auto kStepDeadline = 10s;

// The turns of the main loop a person waits for; false when the condition never came.
bool settleUntil(std::function<bool()> const& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 8000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QApplication::processEvents();
    return true;
}

// One turn of the main loop: what was posted so far runs.
void turn() { QApplication::processEvents(); }

zp::Engine& engine() { return zp::Engine::shared(); }

std::vector<int> partitionBodies() {
    int n = 0, *bodies = nullptr;
    EXPECT_EQ(PK_PARTITION_ask_bodies(engine().parasolid.partition, &n, &bodies), 0);
    std::vector<int> tags(bodies, bodies + n);
    PK_MEMORY_free(bodies);
    std::sort(tags.begin(), tags.end());
    return tags;
}

std::vector<int> documentBodies() {
    return engine().database->perform([](std::shared_ptr<zp::Database> const& document) {
        std::vector<int> tags;
        for (auto const& element : document->elements)
            if (auto body = std::dynamic_pointer_cast<zp::ParasolidBodyElement>(element)) tags.push_back(body->bodyTag);
        std::sort(tags.begin(), tags.end());
        return tags;
    });
}

// What a person sees of the open project, and what the engine holds for it.
std::string describe(ZephanControl const& control) {
    std::ostringstream out;
    auto text = [](std::optional<QString> const& t) {
        return t ? "\"" + t->toStdString() + "\"" : std::string("none");
    };
    auto const& s = control.currentSelection();
    auto const& panel = control.inputPanelDefinition();
    out << "mode " << control.mode() << "/" << control.subMode() << "; selection " << s.sketchGeometries << s.contours
        << s.edges << s.bodies << s.faces << s.axis << s.planes << s.meshes << s.meshFacet << " ids "
        << control.activeSelectedIds().size() << " info " << (control.geometryInfo() ? "shown" : "none")
        << "; panel fields " << (panel ? panel->fields().size() : 0) << " options "
        << control.optionIconsToogle().size() << " active " << control.optionIconActive().size() << " keypad "
        << control.showKeyPadInputId().has_value()
        << " colour " << control.isColorPickerPresented() << " sketch " << control.activeSketchId().toStorageKey()
        << "; messages " << text(control.uiErrorMessage()) << " " << text(control.uiMessage()) << " "
        << text(control.uiTitle()) << "; history " << engine().undoManager->size() << "; bodies "
        << documentBodies().size();
    return out.str();
}

Rows storedRows(QString const& folder) {
    zp::test::SqliteFile file(std::filesystem::path(folder.toStdString()) / "database");
    return file.rows("SELECT id, data FROM geometry ORDER BY id;");
}

// A tool as the window starts it, and what a person does in it.
struct Row {
    ZPCommandKey command;
    bool pickContour;  // else the top face of the first block
    // A second pick some tools need for a preview: the second block, or the rectangle's side.
    std::optional<zp::double2> secondPick;
};

constexpr zp::double2 kFirstBlock{0.005, 0.005}, kSecondBlock{0.025, 0.025}, kRectangleSide{0.06, 0.005};

void PrintTo(Row const& row, std::ostream* out) { *out << commandKeyName(row.command).toStdString(); }

enum class State { activated, selection, preview };

class ProjectSwitchingTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        ASSERT_TRUE(documents.isValid());
        forwarder.loadLocalization("en_US", MORVEL_SOURCE_RESOURCE_DIR "/zephan.xcstrings");
        forwarder.setResourcePaths(MORVEL_BUILD_RESOURCE_DIR, MORVEL_BUILD_RESOURCE_DIR "/schema");
        forwarder.setDocumentsFolder(documents.path().toStdString());
        forwarder.installBridge(std::make_shared<zp::QtBridge>());
        forwarder.startEngine();

        // The project every road starts from, and another one closed before.
        workshop = makeProject("Workshop", [&] {
            addBlock(0, 0);
            addBlock(0.01, 0.01);  // overlapping the first, for the booleans
            addRectangleSketch();
        });
        other = makeProject("Other", [&] { addBlock(0, 0.05); });
        open(other);
        otherAsOpened = describe(control);
        back();
        newProject();
        newAsOpened = describe(control);
        back();
    }
    void TearDown() override { forwarder.resetBridge(); }

    // --- project steps, as the window runs them, each under the watchdog -------------------
    void open(QString const& folder) {
        withinDeadline("opening " + folder.toStdString(), [&] {
            control.openProject(ZephanControl::projectFromFolder(folder));
            ASSERT_TRUE(settleUntil([&] { return !control.longOperationRunning(); }));
            ASSERT_FALSE(control.isProjectPickerPresented()) << "not opened";
        }, kStepDeadline);
        waitForElementList();
    }
    void back() {
        withinDeadline("going back to the browser", [&] {
            control.closeCurrentProject();
            turn();
        }, kStepDeadline);
    }
    void newProject() {
        withinDeadline("a new project", [&] {
            control.newProject();
            ASSERT_TRUE(settleUntil(
                [&] { return !control.isProjectPickerPresented() && !control.longOperationRunning(); }));
        }, kStepDeadline);
        waitForElementList();
    }
    void waitForElementList() {
        settleUntil([&] {
            return engine().database->perform([&](std::shared_ptr<zp::Database> const& document) {
                return qsizetype(document->elements.size()) == control.elementsDescriptions().size();
            });
        });
    }
    QString makeProject(std::string const& name, std::function<void()> const& fill) {
        const QString folder = QString::fromStdString(engine().createNewProject(name));
        EXPECT_FALSE(folder.isEmpty());
        open(folder);
        fill();
        back();
        return folder;
    }
    // A copy of the workshop as a project of its own.
    QString freshWorkshop() {
        const QString folder = QString::fromStdString(engine().createNewProject("Workshop"));
        QFile::remove(folder + "/database");
        EXPECT_TRUE(QFile::copy(workshop + "/database", folder + "/database"));
        return folder;
    }

    // --- the model ---------------------------------------------------------------------------
    static void append(std::shared_ptr<zp::Element> const& element) {
        element->visibility = zp::Element::Visible;
        element->generateVertexBuffers(false);
        engine().database->perform([&](std::shared_ptr<zp::Database> const& document) {
            document->append(element);
            document->rebuildGPUVertexBuffer();
        });
    }
    // A 20 mm block standing on the XY plane.
    static void addBlock(double x, double y) {
        const double corner[3] = {x, y, 0}, size[3] = {0.02, 0.02, 0.02};
        int body = 0;
        ASSERT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        append(std::make_shared<zp::ParasolidBodyElement>(body));
    }
    // A 20 x 10 mm rectangle on the XY plane, apart from the blocks.
    static void addRectangleSketch() {
        auto sketch = zp::makeSketchElement(std::make_shared<zp::Workplane>(
            zp::Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1})));
        const zp::double2 corners[] = {{0.06, 0}, {0.08, 0}, {0.08, 0.01}, {0.06, 0.01}};
        for (int i = 0; i < 4; ++i)
            sketch->addGeometry(sketch->assignId(std::make_shared<zp::Segment2D>(corners[i], corners[(i + 1) % 4])));
        append(sketch);
    }

    // --- input ------------------------------------------------------------------------------------
    // A touch coming straight down onto the XY plane: picked at once, as a finger would.
    void touchAt(double x, double y) {
        zp::float4x4 camera = zp::float4x4::identity();
        camera[2].z = -0.01f;  // looking down -z
        forwarder.setProjectionViewModelMatrix(camera, zp::float4x4::identity(), zp::float4x4::identity());
        forwarder.pointerClick(zp::TouchEvent::Source::Touch, {float(x), float(y), 1.0f}, {0, 0, -1}, 0, 1e-4f);
        turn();
    }
    // The tool of the row in the given state.
    void enter(Row const& row, State state) {
        if (state != State::activated) {
            if (row.pickContour)
                touchAt(0.07, 0.005);
            else
                touchAt(kFirstBlock.x, kFirstBlock.y);
            ASSERT_TRUE(control.activeSelectedIds().size() > 0) << "nothing was selected";
        }
        const ZPCommand command = ZPCommand::command(row.command);
        command.execute(control);
        settleUntil([&] { return control.mode() == *command.inputMode; });
        ASSERT_EQ(control.mode(), *command.inputMode) << "the tool did not start";
        if (state != State::preview) return;
        if (row.secondPick) {
            touchAt(row.secondPick->x, row.secondPick->y);
            ASSERT_EQ(control.mode(), *command.inputMode) << "the second pick ended the tool";
        }
        auto const& panel = control.inputPanelDefinition();
        if (!panel || panel->fields().empty()) return;  // the selection itself previews
        forwarder.setValueToUniqueInput(panel->fields().front()->uniqueInputID(), 0.005);
        turn();
        ASSERT_EQ(control.mode(), *command.inputMode) << "the value ended the tool";
    }

    void walk(Row const& row, State state) {
        // What confirming the tool before going back stores.
        const QString confirmed = freshWorkshop();
        open(confirmed);
        ASSERT_NO_FATAL_FAILURE(enter(row, state));
        forwarder.confirm();
        settleUntil([] { return engine().undoManager->doneCount() == engine().undoManager->size(); });
        back();
        const Rows expected = storedRows(confirmed);

        const QString left = freshWorkshop();
        open(left);
        ASSERT_NO_FATAL_FAILURE(enter(row, state));
        back();
        EXPECT_EQ(storedRows(left), expected) << "the project did not keep what confirming would have stored";

        open(left);
        EXPECT_EQ(partitionBodies(), documentBodies());
        EXPECT_EQ(engine().undoManager->size(), 0u);
        EXPECT_EQ(control.currentSelection(), zp::InputCurrentSelection{});
        EXPECT_FALSE(control.uiErrorMessage());
        back();

        open(other);
        EXPECT_EQ(describe(control), otherAsOpened);
        EXPECT_EQ(partitionBodies(), documentBodies());
        back();

        newProject();
        EXPECT_EQ(describe(control), newAsOpened);
        EXPECT_TRUE(partitionBodies().empty());
        back();
    }

    QTemporaryDir documents;
    EngineForwarder forwarder;
    ZephanControl control{forwarder};
    QString workshop, other;
    std::string otherAsOpened, newAsOpened;
};

TEST_P(ProjectSwitchingTest, LeavingWithTheToolOpenKeepsProjectsApart) {
    const Row row = GetParam();
    std::string printed;
    {
        zp::test::CapturedOutput output;
        for (State state : {State::activated, State::selection, State::preview}) {
            SCOPED_TRACE("state " + std::to_string(int(state)));
            walk(row, state);
            if (HasFatalFailure()) break;
        }
        printed = output.text();
    }
    EXPECT_EQ(printed.find("not_a_tag"), std::string::npos);
    if (HasFailure()) std::printf("%s", printed.c_str());  // the failures, and what the engine said
}

// Every tool a toolbar, menu or shortcut starts, and the default tool's own selection.
std::vector<Row> tools() {
    std::vector<Row> rows;
    std::set<std::pair<zp::InputMode, zp::InputSubmode>> seen;
    for (int k = 0; k < commandKeyCount; ++k) {
        const auto key = ZPCommandKey(k);
        if (!ZPCommand::hasRow(key)) continue;
        const ZPCommand command = ZPCommand::command(key);
        if (!command.inputMode) continue;
        if (!seen.insert({*command.inputMode, command.inputSubMode.value_or(-1)}).second) continue;
        using namespace zp::input_mode;
        const zp::InputMode mode = *command.inputMode;
        const bool contour = mode == Extrude || mode == Revolve;
        std::optional<zp::double2> second;
        if (mode == BodyBoolean || mode == Mirror || mode == AlignFace || mode == TaperFace)
            second = kSecondBlock;
        if (mode == Revolve || mode == RotatePlane || mode == PlaneAtAngle) second = kRectangleSide;
        rows.push_back(Row{key, contour, second});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryTool, ProjectSwitchingTest, ::testing::ValuesIn(tools()),
                         [](::testing::TestParamInfo<Row> const& info) {
                             return commandKeyName(info.param.command).toStdString();
                         });

}  // namespace
