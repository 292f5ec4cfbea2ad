/*
 * Builds project files by hand in the layout and version stamp of older builds, opens them through
 * SqliteDatabase, and reads rows and stamp back over a separate SqliteFile connection. Opening the
 * project is what runs the upgrade, so the file has to be written first and compared after the
 * store is closed. The file named database in the fixture's folder is the state the helpers share.
 * Together the tests pin one contract: sketch rows gain the missing flag, other rows keep their
 * bytes, and the stamp moves to 20250320 only once the whole table could be processed.
 */
#include "engine/sqlitedatabase.h"
#include "engine/storemigration.h"

#include "tests/support/sqlitefile.h"
#include "tests/support/storedelement.h"
#include "tests/support/projectfolderfixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

using namespace zp;
using zp::test::SqliteFile;
using zp::test::ProjectFolderFixture;
using zp::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// A sketch whose first curve lacks the flag, whose second has it and whose third is null.
constexpr char const* kOldSketch =
    R"({"_type":"sketchel","geometry2D":[{"_type":"segment","p":1.5},{"_type":"arc","isconstruction":true},null],"name":"Sketch 1"})";
// Compared as text, so key order counts: the added flag lands between _type and p, in sorted
// order. An existing true is kept, and the null curve becomes an object holding the flag alone.
constexpr char const* kMigratedSketch =
    R"({"_type":"sketchel","geometry2D":[{"_type":"segment","isconstruction":false,"p":1.5},{"_type":"arc","isconstruction":true},{"isconstruction":false}],"name":"Sketch 1"})";
// Rows the upgrade must leave byte for byte, spaces and number forms included.
constexpr char const* kBody = R"({ "_type" : "pbel", "value": 1.50, "geometry2D": [ {"x": 1} ] })";
// The keys are unsorted and spaced unevenly, so parsing and writing the row again would change it.
// Equality afterwards proves that a sketch with nothing to add is not rewritten.
constexpr char const* kSketchNeedingNothing = R"({"name": "Sketch 2", "_type":"sketchel", "geometry2D":[{"isconstruction":false}]})";

class StoreMigrationTest : public ProjectFolderFixture {
protected:
    // A file in the layout of older builds, stamped with the given version.
    void makeOldFile(int version, std::vector<std::pair<std::string, std::string>> const& rows) {
        // Makes the geometry table alone. A property table found later must therefore come from
        // opening the project.
        SqliteFile file(folder / "database");
        file.exec("CREATE TABLE geometry (id TEXT PRIMARY KEY, data TEXT);");
        for (auto const& [id, data] : rows) file.insert(id, data);
        file.exec("PRAGMA user_version = " + std::to_string(version) + ";");
    }
    std::string row(std::string const& id) {
        SqliteFile file(folder / "database");
        return file.value("SELECT data FROM geometry WHERE id = ?;", {id});
    }
    int version() {
        SqliteFile file(folder / "database");
        return file.userVersion();
    }
    // Expects a connection even where the upgrade fails, because the tests with bad rows come
    // through here too.
    void openAndClose() {
        SqliteDatabase store(test::storedElementCodec());
        store.openProject(project);
        EXPECT_TRUE(store.isConnected());
        store.closeProject(false);
    }

};

TEST_F(StoreMigrationTest, VersionOneFileGainsConstructionFlagsAndOtherRowsStayByteIdentical) {
    // The body row also has a geometry2D item without the flag, so it stays untouched only if the
    // row's _type decides, not the presence of that key.
    makeOldFile(1, {{"6:1:0", kBody}, {"7:2:0", kOldSketch}, {"7:3:0", kSketchNeedingNothing}});
    openAndClose();
    EXPECT_EQ(version(), 20250320);
    EXPECT_EQ(row("7:2:0"), kMigratedSketch);
    EXPECT_EQ(row("6:1:0"), kBody);
    EXPECT_EQ(row("7:3:0"), kSketchNeedingNothing);
    // The property table is made after the upgrade, as for every file.
    SqliteFile file(folder / "database");
    EXPECT_EQ(file.value("SELECT count(*) FROM sqlite_master WHERE name = 'property';"), "1");
}

TEST_F(StoreMigrationTest, UnstampedFileWithRowsIsMigratedBeforeItIsStamped) {
    // SQLite reports user_version 0 for a file that was never stamped, the same as for a new one.
    // Stamping such a file straight away would leave its old rows unmigrated for good.
    makeOldFile(0, {{"7:2:0", kOldSketch}, {"6:1:0", kBody}});
    openAndClose();
    EXPECT_EQ(version(), 20250320);
    EXPECT_EQ(row("7:2:0"), kMigratedSketch);
    EXPECT_EQ(row("6:1:0"), kBody);
}

TEST_F(StoreMigrationTest, NewerFileIsUsedAsItIs) {
    // One above 20250320, the stamp the upgrade writes, is enough to count as newer.
    makeOldFile(20250321, {{"7:2:0", kOldSketch}});
    {
        SqliteFile file(folder / "database");
        // A newer stamp has a result of its own, 17, distinct from the -1 for a null handle.
        EXPECT_EQ(SqliteDatabase::upgradeDBIfNeeded(file.db), 17);
        EXPECT_EQ(SqliteDatabase::upgradeDBIfNeeded(nullptr), -1);
    }
    SqliteDatabase store(test::storedElementCodec());
    store.openProject(project);
    ASSERT_TRUE(store.isConnected());
    // Writing and reading a property shows that the store works normally on a newer file, without
    // lowering its stamp.
    store.upsertProperty("propertyCurrentView", "{}");
    EXPECT_EQ(store.getProperty("propertyCurrentView"), "{}");
    store.closeProject(false);
    EXPECT_EQ(version(), 20250321);
    EXPECT_EQ(row("7:2:0"), kOldSketch);
}

TEST_F(StoreMigrationTest, BadRowKeepsTheOldVersionAndTheNextOpenFinishes) {
    // By id, 6:2:0 would come first. The expectations below hold because rows are visited as
    // inserted, which puts the bad one in the middle.
    makeOldFile(1, {{"7:1:0", kOldSketch}, {"6:2:0", "not json"}, {"7:3:0", kOldSketch}});
    SqliteDatabase store(test::storedElementCodec());
    store.openProject(project);
    EXPECT_TRUE(store.isConnected()) << "the project still opens";
    EXPECT_TRUE(store.openProject());
    store.closeProject(false);
    // The stamp must stay at 1, or the next open would skip the third row. Keeping the first row's
    // rewrite does no harm, since a migrated row passes through unchanged.
    EXPECT_EQ(version(), 1);
    EXPECT_EQ(row("7:1:0"), kMigratedSketch) << "rows before the bad one are rewritten";
    EXPECT_EQ(row("7:3:0"), kOldSketch) << "rows after it are not";

    {
        SqliteFile file(folder / "database");
        file.exec("DELETE FROM geometry WHERE id = '6:2:0';");
    }
    openAndClose();
    EXPECT_EQ(version(), 20250320);
    EXPECT_EQ(row("7:1:0"), kMigratedSketch);
    EXPECT_EQ(row("7:3:0"), kMigratedSketch);
}

// Every kind of row the rewrite cannot edit stops it without stamping.
TEST_F(StoreMigrationTest, RowsThatCannotBeEditedStopTheUpgrade) {
    // A curve may be an object or null; a number, a string or a nested array stops the upgrade, as
    // does text that does not parse. In the first case the object before the 3 could take the
    // flag, yet the row must stay whole.
    for (auto const& bad : {std::string(R"({"_type":"sketchel","geometry2D":[{"a":1},3]})"),
                            std::string(R"({"_type":"sketchel","geometry2D":["text"]})"),
                            std::string(R"({"_type":"sketchel","geometry2D":[[1]]})"), std::string("{")}) {
        SCOPED_TRACE(bad);
        // The cases share one folder, and CREATE TABLE would fail on the file left by the previous
        // pass.
        fs::remove(folder / "database");
        makeOldFile(7, {{"7:1:0", bad}});
        openAndClose();
        EXPECT_EQ(version(), 7);
        EXPECT_EQ(row("7:1:0"), bad);
    }
    fs::remove(folder / "database");
    makeOldFile(7, {});
    {
        SqliteFile file(folder / "database");
        // makeOldFile passes strings, so a NULL has to be inserted directly.
        file.exec("INSERT INTO geometry (id, data) VALUES ('7:1:0', NULL);");
    }
    openAndClose();
    EXPECT_EQ(version(), 7);
}

TEST_F(StoreMigrationTest, MigrationIsIdempotent) {
    makeOldFile(1, {{"7:2:0", kMigratedSketch}});
    SqliteFile file(folder / "database");
    // Called without the store: the function reports success as 0 and writes the stamp itself,
    // even when no row needs changing.
    EXPECT_EQ(migrateDBTo20250320(file.db), 0);
    EXPECT_EQ(file.userVersion(), 20250320);
    EXPECT_EQ(file.value("SELECT data FROM geometry;"), kMigratedSketch);
}

}  // namespace
