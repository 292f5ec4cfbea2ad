// Held folders: what a start's sweep takes (what a killed process left) and what it
// leaves (what a running process, this one or another, still holds).
#include "engine/base/heldfolder.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace zp {
namespace {

namespace fs = std::filesystem;

void writeFile(fs::path const& path) { std::ofstream(path) << "partial"; }

// A child process that makes a held folder with a file in it, says its name and waits
// to be killed.
struct Holder {
    pid_t pid = -1;
    fs::path folder;

    explicit Holder(fs::path const& parent) {
        int ends[2];
        if (::pipe(ends) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ends[0]);
            auto held = HeldFolder::make(parent);
            if (held) writeFile(held->path() / "export.stl");
            const std::string name = held ? held->path().filename().string() : std::string();
            (void)!::write(ends[1], name.data(), name.size());
            ::close(ends[1]);
            for (;;) ::pause();
        }
        ::close(ends[1]);
        char buffer[64] = {};
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer - 1);
        ::close(ends[0]);
        if (n > 0) folder = parent / std::string(buffer, std::size_t(n));
    }
    void kill() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~Holder() { kill(); }
};

TEST(HeldFolder, IsPrivateEmptyAndGoesWithItsLock) {
    test::TempFolder parent;
    const fs::path tmp = parent.path / "tmp";  // made when missing
    fs::path made;
    {
        auto first = HeldFolder::make(tmp);
        auto second = HeldFolder::make(tmp);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first->path(), second->path());
        EXPECT_EQ(first->path().parent_path(), tmp);
        EXPECT_TRUE(fs::is_empty(first->path()));
        struct stat info{};
        ASSERT_EQ(::stat(first->path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        writeFile(first->path() / "a.stl");
        made = first->path();
        // A folder handed on is removed once, by its last owner.
        HeldFolder moved = std::move(*first);
        first.reset();
        EXPECT_TRUE(fs::exists(made / "a.stl"));
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::is_empty(tmp)) << "neither a folder nor a lock is left";
}

TEST(HeldFolder, ANamedOneIsRefusedWhileItsNameIsTaken) {
    test::TempFolder parent;
    auto held = HeldFolder::make(parent.path, "3F2A");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->path(), parent.path / "3F2A");
    EXPECT_FALSE(HeldFolder::make(parent.path, "3F2A"));
    for (std::string bad : {"", ".", "..", "a/b"}) EXPECT_FALSE(HeldFolder::make(parent.path, bad)) << bad;
}

TEST(HeldFolder, ASweepTakesWhatNoRunningProcessHolds) {
    test::TempFolder parent;
    const fs::path& tmp = parent.path;
    Holder running(tmp);
    Holder killed(tmp);
    ASSERT_FALSE(running.folder.empty());
    ASSERT_FALSE(killed.folder.empty());
    killed.kill();
    auto ownHeld = HeldFolder::make(tmp);
    ASSERT_TRUE(ownHeld);
    // An earlier version's folder has no lock; a lock whose folder is gone is stale;
    // a file of someone else's is none of ours.
    fs::create_directory(tmp / "Xy12Ab");
    writeFile(tmp / "Xy12Ab" / "big.step");
    writeFile(tmp / "Qw34Er.lock");
    writeFile(tmp / "notes.txt");

    EXPECT_EQ(removeUnheldFolders(tmp), 2);
    EXPECT_TRUE(fs::exists(running.folder / "export.stl")) << "another process holds it";
    EXPECT_TRUE(fs::exists(ownHeld->path())) << "this process holds it";
    EXPECT_FALSE(fs::exists(killed.folder));
    EXPECT_FALSE(fs::exists(killed.folder.string() + ".lock"));
    EXPECT_FALSE(fs::exists(tmp / "Xy12Ab"));
    EXPECT_FALSE(fs::exists(tmp / "Qw34Er.lock"));
    EXPECT_TRUE(fs::exists(tmp / "notes.txt"));

    // Once its process is gone, its folder goes too.
    running.kill();
    EXPECT_EQ(removeUnheldFolders(tmp), 1);
    EXPECT_FALSE(fs::exists(running.folder));
    EXPECT_TRUE(fs::exists(ownHeld->path()));
}

}  // namespace
}  // namespace zp
