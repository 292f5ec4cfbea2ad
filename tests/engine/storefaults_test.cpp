// The store under failing reads, writes and syncs, and on damaged files: a batch of
// rows reaches the file whole or not at all, a failed write is written again with the
// next one that succeeds, and damage is mended or refused, never read past silently.
#include "engine/sqlitedatabase.h"

#include "tests/support/faultyvfs.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/storedelement.h"
#include "tests/support/projectfolderfixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace zp;
using zp::test::FaultyVfs;
using zp::test::SqliteFile;
using zp::test::StoredElement;
using zp::test::ProjectFolderFixture;
using zp::test::TempFolder;
using zp::test::fileBytes;
namespace fs = std::filesystem;

namespace {

using Rows = std::map<std::string, std::string>;

class StoreFaultsTest : public ProjectFolderFixture {
protected:
    static std::shared_ptr<StoredElement> element(uint32_t elementId, std::string name) {
        return std::make_shared<StoredElement>(ZephanId(ZephanId::Type::Body, elementId, 0), std::move(name));
    }
    // Every element row as key to name, read straight from the file.
    Rows rows() {
        SqliteFile file(folder / "database");
        Rows result;
        for (auto const& row : file.rows("SELECT id, data FROM geometry;"))
            result[row[0]] = nlohmann::json::parse(row[1]).at("name").get<std::string>();
        return result;
    }
    std::string integrity() {
        SqliteFile file(folder / "database");
        return file.value("PRAGMA integrity_check;");
    }
    void writeFile(fs::path const& path, std::string const& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

};

// One command: a rename, a removal and a new element, written as one batch.
void runCommand(SqliteDatabase& store, std::vector<std::shared_ptr<StoredElement>> const& list) {
    StoreBatch batch(store);
    list[0]->elementName = "Renamed";
    store.update(list[0]);
    store.erase(list[1]);
    store.append(list[2]);
}

const Rows kBefore = {{"6:1:0", "One"}, {"6:2:0", "Two"}};
const Rows kAfter = {{"6:1:0", "Renamed"}, {"6:3:0", "Three"}};

// For every read, write and sync the command makes, fail exactly that one: the file
// holds the whole command or none of it, the failure is told once, and the next write
// that succeeds brings every pending row into the file.
TEST_F(StoreFaultsTest, EachFailingOperationLeavesTheWholeBatchOrNoneAndTheNextWriteCatchesUp) {
    FaultyVfs vfs(false);
    int failedCommands = 0;
    for (auto operation : {FaultyVfs::Operation::Write, FaultyVfs::Operation::Sync, FaultyVfs::Operation::Read}) {
        // A dry run counts the operations of one command.
        int64_t operations = 0;
        for (int64_t k = 0; k == 0 || k <= operations; ++k) {
            SCOPED_TRACE(testing::Message() << "operation " << int(operation) << " failing at " << k);
            fs::remove_all(folder);
            fs::create_directories(folder);
            SqliteDatabase store{test::storedElementCodec()};
            int told = 0;
            store.setWriteFailureHandler([&] { ++told; });
            store.openProject(project);
            std::vector<std::shared_ptr<StoredElement>> list = {element(1, "One"), element(2, "Two"),
                                                                element(3, "Three")};
            store.append(list[0]);
            store.append(list[1]);
            vfs.resetCounts();
            if (k > 0) vfs.failAt(operation, k);
            runCommand(store, list);
            if (k == 0) {
                operations = vfs.count(operation);
                ASSERT_GT(operations, 0);
            }
            vfs.clear();
            const bool failed = store.pendingWriteCount() > 0;
            failedCommands += failed;
            EXPECT_EQ(told, failed ? 1 : 0);
            EXPECT_EQ(integrity(), "ok");
            EXPECT_EQ(rows(), failed ? kBefore : kAfter);

            // The disk has room again: the next write takes the pending rows along.
            auto four = element(4, "Four");
            store.append(four);
            EXPECT_EQ(store.pendingWriteCount(), 0u);
            Rows expected = kAfter;
            expected["6:4:0"] = "Four";
            EXPECT_EQ(rows(), expected);
            store.closeProject(false);
        }
    }
    EXPECT_GT(failedCommands, 5) << "the faults reach the command's writes";
}

// A disk that stays full: every write fails and stays pending, told once; a close
// while it is full loses only what never reached the file, and the file stays sound.
TEST_F(StoreFaultsTest, FullDiskKeepsEveryChangePendingUntilAWriteSucceeds) {
    FaultyVfs vfs;
    SqliteDatabase store{test::storedElementCodec()};
    int told = 0;
    store.setWriteFailureHandler([&] { ++told; });
    store.openProject(project);
    auto one = element(1, "One");
    store.append(one);
    vfs.failAt(FaultyVfs::Operation::Write, 1, true);
    for (int i = 0; i < 5; ++i) {
        one->elementName = "One v" + std::to_string(i);
        store.update(one);
        store.append(element(10 + uint32_t(i), "New " + std::to_string(i)));
        store.upsertProperty("propertyCurrentView", "view " + std::to_string(i));
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(store.pendingWriteCount(), 7u) << "one change per row and property, the latest";
    vfs.clear();
    store.updateVisibility(one->zephanId, Element::Hidden);
    EXPECT_EQ(store.pendingWriteCount(), 0u);
    auto stored = rows();
    EXPECT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored["6:1:0"], "One v4");
    EXPECT_EQ(store.getProperty("propertyCurrentView"), "view 4");
    SqliteFile file(folder / "database");
    EXPECT_EQ(nlohmann::json::parse(file.value("SELECT data FROM geometry WHERE id = '6:1:0';"))["visibility"]["data"],
              "i");
}

// A failed removal undone gives the file back what it holds: nothing is written for it, so
// a disk still without room (the journal would take the whole row again) holds every
// change once more and that is told; the next failure starts a new streak.
TEST_F(StoreFaultsTest, AfterFailuresARowTheFileHoldsAsItIsIsNotWrittenAgainAndTheCatchingUpIsTold) {
    FaultyVfs vfs;
    SqliteDatabase store{test::storedElementCodec()};
    int failed = 0, caughtUp = 0;
    store.setWriteFailureHandler([&] { ++failed; });
    store.setWriteRecoveryHandler([&] { ++caughtUp; });
    store.openProject(project);
    auto body = element(1, std::string(200000, 'b'));
    store.append(body);
    ASSERT_TRUE(store.holdsEveryChange());
    vfs.failAt(FaultyVfs::Operation::Write, 1, true);
    store.erase(body);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(store.holdsEveryChange());
    EXPECT_EQ(store.lastWriteError(), std::make_error_code(std::errc::no_space_on_device));

    store.append(body);  // the removal undone, the disk still full
    EXPECT_EQ(store.pendingWriteCount(), 0u);
    EXPECT_EQ(caughtUp, 1);
    EXPECT_TRUE(store.holdsEveryChange());

    store.erase(body);
    EXPECT_EQ(failed, 2);
    vfs.clear();
    EXPECT_TRUE(store.holdsEveryChange()) << "what was pending is written now";
    EXPECT_EQ(caughtUp, 2);
    EXPECT_TRUE(rows().empty());
}

// The change count is read: an update whose row is missing writes the row, since the
// element it comes from is in the document.
TEST_F(StoreFaultsTest, AnUpdateThatFindsNoRowWritesIt) {
    SqliteDatabase store{test::storedElementCodec()};
    store.openProject(project);
    auto one = element(1, "One");
    store.append(one);
    SqliteFile(folder / "database").exec("DELETE FROM geometry;");
    one->elementName = "Edited";
    store.update(one);
    EXPECT_EQ(rows(), (Rows{{"6:1:0", "Edited"}}));
    store.erase(one);
    store.erase(one);  // nothing left to remove is no failure
    EXPECT_EQ(store.pendingWriteCount(), 0u);
    EXPECT_TRUE(rows().empty());
}

// A load that stops on a failing read is no load: it gives nothing rather than the
// rows read so far.
TEST_F(StoreFaultsTest, ALoadCutShortByAReadErrorGivesNothing) {
    {
        // More than SQLite's page cache holds, so the load reads from the file.
        SqliteDatabase store{test::storedElementCodec()};
        store.openProject(project);
        StoreBatch batch(store);
        for (uint32_t i = 1; i <= 1000; ++i) store.append(element(i, std::string(4000, 'x')));
    }
    FaultyVfs vfs;
    SqliteDatabase store{test::storedElementCodec()};
    store.openProject(project);
    ASSERT_TRUE(store.isConnected());
    vfs.resetCounts();
    auto whole = store.openProject();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), 1000u);
    const int64_t reads = vfs.count(FaultyVfs::Operation::Read);
    ASSERT_GT(reads, 2);
    vfs.resetCounts();
    vfs.failAt(FaultyVfs::Operation::Read, reads / 2);
    EXPECT_FALSE(store.openProject());
    EXPECT_TRUE(store.openReport().damaged);
}

// The page of the file that holds the given index or table.
std::size_t pageOffset(fs::path const& database, std::string const& name) {
    SqliteFile file(database);
    const auto page = std::stoul(file.value("SELECT rootpage FROM sqlite_master WHERE name = ?;", {name}));
    const auto size = std::stoul(file.value("PRAGMA page_size;"));
    return (page - 1) * size;
}

TEST_F(StoreFaultsTest, ADamagedKeyIndexIsRebuiltAfterACopyOfTheFileIsKept) {
    {
        SqliteDatabase store{test::storedElementCodec()};
        store.openProject(project);
        for (uint32_t i = 1; i <= 5; ++i) store.append(element(i, "Body " + std::to_string(i)));
        store.closeProject(false);
    }
    // One changed byte in a key of the key index: look-ups by key miss the row.
    const auto path = folder / "database";
    std::string bytes = fileBytes(path);
    const auto index = pageOffset(path, "sqlite_autoindex_geometry_1");
    const auto at = bytes.find("6:3:0", index);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 2] = '8';
    writeFile(path, bytes);

    SqliteDatabase store{test::storedElementCodec()};
    store.openProject(project);
    ASSERT_TRUE(store.isConnected());
    auto report = store.openReport();
    EXPECT_TRUE(report.repaired);
    EXPECT_FALSE(report.damaged);
    EXPECT_EQ(fileBytes(report.damagedCopyPath), bytes) << "the file as found";
    EXPECT_EQ(fs::path(report.damagedCopyPath).parent_path(), folder);
    auto loaded = store.openProject();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size(), 5u);
    // Edits of the element reach its row again.
    auto three = element(3, "Edited");
    store.update(three);
    store.closeProject(false);
    EXPECT_EQ(integrity(), "ok");
    EXPECT_EQ(rows().at("6:3:0"), "Edited");
    EXPECT_EQ(rows().size(), 5u);

    // A sound file opens with no report and makes no copy; an earlier copy is kept.
    store.openProject(project);
    EXPECT_FALSE(store.openReport().repaired);
    EXPECT_TRUE(store.openReport().damagedCopyPath.empty());
    EXPECT_TRUE(fs::exists(report.damagedCopyPath));
}

TEST_F(StoreFaultsTest, ADamagedTableIsRefusedAndTheFileKeptAsFound) {
    {
        SqliteDatabase store{test::storedElementCodec()};
        store.openProject(project);
        for (uint32_t i = 1; i <= 30; ++i) store.append(element(i, std::string(2000, char('a' + i % 26))));
        store.closeProject(false);
    }
    const auto path = folder / "database";
    std::string bytes = fileBytes(path);
    // The table's root page no longer says what kind of page it is.
    const auto table = pageOffset(path, "geometry");
    bytes[table] = char(0x07);
    writeFile(path, bytes);

    SqliteDatabase store{test::storedElementCodec()};
    store.openProject(project);
    EXPECT_FALSE(store.isConnected());
    auto report = store.openReport();
    EXPECT_TRUE(report.damaged);
    EXPECT_EQ(fileBytes(report.damagedCopyPath), bytes);
    EXPECT_FALSE(store.openProject());
    store.closeProject(false);
    EXPECT_EQ(fileBytes(path), bytes) << "nothing is written to a file that is refused";
}

// The key holds: a row whose document names another identity loads under its key and
// is rewritten so, once; the copy of the file as found is kept.
TEST_F(StoreFaultsTest, ARowWhoseDocumentNamesAnotherIdentityIsRepairedToItsKey) {
    {
        SqliteDatabase store{test::storedElementCodec()};
        store.openProject(project);
        store.append(element(1, "One"));
        store.closeProject(false);
        SqliteFile file(folder / "database");
        file.exec("UPDATE geometry SET id = '6:5:0';");
    }
    const std::string asFound = fileBytes(folder / "database");
    SqliteDatabase store{test::storedElementCodec()};
    store.openProject(project);
    auto loaded = store.openProject();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ(loaded->front()->zephanId, ZephanId(ZephanId::Type::Body, 5, 0));
    EXPECT_TRUE(store.openReport().repaired);
    EXPECT_EQ(fileBytes(store.openReport().damagedCopyPath), asFound);
    // Later edits land in that row.
    auto edited = std::dynamic_pointer_cast<StoredElement>(loaded->front());
    edited->elementName = "Edited";
    store.update(edited);
    EXPECT_EQ(rows(), (Rows{{"6:5:0", "Edited"}}));
    store.closeProject(false);

    store.openProject(project);
    ASSERT_TRUE(store.openProject());
    EXPECT_FALSE(store.openReport().repaired) << "mended once, for good";
}

// Rows that cannot be read, or whose key cannot name an element, are counted and stay
// untouched through edits of the rest and a close.
TEST_F(StoreFaultsTest, UnreadableRowsAreCountedAndNeverTouched) {
    const auto good = [](uint32_t elementId, uint8_t type = uint8_t(ZephanId::Type::Body)) {
        auto e = element(elementId, "ok");
        e->zephanId.type = type;
        return test::storedElementCodec().write(e).dump();
    };
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"1:2:3:4", good(2)},
        {"7:-1:0", good(7)},
        {"6:99999999999:0", good(8)},
        {"6:09:0", good(9)},
        {"6:4294967295:0", good(10)},
        {"7:11:0", good(11)},  // a body document under a sketch key
        {"6:1:1", good(1)},    // a second element numbered 1
        {"6:12:0", "x"},
        {"6:13:0", R"({"_type":"testel"})"},
        {"6:15:0", "null"},
    };
    {
        SqliteDatabase store{test::storedElementCodec()};
        store.openProject(project);
        store.append(element(1, "Kept"));
        store.closeProject(false);
        SqliteFile file(folder / "database");
        for (auto const& [key, data] : damaged) file.insert(key, data);
        file.exec("INSERT INTO geometry (id, data) VALUES ('6:16:0', NULL);");
    }
    SqliteDatabase store{test::storedElementCodec()};
    store.openProject(project);
    auto loaded = store.openProject();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ(loaded->front()->name(), "Kept");
    EXPECT_EQ(store.openReport().unreadableRows, int(damaged.size()) + 1);
    EXPECT_FALSE(store.openReport().repaired);
    auto kept = std::dynamic_pointer_cast<StoredElement>(loaded->front());
    kept->elementName = "Edited";
    store.update(kept);
    store.append(element(17, "New"));
    store.closeProject(false);

    SqliteFile file(folder / "database");
    for (auto const& [key, data] : damaged) EXPECT_EQ(file.value("SELECT data FROM geometry WHERE id = ?;", {key}), data);
    EXPECT_EQ(file.value("SELECT count(*) FROM geometry;"), std::to_string(damaged.size() + 3));
}

}  // namespace
