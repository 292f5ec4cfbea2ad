// Side files of exports: private while written, and afterwards only as open as the
// user's umask lets any new file be.
#include "engine/parasolid/tempfile.h"

#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zp {
namespace {

mode_t modeOf(std::filesystem::path const& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(TempFile, PrivateWhileWrittenThenTheRightsTheUmaskGives) {
    test::TempFolder folder;
    const mode_t previous = ::umask(077);
    for (auto [mask, expected] : {std::pair<mode_t, mode_t>{077, 0600}, {027, 0640}, {022, 0644}}) {
        ::umask(mask);
        TempFile side(folder.path, ".side-");
        ASSERT_TRUE(side.created());
        EXPECT_EQ(modeOf(side.path), mode_t(0600));
        const auto target = folder.path / "target";
        ASSERT_TRUE(side.moveTo(target));
        EXPECT_EQ(modeOf(target), expected) << std::oct << mask;
    }
    ::umask(previous);
}

}  // namespace
}  // namespace zp
