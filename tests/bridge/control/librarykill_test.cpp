// Kills a child process at a run of moments while it imports a STEP file or a project
// archive from the browser, or duplicates a project, and checks the library it leaves:
// either as it was or with the new project whole, never a part of one; and the next
// start leaves nothing of the cut operation behind. The same for an export's file.
#include "app/projects/documentproperty.h"
#include "engine/base/heldfolder.h"
#include "engine/atomicdatabase.h"
#include "engine/projectid.h"
#include "engine/projectmanager.h"
#include "engine/sqlitedatabase.h"
#include "tests/support/tempfolder.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace zp {
namespace {

namespace fs = std::filesystem;

constexpr int kBoxes = 120;
// Bytes that make copying and unpacking the project take a while.
constexpr std::size_t kPaddingBytes = 48u << 20;

std::string readWhole(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> projectFolders(fs::path const& documents) {
    std::set<std::string> names;
    std::error_code error;
    for (auto const& entry : fs::directory_iterator(documents, error))
        if (isProjectFolderName(entry.path().filename().string())) names.insert(entry.path().filename().string());
    return names;
}

std::map<std::string, std::string> folderFiles(fs::path const& folder) {
    std::map<std::string, std::string> files;
    for (auto const& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = readWhole(entry.path());
    return files;
}

struct Child {
    pid_t pid = -1;
    int output = -1;  // read end of its standard output
};

Child spawnChild(std::vector<std::string> arguments, fs::path const& home) {
    arguments.insert(arguments.begin(), MORVEL_LIBRARY_KILL_CHILD);
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"HOME=" + home.string(),
                                            "XDG_DATA_HOME=" + (home / "data").string(),
                                            "XDG_CONFIG_HOME=" + (home / "config").string(),
                                            "XDG_CACHE_HOME=" + (home / "cache").string(),
                                            "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
                                            "TMPDIR=" + (home / "tmp").string(), "QT_QPA_PLATFORM=offscreen",
                                            "LC_ALL=C.UTF-8"};
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    Child child;
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    child.output = pipeEnds[0];
    return child;
}

bool waitForReady(Child const& child) {
    std::string seen;
    while (seen.find("ready\n") == std::string::npos) {
        pollfd p{child.output, POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0) return false;
        char buffer[64];
        const ssize_t n = ::read(child.output, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen.append(buffer, std::size_t(n));
    }
    return true;
}

class LibraryKillTest : public test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        for (auto const& sub : {"data", "config", "cache", "runtime", "tmp"}) fs::create_directories(home.path / sub);
        fs::permissions(home.path / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        root = home.path / "data" / "Morvel" / "Morvel";
        fs::create_directories(root);
        engine().projectManager.setProjectsFolder(root.string());
        documents = root / "documents";
    }
    void TearDown() override {
        engine().clearDatabase();
        ToolFixture::TearDown();
    }

    // A project in the library with an empty store and a large picture.
    fs::path makeLargeProject(std::string const& name) {
        const std::string path = engine().createNewProject(name);
        EXPECT_FALSE(path.empty());
        const std::string id = fs::path(path).filename().string();
        EXPECT_TRUE(engine().openProjectStep1LoadFromDB(id));
        engine().closeProject();
        // In the database, the one file of a project with no bound but the free space.
        std::mt19937_64 random(7);
        std::string text(kPaddingBytes, 'a');
        for (auto& c : text) c = char('a' + random() % 26);
        auto project = std::make_shared<Project>();
        project->path = path;
        SqliteDatabase store;
        store.openProject(project);
        EXPECT_TRUE(store.isConnected());
        store.upsertProperty("padding", text);
        store.closeProject(false);
        return path;
    }

    std::size_t bodiesOf(std::string const& id) {
        if (!engine().openProjectStep1LoadFromDB(id)) return 0;
        const std::size_t n = engine().database->perform([](std::shared_ptr<Database> const& document) {
            std::size_t count = 0;
            for (auto const& e : document->elements) count += std::dynamic_pointer_cast<ParasolidBodyElement>(e) ? 1 : 0;
            return count;
        });
        engine().closeProject();
        return n;
    }

    // Kills the child at growing delays after it is ready until one run finishes on its
    // own (the last is not killed); after every run the library holds nothing new or the new project whole
    // (`whole` says), and a start clears what the cut run left aside.
    void killAtSeveralPoints(std::vector<std::string> const& arguments,
                             std::function<void(fs::path const&)> const& whole) {
        int cut = 0;
        bool finished = false;
        // The last run is left to finish, however slow the machine.
        constexpr int kNoKill = -1;
        for (int delay : {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, kNoKill}) {
            if (finished) break;
            SCOPED_TRACE(delay == kNoKill ? std::string("left to finish")
                                          : "killed " + std::to_string(delay) + " ms after it was ready");
            const auto before = projectFolders(documents);
            Child child = spawnChild(arguments, home.path);
            ASSERT_GT(child.pid, 0);
            const bool ready = waitForReady(child);
            if (ready && delay != kNoKill) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            if (!ready || delay != kNoKill) ::kill(child.pid, SIGKILL);
            int status = 0;
            ::waitpid(child.pid, &status, 0);
            ::close(child.output);
            ASSERT_TRUE(ready) << "the child never got ready";
            finished = WIFEXITED(status);
            if (finished) {
                EXPECT_EQ(WEXITSTATUS(status), 0);
            } else {
                ++cut;
            }
            ASSERT_TRUE(finished || delay != kNoKill) << "the run left to finish did not";

            auto after = projectFolders(documents);
            std::vector<std::string> added;
            for (auto const& name : after) {
                if (!before.count(name)) added.push_back(name);
            }
            ASSERT_LE(added.size(), 1u);
            if (finished) {
                EXPECT_EQ(added.size(), 1u) << "a finished run adds its project";
            }
            if (!added.empty()) whole(documents / added.front());

            // The next start.
            ProjectManager next;
            next.setProjectsFolder(root.string());
            std::error_code error;
            EXPECT_TRUE(!fs::exists(root / "staging", error) || fs::is_empty(root / "staging", error))
                << "the cut run's leftovers stay after a start";
            EXPECT_EQ(projectFolders(documents), after) << "a start touches only what was left aside";
            for (auto const& name : added) fs::remove_all(documents / name);
        }
        RecordProperty("cut_runs", cut);
    }

    // Kills the child at each delay after it is ready; the side files a cut run leaves
    // lie in the program's cache folder, where the next start removes them. afterEach
    // checks more after every run.
    void killLeavingSideFiles(std::vector<std::string> const& arguments, std::vector<int> const& delays,
                              std::function<void()> const& afterEach) {
        const fs::path cache = home.path / "cache" / "Morvel" / "Morvel" / "tmp";
        int cutWithLeftovers = 0;
        for (int delay : delays) {
            SCOPED_TRACE("killed " + std::to_string(delay) + " ms after it was ready");
            Child child = spawnChild(arguments, home.path);
            ASSERT_GT(child.pid, 0);
            const bool ready = waitForReady(child);
            if (ready) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            ::kill(child.pid, SIGKILL);
            ::waitpid(child.pid, nullptr, 0);
            ::close(child.output);
            ASSERT_TRUE(ready) << "the child never got ready";
            if (entries(cache) > 0) ++cutWithLeftovers;

            // What the next start does there (removeLeftPrivateTemporaryFolders, on that home).
            removeUnheldFolders(cache);
            EXPECT_EQ(entries(cache), 0) << "the cut run's file stays after a start";
            afterEach();
        }
        EXPECT_GT(cutWithLeftovers, 0) << "no kill came while the run had its file";
        RecordProperty("cut_with_leftovers", cutWithLeftovers);
    }
    static std::ptrdiff_t entries(fs::path const& folder) {
        std::error_code error;
        return fs::exists(folder, error) ? std::distance(fs::directory_iterator(folder), fs::directory_iterator()) : 0;
    }

    test::TempFolder home;
    fs::path root, documents;
};

TEST_F(LibraryKillTest, AStepImportFromTheBrowserIsInTheLibraryWholeOrNotAtAll) {
    for (int i = 0; i < kBoxes; ++i) addBox({0.02 * (i % 12), 0.02 * (i / 12), 0}, {0.01, 0.01, 0.005 + 0.0001 * i});
    const fs::path step = home.path / "boxes.step";
    ASSERT_EQ(engine().exportFile(step.string(), ExportOptions::Step{}), 0);
    engine().clearDatabase();
    killAtSeveralPoints({"import", step.string()}, [&](fs::path const& folder) {
        EXPECT_EQ(DocumentProperty::read(QString::fromStdString((folder / "property.json").string())).name, "boxes");
        EXPECT_EQ(bodiesOf(folder.filename().string()), std::size_t(kBoxes)) << "a part of the model";
    });
}

TEST_F(LibraryKillTest, AnArchiveImportIsInTheLibraryWholeOrNotAtAll) {
    const fs::path source = makeLargeProject("Bracket");
    const fs::path archive = home.path / "Shared.mvl";
    ASSERT_FALSE(engine().exportProject(source.filename().string(), archive.string()));
    auto expected = folderFiles(source);
    fs::remove_all(source);
    // The store is opened once imported, and opening writes to it: it must still open.
    expected.erase("database");
    killAtSeveralPoints({"import", archive.string()}, [&](fs::path const& folder) {
        auto files = folderFiles(folder);
        EXPECT_EQ(files.erase("database"), 1u);
        // A write cut by the kill leaves SQLite's journal beside it, which the open rolls back,
        // and the lock of the open store, which nobody holds any more.
        for (auto const& side : {"database-journal", "database-wal", "database-shm", ".lock"}) files.erase(side);
        EXPECT_TRUE(files == expected) << "a part of it";
        EXPECT_TRUE(engine().openProjectStep1LoadFromDB(folder.filename().string()));
        engine().closeProject();
    });
}

TEST_F(LibraryKillTest, ADuplicateIsInTheLibraryWholeOrNotAtAll) {
    const fs::path source = makeLargeProject("Bracket");
    auto expected = folderFiles(source);
    killAtSeveralPoints({"duplicate", source.string()}, [&](fs::path const& folder) {
        auto files = folderFiles(folder);
        EXPECT_EQ(DocumentProperty::read(QString::fromStdString((folder / "property.json").string())).name,
                  "Bracket 1")
            << "a copy still named as its source";
        files.erase("property.json");
        auto others = expected;
        others.erase("property.json");
        EXPECT_TRUE(files == others) << "a part of it";
    });
    EXPECT_EQ(folderFiles(source), expected) << "the source is untouched";
}

// The export's file lies in the program's cache folder until the save panel takes it:
// a kill leaves it there, and the next start removes it.
TEST_F(LibraryKillTest, AnExportCutByAKillLeavesNothingAfterTheNextStart) {
    for (int i = 0; i < kBoxes; ++i) addBox({0.02 * (i % 12), 0.02 * (i / 12), 0}, {0.01, 0.01, 0.005 + 0.0001 * i});
    const fs::path step = home.path / "boxes.step";
    ASSERT_EQ(engine().exportFile(step.string(), ExportOptions::Step{}), 0);
    engine().clearDatabase();
    killLeavingSideFiles({"export", step.string()}, {0, 4, 32, 256, 2048}, [] {});
}

// An STL import keeps the triangles in a file on the side while the kernel repairs them:
// it lies in the program's cache folder, never in the system's temporary folder, and
// what a kill leaves there goes at the next start.
TEST_F(LibraryKillTest, AnStlImportCutByAKillLeavesNothingAfterTheNextStart) {
    const fs::path stl = home.path / "grid.stl";
    {
        // A flat grid of 2 * 300 * 300 facets.
        constexpr int cells = 300;
        std::ofstream out(stl, std::ios::binary);
        out << std::string(80, ' ');
        const uint32_t count = 2 * cells * cells;
        out.write(reinterpret_cast<const char*>(&count), 4);
        auto facet = [&](std::array<float, 9> const& corners) {
            const float normal[3] = {0, 0, 1};
            out.write(reinterpret_cast<const char*>(normal), sizeof normal);
            out.write(reinterpret_cast<const char*>(corners.data()), sizeof(float) * corners.size());
            out.write("\0\0", 2);
        };
        for (int i = 0; i < cells; ++i)
            for (int j = 0; j < cells; ++j) {
                const float x = float(i), y = float(j);
                facet({x, y, 0, x + 1, y, 0, x + 1, y + 1, 0});
                facet({x, y, 0, x + 1, y + 1, 0, x, y + 1, 0});
            }
    }
    killLeavingSideFiles({"import", stl.string()}, {0, 8, 64, 256, 1024}, [&] {
        EXPECT_EQ(entries(home.path / "tmp"), 0) << "a file in the system's temporary folder";
        ProjectManager next;
        next.setProjectsFolder(root.string());
        for (auto const& name : projectFolders(documents)) fs::remove_all(documents / name);
    });
}

}  // namespace
}  // namespace zp
