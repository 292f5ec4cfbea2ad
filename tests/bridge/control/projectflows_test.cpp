// The controller's project flows over an engine whose opening can be held: one
// opening at a time, the long operation up until it ends, the open and new
// project alerts, and a new project while one is open.
#include "bridge/control/zephancontrol.h"
#include "tests/support/projectholder.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Holds every opening on its worker thread until released; notes calls under a lock.
class HeldOpening : public zp::test::RecordingEngineCalls {
public:
    // Runs on the controller's worker. The count and the call are noted before the wait, so a test
    // can see that an opening has begun while it is still held. The result is read after the wait,
    // so openSucceeds must be set before the release.
    bool openProjectStep1LoadFromDB(std::string const& id) override {
        std::unique_lock lock(mutex_);
        ++openings_;
        calls.push_back("openProjectStep1LoadFromDB " + id);
        // Waiting gives up the mutex, which lets openings(), callsNow() and release() in
        // meanwhile. The predicate lets an opening that starts after release() pass straight
        // through and ignores spurious wakeups.
        released_.wait(lock, [this] { return release_; });
        return openSucceeds;
    }
    // A latch: release_ is not lowered again, so a test that calls this first gets openings that
    // do not block.
    void release() {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }
    int openings() {
        std::lock_guard lock(mutex_);
        return openings_;
    }
    // Returns a copy made under the lock, because the worker may append to calls while the test
    // compares them.
    std::vector<std::string> callsNow() {
        std::lock_guard lock(mutex_);
        return calls;
    }

private:
    // Guards release_ and openings_, and calls wherever this class touches it.
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    int openings_ = 0;
};

// Turns the main loop until the condition holds or the time is up. Sleeping instead would starve
// whatever the worker posts back to the main thread. The condition is tested before the first
// turn, so it must not already hold by accident when work has yet to start.
bool spinUntil(std::function<bool()> const& done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition met during the last turn still counts as success.
    return done();
}

class ProjectFlowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QDir().mkpath(folder.filePath("abc"));
        engine.newProjectPath = folder.filePath("abc").toStdString();
        engine.clear();  // what the view parameters said at creation
    }
    QTemporaryDir folder;
    HeldOpening engine;
    // Declared after engine and folder, so it is destroyed before them and its engine reference
    // stays valid. It is also built before SetUp runs, which is why its first calls have to be
    // cleared there.
    std::unique_ptr<ZephanControl> control = std::make_unique<ZephanControl>(engine);
};

TEST_F(ProjectFlowsTest, WhileAnOpeningRunsOpenAndNewAreIgnoredAndTheLongOperationStays) {
    Project first{folder.filePath("abc"), "First", "abc", std::nullopt, {}};
    control->openProject(first);
    EXPECT_TRUE(control->longOperationRunning());
    EXPECT_TRUE(control->isOpeningProject());
    // Waits until the worker is inside the held call. From here on the second open and the new
    // project really do fall within a running opening.
    ASSERT_TRUE(spinUntil([&] { return engine.openings() == 1; }));

    Project second{folder.filePath("def"), "Second", "def", std::nullopt, {}};
    control->openProject(second);
    control->newProject();
    // The refusal is told by the return value, so no callback is needed.
    EXPECT_FALSE(control->openProjectInBackground(second, nullptr));
    // Gives anything the ignored requests might have queued a chance to run before the state is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(control->longOperationRunning());

    engine.release();
    ASSERT_TRUE(spinUntil([&] { return !control->longOperationRunning(); }));
    EXPECT_EQ(engine.openings(), 1);
    // The whole list is compared: an ignored newProject() would show as a createNewProject entry,
    // an ignored open as one with "def".
    EXPECT_EQ(engine.callsNow(), (std::vector<std::string>{"openProjectStep1LoadFromDB abc", "openProjectStep2UpdateUI"}));
    EXPECT_EQ(control->currentProject(), first);
    EXPECT_EQ(control->currentProjectName(), "First");
    EXPECT_FALSE(control->isProjectPickerPresented());
    EXPECT_FALSE(control->isOpeningProject());
}

TEST_F(ProjectFlowsTest, AFailedOpeningShowsTheAlertAndKeepsTheBrowser) {
    engine.openSucceeds = false;
    engine.release();
    // Empty until the callback runs, which keeps "no answer yet" apart from the answer false.
    std::optional<bool> answer;
    ASSERT_TRUE(control->openProjectInBackground(Project{{}, "Gone", "gone", std::nullopt, {}},
                                                 [&](bool opened) { answer = opened; }));
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_EQ(control->filesErrorMessage(), (ErrorMessage{"Open Project", "Impossible open the project"}));
    EXPECT_TRUE(control->isProjectPickerPresented());
    // The second step belongs to a successful load; after a failed one it must not run.
    EXPECT_FALSE(engine.called("openProjectStep2UpdateUI"));
}

// Another program, in another session or on another machine, has the project open. The
// alert names it without the controls a name from outside may hold.
TEST_F(ProjectFlowsTest, AnOpeningRefusedForAProjectOpenElsewhereNamesItInTheAlert) {
    const QString path = folder.filePath("documents/50c0ce50c0ce50c0");
    ASSERT_TRUE(QDir().mkpath(path));
    zp::test::ProjectHolder holder(MORVEL_PROJECT_HOLDER, folder.path().toStdString(), path.toStdString());
    // The other process must hold the project before the opening is tried, otherwise the plain
    // failure message would appear instead.
    ASSERT_EQ(holder.answer(), "open");
    engine.openSucceeds = false;
    engine.release();
    std::optional<bool> answer;
    // An escape character and a right-to-left override are hidden in the name. The alert below
    // must show "Bracket" with both removed.
    const QString name = QString("Brack") + QChar(0x1b) + "et" + QChar(0x202e);
    ASSERT_TRUE(control->openProjectInBackground(Project{path, name, "50c0ce50c0ce50c0", std::nullopt, {}},
                                                 [&](bool opened) { answer = opened; }));
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_EQ(control->filesErrorMessage(),
              (ErrorMessage{"Open Project", "\u201cBracket\u201d is open in Morvel in another session or on another "
                                            "computer. Close it there to open it here."}));
    EXPECT_TRUE(control->isProjectPickerPresented());
}

TEST_F(ProjectFlowsTest, NewProjectOpensTheFolderTheEngineMade) {
    QFile property(folder.filePath("abc/property.json"));
    ASSERT_TRUE(property.open(QIODevice::WriteOnly));
    property.write(R"({"name":"Untitled"})");
    // Closing flushes the name to disk before the controller reads the folder.
    property.close();
    engine.release();
    control->newProject();
    ASSERT_TRUE(spinUntil([&] { return !control->isProjectPickerPresented(); }));
    EXPECT_EQ(engine.callsNow().front(), "createNewProject ");
    EXPECT_EQ(control->currentProjectName(), "Untitled");
    EXPECT_EQ(control->currentProject().id, "abc");
    EXPECT_FALSE(control->longOperationRunning());
}

TEST_F(ProjectFlowsTest, NewProjectThatCannotBeMadeOrOpenedSaysSoAndLeavesNoProject) {
    engine.release();
    struct Row {
        const char* what;
        std::string folder;
        bool opens;
        std::vector<std::string> calls;
    };
    // With no folder the flow stops after the creation, so nothing is opened or discarded. With a
    // folder that fails to open, the project just made is discarded again by its id, "abc".
    const Row rows[] = {
        {"no folder", "", true, {"createNewProject "}},
        {"a folder that does not open", folder.filePath("abc").toStdString(), false,
         {"createNewProject ", "openProjectStep1LoadFromDB abc", "discardNewProject abc"}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        engine.newProjectPath = row.folder;
        engine.openSucceeds = row.opens;
        engine.calls.clear();
        // A new controller per row, so the alert of the previous row cannot satisfy the checks of
        // this one.
        control = std::make_unique<ZephanControl>(engine);
        // Cleared again, because replacing the controller may itself have called the engine.
        engine.calls.clear();
        control->newProject();
        ASSERT_TRUE(spinUntil([&] { return !control->longOperationRunning() && !control->isOpeningProject(); }));
        EXPECT_EQ(engine.callsNow(), row.calls);
        EXPECT_EQ(control->filesErrorMessage(), (ErrorMessage{"New...", "Impossible to create a new project"}));
        EXPECT_TRUE(control->isProjectPickerPresented());
    }
}

TEST_F(ProjectFlowsTest, NewProjectWithOneOpenClosesItFirstThenMakesOneAfterAPause) {
    engine.release();
    // Puts the controller in the state of having a project open, without running an opening.
    control->setIsProjectPickerPresented(false);
    QStringList screenshots;
    QObject::connect(control.get(), &ZephanControl::saveScreenshotRequested,
                     [&](QString const& path) { screenshots << path; });
    control->newProject();
    // Checked before the loop turns: closing happens inside newProject(), while the creation comes
    // from a later turn.
    EXPECT_EQ(engine.callsNow(), std::vector<std::string>{"closeProject"});
    EXPECT_EQ(screenshots, QStringList{QString::fromStdString(engine.thumbnail)});
    EXPECT_TRUE(control->isProjectPickerPresented());
    ASSERT_TRUE(spinUntil([&] { return !control->isProjectPickerPresented(); }));
    EXPECT_EQ(engine.callsNow(), (std::vector<std::string>{"closeProject", "createNewProject ",
                                                           "openProjectStep1LoadFromDB abc",
                                                           "openProjectStep2UpdateUI"}));
}

TEST_F(ProjectFlowsTest, AKeypadOpenWhenTheProjectClosesIsClosedWithIt) {
    control->setIsProjectPickerPresented(false);
    // The field's uniqueInputID, 7, is what showKeypad(7) refers to.
    control->showInputPanel(R"({"fields":[{"formatterType":1,"label":"F7","uniqueInputID":7}],"uniqueID":5})");
    control->showKeypad(7);
    control->closeCurrentProject();
    EXPECT_FALSE(control->showKeyPadInputId());
    // Keys of the next project reach its tool, not a keypad that is gone.
    control->setIsProjectPickerPresented(false);
    engine.calls.clear();
    EXPECT_TRUE(control->handleKeyPress(KeyEquivalent::of(KeyEquivalent::Special::returnKey)));
    EXPECT_TRUE(engine.called("keyPress 2"));
}

TEST_F(ProjectFlowsTest, TheClosedProjectsElementListGoesWithIt) {
    auto listOf = [](int count) {
        ElementDescriptions list;
        for (int i = 0; i < count; ++i)
            list.push_back(std::make_shared<ElementDescription>(QString("E%1").arg(i), zp::ZephanId{6, uint32_t(i), 0}, 1));
        return list;
    };
    control->setIsProjectPickerPresented(false);
    control->elementDatabaseUpdate(listOf(2));
    // The first list must have arrived, or the check for an empty list after closing would prove
    // nothing.
    ASSERT_TRUE(spinUntil([&] { return control->elementsDescriptions().size() == 2; }));
    control->elementDatabaseUpdate(listOf(3));  // still in its quiet period
    control->closeCurrentProject();
    EXPECT_TRUE(control->elementsDescriptions().isEmpty());
    // Twice the quiet period, so the pending list of three would have arrived by now had closing
    // not dropped it.
    QTest::qWait(2 * ZephanControl::elementListQuietMilliseconds);
    EXPECT_TRUE(control->elementsDescriptions().isEmpty()) << "nothing of the closed project arrives later";
}

TEST_F(ProjectFlowsTest, AControllerGoingAwayDuringAnOpeningWaitsForItAndHearsNothing) {
    bool heard = false;
    control->openProjectInBackground(Project{{}, "P", "abc", std::nullopt, {}}, [&](bool) { heard = true; });
    ASSERT_TRUE(spinUntil([&] { return engine.openings() == 1; }));
    // The release has to come from another thread, since control.reset() blocks this one until the
    // opening ends. The short sleep lets the reset begin waiting first.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine.release();
    });
    control.reset();
    // Joined before the thread object goes out of scope; destroying a joinable std::thread ends
    // the program.
    releaser.join();
    // An answer posted to the main loop before the controller went would run here and set heard.
    QApplication::processEvents();
    EXPECT_FALSE(heard);
}

TEST(ProjectFromFolder, ReadsNameIdDateAndThumbnail) {
    QTemporaryDir folder;
    const QString path = folder.filePath("My Project");
    QDir().mkpath(path);
    QFile property(path + "/property.json");
    ASSERT_TRUE(property.open(QIODevice::WriteOnly));
    property.write(R"({"name":"Bracket"})");
    property.close();
    const Project project = ZephanControl::projectFromFolder(path);
    EXPECT_EQ(project.id, "My Project");
    EXPECT_EQ(project.name, "Bracket");
    EXPECT_EQ(project.path, path);
    // The thumbnail path is given although no such file was written in the folder.
    EXPECT_EQ(project.thumbnailURL, std::optional<QString>(path + "/thumbnail.png"));
    EXPECT_EQ(project.date, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)) << "no database";
}

// Archives put back from the Trash are taken in on the worker while the window's events
// go on (the engine waits for the main thread to turn once); the refused ones are said,
// and the browser hears once one became a project.
class RestoringEngine : public zp::test::RecordingEngineCalls {
public:
    std::vector<std::string> restoredArchives() override { return archives; }
    zp::RestoredArchives adoptRestoredProjects(std::vector<std::string> const& given) override {
        onMain = std::this_thread::get_id() == mainThread;
        // At most 300 waits of 10 ms, about 3 seconds, so a blocked main thread gives a failed
        // check and not a hang.
        for (int i = 0; i < 300 && !turned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sawTurn = bool(turned);
        taken = given;
        return result;
    }
    std::vector<std::string> archives, taken;
    zp::RestoredArchives result;
    std::thread::id mainThread = std::this_thread::get_id();
    // The starting values are the failing ones: if the adoption never ran, onMain would stay true
    // and sawTurn false.
    std::atomic<bool> turned = false, sawTurn = false, onMain = true;
};

TEST(RestoredArchives, AreTakenInOnTheWorkerAndTheRefusedOnesAreSaid) {
    RestoringEngine engine;
    ZephanControl control(engine);
    int adopted = 0;
    control.adoptRestoredProjects([&] { ++adopted; });
    EXPECT_FALSE(control.isBusyWithFiles()) << "nothing to take in, nothing runs";

    using Reason = zp::ImportRefusal::Reason;
    engine.archives = {"/s/documents/Sound.mvl", "/s/documents/Damaged.mvl", "/s/documents/Big.mvl"};
    // One archive became a project and two were refused, each with its own reason.
    engine.result = {1, {{"Damaged.mvl", {Reason::Damaged}}, {"Big.mvl", {Reason::TooLarge}}}};
    // Fires only when the main loop turns, so the waiting worker sees it only if the adoption left
    // the main thread free.
    QTimer::singleShot(0, &control, [&] { engine.turned = true; });
    control.adoptRestoredProjects([&] { ++adopted; });
    EXPECT_TRUE(control.isBusyWithFiles());
    ASSERT_TRUE(spinUntil([&] { return !control.isBusyWithFiles(); }));
    EXPECT_FALSE(engine.onMain);
    EXPECT_TRUE(engine.sawTurn) << "the adoption held the main thread";
    EXPECT_EQ(engine.taken, engine.archives);
    // Counts both calls: the first, with no archives, must not report, and the second reports
    // once.
    EXPECT_EQ(adopted, 1);
    // One line for each refused archive, in the order of the result; the archive that was taken in
    // is not mentioned.
    EXPECT_EQ(control.filesErrorMessage(),
              (ErrorMessage{"Import", "Impossible to import the file Damaged.mvl: it is damaged.\n"
                                      "Impossible to import the file Big.mvl: it is too large for the free disk space."}));
}

}  // namespace
