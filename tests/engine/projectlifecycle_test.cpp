/*
 * Runs whole project sessions on the engine, with a real projects folder and real SQLite files:
 * create, open, edit, close, reopen, rename, import, export and discard. An open has two steps
 * that must run in order: openProjectStep1LoadFromDB loads the rows on a worker thread, then
 * openProjectStep2UpdateUI brings up the interface and leaves further work on the main queue,
 * which a test has to drain. Results are observed in the document in memory, in the calls the
 * bridge recorded and in the files themselves. Rows of earlier sessions are put in place with
 * storeElements before an open, and damage is done directly to the files.
 */
#include "engine/atomicdatabase.h"
#include "engine/elementdocument.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/jsondocument.h"
#include "engine/parasolid/meshelement.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sqlitedatabase.h"
#include "engine/undomanager.h"
#include "tests/support/debuglog.h"
#include "tests/support/enginefixture.h"
#include "tests/support/fakekernel.h"
#include "tests/support/faultyvfs.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <tuple>

using namespace zp;
using zp::test::SqliteFile;
using zp::test::TempFolder;
using zp::test::fileBytes;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A kernel whose mesh reader finds three solids in any file.
class MeshReadingKernel : public test::FakeKernel {
public:
    // Ignores its arguments, so even a path that does not exist imports. Three solids of one
    // triangle each, at heights 0, 1 and 2, give the import something to number.
    MeshFileSolids readMeshFileSolids(std::string const&, UnitLength, std::string const&) override {
        MeshFileSolids read;
        for (float z : {0.0f, 1.0f, 2.0f})
            read.solids.push_back({{{float3{0, 0, z}, float3{1, 0, z}, float3{0, 1, z}}}});
        return read;
    }
};

// Gives each camera matrix a value that can be told from the others by s. Because of the fourth
// column the result differs from the identity for any s, and the identity would count as no
// camera.
float4x4 scaled(float s) {
    float4x4 m = float4x4::identity();
    m.columns[0].x = s;
    m.columns[3] = {1, 2, s, 1};
    return m;
}

// Points the engine at a projects folder of the test's own and at a fake kernel, and puts both
// back in order afterwards. The helpers wrap the two steps of an open and write stored rows
// without an engine session.
class ProjectLifecycleTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Manager, matrices and the element counter belong to the engine and not to a test, so
        // they are set afresh here. Otherwise the projects and numbers of one test would show in
        // the next.
        engine().projectManager = ProjectManager{};
        engine().projectManager.setProjectsFolder(root.path.string());
        engine().startEngine();
        engine().kernel = kernel;
        engine().projectionMatrix = engine().viewMatrix = engine().modelMatrix = float4x4::identity();
        // The counter holds the last number given out, so after 0 the first new element gets
        // number 1.
        Element::_nextElementId = 0;
    }
    void TearDown() override {
        engine().startEngine();  // lets go of the store before its folder goes
        // Takes the fake mesh reader out of the engine again, so it does not serve tests outside
        // this fixture.
        engine().kernel = std::make_shared<KernelServices>();
        EngineFixture::TearDown();
    }

    // The interface runs the first step in a background task and waits for it.
    bool openOnWorker(std::string const& id) {
        // join waits for the worker and also orders its writes before whatever the test reads
        // next, so opened and the loaded document need no further lock.
        bool opened = false;
        std::thread worker([&] { opened = engine().openProjectStep1LoadFromDB(id); });
        worker.join();
        return opened;
    }
    // Stops after the first step if that failed, as the interface must not be brought up for a
    // project that did not load. The queue is drained because some of the open's work, such as
    // filling sketches, runs on later turns.
    bool open(std::string const& id) {
        if (!openOnWorker(id)) return false;
        engine().openProjectStep2UpdateUI();
        drainMainQueue();
        return true;
    }
    std::shared_ptr<Database> document() { return engine().database->database; }
    // Changes to the document go through perform, while document() above reaches past it and is
    // meant for looking.
    template <class Work> auto withDocument(Work&& work) { return engine().database->perform(work); }
    // Writes element rows into a project's file the way an earlier session would have.
    void storeElements(std::string const& folder, std::vector<std::shared_ptr<Element>> const& elements) {
        // A project with nothing but its path is enough to open the store. The store is closed
        // again before the helper returns, so the engine later opens the file as one left by a
        // finished session.
        auto project = std::make_shared<Project>();
        project->path = folder;
        SqliteDatabase store;
        store.openProject(project);
        for (auto const& e : elements) store.append(e);
        store.closeProject(false);
    }
    // A sketch on the xy plane whose number is replaced after creation. The number becomes the
    // middle part of its row key: sketch 4 is stored as "7:4:0". It has no curves until a test
    // adds them.
    std::shared_ptr<SketchElement> sketchNumbered(uint32_t elementId) {
        auto sketch = makeSketchElement(std::make_shared<Workplane>(double3{0, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0}));
        sketch->zephanId.elementId = elementId;
        sketch->setName("Sketch " + std::to_string(elementId));
        return sketch;
    }

    TempFolder root;
    std::shared_ptr<MeshReadingKernel> kernel = std::make_shared<MeshReadingKernel>();
};

TEST_F(ProjectLifecycleTest, NewProjectOpensOnAWorkerWithADefaultSketchAndCloseRemovesItUntouched) {
    const std::string path = engine().createNewProject("");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), root.path / "documents");

    ASSERT_TRUE(openOnWorker(path));
    // The first step merely loads, and a new project has no rows. The default sketch appears with
    // the second step.
    EXPECT_TRUE(document()->elements.empty());
    engine().openProjectStep2UpdateUI();
    drainMainQueue();

    EXPECT_EQ(engine().inputMode, input_mode::Sketch);
    // The bridge records the mode as a number. The last call is taken, since the open may have set
    // other modes before it.
    EXPECT_EQ(bridge->callsStartingWith("setInputMode ").back(), "setInputMode 1");
    EXPECT_EQ(bridge->callsStartingWith("setDefaultView").size(), 1u);  // no saved view yet
    ASSERT_EQ(document()->elements.size(), 1u);
    auto sketch = std::dynamic_pointer_cast<SketchElement>(document()->elements[0]);
    ASSERT_TRUE(sketch);
    EXPECT_EQ(sketch->name(), "Sketch 1");
    EXPECT_NEAR(sketch->workplane->normal.z, 1.0, 1e-12);
    EXPECT_EQ(engine().thumbnailPath(), (fs::path(path) / "thumbnail.png").string());
    {
        // The default sketch is in the file as soon as the open is done, without waiting for a
        // close. The inner block ends this second look at the file before the engine works on it
        // again.
        SqliteFile file(fs::path(path) / "database");
        EXPECT_EQ(file.value("SELECT count(*) FROM geometry;"), "1");
    }
    // The default sketch is not part of the history: undo leaves it.
    engine().undoManager->undo();
    drainMainQueue();
    EXPECT_EQ(document()->elements.size(), 1u);

    // An untitled project with one empty sketch and no edit counts as unused, so closing it
    // deletes the whole folder.
    engine().closeProject();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(document()->elements.empty());
    EXPECT_FALSE(document()->doc());
}

TEST_F(ProjectLifecycleTest, CloseWritesViewAndUnitsAndTheNextOpenRestoresThem) {
    const std::string path = engine().createNewProject("Bracket");
    ASSERT_TRUE(open(path));
    // Three different factors, so that a view stored or restored with two matrices exchanged would
    // be noticed below.
    engine().setProjectionViewModelMatrix(scaled(2), scaled(3), scaled(4));
    engine().configuration.units = {UnitLength::Inch, UnitAngle::Radian};
    engine().closeProject();
    ASSERT_TRUE(fs::exists(path));  // named, so kept although it holds only an empty sketch
    {
        SqliteFile file(fs::path(path) / "database");
        auto units = json::parse(file.value("SELECT data FROM property WHERE id = 'project_configuration';"));
        EXPECT_EQ(units.at("_type"), "dbpropconf");
        // Units are stored as numbers: the inch set above comes out as 4 and the radian as 2.
        EXPECT_EQ(units.at("units").at("length"), 4);
        EXPECT_EQ(units.at("units").at("degree"), 2);
        auto view = json::parse(file.value("SELECT data FROM property WHERE id = 'propertyCurrentView';"));
        EXPECT_EQ(view.at("_type"), "dbpropview");
    }

    // Back to the default units, so the inches found after the next open can only have come from
    // the file.
    engine().configuration.units = {};
    bridge->clear();
    ASSERT_TRUE(open(path));
    EXPECT_EQ(engine().configuration.units, (UnitsConfiguration{UnitLength::Inch, UnitAngle::Radian}));
    // The grid has to follow the restored units too; setting the configuration alone would leave
    // it at the step of the old ones.
    EXPECT_DOUBLE_EQ(engine().grid.baseStep, 0.00127);
    // The stored view is put in place with one call and no default view before it, so the user
    // does not see the camera jump.
    EXPECT_EQ(bridge->callsStartingWith("setProjectionMatrix"), std::vector<std::string>{"setProjectionMatrix at once"});
    EXPECT_TRUE(bridge->callsStartingWith("setDefaultView").empty());
    EXPECT_EQ(bridge->lastProjection, scaled(2));
    EXPECT_EQ(bridge->lastView, scaled(3));
    EXPECT_EQ(bridge->lastModel, scaled(4));
    EXPECT_EQ(document()->elements.size(), 1u);  // the stored sketch, no second default one
    EXPECT_EQ(engine().inputMode, input_mode::Sketch);
}

TEST_F(ProjectLifecycleTest, UnreadableUnitsChangeNothingAndAnUnreadableViewGivesTheDefaultView) {
    const std::string path = engine().createNewProject("Bracket");
    ASSERT_TRUE(open(path));
    engine().closeProject();
    {
        SqliteFile file(fs::path(path) / "database");
        file.exec("UPDATE property SET data = 'not json' WHERE id = 'propertyCurrentView';");
        // This is valid JSON of the right type, but its length number 9 is not accepted as a unit.
        // It tests the range check, where the row above tests the parser.
        file.exec(R"(UPDATE property SET data = '{"_type":"dbpropconf","units":{"length":9,"degree":1}}')"
                  " WHERE id = 'project_configuration';");
    }
    // Units that do not read leave the engine's current ones alone, so the centimetre set here,
    // before the open, has to be there afterwards.
    engine().setUnit({UnitLength::Centimeter, UnitAngle::Degree});
    bridge->clear();
    ASSERT_TRUE(open(path));
    EXPECT_EQ(bridge->callsStartingWith("setDefaultView").size(), 1u);
    EXPECT_EQ(engine().configuration.units.length, UnitLength::Centimeter);
}

// An engine without a window has no camera (its matrices stay the identity): closing
// there keeps the view the project had instead of storing one that shows nothing.
TEST_F(ProjectLifecycleTest, ClosingWithoutACameraKeepsTheStoredView) {
    const std::string path = engine().createNewProject("Bracket");
    ASSERT_TRUE(open(path));
    engine().setProjectionViewModelMatrix(scaled(2), scaled(3), scaled(4));
    engine().closeProject();
    // Opens the file anew for each call and closes it on return, so it sees what the last close
    // wrote and holds nothing while the engine has the project open.
    auto storedView = [&] {
        SqliteFile file(fs::path(path) / "database");
        return file.value("SELECT data FROM property WHERE id = 'propertyCurrentView';");
    };
    const std::string kept = storedView();
    // Both the identity and a value-initialised matrix count as no camera. In each round the
    // project opens with its stored view, loses its camera and is closed, and the stored text must
    // stay the same to the byte.
    for (float4x4 none : {float4x4::identity(), float4x4{}}) {
        ASSERT_TRUE(open(path));
        engine().setProjectionViewModelMatrix(none, none, none);
        engine().closeProject();
        EXPECT_EQ(storedView(), kept);
    }
    // A project that had no view before gets no row at all, so its next open falls back on the
    // default view.
    const std::string fresh = engine().createNewProject("Fresh");
    ASSERT_TRUE(open(fresh));
    engine().setProjectionViewModelMatrix(float4x4::identity(), float4x4::identity(), float4x4::identity());
    engine().closeProject();
    SqliteFile file(fs::path(fresh) / "database");
    EXPECT_EQ(file.value("SELECT count(*) FROM property WHERE id = 'propertyCurrentView';"), "0");
}

TEST_F(ProjectLifecycleTest, AnyTraceOfUseKeepsAnUntitledProjectOnClose) {
    // beforeOpen changes the files on disk and whileOpen works through the engine. Either may be
    // empty, and calling an empty std::function throws, so the loop tests both first.
    struct Case {
        char const* name;
        std::function<void(std::string const& path)> beforeOpen;
        std::function<void()> whileOpen;
    };
    const std::vector<Case> cases{
        {"renamed", {}, [&] { engine().renameCurrentProject("Mine"); }},
        {"a second element", {},
         [&] {
             withDocument([](std::shared_ptr<Database> const& d) {
                 d->append(MeshElement::makeMeshElementFromTriangle({}));
             });
         }},
        {"a curve in the sketch", {},
         [&] {
             withDocument([](std::shared_ptr<Database> const& d) {
                 auto sketch = std::static_pointer_cast<SketchElement>(d->elements.front());
                 auto segment = std::make_shared<Segment2D>(double2{0, 0}, double2{1, 0});
                 // The curve's id repeats the element number of its sketch, followed by a number
                 // that counts within the sketch.
                 segment->zephanId = {ZephanId::Type::SketchGeometry, sketch->zephanId.elementId, 1};
                 sketch->addGeometry(segment);
                 d->update(sketch);
             });
         }},
        // The list shows only the sketch, but the file holds a row this build cannot read.
        {"a row that did not read",
         [&](std::string const& path) {
             storeElements(path, {sketchNumbered(1)});
             // The SqliteFile is a temporary and is gone at the end of the statement, so the
             // engine finds the file free when it opens the project.
             SqliteFile(fs::path(path) / "database").insert("6:2:0", R"({"_type":"pbel","data":"AAAA"})");
         },
         {}},
        {"no property.json", [&](std::string const& path) { fs::remove(fs::path(path) / "property.json"); }, {}},
        // A property file that does not read leaves the name empty, not "Untitled".
        {"unreadable property.json",
         [&](std::string const& path) {
             std::ofstream(fs::path(path) / "property.json") << "{\"name\":";
         },
         {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = engine().createNewProject("");
        if (c.beforeOpen) c.beforeOpen(path);
        ASSERT_TRUE(open(path));
        // Whatever was done on disk, the list shows one element, just as in an untouched project.
        // The close therefore cannot decide from the list alone whether to delete the folder.
        ASSERT_EQ(document()->elements.size(), 1u);
        if (c.whileOpen) c.whileOpen();
        engine().closeProject();
        // Looks for the database and not merely the folder, so a close that emptied the folder
        // would fail as well.
        EXPECT_TRUE(fs::exists(fs::path(path) / "database"));
    }
}

TEST_F(ProjectLifecycleTest, MalformedDefaultsDoNotStopCreatingAndOpening) {
    // Three ways for the file to name no current project: text that does not parse, an array where
    // an object belongs, and an id that is a number and not a string.
    for (char const* text : {"not json", "[1]", R"({"current_document_id":7})"}) {
        SCOPED_TRACE(text);
        std::ofstream(root.path / "defaults.json") << text;
        engine().projectManager.setProjectsFolder(root.path.string());
        const std::string path = engine().createNewProject("");
        ASSERT_TRUE(open(path));
        EXPECT_EQ(engine().inputMode, input_mode::Sketch);
        // json::parse throws on malformed text, so this line already shows that the damaged file
        // was replaced by a valid one.
        const auto defaults = json::parse(fileBytes(root.path / "defaults.json"));
        EXPECT_EQ(defaults.at("current_document_id"), fs::path(path).filename().string());
        engine().closeProject();
    }
}

TEST_F(ProjectLifecycleTest, ASketchWithCurvesOpensInTheDefaultTool) {
    const std::string path = engine().createNewProject("");
    auto sketch = sketchNumbered(1);
    auto segment = std::make_shared<Segment2D>(double2{0, 0}, double2{1, 0});
    // The number 4 is stored without 1 to 3. After loading, the next free number has to be 5, one
    // above the highest found; counting the curves would give 2 and later run into the 4.
    segment->zephanId = {ZephanId::Type::SketchGeometry, 1, 4};
    sketch->addGeometry(segment);
    storeElements(path, {sketch});
    ASSERT_TRUE(open(path));
    // The first empty sketch of a new project opens in the sketch tool. Here there is a curve
    // already, so the open leaves the user in the default tool.
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    ASSERT_EQ(document()->elements.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<SketchElement>(document()->elements[0])->nextTopologyId, 5u);
    engine().closeProject();
    // Untitled and still kept, because a sketch with a curve counts as used.
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(ProjectLifecycleTest, ElementNumbersContinueAboveEveryStoredRowReadOrNot) {
    const std::string path = engine().createNewProject("Numbers");
    // Stored out of order, so that neither the last row (4) nor the number of rows (3) gives the
    // right counter, which is the highest, 9.
    storeElements(path, {sketchNumbered(3), sketchNumbered(9), sketchNumbered(4)});
    ASSERT_TRUE(openOnWorker(path));
    EXPECT_EQ(document()->elements.size(), 3u);
    EXPECT_EQ(Element::_nextElementId, 9u);
    engine().closeProject();

    // A row this build cannot read (a body, an unknown type, no JSON) still holds its number.
    SqliteFile(fs::path(path) / "database").insert("6:12:0", "x");
    ASSERT_TRUE(openOnWorker(path));
    EXPECT_EQ(document()->elements.size(), 3u);
    // The data "x" cannot be parsed, so the 12 can only come from the row's key, "6:12:0".
    EXPECT_EQ(Element::_nextElementId, 12u);
    engine().openProjectStep2UpdateUI();
    auto sketch = std::make_shared<SketchElement>();
    // A new element takes the counter plus one. Had the unread row been ignored, numbering would
    // have gone on at 10 and reached 12 in time.
    EXPECT_EQ(sketch->zephanId.elementId, 13u);
    withDocument([&](std::shared_ptr<Database> const& d) { d->append(sketch); });
    SqliteFile file(fs::path(path) / "database");
    EXPECT_EQ(file.value("SELECT data FROM geometry WHERE id = '6:12:0';"), "x");
    // Three stored sketches, the unread row and the new sketch make five.
    EXPECT_EQ(file.value("SELECT count(*) FROM geometry;"), "5");
}

TEST_F(ProjectLifecycleTest, OpeningWhatIsNoUsableProjectFailsAndChangesNothing) {
    const std::string corrupt = engine().createNewProject("Corrupt");
    // 4096 bytes of one letter, which lack the header text an SQLite file starts with.
    std::ofstream(fs::path(corrupt) / "database", std::ios::binary) << std::string(4096, 'Z');
    const std::string directory = engine().createNewProject("Folder as database");
    fs::create_directory(fs::path(directory) / "database");
    // The name looks like a project's, but the folder lies outside documents and must not be
    // opened from there.
    fs::create_directories(root.path / "elsewhere" / "0123456789abcdef");

    const std::string good = engine().createNewProject("Good");
    ASSERT_TRUE(open(good));
    // A project is open before the failing attempts begin, so the loop can show that none of them
    // replaces it or moves the element counter.
    auto openDocument = engine().database;
    const auto counter = Element::_nextElementId;

    // In turn: an id that belongs to no project, the two unusable databases, a folder outside
    // documents, a path that climbs out of it, and an empty id.
    for (std::string id : {std::string("feedfacefeedface00"), corrupt, directory,
                           (root.path / "elsewhere" / "0123456789abcdef").string(), std::string("../documents"),
                           std::string()}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(openOnWorker(id));
        EXPECT_EQ(engine().database, openDocument);
        EXPECT_EQ(Element::_nextElementId, counter);
    }
    // A failed open must leave the file as found and not start a new database over it.
    EXPECT_EQ(fileBytes(fs::path(corrupt) / "database"), std::string(4096, 'Z'));
    EXPECT_EQ(document()->doc()->name, "Good");
    EXPECT_TRUE(document()->storage->isConnected());
}

// Opening is no edit: on a disk that takes no write it writes nothing and never says
// that changes could not be saved, whatever the project holds. Where it would write on
// its own (the sketch it starts in shown), it says that the folder cannot be written.
TEST_F(ProjectLifecycleTest, OpeningOnADiskThatTakesNoWriteSaysNothingOfLostChanges) {
    // Already shown and with a curve, so the open has nothing to change in it and no reason to
    // write.
    auto withCurve = sketchNumbered(1);
    withCurve->addGeometry(std::make_shared<Segment2D>(double2{0, 0}, double2{1, 0}));
    withCurve->visibility = Element::Visible;
    struct Row {
        // Serves as the project's name too, which is why the expected message below quotes it.
        const char* held;
        std::vector<std::shared_ptr<Element>> elements;
        bool writesOnItsOwn;
    };
    const Row rows[] = {{"a shown sketch with a curve", {withCurve}, false},
                        {"one empty sketch", {sketchNumbered(1)}, true},
                        {"nothing", {}, true}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.held);
        const std::string path = engine().createNewProject(row.held);
        storeElements(path, row.elements);
        // Taken after storeElements, when the rows are in the file. The faults begin later, so
        // preparing the project is not affected by them.
        const std::string before = fileBytes(fs::path(path) / "database");
        bridge->clear();
        {
            test::FaultyVfs vfs;
            // The very first write fails, so even a single small one made by the open would be
            // noticed.
            vfs.failAt(test::FaultyVfs::Operation::Write, 1, true);
            ASSERT_TRUE(open(path));
            EXPECT_TRUE(bridge->callsStartingWith("setUIErrorMessage \"Changes").empty());
            EXPECT_EQ(fileBytes(fs::path(path) / "database"), before);
            const std::string unwritable = "setUIErrorMessage \"\u201c" + std::string(row.held) +
                                           "\u201d cannot be saved: its folder cannot be written (" +
                                           std::make_error_code(std::errc::no_space_on_device).message() + ")\"";
            // Filters on the opening curly quote, with which the message naming the project
            // begins. An empty list means that this message was not shown.
            EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage \"\u201c"),
                      row.writesOnItsOwn ? std::vector<std::string>{unwritable} : std::vector<std::string>{});
            // The sketch that could not be written is the engine's own doing, so it must not count
            // as unsaved work.
            EXPECT_EQ(engine().whyChangesAreUnsaved(), std::nullopt) << "no change of the user's is lost";
            // Lets go of the store before vfs goes out of scope, because an SQLite connection goes
            // on using the VFS it was opened with.
            engine().startEngine();
        }
    }
}

// The message goes when the streak ends, with the file holding every change again.
TEST_F(ProjectLifecycleTest, FailedWritesShowOneMessagePerStreak) {
    const std::string path = engine().createNewProject("Bracket");
    ASSERT_TRUE(open(path));
    SqliteFile file(fs::path(path) / "database");
    // Removing the table through a second connection makes the engine's next writes of elements
    // fail, while the file stays a valid database.
    file.exec("DROP TABLE geometry;");
    bridge->clear();
    auto add = [&] {
        withDocument([](std::shared_ptr<Database> const& d) { d->append(MeshElement::makeMeshElementFromTriangle({})); });
    };
    // Two failures in a row, but one message: the second belongs to the same streak.
    add();
    add();
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage"),
              std::vector<std::string>{R"(setUIErrorMessage "Changes could not be saved")"});
    // With the table back, the next add writes its own row together with the two that were
    // waiting, which is why nothing is pending afterwards.
    file.exec("CREATE TABLE geometry (id TEXT PRIMARY KEY, data TEXT);");
    add();  // the streak ends
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage").back(), "setUIErrorMessage none");
    EXPECT_EQ(document()->storage->pendingWriteCount(), 0u);
    file.exec("DROP TABLE geometry;");
    add();
    // Three calls by now: the first message, its removal, and the message of the second streak. A
    // new streak is told again.
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage").size(), 3u);
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage").back(), R"(setUIErrorMessage "Changes could not be saved")");
    // Another message shown meanwhile is not the store's to take away.
    engine().setUiMessage("Something else");
    file.exec("CREATE TABLE geometry (id TEXT PRIMARY KEY, data TEXT);");
    add();
    // The write succeeded, but the message on screen is no longer the one about saving, so it
    // stays.
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage").back(), R"(setUIErrorMessage "Something else")");
}

// Rows that cannot be read are told once, by number, and left as they are; a row whose
// key and document disagree is mended to its key and the repair is told with it.
TEST_F(ProjectLifecycleTest, DamagedRowsAreToldOnceAndKeptAndMismatchedKeysRepaired) {
    const std::string path = engine().createNewProject("Damaged");
    storeElements(path, {sketchNumbered(3), sketchNumbered(4)});
    {
        SqliteFile file(fs::path(path) / "database");
        // The key now says 8 while the stored document still says 4. The key wins, so the element
        // is looked up as number 8 below.
        file.exec("UPDATE geometry SET id = '7:8:0' WHERE id = '7:4:0';");
        // Two rows with keys that name no element, one with a negative number and one with four
        // parts. The second holds a perfectly good sketch, so it is the key that makes it
        // unreadable.
        file.insert("7:-1:0", "{}");
        file.insert("1:2:3:4", file.value("SELECT data FROM geometry WHERE id = '7:3:0';"));
    }
    ASSERT_TRUE(open(path));
    // The repaired key and the two unreadable rows are told in a single message. The count of 2
    // leaves out the repaired row, since that one was read.
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage \"This"),
              std::vector<std::string>{R"(setUIErrorMessage "This project was damaged and has been repaired. )"
                                       R"(2 elements could not be read.")"});
    ASSERT_EQ(document()->elements.size(), 2u);
    auto moved = document()->findElementById(ZephanId(ZephanId::Type::Sketch, 8, 0));
    ASSERT_TRUE(moved);
    // An edit after the repair has to go to the row with the new key, which the file is checked
    // for after the close.
    engine().renameElement(moved->zephanId, "Edited");
    engine().closeProject();

    SqliteFile file(fs::path(path) / "database");
    EXPECT_EQ(file.value("SELECT data FROM geometry WHERE id = '7:-1:0';"), "{}");
    EXPECT_EQ(json::parse(file.value("SELECT data FROM geometry WHERE id = '7:8:0';"))["name"], "Edited");
    // The row has moved to its new key; a copy left under the old one would come back as a second
    // element.
    EXPECT_EQ(file.value("SELECT count(*) FROM geometry WHERE id = '7:4:0';"), "0");
    bridge->clear();
    ASSERT_TRUE(open(path));
    // The repair was written and is not mentioned again. The two unreadable rows were left in
    // place, so this open counts them anew.
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage \"2"),
              std::vector<std::string>{R"(setUIErrorMessage "2 elements could not be read.")"});
    EXPECT_EQ(document()->findElementById(ZephanId(ZephanId::Type::Sketch, 8, 0))->name(), "Edited");
}

// A file whose tables are damaged is refused like any unusable project, with the file
// as found kept beside it.
TEST_F(ProjectLifecycleTest, ADamagedTableIsRefusedAndKept) {
    const std::string path = engine().createNewProject("Broken");
    std::vector<std::shared_ptr<Element>> many;
    // Twenty sketches give the table a good many rows, so a refused open stands for real loss and
    // not for an empty table.
    for (uint32_t i = 1; i <= 20; ++i) many.push_back(sketchNumbered(i));
    storeElements(path, many);
    const auto database = fs::path(path) / "database";
    std::string bytes = fileBytes(database);
    std::size_t root;
    {
        SqliteFile file(database);
        // SQLite counts pages from 1, so page n starts at (n - 1) times the page size. Root page 2
        // in a file of 4096-byte pages begins at byte 4096.
        root = (std::stoul(file.value("SELECT rootpage FROM sqlite_master WHERE name = 'geometry';")) - 1) *
               std::stoul(file.value("PRAGMA page_size;"));
    }
    // The first byte of a table's page says what kind of page it is. SQLite knows 2, 5, 10 and 13,
    // so 7 makes the table unreadable while the file's header stays whole and the file still
    // opens.
    bytes[root] = char(0x07);
    std::ofstream(database, std::ios::binary) << bytes;
    const std::string good = engine().createNewProject("Good");
    ASSERT_TRUE(open(good));
    auto openDocument = engine().database;
    EXPECT_FALSE(openOnWorker(path));
    EXPECT_EQ(engine().database, openDocument);
    // The original stays as it was to the byte, and the copy beside it, with ".damaged" added to
    // the name, holds the same.
    EXPECT_EQ(fileBytes(database), bytes);
    EXPECT_EQ(fileBytes(fs::path(path) / "database.damaged"), bytes);
}

TEST_F(ProjectLifecycleTest, AFailedProjectRenameIsToldAndTheNameKept) {
    const std::string path = engine().createNewProject("Before");
    ASSERT_TRUE(open(path));
    bridge->clear();
    {
        // Four bytes are fewer than a property file needs, so both renames fail while they write
        // it, as they would on a full disk.
        test::FileSizeLimit full(4);
        engine().renameCurrentProject("After, on a full disk");
        engine().renameProject(path, "After, by id");
    }
    // One message for each of the two ways to rename, the open project directly and the same
    // project by its path.
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage").size(), 2u);
    EXPECT_EQ(document()->doc()->name, "Before");
    // The name is kept in the open document and by the manager, and a failed rename must leave
    // both unchanged, or the browser and the open project would disagree.
    EXPECT_EQ(engine().projectManager.documentForId(path)->name, "Before");
    engine().renameCurrentProject("After");
    EXPECT_EQ(engine().projectManager.documentForId(path)->name, "After");
}

// A rename refused in the browser is told there; the project opened next starts with no
// message of changes lost, of its own or of the one renamed.
TEST_F(ProjectLifecycleTest, AProjectOpenedAfterARefusedRenameSaysNothingOfLostChanges) {
    const std::string renamed = engine().createNewProject("Renamed");
    const std::string opened = engine().createNewProject("Opened");
    {
        test::FileSizeLimit full(4);
        // renameProject gives true for success, unlike exportProject, which gives true for a
        // failure.
        EXPECT_FALSE(engine().renameProject(renamed, "After, on a full disk"));
    }
    // Drops the message about the rename, so the calls looked at below are those of the open.
    bridge->clear();
    ASSERT_TRUE(open(opened));
    const auto told = bridge->callsStartingWith("setUIErrorMessage");
    // back() on an empty list is undefined, so this has to stop the test before the next line.
    ASSERT_FALSE(told.empty()) << "the message of before stays up";
    EXPECT_EQ(told.back(), "setUIErrorMessage none");
}

// One command's rows go to the file in one transaction: a delete of three elements
// whose write fails leaves all three rows, and the next command that is written brings
// the file in line with the session.
TEST_F(ProjectLifecycleTest, ACommandsRowsAreWrittenTogetherAndAFailedCommandCatchesUp) {
    // A connection keeps the VFS it was opened with, so this one has to be in place before the
    // project is opened.
    test::FaultyVfs vfs;
    const std::string path = engine().createNewProject("Together");
    storeElements(path, {sketchNumbered(1), sketchNumbered(2), sketchNumbered(3), sketchNumbered(4)});
    ASSERT_TRUE(open(path));
    SqliteFile file(fs::path(path) / "database");
    std::vector<ZephanId> ids;
    for (uint32_t i = 1; i <= 3; ++i) ids.push_back(ZephanId(ZephanId::Type::Sketch, i, 0));
    bridge->clear();
    // A sync belongs to the commit, so the failure comes when the rows have been deleted but are
    // not yet final. It fails once, and later commands can write again.
    vfs.failAt(test::FaultyVfs::Operation::Sync, 1);
    engine().deleteElements(ids.data(), ids.size());
    drainMainQueue();
    vfs.clear();
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage").size(), 1u);
    EXPECT_EQ(file.value("SELECT count(*) FROM geometry;"), "4") << "all three rows or none";
    // Memory and file now differ: the session has one sketch left while the file still has four.
    EXPECT_EQ(document()->elements.size(), 1u);
    // Any command that writes will do. It takes the three waiting deletions along, which brings
    // the file from four rows to one.
    engine().showAll();
    EXPECT_EQ(file.value("SELECT count(*) FROM geometry;"), "1");
    EXPECT_EQ(document()->storage->pendingWriteCount(), 0u);
    // The delete is still the step to undo although its write had failed at first, and one undo
    // puts the three rows back into the file.
    engine().undoManager->undo();
    drainMainQueue();
    EXPECT_EQ(file.value("SELECT count(*) FROM geometry;"), "4");
}

TEST_F(ProjectLifecycleTest, MeshImportNamesSolidsAfterTheFileAndUndoRedoKeepsThem) {
    const std::string path = engine().createNewProject("Import");
    ASSERT_TRUE(open(path));
    // No such file exists; the fake kernel finds its three solids in any path. Only the name
    // matters here.
    engine().importMeshFromFile("/somewhere/bracket.stl", UnitLength::Millimeter);
    drainMainQueue();
    auto names = [&] {
        // Collects the meshes alone, as the new project also holds its default sketch.
        std::vector<std::string> list;
        for (auto const& e : document()->elements)
            if (std::dynamic_pointer_cast<MeshElement>(e)) list.push_back(e->name());
        return list;
    };
    // The first solid takes the file's name without folder and extension, and the following ones
    // add a number starting at 1.
    const std::vector<std::string> expected{"bracket", "bracket 1", "bracket 2"};
    EXPECT_EQ(names(), expected);
    SqliteFile file(fs::path(path) / "database");
    // Meshes have row keys that begin with 11, so the pattern counts them without the sketch. The
    // same query gives 0 after the undo, which shows that the rows leave the file as well.
    EXPECT_EQ(file.value("SELECT count(*) FROM geometry WHERE id LIKE '11:%';"), "3");
    engine().undoManager->undo();
    drainMainQueue();
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(file.value("SELECT count(*) FROM geometry WHERE id LIKE '11:%';"), "0");
    engine().undoManager->redo();
    drainMainQueue();
    EXPECT_EQ(names(), expected);
}

TEST_F(ProjectLifecycleTest, FilesThatCannotBeReadOrWrittenReportFailure) {
    const std::string path = engine().createNewProject("Files");
    ASSERT_TRUE(open(path));
    const fs::path missing = root.path / "no such folder";
    // The two imports give true for a failure, and exportFile gives something other than zero.
    EXPECT_TRUE(engine().importStepFile((missing / "a.step").string()));
    EXPECT_TRUE(engine().importParasolidFile((missing / "a.x_t").string()));
    EXPECT_NE(engine().exportFile((missing / "a.stl").string(), ExportOptions::STL{}), 0);
    EXPECT_NE(engine().exportFile((missing / "a.3mf").string(), ExportOptions::ThreeMF{}), 0);
    EXPECT_NE(engine().exportFile((missing / "a.x_t").string(), ExportOptions::Parasolid{}), 0);
    EXPECT_NE(engine().exportFile((missing / "a.step").string(), ExportOptions::Step{}), 0);
    // A new project opens in the sketch tool, so these calls have moved the engine to the default
    // tool although no file was read or written.
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_FALSE(fs::exists(missing));

    // Replaces the fake kernel, whose mesh reader would find three solids even in a missing file.
    engine().kernel = std::make_shared<KernelServices>();
    const auto before = document()->elements.size();
    engine().importMeshFromFile((missing / "broken.stl").string(), UnitLength::Millimeter);
    drainMainQueue();
    EXPECT_EQ(document()->elements.size(), before);
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage").back(), R"(setUIErrorMessage "STL file is corrupt")");
}

TEST_F(ProjectLifecycleTest, ProjectArchivesAndRenamesGoThroughTheProjectManager) {
    const std::string path = engine().createNewProject("Bracket");
    ASSERT_TRUE(open(path));
    engine().renameCurrentProject("Bracket v2");
    EXPECT_EQ(engine().projectManager.documentForId(path)->name, "Bracket v2");
    EXPECT_EQ(document()->doc()->name, "Bracket v2");
    engine().closeProject();

    const auto archive = (root.path / "bracket.mvl").string();
    EXPECT_FALSE(engine().exportProject(path, archive));  // false: written
    EXPECT_TRUE(engine().exportProject("feedfacefeedface00", archive));
    const std::string copy = engine().importProject(archive);
    ASSERT_FALSE(copy.empty());
    EXPECT_NE(copy, path);
    // Compares rows and the user version and not the file's bytes, since an imported database may
    // hold the same rows in a different layout.
    auto stored = [](std::string const& folder) {
        SqliteFile file(fs::path(folder) / "database");
        return std::tuple(file.rows("SELECT id, data FROM geometry;"), file.rows("SELECT id, data FROM property;"),
                          file.userVersion());
    };
    EXPECT_EQ(stored(copy), stored(path));
    engine().renameProject(copy, "Copy");
    EXPECT_EQ(engine().projectManager.documentForId(copy)->name, "Copy");
    // An empty string instead of a folder is how a failed import is reported.
    EXPECT_TRUE(engine().importProject((root.path / "missing.mvl").string()).empty());
}

// An archive's database may carry what the store never made: a trigger that empties the
// model on the first write after opening, a view, a table of its own. An import keeps
// the rows and leaves the rest behind.
TEST_F(ProjectLifecycleTest, AnImportedProjectKeepsItsRowsAndNothingElseOfItsDatabase) {
    const std::string path = engine().createNewProject("Bracket");
    storeElements(path, {sketchNumbered(1), sketchNumbered(2)});
    {
        SqliteFile file(fs::path(path) / "database");
        // Closing a project writes its units and view to the property table, so either trigger
        // would empty the model in an ordinary session, without any edit of an element.
        file.exec("CREATE TRIGGER wipe AFTER UPDATE ON property BEGIN DELETE FROM geometry; END;"
                  "CREATE TRIGGER wipeToo AFTER INSERT ON property BEGIN DELETE FROM geometry; END;"
                  "CREATE VIEW everything AS SELECT * FROM geometry;"
                  "CREATE TABLE notes (text TEXT);");
    }
    const auto archive = (root.path / "bracket.mvl").string();
    ASSERT_FALSE(engine().exportProject(path, archive));
    const ProjectImport imported = engine().importProjectArchive(archive);
    ASSERT_FALSE(imported.folder.empty());
    // SQLite's own objects have names that begin with "sqlite_" and are left out. What remains has
    // to be the two tables of the store and their two indexes, with no trigger, view or extra
    // table.
    EXPECT_EQ(SqliteFile(fs::path(imported.folder) / "database")
                  .rows("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name;"),
              (std::vector<std::vector<std::string>>{
                  {"table", "geometry"}, {"index", "idx_geometry_id"}, {"index", "idx_property_id"}, {"table", "property"}}));

    // Opened, one edit, and back to the browser: every write of the session goes in.
    ASSERT_TRUE(open(imported.folder));
    ASSERT_EQ(document()->elements.size(), 2u);
    engine().renameCurrentProject("Bracket v2");
    engine().setVisibilityToElements({document()->elements[0]->zephanId}, Element::Hidden);
    engine().closeProject();
    // The rename, the change of visibility and the close have all written by now, and both rows
    // are still there.
    EXPECT_EQ(SqliteFile(fs::path(imported.folder) / "database").value("SELECT count(*) FROM geometry;"), "2");
}

}  // namespace

// An archive put back from the Trash is checked as any archive import; one refused for
// what it holds is said once with its reason and set aside, so no later look unpacks it
// again, while a sound one becomes a project and its archive goes.
TEST_F(ProjectLifecycleTest, RestoredArchivesAreCheckedAsImportsAndARefusedOneIsSetAside) {
    const fs::path documents = root.path / "documents";
    // Makes a project, lets fill change its folder, exports it into documents and discards the
    // project, so just the archive is left there, as if put back from the Trash.
    auto exported = [&](std::string const& name, std::function<void(fs::path const&)> const& fill) {
        const std::string folder = engine().createNewProject(name);
        fill(folder);
        const fs::path archive = documents / (name + ".mvl");
        EXPECT_FALSE(engine().exportProject(folder, archive.string()));
        engine().discardNewProject(folder);
        return archive;
    };
    exported("Sound", [&](fs::path const& folder) {
        // Opening and closing gives the project a real database, which a sound archive needs to
        // have.
        ASSERT_TRUE(open(folder.string()));
        engine().closeProject();
    });
    // A thumbnail of zeros and a database of random bytes.
    exported("Damaged", [](fs::path const& folder) {
        std::ofstream(folder / "thumbnail.png", std::ios::binary) << std::string(8u << 20, '\0');
        std::string noise(64 * 1024, '\0');
        // Noise from a formula, the same in each run. For i = 0 it gives a zero byte, so the file
        // cannot begin with SQLite's header text.
        for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
        std::ofstream(folder / "database", std::ios::binary) << noise;
    });
    std::ofstream(documents / "Noise.mvl", std::ios::binary) << "not an archive at all";
    {
        // The sound archive with an entry's name made a path, in its header and its directory.
        std::ifstream in(documents / "Sound.mvl", std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        // Both names have 13 characters, so lengths and offsets in the archive stay valid and the
        // name is the only thing wrong. The new text does not contain the old one, so the search
        // moves on and ends.
        for (auto at = bytes.find("property.json"); at != std::string::npos; at = bytes.find("property.json", at))
            bytes.replace(at, 13, "../perty.json");
        std::ofstream(documents / "Unsafe.mvl", std::ios::binary) << bytes;
    }
    const auto projectsBefore = std::count_if(fs::directory_iterator(documents), fs::directory_iterator(),
                                              [](auto const& entry) { return entry.is_directory(); });

    std::vector<std::string> archives = engine().restoredArchives();
    // A directory is listed in no fixed order. Sorting makes the order of the refusals
    // predictable, so they can be compared as a list.
    std::sort(archives.begin(), archives.end());
    ASSERT_EQ(archives.size(), 4u);
    const RestoredArchives restored = engine().adoptRestoredProjects(archives);
    EXPECT_EQ(restored.adopted, 1);
    std::vector<std::pair<std::string, ImportRefusal>> refused;
    for (auto const& r : restored.refused) refused.emplace_back(r.fileName, r.refusal);
    using Reason = ImportRefusal::Reason;
    EXPECT_EQ(refused, (std::vector<std::pair<std::string, ImportRefusal>>{{"Damaged.mvl", {Reason::Damaged}},
                                                                            {"Noise.mvl", {Reason::NotAProject}},
                                                                            {"Unsafe.mvl", {Reason::UnsafeEntryNames}}}));
    // The refused archives stay, with ".refused" added to their names. They no longer end in
    // ".mvl", and the next look for restored archives does not find them.
    EXPECT_TRUE(fs::exists(documents / "Damaged.mvl.refused"));
    EXPECT_TRUE(fs::exists(documents / "Noise.mvl.refused"));
    EXPECT_TRUE(fs::exists(documents / "Unsafe.mvl.refused"));
    EXPECT_FALSE(fs::exists(documents / "Sound.mvl"));
    // Counts folders alone, because the archives lie in documents too. One more than before is the
    // project made from the sound archive.
    EXPECT_EQ(std::count_if(fs::directory_iterator(documents), fs::directory_iterator(),
                            [](auto const& entry) { return entry.is_directory(); }),
              projectsBefore + 1);
    EXPECT_TRUE(engine().restoredArchives().empty()) << "a refused archive is tried again";
}

TEST_F(ProjectLifecycleTest, HiddenAndShownSketchesAreDrawnAlikeOnceShown) {
    const std::string path = engine().createNewProject("");
    // A square with sides of 0.1 whose lower left corner is at x. The two squares stand at 0 and
    // 1, so they neither touch nor share a region.
    auto square = [&](uint32_t id, double x, Element::VisibilityMode mode) {
        auto sketch = sketchNumbered(id);
        const double2 c[] = {{x, 0}, {x + 0.1, 0}, {x + 0.1, 0.1}, {x, 0.1}};
        for (uint32_t i = 0; i < 4; ++i) {
            // The remainder joins the fourth corner back to the first, which closes the outline;
            // an open one would enclose no region to fill.
            auto side = std::make_shared<Segment2D>(c[i], c[(i + 1) % 4]);
            side->zephanId = {ZephanId::Type::SketchGeometry, id, i + 1};
            sketch->addGeometry(side);
        }
        sketch->visibility = mode;
        return sketch;
    };
    storeElements(path, {square(1, 0, Element::Visible), square(2, 1, Element::Hidden)});
    ASSERT_TRUE(open(path));
    ASSERT_EQ(document()->elements.size(), 2u);
    auto shown = std::dynamic_pointer_cast<SketchElement>(document()->elements[0]);
    auto hidden = std::dynamic_pointer_cast<SketchElement>(document()->elements[1]);
    ASSERT_TRUE(shown && hidden);
    // Adds up the triangles' areas, each half the absolute cross product of two edges. A square of
    // 0.1 by 0.1 gives 0.01 however it is cut into triangles and whichever way these turn.
    auto fillArea = [](SketchElement const& sketch) {
        double sum = 0;
        for (auto const& t : *sketch.drawable->geometry->meshContourTriangles)
            sum += 0.5 * std::abs(double(t.p1.x - t.p0.x) * double(t.p2.y - t.p0.y) -
                                  double(t.p2.x - t.p0.x) * double(t.p1.y - t.p0.y));
        return sum;
    };
    EXPECT_NEAR(fillArea(*shown), 0.01, 1e-7);  // corners in single precision
    const size_t shownFills = shown->drawable->geometry->meshContourTriangles->size();
    // The bridge has the fills and the four sides of the shown sketch alone; the hidden one has
    // contributed nothing so far.
    EXPECT_EQ(bridge->permanent.contours.size(), shownFills);
    EXPECT_EQ(bridge->permanent.polylines.size(), 4u);

    // The hidden sketch now has to catch up on what the open did for the shown one: its region is
    // found, filled and sent to the bridge, which doubles both counts.
    engine().setVisibilityToElements(std::vector<ZephanId>{hidden->zephanId}, Element::Visible);
    drainMainQueue();
    EXPECT_NEAR(fillArea(*hidden), 0.01, 1e-7);
    ASSERT_EQ(hidden->contours.size(), 1u);
    EXPECT_EQ(hidden->contours[0].curves.size(), 4u);
    EXPECT_EQ(bridge->permanent.contours.size(), 2 * shownFills);
    EXPECT_EQ(bridge->permanent.polylines.size(), 8u);
    engine().closeProject();
}

// The open pushes shown sketches with their outlines; their fills follow on later
// turns of the main queue, which do nothing once the project is closed.
TEST_F(ProjectLifecycleTest, ShownSketchesGetTheirFillsOnLaterTurnsOfTheOpenProjectOnly) {
    auto squares = [&](std::string const& path) {
        std::vector<std::shared_ptr<Element>> sketches;
        for (uint32_t id = 1; id <= 3; ++id) {
            auto sketch = sketchNumbered(id);
            // The squares stand at 1, 2 and 3 and are 0.1 wide, so they keep clear of each other.
            const double x = id;
            const double2 c[] = {{x, 0}, {x + 0.1, 0}, {x + 0.1, 0.1}, {x, 0.1}};
            for (uint32_t i = 0; i < 4; ++i) {
                auto side = std::make_shared<Segment2D>(c[i], c[(i + 1) % 4]);
                side->zephanId = {ZephanId::Type::SketchGeometry, id, i + 1};
                sketch->addGeometry(side);
            }
            sketch->visibility = Element::Visible;
            sketches.push_back(sketch);
        }
        storeElements(path, sketches);
    };
    const std::string first = engine().createNewProject("");
    squares(first);
    // The two steps are called here without open(), which would drain the queue and hide the state
    // between outlines and fills.
    ASSERT_TRUE(openOnWorker(first));
    engine().openProjectStep2UpdateUI();
    // Three squares with four sides each. The outlines are there at once, the fills are not.
    EXPECT_EQ(bridge->permanent.polylines.size(), 12u);
    EXPECT_TRUE(bridge->permanent.contours.empty());
    drainMainQueue();
    EXPECT_EQ(bridge->permanent.polylines.size(), 12u);
    EXPECT_EQ(bridge->permanent.contours.size(), 6u);  // two triangles a square
    for (auto const& e : document()->elements) {
        auto sketch = std::dynamic_pointer_cast<SketchElement>(e);
        ASSERT_TRUE(sketch);
        EXPECT_EQ(sketch->contours.size(), 1u);
    }

    // Closed before its turns came: they neither fill nor push into the next project.
    ASSERT_TRUE(openOnWorker(first));
    // The queue is left undrained on purpose, so the turns that fill these sketches are still
    // waiting when the project is closed.
    engine().openProjectStep2UpdateUI();
    // Keeps the sketch alive beyond the close, so the test can see afterwards whether a late turn
    // has filled it.
    auto closedSketch = std::dynamic_pointer_cast<SketchElement>(document()->elements[0]);
    engine().closeProject();
    const std::string second = engine().createNewProject("");
    ASSERT_TRUE(openOnWorker(second));
    engine().openProjectStep2UpdateUI();
    // Empties the list, so that anything in it after the drain must have been pushed by a waiting
    // turn.
    bridge->permanent.contours.clear();
    drainMainQueue();
    EXPECT_TRUE(bridge->permanent.contours.empty());
    EXPECT_TRUE(closedSketch->drawable->geometry->meshContourTriangles->empty());
    engine().closeProject();
}

// Sketches whose plane the kernel refuses (a stored plane without a normal) cannot
// have their regions found: each is shown with its curves and no fills, says so in
// one log line, and the rest of the project opens as usual.
TEST_F(ProjectLifecycleTest, SketchesThatFailToImprintOpenWithoutFills) {
    const std::string path = engine().createNewProject("");
    auto square = [&](uint32_t id, Workplane const& plane) {
        auto sketch = makeSketchElement(std::make_shared<Workplane>(plane));
        sketch->zephanId.elementId = id;
        const double2 c[] = {{0, 0}, {0.1, 0}, {0.1, 0.1}, {0, 0.1}};
        for (uint32_t i = 0; i < 4; ++i) {
            auto side = std::make_shared<Segment2D>(c[i], c[(i + 1) % 4]);
            side->zephanId = {ZephanId::Type::SketchGeometry, id, i + 1};
            sketch->addGeometry(side);
        }
        sketch->visibility = Element::Visible;
        return sketch;
    };
    const Workplane good(double3{0, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0});
    // The plane has proper x and y axes but a normal of zero length, passed in directly and not
    // computed from the axes.
    const Workplane flat = Workplane::fromAxes(double3{0, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0}, double3{0, 0, 0});
    // The good sketch stands between two bad ones, so a failure that stopped the work on later
    // sketches would show.
    storeElements(path, {square(1, flat), square(2, good), square(3, flat)});

    zp::test::CapturedDiagnostics diagnostics("engine,kernel");
    const bool opened = open(path);
    // The text is taken before the first assertion, so it holds the messages of the open and
    // nothing that came later.
    const std::string log = diagnostics.text();
    ASSERT_TRUE(opened);
    ASSERT_EQ(document()->elements.size(), 3u);
    std::size_t contourLines = 0;
    // Counts how often the source file's name occurs in the log. Two sketches fail, so two is one
    // line for each, without repeats.
    for (std::size_t at = log.find("parasolidcontour.cpp"); at != std::string::npos;
         at = log.find("parasolidcontour.cpp", at + 1))
        ++contourLines;
    EXPECT_EQ(contourLines, 2u) << log;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto sketch = std::dynamic_pointer_cast<SketchElement>(document()->elements[i]);
        ASSERT_TRUE(sketch);
        EXPECT_EQ(sketch->drawable->geometry->drawablePolylines->size(), 4u);
        // Index 1 is the sketch on the good plane: it alone has a contour and fills, while each of
        // the three has its four curves.
        EXPECT_EQ(sketch->contours.empty(), i != 1);
        EXPECT_EQ(sketch->drawable->geometry->meshContourTriangles->empty(), i != 1);
    }
    EXPECT_EQ(bridge->permanent.polylines.size(), 12u);
    engine().closeProject();
}

namespace {

// Files are skipped, so archives lying in documents do not count. The list is sorted because a
// directory has no fixed order and two listings could otherwise differ for no reason.
std::vector<fs::path> projectFolders(fs::path const& documents) {
    std::vector<fs::path> folders;
    for (auto const& entry : fs::directory_iterator(documents))
        if (entry.is_directory()) folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    return folders;
}

TEST_F(ProjectLifecycleTest, AnArchiveWhoseDatabaseWouldNotOpenIsRefusedWithNoFolderLeft) {
    const fs::path documents = root.path / "documents";
    struct Case {
        const char* what;
        std::string database;  // the bytes of the archived database file
    };
    const Case cases[] = {
        {"random bytes", std::string(4096, 'Z')},
        {"a database cut short", ""},  // filled below from a real one
    };
    const std::string good = engine().createNewProject("Good");
    ASSERT_TRUE(open(good));
    engine().closeProject();
    const std::string goodBytes = fileBytes(fs::path(good) / "database");
    // Half of more than 1024 bytes still holds SQLite's whole 100-byte header, so the second case
    // is a database that begins well and then ends too soon.
    ASSERT_GT(goodBytes.size(), 1024u);

    // A copy on purpose: the empty database of the second case is filled in here, and the cases
    // themselves are const.
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        if (c.database.empty()) c.database = goodBytes.substr(0, goodBytes.size() / 2);
        const std::string source = engine().createNewProject("Damaged");
        // The project is not opened between this and the export, so the damaged bytes reach the
        // archive as they are.
        std::ofstream(fs::path(source) / "database", std::ios::binary | std::ios::trunc) << c.database;
        const auto archive = (root.path / "damaged.mvl").string();
        ASSERT_FALSE(engine().exportProject(source, archive));
        // Listed after the source project was made, so its folder is in both listings and only a
        // folder left by the import would differ.
        const auto before = projectFolders(documents);
        EXPECT_TRUE(engine().importProject(archive).empty());
        EXPECT_EQ(projectFolders(documents), before);
    }
    // A sound archive still comes in.
    const auto archive = (root.path / "good.mvl").string();
    ASSERT_FALSE(engine().exportProject(good, archive));
    const std::string copy = engine().importProject(archive);
    ASSERT_FALSE(copy.empty());
    EXPECT_TRUE(open(copy));
}

TEST_F(ProjectLifecycleTest, DiscardingANewProjectLeavesTheLibraryAsItWas) {
    const fs::path documents = root.path / "documents";
    const std::string kept = engine().createNewProject("Kept");
    const auto before = projectFolders(documents);
    // At this point the file names "Kept" as the current project. Creating another one changes
    // that, and discarding it has to bring these exact bytes back.
    const auto defaultsBefore = fileBytes(root.path / "defaults.json");

    // Open, as after a failed import into it.
    const std::string made = engine().createNewProject("part");
    // Only the first step runs, so the project is loaded and its store connected, but the
    // interface was not brought up.
    ASSERT_TRUE(openOnWorker(made));
    engine().discardCurrentProject();
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(projectFolders(documents), before);
    EXPECT_EQ(fileBytes(root.path / "defaults.json"), defaultsBefore);
    // The discard closes the project too: no document is left and the store has let go of the file
    // it deleted.
    EXPECT_EQ(document()->doc(), nullptr);
    EXPECT_FALSE(document()->storage->isConnected());

    // Not open, as after a first open that failed.
    const std::string unopened = engine().createNewProject("");
    // Given the folder's name alone here, where other calls pass the whole path.
    engine().discardNewProject(fs::path(unopened).filename().string());
    EXPECT_FALSE(fs::exists(unopened));
    EXPECT_EQ(projectFolders(documents), before);
    EXPECT_EQ(fileBytes(root.path / "defaults.json"), defaultsBefore);
    EXPECT_TRUE(fs::exists(kept));

    // What is no project folder stays.
    fs::create_directories(documents / "notes");
    engine().discardNewProject("notes");
    // This path leads to documents itself, so taking it for a project folder would delete the
    // whole library.
    engine().discardNewProject(kept + "/..");
    EXPECT_TRUE(fs::exists(documents / "notes"));
    EXPECT_TRUE(fs::exists(kept));
}

}  // namespace
