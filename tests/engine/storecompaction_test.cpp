// A project file after deletes: closing gives back the pages the deleted rows left
// free, keeps every row that is left, and a rewrite that fails halfway leaves the
// file as it was.
#include "engine/sqlitedatabase.h"

#include "tests/support/faultyvfs.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/storedelement.h"
#include "tests/support/projectfolderfixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <set>

using namespace zp;
using zp::test::FaultyVfs;
using zp::test::SqliteFile;
using zp::test::StoredElement;
using zp::test::ProjectFolderFixture;
using zp::test::TempFolder;
namespace fs = std::filesystem;

namespace {

class StoreCompactionTest : public ProjectFolderFixture {
protected:
    static std::shared_ptr<StoredElement> element(uint32_t elementId) {
        // A body's row is mostly its encoded shape: tens of kilobytes.
        return std::make_shared<StoredElement>(ZephanId(ZephanId::Type::Body, elementId, 0),
                                               "Body " + std::to_string(elementId), Element::Visible,
                                               std::string(16000, char('a' + elementId % 26)));
    }
    // 120 bodies written, then all but the first `kept` deleted, each a command of its own.
    void writeAndDeleteAllBut(SqliteDatabase& store, uint32_t kept) {
        store.openProject(project);
        ASSERT_TRUE(store.isConnected());
        for (uint32_t id = 1; id <= 120; ++id) store.append(element(id));
        for (uint32_t id = kept + 1; id <= 120; ++id) store.erase(element(id));
    }
    std::set<std::string> keys() {
        SqliteFile file(folder / "database");
        std::set<std::string> found;
        for (auto const& row : file.rows("SELECT id FROM geometry;")) found.insert(row[0]);
        return found;
    }
    static std::set<std::string> keysUpTo(uint32_t last) {
        std::set<std::string> expected;
        for (uint32_t id = 1; id <= last; ++id) expected.insert("6:" + std::to_string(id) + ":0");
        return expected;
    }
    double liveBytes() {
        SqliteFile file(folder / "database");
        return std::stod(file.value("SELECT sum(length(id) + length(data)) FROM geometry;"));
    }
    double fileBytes() { return double(fs::file_size(folder / "database")); }

};

TEST_F(StoreCompactionTest, AClosedFileFollowsTheRowsItHolds) {
    SqliteDatabase store(test::storedElementCodec());
    ASSERT_NO_FATAL_FAILURE(writeAndDeleteAllBut(store, 20));
    const double grown = fileBytes();
    store.closeProject(false);

    EXPECT_LT(fileBytes(), 1.5 * liveBytes()) << "grown to " << grown;
    EXPECT_EQ(keys(), keysUpTo(20));
    SqliteFile file(folder / "database");
    EXPECT_EQ(file.value("PRAGMA integrity_check;"), "ok");
    EXPECT_EQ(file.userVersion(), 20250320);
    file.exec("SELECT 1;");

    // The file opens and reads as before.
    SqliteDatabase again(test::storedElementCodec());
    again.openProject(project);
    auto loaded = again.openProject();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size(), 20u);
}

TEST_F(StoreCompactionTest, AFewFreePagesAreLeftWhereTheyAre) {
    SqliteDatabase store(test::storedElementCodec());
    ASSERT_NO_FATAL_FAILURE(writeAndDeleteAllBut(store, 119));
    const double before = fileBytes();
    store.closeProject(false);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(keys(), keysUpTo(119));
}

// A rewrite cut off at any write, as by a full disk or a crash: the next open finds
// every row that was there and an intact file.
TEST_F(StoreCompactionTest, ARewriteCutOffHalfwayLosesNothing) {
    for (int64_t k : {1, 2, 5, 20, 60}) {
        SCOPED_TRACE(k);
        fs::remove_all(folder);
        fs::create_directories(folder);
        {
            FaultyVfs vfs(false);
            SqliteDatabase store(test::storedElementCodec());
            ASSERT_NO_FATAL_FAILURE(writeAndDeleteAllBut(store, 20));
            vfs.failAt(FaultyVfs::Operation::Write, k, true);
            store.closeProject(false);
            EXPECT_GT(vfs.failures(), 0);
        }
        SqliteDatabase store(test::storedElementCodec());
        store.openProject(project);
        auto loaded = store.openProject();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->size(), 20u);
        store.closeProject(false);
        EXPECT_EQ(keys(), keysUpTo(20));
        SqliteFile file(folder / "database");
        EXPECT_EQ(file.value("PRAGMA integrity_check;"), "ok");
    }
}

}  // namespace
