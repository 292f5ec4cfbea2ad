// One project open for writing in one process at a time: a second process is refused
// while the first holds it, and a holder that is killed leaves nothing that blocks.
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/projectlock.h"
#include "tests/support/enginefixture.h"
#include "tests/support/projectholder.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zp {
namespace {

namespace fs = std::filesystem;

class ProjectLockTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().kernel = std::make_shared<KernelServices>();
        engine().projectManager = ProjectManager{};
        engine().projectManager.setProjectsFolder(root.path.string());
        engine().startEngine();
    }
    void TearDown() override {
        engine().clearDatabase();
        EngineFixture::TearDown();
    }

    std::size_t openElementCount() {
        return engine().database->perform([](std::shared_ptr<Database> const& d) { return d->elements.size(); });
    }

    test::TempFolder root;
};

TEST_F(ProjectLockTest, ASecondProcessCannotOpenAProjectTheFirstHoldsUntilTheFirstIsKilled) {
    const std::string path = engine().createNewProject("Shared");
    ASSERT_FALSE(path.empty());
    test::ProjectHolder first(MORVEL_PROJECT_HOLDER, root.path, path);
    ASSERT_EQ(first.answer(), "open");
    EXPECT_EQ(projectHolder(path), ProjectHolder::Other);

    EXPECT_FALSE(engine().openProjectStep1LoadFromDB(path)) << "both would hand out the same element ids";
    first.kill();
    EXPECT_TRUE(fs::exists(fs::path(path) / ProjectLock::kFileName)) << "the killed holder left its file";
    EXPECT_EQ(projectHolder(path), ProjectHolder::Nobody);

    // The killed holder never let go itself: the system did.
    ASSERT_TRUE(engine().openProjectStep1LoadFromDB(path));
    EXPECT_EQ(openElementCount(), 1u) << "the first process's sketch is stored";
    // And while this process holds it, another one is refused.
    test::ProjectHolder second(MORVEL_PROJECT_HOLDER, root.path, path);
    EXPECT_EQ(second.answer(), "refused");
    EXPECT_EQ(projectHolder(path), ProjectHolder::ThisProcess);

    // Closed here, it is another's to open.
    engine().closeProject();
    EXPECT_FALSE(fs::exists(fs::path(path) / ProjectLock::kFileName));
    test::ProjectHolder third(MORVEL_PROJECT_HOLDER, root.path, path);
    EXPECT_EQ(third.answer(), "open");
}

// An export from the browser leaves its project open behind it; opening that project
// again, in the same program, is no second holder.
TEST_F(ProjectLockTest, TheProjectThisProgramHasOpenOpensAgainInPlace) {
    const std::string path = engine().createNewProject("Exported");
    ASSERT_TRUE(engine().openProjectStep1LoadFromDB(path));
    engine().openProjectStep2UpdateUI();
    ASSERT_TRUE(engine().openProjectStep1LoadFromDB(path));
    EXPECT_EQ(openElementCount(), 1u);
    test::ProjectHolder other(MORVEL_PROJECT_HOLDER, root.path, path);
    EXPECT_EQ(other.answer(), "refused") << "still held, by the new open";
}

TEST_F(ProjectLockTest, AProjectAnotherProgramHasOpenIsNotRenamedUnderIt) {
    const std::string path = engine().createNewProject("Held");
    const std::string id = fs::path(path).filename().string();
    test::ProjectHolder holder(MORVEL_PROJECT_HOLDER, root.path, path);
    ASSERT_EQ(holder.answer(), "open");
    EXPECT_FALSE(engine().projectManager.renameProject(id, "Renamed meanwhile"));
    EXPECT_EQ(engine().projectManager.documentForId(id)->name, "Held");
    holder.kill();
    EXPECT_TRUE(engine().projectManager.renameProject(id, "Renamed"));
    EXPECT_EQ(engine().projectManager.documentForId(id)->name, "Renamed");
}

// An import in another session fills its new project aside; this program starting
// meanwhile does not take it for a leftover of a crash, even where nothing beside the
// folder says it is held (as a stage of an earlier version).
TEST_F(ProjectLockTest, AStagedProjectAnotherProgramHasOpenOutlivesThisProgramsStart) {
    const fs::path made = engine().createNewProject("Importing");
    const fs::path staged = root.path / "staging" / made.filename();
    fs::create_directories(staged.parent_path());
    fs::rename(made, staged);
    test::ProjectHolder importer(MORVEL_PROJECT_HOLDER, root.path, staged.string());
    ASSERT_EQ(importer.answer(), "open");
    ProjectManager starting;
    starting.setProjectsFolder(root.path.string());
    EXPECT_TRUE(fs::exists(staged / "database"));
    importer.kill();
    starting.setProjectsFolder(root.path.string());
    EXPECT_FALSE(fs::exists(staged)) << "a killed import's project is a leftover";
}

// The lock on its own, within this process: per open, so a second open here is refused
// as well; a file nobody holds never blocks; letting go removes the file.
TEST(ProjectLock, HoldsOncePerFolderAndLeavesNoFileBehind) {
    test::TempFolder folder;
    const fs::path file = folder.path / ProjectLock::kFileName;
    {
        ProjectLock lock(folder.path);
        ASSERT_EQ(lock.state(), ProjectLock::State::Held);
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(projectHolder(folder.path), ProjectHolder::ThisProcess);
        EXPECT_EQ(ProjectLock(folder.path).state(), ProjectLock::State::HeldElsewhere);
        ProjectLock moved = std::move(lock);
        EXPECT_TRUE(moved.held());
        EXPECT_EQ(ProjectLock(folder.path).state(), ProjectLock::State::HeldElsewhere);
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(projectHolder(folder.path), ProjectHolder::Nobody);

    // What a killed holder on another machine leaves.
    std::ofstream(file) << "4242 elsewhere\n";
    EXPECT_EQ(projectHolder(folder.path), ProjectHolder::Nobody);
    ProjectLock again(folder.path);
    EXPECT_TRUE(again.held());
    again.release();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(ProjectLock(folder.path).held());

    EXPECT_EQ(ProjectLock(folder.path / "gone").state(), ProjectLock::State::Unavailable);
    EXPECT_EQ(projectHolder(folder.path / "gone"), ProjectHolder::Nobody);
}

}  // namespace
}  // namespace zp
