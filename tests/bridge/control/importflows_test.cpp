// The controller's import flows over a recording engine whose imports run on the
// worker thread: a model file goes into a new project named after it while the
// browser is shown and into the open project otherwise, an STL file into an open
// project through the mesh sheet, archives become projects, failures are said,
// and the long operation and the caller's completion always end.
#include "bridge/control/zephancontrol.h"
#include "tests/support/recordingenginecalls.h"
#include "tests/support/withoutreadoverride.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace {

// Notes the calls under a lock: imports arrive from the worker thread.
class ImportEngine : public zp::test::RecordingEngineCalls {
public:
    // The call is noted before its outcome is chosen, so a refused import still shows in the list
    // of calls; note() hands back importFails, which refusedWhenFailing() turns into the refusal
    // or into success.
    std::optional<zp::ImportRefusal> importParasolidFile(std::string const& path) override {
        return refusedWhenFailing(note("importParasolidFile " + path));
    }
    std::optional<zp::ImportRefusal> importStepFile(std::string const& path) override {
        return refusedWhenFailing(note("importStepFile " + path));
    }
    // Both mesh imports drop what note() returns, so importFails has no effect on them: an STL
    // file goes in whatever the switch says.
    std::optional<zp::ImportRefusal> importMeshFromFileAndGuessUnit(std::string const& path) override {
        note("importMeshFromFileAndGuessUnit " + path);
        return std::nullopt;
    }
    std::optional<zp::ImportRefusal> importMeshFromFile(std::string const& path, zp::UnitLength unit) override {
        note("importMeshFromFile " + path + " " + std::to_string(int(unit)));
        return std::nullopt;
    }
    // The outcome hangs on importedProjectPath and not on importFails: an empty path gives the
    // refusal without a project, any other path gives the project without a refusal.
    zp::ProjectImport importProject(std::string const& archivePath) override {
        note("importProject " + archivePath);
        if (importedProjectPath.empty()) return {{}, refusal};
        return {importedProjectPath, std::nullopt};
    }
    bool openProjectStep1LoadFromDB(std::string const& id) override {
        // The counter goes down only while openSucceeds is true, as the left side is tested first.
        // With openingsThatSucceed at 1 the first opening finds 1 > 0 and succeeds, the second
        // finds 0 and fails.
        note("openProjectStep1LoadFromDB " + id);
        return openSucceeds && openingsThatSucceed-- > 0;
    }
    void openProjectStep2UpdateUI() override { note("openProjectStep2UpdateUI"); }
    void finishActiveTool() override { note("finishActiveTool"); }
    void discardCurrentProject() override { note("discardCurrentProject"); }
    void discardNewProject(std::string const& id) override { note("discardNewProject " + id); }
    // An empty stagedProjectPath plays the store that cannot make a project; the path is handed
    // back as it is, and no folder is created for it.
    std::string createStagedProject(std::string const& name) override {
        note("createStagedProject " + name);
        return stagedProjectPath;
    }
    // The result is the project's path in the library, or an empty string when the move out of
    // staging fails.
    std::string publishCurrentProject() override {
        note("publishCurrentProject");
        return publishSucceeds ? newProjectPath : std::string();
    }
    bool stlFileHoldsFacets(std::string const& path) override {
        note("stlFileHoldsFacets " + path);
        // The hook runs after note() has let go of the lock, so it may block for long while the
        // main thread still reads the calls through callsNow().
        if (duringStlCheck) duringStlCheck();
        return stlFacets;
    }
    // Runs on whichever thread the controller makes the check from. It has to be set before the
    // import starts, as it is read without the lock.
    std::function<void()> duringStlCheck;
    // How many openings may still succeed. The high default amounts to no limit; a test sets 1 to
    // let the staged project open and the published one fail.
    int openingsThatSucceed = 1000;
    // Gives a copy made under the lock, so the caller can compare or print it while the worker
    // goes on noting calls.
    std::vector<std::string> callsNow() {
        std::lock_guard lock(mutex_);
        return calls;
    }

private:
    std::optional<zp::ImportRefusal> refusedWhenFailing(bool fails) const {
        return fails ? std::optional(refusal) : std::nullopt;
    }
    // Returning importFails lets an import note itself and settle its outcome in one expression,
    // under one lock.
    bool note(std::string call) {
        std::lock_guard lock(mutex_);
        calls.push_back(std::move(call));
        return importFails;
    }
    // Guards the list of calls against an import on the worker and a reading test on the main
    // thread. The switches that choose outcomes are set before the import that reads them begins.
    std::mutex mutex_;
};

// Keeps the main thread's events going until the condition holds or the time is up, as results
// from the worker come back through those events. A condition that is always false makes it a
// plain wait with events running, which the tests use to show that something does not happen.
bool spinUntil(std::function<bool()> const& done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks again rather than reporting the clock, so a condition met in the last round still
    // counts. The condition is therefore evaluated once more after it has held and must have no
    // side effects.
    return done();
}

// The order of the members matters: the controller is built on the engine and so is declared after
// it, which also destroys it first, while the engine and the folder still exist.
class ImportFlowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The published project's folder really exists on disk, while the staged path is only a
        // name that the recording engine hands back.
        QDir().mkpath(folder.filePath("NEWID"));
        engine.newProjectPath = folder.filePath("NEWID").toStdString();
        engine.stagedProjectPath = folder.filePath("staging/STAGED").toStdString();
        // The controller was already built together with the fixture, so anything it told the
        // engine by then is dropped here and does not enter the exact lists of calls.
        engine.clear();
    }
    // Makes a file of one byte and returns its path. The recording engine does not read it, so the
    // extension alone makes it a STEP, STL or other file. Asking for the same name twice gives the
    // same path, with the file written anew.
    QString file(QString const& name) {
        const QString path = folder.filePath(name);
        QFile f(path);
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return path;
    }
    // Imports and waits for its completion.
    void import(QString const& path) {
        bool done = false;
        control->importFile(path, [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; })) << "the completion never ran";
        // The completion running is not taken to mean that the long operation has ended, so that
        // is waited for as well. The result is dropped here: the tests that care check the flag
        // themselves.
        spinUntil([&] { return !control->longOperationRunning(); });
    }

    QTemporaryDir folder;
    ImportEngine engine;
    // Held by pointer so that a test can put a fresh controller, with no alert, sheet or open
    // project left over, in its place within a loop.
    std::unique_ptr<ZephanControl> control = std::make_unique<ZephanControl>(engine);
};

TEST_F(ImportFlowsTest, WithTheBrowserShownAModelFileBecomesAProjectNamedAfterIt) {
    struct Row {
        const char* file;
        const char* project;
        const char* importCall;
    };
    // The project's name ends at the first dot, not the last: "part.final.step" gives "part".
    // Extensions match in any case, as "X_T" and "stpZ" show, while the name keeps its capitals,
    // as in "Gear".
    const Row rows[] = {
        {"part.final.step", "part", "importStepFile "},
        {"Gear.X_T", "Gear", "importParasolidFile "},
        {"bolt.xmt_bin", "bolt", "importParasolidFile "},
        {"shell.stpZ", "shell", "importStepFile "},
        {"scan.stl", "scan", "importMeshFromFileAndGuessUnit "},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.file);
        control = std::make_unique<ZephanControl>(engine);
        // Comes after the new controller has replaced the old one, so calls made while building
        // the one or destroying the other are not compared below.
        engine.clear();
        const QString path = file(row.file);
        import(path);
        // Made and filled aside, moved into the library, and only then opened from there.
        std::vector<std::string> expected{
            std::string("createStagedProject ") + row.project,
            "openProjectStep1LoadFromDB " + engine.stagedProjectPath,
            "finishActiveTool",
            row.importCall + path.toStdString(),
            "publishCurrentProject",
            "openProjectStep1LoadFromDB NEWID",
            "openProjectStep2UpdateUI",
        };
        // STL is the one kind here that is checked beforehand, and the check stands before
        // createStagedProject: a file without facets is turned away while there is no project to
        // clean up.
        if (QString(row.file).endsWith(".stl")) expected.insert(expected.begin(), "stlFileHoldsFacets " + path.toStdString());
        // The whole list is compared, so a call too many or out of order fails too. The staged
        // project is opened without openProjectStep2UpdateUI; the window is told once, for the
        // project in the library.
        EXPECT_EQ(engine.callsNow(), expected);
        EXPECT_FALSE(control->isProjectPickerPresented());
        // The id is the last part of the path that publishCurrentProject returned: ".../NEWID"
        // becomes "NEWID". The staged project, in contrast, is opened by its full path.
        EXPECT_EQ(control->currentProject().id, "NEWID");
        EXPECT_FALSE(control->longOperationRunning());
        EXPECT_FALSE(control->filesErrorMessage());
    }
}

TEST_F(ImportFlowsTest, WithAProjectOpenTheFileGoesIntoItUnderTheLongOperation) {
    // Hiding the browser is what makes the controller treat a project as open; the engine needs no
    // opening for it.
    control->setIsProjectPickerPresented(false);
    const QString path = file("part.final.step");
    // Takes down the value at each change signal, so {true, false} below means one start and one
    // end. A flag that dropped between two steps of the import would leave further entries.
    std::vector<bool> busy;
    QObject::connect(control.get(), &ZephanControl::longOperationRunningChanged, control.get(),
                     [&] { busy.push_back(control->longOperationRunning()); });
    import(path);
    // The tool is ended on the main thread before the worker reads the file.
    EXPECT_EQ(engine.callsNow(), (std::vector<std::string>{"finishActiveTool", "importStepFile " + path.toStdString()}));
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_FALSE(control->isProjectPickerPresented());
}

TEST_F(ImportFlowsTest, AnStlFileIntoAnOpenProjectWaitsForTheMeshSheet) {
    control->setIsProjectPickerPresented(false);
    const QString path = file("scan.stl");
    // The file is looked at on the worker while the window's events go on: the check
    // waits for the main thread to have turned once.
    std::atomic<bool> turned = false, sawTurn = false, onMain = true;
    const auto mainThread = std::this_thread::get_id();
    engine.duringStlCheck = [&] {
        onMain = std::this_thread::get_id() == mainThread;
        // Waits at most 300 times 10 ms, about 3 seconds. If the check ran on the main thread the
        // timer below could not fire, and the loop would end with sawTurn false instead of
        // hanging.
        for (int i = 0; i < 300 && !turned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sawTurn = bool(turned);
    };
    // A timer of zero fires once the main thread gets back to its events, which happens in the
    // spinUntil() below and not inside importFile().
    QTimer::singleShot(0, control.get(), [&] { turned = true; });
    bool done = false;
    control->importFile(path, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return bool(control->importMeshURL()); }));
    EXPECT_FALSE(onMain);
    EXPECT_TRUE(sawTurn) << "the check held the main thread";
    EXPECT_EQ(control->importMeshURL()->url, path);
    EXPECT_EQ(engine.callsNow(), std::vector<std::string>{"stlFileHoldsFacets " + path.toStdString()})
        << "the unit is the sheet's to ask";
    // Without this the check noted above would still be in the list that is compared after the
    // mesh import.
    engine.clear();
    EXPECT_FALSE(done) << "the file is still needed";
    // The caller's completion travels with the sheet: calling finished() on it is what runs the
    // completion, even though no mesh has been imported yet.
    control->importMeshURL()->finished();
    EXPECT_TRUE(done);

    // The flag is used the other way round here: it is true from the sheet's completion, and this
    // import's completion sets it back to false, which the next line waits for.
    control->importMeshInBackground(path, zp::UnitLength::Inch, [&] { done = false; });
    ASSERT_TRUE(spinUntil([&] { return !done; }));
    // The engine notes the unit as its integer, so the inch chosen above shows as " 4". The tool
    // is not ended on this path, since the list holds the import alone.
    EXPECT_EQ(engine.callsNow(), std::vector<std::string>{"importMeshFromFile " + path.toStdString() + " 4"});
}

TEST_F(ImportFlowsTest, FailuresAreSaidAndEndTheLongOperation) {
    struct Row {
        const char* name;
        std::function<void()> arrange;
        bool browser;
        const char* description;
    };
    // The engine's reason for the file is said with its name; a project that cannot be
    // made or opened is no fault of the file: the store's reason is said, with the name too.
    const char* damaged = "Impossible to import the file part.step: it is damaged, 3 entities could not be read.";
    const char* store = "Impossible to import the file part.step: Morvel's data folder cannot be written.";
    const char* full = "Impossible to import the file part.step: it is too large for the free disk space.";
    // With a storeRefusal set, its reason appears in the message. The rows that break the store
    // without setting one expect the sentence about the data folder, which is what the controller
    // falls back on.
    auto storeFull = [&] { engine.storeRefusal = zp::ImportRefusal{zp::ImportRefusal::Reason::TooLarge}; };
    // Each row breaks one step of the path from staging to the library. In the last one the single
    // allowed opening is spent on the staged project, so it is the opening of the published NEWID
    // that fails.
    const Row rows[] = {
        {"the STEP import fails into a new project", [&] { engine.importFails = true; }, true, damaged},
        {"the STEP import fails into the open project", [&] { engine.importFails = true; }, false, damaged},
        {"no project can be made", [&] { engine.stagedProjectPath.clear(); }, true, store},
        {"no project can be made on a full disk",
         [&] {
             engine.stagedProjectPath.clear();
             storeFull();
         },
         true, full},
        {"the filled project cannot be moved into the library", [&] { engine.publishSucceeds = false; }, true, store},
        {"the new project does not open", [&] { engine.openSucceeds = false; }, true, store},
        {"the new project does not open on a full disk",
         [&] {
             engine.openSucceeds = false;
             storeFull();
         },
         true, full},
        {"the project does not open again with the file in it", [&] { engine.openingsThatSucceed = 1; }, true, store},
    };
    // The count becomes part of the sentence: 3 gives "3 entities could not be read". Only the
    // rows whose import fails use this refusal; the others get the store's reason.
    engine.refusal = {zp::ImportRefusal::Reason::Damaged, 3};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // The engine is shared by all rows and a row sets only what it breaks, so every switch is
        // put back first; otherwise one row's failure would carry over into the next.
        engine.importFails = false;
        engine.storeRefusal.reset();
        engine.openSucceeds = true;
        engine.openingsThatSucceed = 1000;
        engine.publishSucceeds = true;
        engine.newProjectPath = folder.filePath("NEWID").toStdString();
        engine.stagedProjectPath = folder.filePath("staging/STAGED").toStdString();
        // An alert left unanswered holds back the next file, so a new controller is used for each
        // row rather than the one still showing the last refusal.
        control = std::make_unique<ZephanControl>(engine);
        control->setIsProjectPickerPresented(row.browser);
        // Has to follow the resets above, which would otherwise undo it.
        row.arrange();
        import(file("part.step"));
        EXPECT_EQ(control->filesErrorMessage(), (ErrorMessage{"Import", row.description}));
        EXPECT_FALSE(control->longOperationRunning());
        EXPECT_FALSE(control->isBusyWithFiles());
        EXPECT_EQ(control->isProjectPickerPresented(), row.browser) << "no project is opened or closed";
        // The list of calls is not cleared between rows, so this covers the rows run so far, and
        // the checks after the loop look at all of them together.
        EXPECT_FALSE(engine.called("openProjectStep2UpdateUI"));
    }
    // The project made for the file goes with a failed import or open, and only that one.
    EXPECT_TRUE(engine.called("discardCurrentProject"));
    EXPECT_TRUE(engine.called("discardNewProject " + engine.stagedProjectPath));
    // The controller learns of NEWID only from a publish that succeeded, so this call belongs to
    // the row where the project does not open again from the library.
    EXPECT_TRUE(engine.called("discardNewProject NEWID"));
    // The rows above did call discardCurrentProject; their calls must go before its absence can be
    // shown.
    engine.clear();
    engine.importFails = true;
    control = std::make_unique<ZephanControl>(engine);
    control->setIsProjectPickerPresented(false);
    import(file("part.step"));
    // With the file going into an open project, discarding the current project would throw away
    // the user's own work, so a failed import must leave it alone.
    EXPECT_FALSE(engine.called("discardCurrentProject"));
}

TEST_F(ImportFlowsTest, AnStlFileWithoutAWholeFacetIsRefusedBeforeAnySheetOrProject) {
    engine.stlFacets = false;
    for (bool browser : {true, false}) {
        SCOPED_TRACE(browser ? "browser" : "project open");
        control = std::make_unique<ZephanControl>(engine);
        control->setIsProjectPickerPresented(browser);
        engine.clear();  // what the new controller's view told the engine
        const QString path = file("cut.stl");
        import(path);
        // The check is the sole call, which shows that no project was staged, no tool ended and no
        // import begun, whether the browser is shown or a project is open.
        EXPECT_EQ(engine.callsNow(), std::vector<std::string>{"stlFileHoldsFacets " + path.toStdString()});
        EXPECT_FALSE(control->importMeshURL());
        // The check answers just yes or no, so this reason is the controller's own and does not
        // come from the engine's refusal.
        EXPECT_EQ(control->filesErrorMessage(),
                  (ErrorMessage{"Import", "Impossible to import the file cut.stl: it is empty or cut short."}));
        EXPECT_FALSE(control->longOperationRunning());
        EXPECT_EQ(control->isProjectPickerPresented(), browser);
    }
}

TEST_F(ImportFlowsTest, ArchivesBecomeProjectsOrAreSaidToFail) {
    engine.importedProjectPath = folder.filePath("NEWID").toStdString();
    const QString archive = file("shared.MVL");
    import(archive);
    // An archive needs no staging and no import into a document: importProject gives a finished
    // project, which is then opened by its id.
    EXPECT_EQ(engine.callsNow(), (std::vector<std::string>{"importProject " + archive.toStdString(),
                                                           "openProjectStep1LoadFromDB NEWID",
                                                           "openProjectStep2UpdateUI"}));
    EXPECT_FALSE(control->isProjectPickerPresented());

    // Into a window with a project open: that one is closed as the back button would.
    engine.clear();
    import(archive);
    // The archive is unpacked before the open project is closed, so the old project is not given
    // up before there is a new one to show.
    EXPECT_EQ(engine.callsNow().front(), "importProject " + archive.toStdString());
    EXPECT_TRUE(engine.called("closeProject"));

    // No project from the archive, with the engine's reason, or one that does not open, which then goes.
    engine.refusal = {zp::ImportRefusal::Reason::NotAProject};
    // In the first round the path is empty, so the engine's NotAProject is told. In the second
    // there is a project that does not open: the message is then "it is damaged", although the
    // engine's refusal is still NotAProject, and the unpacked project is discarded.
    for (bool unpacked : {false, true}) {
        SCOPED_TRACE(unpacked ? "does not open" : "not unpacked");
        engine.clear();
        engine.importedProjectPath = unpacked ? folder.filePath("NEWID").toStdString() : std::string();
        engine.openSucceeds = !unpacked;
        control = std::make_unique<ZephanControl>(engine);
        import(archive);
        EXPECT_EQ(control->filesErrorMessage(),
                  (ErrorMessage{"Import", unpacked ? "Impossible to import the file shared.MVL: it is damaged."
                                                   : "Impossible to import the file shared.MVL: it is not a Morvel project."}));
        EXPECT_TRUE(control->isProjectPickerPresented());
        EXPECT_FALSE(control->longOperationRunning());
        EXPECT_EQ(engine.called("discardNewProject NEWID"), unpacked);
    }
}

// Whatever a path names, the refusal says why, and nothing that is no file is opened:
// a pipe would wait for a writer, a device give bytes without end.
TEST_F(ImportFlowsTest, OtherFilesAndWhatIsNoFileAreRefusedWithTheReasonAndFilesDuringAnImportWait) {
    // The names in this test that stand for no regular file mostly carry an importable extension,
    // so that the refusal comes from what the path is and not from its ending.
    const QString fifo = folder.filePath("pipe.stl");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zeros = folder.filePath("zeros.step");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeros));
    // The link itself exists but its target does not, which has to read as not found, just as for
    // a path with nothing there.
    const QString dangling = folder.filePath("dangling.x_t");
    ASSERT_TRUE(QFile::link(folder.filePath("nowhere"), dangling));
    ASSERT_TRUE(QDir().mkpath(folder.filePath("folder.mvl")));
    const QString lockedStep = file("locked.step"), lockedArchive = file("locked.mvl");
    for (QString const& locked : {lockedStep, lockedArchive})
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // A superuser reads files whatever their permissions say, and the two locked cases would then
    // not be refused. This is held until the cases are done and let go before the imports that
    // follow.
    std::optional<zp::test::WithoutReadOverride> asAnyUser(std::in_place);
    struct Case {
        QString path;
        const char* reason;
    };
    // What a path is gets judged before its extension: "/dev/zero" has no importable ending and is
    // still refused as no regular file, not as a file of an unknown kind.
    const Case cases[] = {
        {file("notes.txt"), "Morvel cannot import files of this kind."},
        {file("mesh.obj"), "Morvel cannot import files of this kind."},
        {file("print.3mf"), "Morvel cannot import files of this kind."},
        {folder.filePath("gone.step"), "it was not found."},
        {dangling, "it was not found."},
        {fifo, "it is not a regular file."},
        {zeros, "it is not a regular file."},
        {QStringLiteral("/dev/zero"), "it is not a regular file."},
        {folder.filePath("folder.mvl"), "it is not a regular file."},
        {lockedStep, "it cannot be read (Permission denied)."},
        {lockedArchive, "it cannot be read (Permission denied)."},
    };
    for (auto const& c : cases) {
        const QString name = QFileInfo(c.path).fileName();
        SCOPED_TRACE(name.toStdString());
        import(c.path);
        // The refusal is reached without asking the engine anything, so neither the pipe nor the
        // device gets as far as an import.
        EXPECT_TRUE(engine.callsNow().empty());
        EXPECT_EQ(control->filesErrorMessage(),
                  (ErrorMessage{"Import", "Impossible to import the file " + name + ": " + c.reason}));
        EXPECT_FALSE(control->longOperationRunning());
        // An alert that is still open stays in front of later ones, so the next case would find
        // this message instead of its own.
        control->answerFilesErrorMessage();
    }
    asAnyUser.reset();
    // A second file while the first is imported: the engine holds one document, so it
    // is imported after the first.
    control->setIsProjectPickerPresented(false);
    std::vector<std::string> finished;
    control->importFile(file("a.step"), [&] { finished.push_back("a"); });
    control->importFile(file("b.step"), [&] { finished.push_back("b"); });
    EXPECT_TRUE(finished.empty()) << "the waiting file is still needed";
    ASSERT_TRUE(spinUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(finished, (std::vector<std::string>{"a", "b"}));
    const std::string a = folder.filePath("a.step").toStdString(), b = folder.filePath("b.step").toStdString();
    // Each file has its own finishActiveTool directly before its import, and the pairs do not mix:
    // the second file starts from the beginning once the first is through.
    EXPECT_EQ(engine.callsNow(), (std::vector<std::string>{"finishActiveTool", "importStepFile " + a,
                                                           "finishActiveTool", "importStepFile " + b}));
}

// A second launch hands files in while the mesh sheet asks for a unit: they wait for the
// sheet, in order, rather than being lost.
TEST_F(ImportFlowsTest, FilesHandedInWhileTheMeshSheetIsOpenAreImportedAfterIt) {
    control->setIsProjectPickerPresented(false);
    const QString scan = file("scan.stl"), part = file("part.step"), second = file("second.stl");
    std::vector<std::string> finished;
    control->importFile(scan, [&] { finished.push_back("scan"); });
    ASSERT_TRUE(spinUntil([&] { return bool(control->importMeshURL()); }));
    control->importFile(part, [&] { finished.push_back("part"); });
    control->importFile(second, [&] { finished.push_back("second"); });
    control->importFile(file("notes.txt"), [&] { finished.push_back("notes"); });
    // Gives the two waiting files 100 ms in which they could wrongly start or finish; only the
    // refused one may have ended after it.
    spinUntil([&] { return false; }, 100);
    EXPECT_EQ(finished, std::vector<std::string>{"notes"}) << "files of no importable kind are let go at once";
    EXPECT_EQ(control->importMeshURL()->url, scan);
    ASSERT_TRUE(control->filesErrorMessage());
    // The alert for notes.txt would hold the waiting files back just as the sheet does, so it is
    // answered before the sheet is dismissed.
    control->answerFilesErrorMessage();

    // The sheet is dismissed as the presenter does: the STEP file goes in, then the next
    // STL file gets its own sheet.
    engine.clear();
    auto dismiss = [&] {
        // Keeps its own copy, because the controller's is emptied on the next line and the
        // completion still has to be run through it afterwards.
        auto done = control->importMeshURL();
        control->setImportMeshURL(std::nullopt);
        done->finished();
    };
    dismiss();
    // The address is compared as well, so that a sheet for the first scan could not be taken for
    // the one of the second file.
    ASSERT_TRUE(spinUntil([&] { return control->importMeshURL() && control->importMeshURL()->url == second; }));
    // The scan ends with its dismissal and the part with its import, while the second STL file is
    // missing because its sheet has just opened.
    EXPECT_EQ(finished, (std::vector<std::string>{"notes", "scan", "part"}));
    EXPECT_EQ(engine.callsNow(), (std::vector<std::string>{"finishActiveTool", "importStepFile " + part.toStdString(),
                                                           "stlFileHoldsFacets " + second.toStdString()}));
    // Dismissing without choosing a unit imports nothing, yet it runs the completion and leaves
    // nothing waiting.
    dismiss();
    EXPECT_EQ(finished.back(), "second");
    EXPECT_FALSE(control->isBusyWithFiles());
}

// Refusals that come while one is shown are each told in turn, once the one before is
// answered; a file handed in meanwhile waits for the answer rather than hiding it.
TEST_F(ImportFlowsTest, EveryRefusalIsToldInTurnAndAFileWaitsForTheAnswer) {
    // No importedProjectPath is set, so importProject refuses both archives with this reason until
    // a path is given further down.
    engine.refusal = {zp::ImportRefusal::Reason::NotAProject};
    auto told = [](const char* name, const char* reason) {
        return ErrorMessage{"Import", QString("Impossible to import the file %1: %2").arg(name, reason)};
    };
    const char* notAProject = "it is not a Morvel project.";
    const QString first = file("first.mvl"), second = file("second.mvl"), print = file("print.3mf");
    std::vector<std::string> finished;
    control->importFile(first, [&] { finished.push_back("first"); });
    control->importFile(second, [&] { finished.push_back("second"); });
    control->importFile(print, [&] { finished.push_back("print"); });
    // Two completions are all that can come here: print.3mf is refused on the spot and first.mvl
    // after the worker has tried it, while second.mvl is held back by the open alert.
    ASSERT_TRUE(spinUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(finished, (std::vector<std::string>{"print", "first"})) << "the second waits for the first's alert";
    EXPECT_EQ(control->filesErrorMessage(), told("print.3mf", "Morvel cannot import files of this kind."));
    control->answerFilesErrorMessage();
    // The refusal of first.mvl came while the other alert was open and was kept; it appears as
    // soon as that one is answered, with no events needed in between.
    EXPECT_EQ(control->filesErrorMessage(), told("first.mvl", notAProject));
    // If second.mvl did not wait for the answer, its importProject call would turn up in the list
    // within this time.
    spinUntil([&] { return false; }, 200);
    EXPECT_EQ(engine.callsNow(), std::vector<std::string>{"importProject " + first.toStdString()});

    control->answerFilesErrorMessage();
    ASSERT_TRUE(spinUntil([&] { return finished.size() == 3; }));
    EXPECT_EQ(control->filesErrorMessage(), told("second.mvl", notAProject));

    // A sound archive handed in while the alert is open opens once it is answered.
    engine.clear();
    engine.importedProjectPath = folder.filePath("NEWID").toStdString();
    bool opened = false;
    control->importFile(file("sound.mvl"), [&] { opened = true; });
    spinUntil([&] { return false; }, 200);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(engine.callsNow().empty());
    EXPECT_EQ(control->filesErrorMessage(), told("second.mvl", notAProject));
    control->answerFilesErrorMessage();
    // The completion and the opening of the project are waited for together, as neither is taken
    // to come first.
    ASSERT_TRUE(spinUntil([&] { return opened && !control->isProjectPickerPresented(); }));
    EXPECT_FALSE(control->filesErrorMessage());
}

TEST_F(ImportFlowsTest, TheOpenPanelListsEveryKindWithTheArchiveFirstOnlyInTheBrowser) {
    const QStringList browser = control->allowedImportContentTypes();
    // One entry that joins all extensions, followed by one for each of the four kinds.
    ASSERT_EQ(browser.size(), 5);
    EXPECT_EQ(browser[0], "Importable Files (*.mvl *.x_t *.x_b *.xmt_txt *.xmt_bin *.stl *.stp *.step *.stpZ *.stpxZ)");
    EXPECT_EQ(browser.mid(1), (QStringList{"Morvel Project (*.mvl)", "Parasolid (*.x_t *.x_b *.xmt_txt *.xmt_bin)",
                                           "STL (*.stl)", "STEP (*.stp *.step *.stpZ *.stpxZ)"}));
    control->setIsProjectPickerPresented(false);
    const QStringList open = control->allowedImportContentTypes();
    // With a project open the archive moves to the end, both inside the joined entry and in the
    // list, while the other kinds keep their order.
    EXPECT_EQ(open[0], "Importable Files (*.x_t *.x_b *.xmt_txt *.xmt_bin *.stl *.stp *.step *.stpZ *.stpxZ *.mvl)");
    EXPECT_EQ(open.last(), "Morvel Project (*.mvl)");
}

}  // namespace
