// Kills a child process at random moments of a seeded run of edits and checks the
// project it leaves: the file passes SQLite's integrity check, reopens, and holds the
// model of the last finished command or of the one under way, never a mix of two.
#include "tests/engine/crash/modelsummary.h"

#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelservices.h"
#include "tests/support/enginefixture.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace zp {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr unsigned kSeed = 20261217;
constexpr int kCommands = 40;
constexpr int kKills = 40;

struct ChildLog {
    std::string projectPath;
    std::vector<std::string> models;  // models[i]: after command i (0: the opened project)
};

ChildLog readLog(fs::path const& path) {
    ChildLog log;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (file.eof()) break;  // no line feed: cut by the kill
        if (line.rfind("project ", 0) == 0) {
            log.projectPath = line.substr(8);
        } else if (line.rfind("done ", 0) == 0) {
            const auto space = line.find(' ', 5);
            log.models.push_back(space == std::string::npos ? "" : line.substr(space + 1));
        }
    }
    return log;
}

pid_t spawnChild(fs::path const& root, fs::path const& logPath) {
    const std::string program = MORVEL_STORE_CRASH_CHILD;
    std::vector<std::string> arguments = {program, root.string(), std::to_string(kSeed), std::to_string(kCommands),
                                          logPath.string()};
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

class StoreCrashTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().kernel = std::make_shared<KernelServices>();
    }
    void TearDown() override {
        engine().clearDatabase();
        EngineFixture::TearDown();
    }

    // The model a fresh open of the project shows, before anything is added to it.
    std::optional<std::string> reopen(fs::path const& root, std::string const& projectPath) {
        engine().projectManager = ProjectManager{};
        engine().projectManager.setProjectsFolder(root.string());
        if (!engine().openProjectStep1LoadFromDB(projectPath)) return std::nullopt;
        auto model = test::summarize(*engine().database->database);
        engine().clearDatabase();
        return model;
    }
};

TEST_F(StoreCrashTest, AKilledSessionLeavesTheLastFinishedCommandOrTheOneUnderWay) {
    test::TempFolder temp;
    // A run to the end gives the model after every command, and how long each took.
    const auto referenceRoot = temp.path / "reference";
    fs::create_directories(referenceRoot);
    const auto started = Clock::now();
    const pid_t reference = spawnChild(referenceRoot, temp.path / "reference.log");
    ASSERT_GT(reference, 0);
    const int status = waitFor(reference);
    const auto runTime = Clock::now() - started;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const ChildLog expected = readLog(temp.path / "reference.log");
    ASSERT_EQ(expected.models.size(), std::size_t(kCommands + 1));
    ASSERT_EQ(reopen(referenceRoot, expected.projectPath), expected.models.back());

    // Each child is killed a random moment after it logged a random command as done, so
    // every kill lands among the edits, at any point of the command under way.
    std::mt19937 random(kSeed);
    const auto perCommand = runTime / (kCommands + 1);
    std::uniform_int_distribution<int> afterCommand(0, kCommands - 1);
    std::uniform_int_distribution<long> delay(0, 2 * std::chrono::duration_cast<std::chrono::microseconds>(perCommand).count());
    int killedMidway = 0;
    // Children run four at a time to keep the test short.
    constexpr int kTogether = 4;
    for (int first = 0; first < kKills; first += kTogether) {
        struct Run {
            fs::path root;
            pid_t pid;
            std::size_t afterDone;
            Clock::duration delay;
            std::optional<Clock::time_point> killAt;
            bool killed = false;
        };
        std::vector<Run> runs;
        for (int kill = first; kill < first + kTogether; ++kill) {
            const auto runRoot = temp.path / ("run" + std::to_string(kill));
            fs::create_directories(runRoot);
            runs.push_back({runRoot, spawnChild(runRoot, runRoot / "child.log"), std::size_t(afterCommand(random)),
                            std::chrono::microseconds(delay(random)), std::nullopt});
            ASSERT_GT(runs.back().pid, 0);
        }
        for (std::size_t left = runs.size(); left > 0;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (auto& run : runs) {
                if (run.killed) continue;
                // A child that ended by itself finished every command first, or failed.
                int status = 0;
                if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                    run.pid = -1;
                    run.killed = true;
                    --left;
                    continue;
                }
                if (!run.killAt && readLog(run.root / "child.log").models.size() > run.afterDone)
                    run.killAt = Clock::now() + run.delay;
                if (run.killAt && Clock::now() >= *run.killAt) {
                    ::kill(run.pid, SIGKILL);
                    run.killed = true;
                    --left;
                }
            }
        }
        for (auto const& run : runs)
            if (run.pid > 0) waitFor(run.pid);

        for (auto const& run : runs) {
            SCOPED_TRACE(run.root.filename().string());
            const ChildLog log = readLog(run.root / "child.log");
            if (log.projectPath.empty() || log.models.empty()) continue;  // killed while starting
            const std::size_t finished = log.models.size() - 1;
            ASSERT_LE(finished, std::size_t(kCommands));
            ASSERT_EQ(log.models, std::vector<std::string>(expected.models.begin(),
                                                           expected.models.begin() + std::ptrdiff_t(finished + 1)))
                << "the child runs the same edits as the reference";
            if (finished < std::size_t(kCommands)) ++killedMidway;
            {
                test::SqliteFile file(fs::path(log.projectPath) / "database");
                EXPECT_EQ(file.value("PRAGMA integrity_check;"), "ok");
            }
            const auto model = reopen(run.root, log.projectPath);
            ASSERT_TRUE(model) << "the project reopens";
            const bool lastFinished = *model == expected.models[finished];
            const bool underWay = finished < std::size_t(kCommands) && *model == expected.models[finished + 1];
            EXPECT_TRUE(lastFinished || underWay) << "after command " << finished << ":\n  stored   " << *model
                                                  << "\n  finished " << expected.models[finished];
            fs::remove_all(run.root);
        }
    }
    EXPECT_GE(killedMidway, kKills * 3 / 4) << "the kills land among the edits";
}

}  // namespace
}  // namespace zp
