// An imported database is made anew: the store's tables and their rows come along,
// triggers, views, other tables and the file's own settings do not, and a file whose
// rows cannot all be read is refused.
#include "engine/importeddatabase.h"
#include "engine/sqlitedatabase.h"

#include "tests/support/sqlitefile.h"
#include "tests/support/storedelement.h"
#include "tests/support/projectfolderfixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace zp;
using zp::test::SqliteFile;
using zp::test::ProjectFolderFixture;
using zp::test::TempFolder;
namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Checks rebuildImportedDatabase, which replaces the database file in a project folder or refuses
// it with a reason. Each test writes a file through SqliteFile, lets that object go out of scope,
// runs the rebuild and opens the file again to see what is left. The accepted cases compare
// schema, rows, version and settings, and one goes on to write through the real store. The refused
// cases compare the reason and make sure that no partly built file stays in the folder.
constexpr char kSchemaQuery[] = "SELECT type, name FROM sqlite_master ORDER BY name;";
constexpr char kRowsQuery[] = "SELECT id, data, typeof(data) FROM geometry;";

class ImportedDatabaseTest : public ProjectFolderFixture {
protected:
    // A project's file as the store leaves it, with rows of each kind a load must see again.
    void writeProjectFile() {
        // The rows are inserted out of id order and include a NULL and a blob, so a copy that
        // sorts the rows or turns values into text gives a different result.
        SqliteFile file(database());
        file.exec(
            "CREATE TABLE geometry (id TEXT PRIMARY KEY, data TEXT);"
            "CREATE INDEX idx_geometry_id ON geometry(id);"
            "CREATE TABLE property (id TEXT PRIMARY KEY, data TEXT);"
            "CREATE INDEX idx_property_id ON property(id);"
            "PRAGMA user_version = 20250320;"
            "INSERT INTO geometry VALUES ('6:2:0', '{\"b\":2}'), ('6:1:0', '{\"a\":1}'), ('6:3:0', NULL),"
            "  ('6:4:0', x'7b7d');"
            "INSERT INTO property VALUES ('propertyCurrentView', '{\"v\":1}');");
    }
    fs::path database() const { return folder / "database"; }
    // Returns a set of names, so the checks do not depend on the order in which the directory is
    // listed and also catch leftover journal or half-built files.
    std::set<std::string> filesInFolder() const {
        std::set<std::string> names;
        for (auto const& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

};

TEST_F(ImportedDatabaseTest, OnlyTheStoresTablesAndTheirRowsAreKept) {
    writeProjectFile();
    Rows rows, schema;
    {
        SqliteFile file(database());
        // Rows and schema are read before the extras are added below, so they describe what the
        // rebuilt file has to look like. The row query also asks for typeof(data), which tells
        // text, NULL and blob apart.
        rows = file.rows(kRowsQuery);
        schema = file.rows(kSchemaQuery);
        // Each statement adds something that must not survive. WAL mode is stored in the file
        // itself, so it would still be in force after a plain copy; further down the mode has to
        // be back to delete.
        file.exec(
            "CREATE TRIGGER wipe AFTER UPDATE ON property BEGIN DELETE FROM geometry; END;"
            "CREATE TRIGGER wipeOnInsert AFTER INSERT ON geometry BEGIN DELETE FROM geometry; END;"
            "CREATE VIEW everything AS SELECT * FROM geometry;"
            "CREATE TABLE notes (text TEXT);"
            "CREATE INDEX idx_geometry_data ON geometry(data);"
            "PRAGMA journal_mode = WAL;");
    }
    // A journal the archive brought along names no file of the new one.
    std::ofstream(folder / "database.rebuilt-journal") << "not a journal";

    ASSERT_EQ(rebuildImportedDatabase(folder), std::nullopt);
    // This also rules out a leftover WAL file or the stray journal beside the new database.
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"database"});
    {
        SqliteFile file(database());
        // The schema query sorts by name, so the tables and indexes may be created in another
        // order without failing the test.
        EXPECT_EQ(file.rows(kSchemaQuery), schema);
        EXPECT_EQ(file.rows(kRowsQuery), rows) << "every row as it stood, in its order";
        EXPECT_EQ(file.value("SELECT data FROM property WHERE id = 'propertyCurrentView';"), "{\"v\":1}");
        EXPECT_EQ(file.userVersion(), 20250320);
        EXPECT_EQ(file.value("PRAGMA journal_mode;"), "delete");
    }

    // The store then writes its rows with nothing else running.
    SqliteDatabase store{test::storedElementCodec()};
    store.openProject(project);
    ASSERT_TRUE(store.isConnected());
    store.upsertProperty("propertyCurrentView", "{\"v\":2}");
    store.append(std::make_shared<test::StoredElement>(ZephanId(ZephanId::Type::Body, 9, 0), "Body 9"));
    store.closeProject(false);
    SqliteFile file(database());
    // Four rows were there and one was appended. Had wipeOnInsert come along, the append would
    // have emptied the table and the count would be 0.
    EXPECT_EQ(file.value("SELECT count(*) FROM geometry;"), "5");
}

// An older file keeps its version, so the store still brings its rows up to date.
TEST_F(ImportedDatabaseTest, AFileKeepsItsVersionAndTextEncodingAndGetsTheTablesItLacks) {
    {
        SqliteFile file(database());
        file.exec("CREATE TABLE geometry (id TEXT PRIMARY KEY, data TEXT); PRAGMA user_version = 1;"
                  "INSERT INTO geometry VALUES ('1:1:0', '{}');");
    }
    ASSERT_EQ(rebuildImportedDatabase(folder), std::nullopt);
    {
        SqliteFile file(database());
        // The version has to stay 1. If the rebuild wrote the current number instead, the old rows
        // would look as if they were already up to date.
        EXPECT_EQ(file.userVersion(), 1);
        EXPECT_EQ(file.value("SELECT count(*) FROM geometry;"), "1");
        // The source had no property table; the rebuild creates it empty, so only the geometry
        // table is required of a file.
        EXPECT_EQ(file.value("SELECT count(*) FROM property;"), "0");
    }
    // A file of another text encoding than the store's own keeps it.
    fs::remove(database());
    {
        SqliteFile file(database());
        file.exec("PRAGMA encoding = 'UTF-16le'; CREATE TABLE geometry (id TEXT PRIMARY KEY, data TEXT);"
                  "INSERT INTO geometry VALUES ('1:1:0', '{\"name\":\"ü\"}');");
    }
    ASSERT_EQ(rebuildImportedDatabase(folder), std::nullopt);
    {
        SqliteFile file(database());
        EXPECT_EQ(file.value("SELECT data FROM geometry;"), "{\"name\":\"ü\"}");
    }
}

// A file that holds no project would open as a new, blank one: it is refused, saying why.
TEST_F(ImportedDatabaseTest, AFileThatHoldsNoProjectIsRefusedWithItsReason) {
    using Reason = ImportRefusal::Reason;
    struct Case {
        char const* what;
        char const* sql;  // null: an empty file; "": no file at all
        Reason reason;
    };
    // The property table alone is not enough, although a missing property table is made good. The
    // last entry has a readable geometry with rows, but it is a view, so looking for the name
    // without the type would accept it.
    const Case cases[] = {
        {"no file", "", Reason::EmptyDatabase},
        {"an empty file", nullptr, Reason::EmptyDatabase},
        {"a database with no table", "PRAGMA user_version = 20250320;", Reason::NoProjectTables},
        {"only a table of its own", "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');",
         Reason::NoProjectTables},
        {"only the property table", "CREATE TABLE property (id TEXT PRIMARY KEY, data TEXT);", Reason::NoProjectTables},
        {"a view named geometry", "CREATE TABLE rows (id TEXT, data TEXT); INSERT INTO rows VALUES ('6:1:0', '{}');"
                                  "CREATE VIEW geometry AS SELECT id, data FROM rows;",
         Reason::NoProjectTables},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's file has to go first: the case without a file needs an empty place,
        // and the others create their tables anew.
        fs::remove(database());
        // The null test must come before the next branch, which reads the first character of the
        // string.
        if (!c.sql) {
            std::ofstream{database()};
        } else if (*c.sql) {
            SqliteFile file(database());
            file.exec(c.sql);
        }
        EXPECT_EQ(rebuildImportedDatabase(folder), ImportRefusal{c.reason});
        EXPECT_FALSE(fs::exists(folder / "database.rebuilt")) << "no half-made file is left";
    }
}

TEST_F(ImportedDatabaseTest, AFileWhoseRowsCannotAllBeReadIsRefused) {
    struct Case {
        char const* what;
        char const* sql;
    };
    // The second table has no primary key, so it can hold the key 6:1:0 twice. Keeping only one of
    // the two rows would lose data without notice, so the whole file is refused.
    const Case cases[] = {
        {"a geometry table without the data column", "CREATE TABLE geometry (id TEXT, payload TEXT);"},
        {"two rows with one key", "CREATE TABLE geometry (id TEXT, data TEXT);"
                                  "INSERT INTO geometry VALUES ('6:1:0', '{}'), ('6:1:0', '{}');"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(database());
        {
            SqliteFile file(database());
            file.exec(c.sql);
        }
        EXPECT_EQ(rebuildImportedDatabase(folder), ImportRefusal{ImportRefusal::Reason::Damaged});
        // The refused file itself stays in place under its own name.
        EXPECT_EQ(filesInFolder(), std::set<std::string>{"database"}) << "no half-made file is left";
    }
    SCOPED_TRACE("not a database");
    // The text begins like a SQLite header, but an x follows where the header needs its closing
    // zero byte, so the file cannot be opened as a database. Truncating clears the previous case's
    // content first.
    std::ofstream(database(), std::ios::trunc) << "SQLite format 3" << std::string(4096, 'x');
    EXPECT_EQ(rebuildImportedDatabase(folder), ImportRefusal{ImportRefusal::Reason::Damaged});
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"database"});
}

}  // namespace
