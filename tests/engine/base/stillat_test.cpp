// An open file against what its path names now.
#include "engine/base/stillat.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace zp {
namespace {

namespace fs = std::filesystem;

TEST(StillAt, TellsTheOpenFileFromWhatItsPathNamesNow) {
    struct Case {
        const char* what;
        // Runs between opening the file and the check, to change what the path names.
        std::function<void(fs::path const& file)> meanwhile;
        bool stillAt;
    };
    const Case cases[] = {
        {"left in place", [](fs::path const&) {}, true},
        {"removed", [](fs::path const& file) { fs::remove(file); }, false},
        {"removed and made again",
         [](fs::path const& file) {
             // The path exists again but names another file. The open descriptor keeps the first
             // one alive, so the new file can't take over its inode.
             fs::remove(file);
             std::ofstream(file) << "another";
         },
         false},
        {"moved away", [](fs::path const& file) { fs::rename(file, file.parent_path() / "moved"); }, false},
        {"a link to it put in its place",
         [](fs::path const& file) {
             // Following the link would lead back to the open file, so the answer is false only if
             // the link itself is looked at.
             fs::rename(file, file.parent_path() / "moved");
             fs::create_symlink(file.parent_path() / "moved", file);
         },
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        const fs::path file = folder.path / "held.lock";
        std::ofstream(file) << "held";
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        c.meanwhile(file);
        EXPECT_EQ(isStillAt(fd, file), c.stillAt);
        ::close(fd);
    }
    // An invalid descriptor gives false even though the path exists.
    EXPECT_FALSE(isStillAt(-1, "/"));
}

}  // namespace
}  // namespace zp
