/*
 * Checks the store that keeps a project's elements and properties as rows of an SQLite file named
 * database in the project folder. openProject with a project attaches the store, openProject
 * without arguments then loads the elements, and closeProject detaches it, deleting the folder if
 * told to. Many tests write through the store and read back over a second connection, so they see
 * what reached the file rather than what the store remembers. Writes return no error to the caller
 * here; failures show in a handler that is called once per streak.
 */
#include "engine/sqlitedatabase.h"

#include "tests/support/sqlitefile.h"
#include "tests/support/storedelement.h"
#include "tests/support/projectfolderfixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace zp;
using zp::test::SqliteFile;
using zp::test::StoredElement;
using zp::test::ProjectFolderFixture;
using zp::test::TempFolder;
using zp::test::fileBytes;
namespace fs = std::filesystem;

namespace {

// The members are built after the base class, so the paths below can start from its temp folder.
// The store is created unattached; each test decides when it opens the project.
class SqliteDatabaseTest : public ProjectFolderFixture {
protected:
    // Builds the element in memory only; nothing is stored until a test passes it to the store.
    std::shared_ptr<StoredElement> element(ZephanId id, std::string name, Element::VisibilityMode mode = Element::Visible) {
        return std::make_shared<StoredElement>(id, std::move(name), mode);
    }

    // The codec is handed in because the store's default one has no document for this test
    // element.
    SqliteDatabase store{test::storedElementCodec()};
    // Files outside the project folder that must never be written.
    fs::path outside = temp.path / "outside";
    fs::path elsewhere = temp.path / "elsewhere";
};

TEST_F(SqliteDatabaseTest, NewFolderGetsStampedFileWithBothTablesAndIndexes) {
    store.openProject(project);
    ASSERT_TRUE(store.isConnected());
    store.closeProject(false);

    auto const schemaQuery = "SELECT type, name FROM sqlite_master ORDER BY name;";
    // Declared outside the block so the schema can be compared after the second open. The block
    // ends the checking connection before the store opens the file again.
    std::vector<std::vector<std::string>> schema;
    {
        SqliteFile file(folder / "database");
        EXPECT_EQ(file.userVersion(), 20250320);
        schema = file.rows(schemaQuery);
        // Sorting by name fixes the order. The two sqlite_autoindex entries are made by SQLite
        // itself for the primary keys.
        std::vector<std::vector<std::string>> expected = {{"table", "geometry"},
                                                          {"index", "idx_geometry_id"},
                                                          {"index", "idx_property_id"},
                                                          {"table", "property"},
                                                          {"index", "sqlite_autoindex_geometry_1"},
                                                          {"index", "sqlite_autoindex_property_1"}};
        EXPECT_EQ(schema, expected);
    }
    // A second open of a current file changes nothing.
    store.openProject(project);
    store.closeProject(false);
    SqliteFile file(folder / "database");
    EXPECT_EQ(file.userVersion(), 20250320);
    EXPECT_EQ(file.rows(schemaQuery), schema);
}

// A row's key is type, element id and topology: body 12 is 6:12:0 and sketch 3 is 7:3:0.
TEST_F(SqliteDatabaseTest, WritesKeepOneRowPerElementAsCompactSortedDocuments) {
    store.openProject(project);
    auto body = element({ZephanId::Type::Body, 12, 0}, "Body 1");
    store.append(body);
    body->elementName = "Body one";
    // A second append with the same id replaces the row, so body and sketch together make two
    // rows, not three.
    store.append(body);
    auto sketch = element({ZephanId::Type::Sketch, 3, 0}, "Sketch 1");
    store.append(sketch);

    SqliteFile file(folder / "database");
    EXPECT_EQ(file.value("SELECT count(*) FROM geometry;"), "2");
    // The text is compared byte for byte, so a space or another member order in the written
    // document would fail here.
    EXPECT_EQ(file.value("SELECT data FROM geometry WHERE id = '6:12:0';"),
              R"({"_type":"testel","name":"Body one","payload":"","visibility":{"_type":"visibility","data":"d"},)"
              R"("zephanid":{"_type":"id","elementid":12,"topology":0,"type":6}})");

    sketch->elementName = "Renamed";
    store.update(sketch);
    EXPECT_NE(file.value("SELECT data FROM geometry WHERE id = '7:3:0';").find("Renamed"), std::string::npos);
    // An update whose row is missing writes it: the element is there to be written.
    auto ghost = element({ZephanId::Type::Sketch, 99, 0}, "Ghost");
    store.update(ghost);
    EXPECT_EQ(file.value("SELECT count(*) FROM geometry;"), "3");
    store.erase(ghost);

    store.erase(body);
    EXPECT_EQ(file.rows("SELECT id FROM geometry;"), (std::vector<std::vector<std::string>>{{"7:3:0"}}));
}

TEST_F(SqliteDatabaseTest, KeysAreBoundNeverSpliced) {
    store.openProject(project);
    // Put into the statement's text, the quote in this key would end the string and the rest would
    // run as SQL. Bound as a value, it comes back unchanged.
    store.upsertProperty("x'); DROP TABLE geometry; --", "'\"quoted\"'");
    store.append(element({ZephanId::Type::Body, 1, 0}, "Robert'); DROP TABLE geometry;--"));
    EXPECT_EQ(store.getProperty("x'); DROP TABLE geometry; --"), "'\"quoted\"'");
    // The load also shows that the geometry table is still there.
    auto loaded = store.openProject();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ(loaded->front()->name(), "Robert'); DROP TABLE geometry;--");
}

TEST_F(SqliteDatabaseTest, UpdateVisibilityChangesOnlyThatMember) {
    store.openProject(project);
    auto body = element({ZephanId::Type::Body, 4, 0}, "Body 1");
    auto other = element({ZephanId::Type::Body, 5, 0}, "Body 2");
    store.append(body);
    store.append(other);
    SqliteFile file(folder / "database");
    // The changed row is kept as parsed JSON so one member can be set back and the rest compared;
    // the other row is kept as raw text, which must not change at all.
    const auto before = nlohmann::json::parse(file.value("SELECT data FROM geometry WHERE id = '6:4:0';"));
    const auto otherBefore = file.value("SELECT data FROM geometry WHERE id = '6:5:0';");

    store.updateVisibility(body->zephanId, Element::Hidden);
    auto after = nlohmann::json::parse(file.value("SELECT data FROM geometry WHERE id = '6:4:0';"));
    EXPECT_EQ(after["visibility"]["data"], "i");
    // With "d" for visible put back in place of "i" for hidden, the whole document must equal the
    // earlier one, which proves no other member moved.
    after["visibility"]["data"] = "d";
    EXPECT_EQ(after, before);
    EXPECT_EQ(file.value("SELECT data FROM geometry WHERE id = '6:5:0';"), otherBefore);

    store.updateVisibility(body->zephanId, Element::Visible);
    EXPECT_EQ(nlohmann::json::parse(file.value("SELECT data FROM geometry WHERE id = '6:4:0';")), before);
    // Any mode but 1 hides; a missing row stays missing.
    store.updateVisibility(body->zephanId, 7);
    EXPECT_EQ(nlohmann::json::parse(file.value("SELECT data FROM geometry WHERE id = '6:4:0';"))["visibility"]["data"],
              "i");
    ZephanId missing(ZephanId::Type::Body, 77, 0);
    // Unlike update, which writes a row it does not find, a visibility change has no whole element
    // to write, so the count stays 2.
    store.updateVisibility(missing, Element::Visible);
    EXPECT_EQ(file.value("SELECT count(*) FROM geometry;"), "2");
}

TEST_F(SqliteDatabaseTest, PropertiesUpsertAndRead) {
    store.openProject(project);
    EXPECT_FALSE(store.getProperty("propertyCurrentView"));
    store.upsertProperty("propertyCurrentView", "first");
    store.upsertProperty("propertyCurrentView", "second");
    EXPECT_EQ(store.getProperty("propertyCurrentView"), "second");
    SqliteFile file(folder / "database");
    EXPECT_EQ(file.value("SELECT count(*) FROM property;"), "1");
    // A property whose data is NULL reads just like one that has no row.
    file.exec("INSERT INTO property (id, data) VALUES ('empty', NULL);");
    EXPECT_FALSE(store.getProperty("empty"));
}

// The four inserted rows fail in different ways: no JSON, an unknown type, NULL data, and a
// document without an identity. The load returns only the good element, while the row count of 5
// shows that the others stay in the file.
TEST_F(SqliteDatabaseTest, LoadSkipsRowsThatDoNotReadAndKeepsThem) {
    store.openProject(project);
    store.append(element({ZephanId::Type::Body, 2, 0}, "Body 1"));
    {
        SqliteFile file(folder / "database");
        file.insert("6:3:0", "x");
        file.insert("6:4:0", R"({"_type":"unknownel","zephanid":{"elementid":4}})");
        file.exec("INSERT INTO geometry (id, data) VALUES ('6:5:0', NULL);");
        file.insert("6:6:0", R"({"_type":"testel"})");
    }
    auto loaded = store.openProject();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ(loaded->front()->name(), "Body 1");
    EXPECT_EQ(store.elementRowCount(), 5);
}

// Rows are read in batches parsed side by side: a load over several batches, with
// unreadable rows among them, keeps the others in row order.
TEST_F(SqliteDatabaseTest, LoadOfManyRowsKeepsRowOrderAcrossBatches) {
    store.openProject(project);
    // Every hundredth of the 700 rows is unreadable, so 7 are skipped and 693 load.
    constexpr uint32_t kRows = 700;
    const auto codec = test::storedElementCodec();
    {
        SqliteFile file(folder / "database");
        // One transaction around the inserts spares a commit for each row.
        file.exec("BEGIN;");
        for (uint32_t i = 1; i <= kRows; ++i) {
            const std::string key = "6:" + std::to_string(i) + ":0";
            if (i % 100 == 0) file.insert(key, "not json");
            else
                file.insert(key, codec.write(element({ZephanId::Type::Body, i, 0}, "Body " + std::to_string(i))).dump());
        }
        file.exec("COMMIT;");
    }
    auto loaded = store.openProject();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), kRows - kRows / 100);
    uint32_t expected = 1;
    for (auto const& e : *loaded) {
        // Steps over the number of an unreadable row: after Body 99 expected is 100, which becomes
        // 101 before the next comparison. Sorting by key text would fail here, as 6:10:0 comes
        // before 6:2:0.
        if (expected % 100 == 0) ++expected;
        ASSERT_EQ(e->name(), "Body " + std::to_string(expected));
        ++expected;
    }
    EXPECT_EQ(store.openReport().unreadableRows, int(kRows / 100));
}

TEST_F(SqliteDatabaseTest, HighestStoredElementIdCountsUnreadableRows) {
    store.openProject(project);
    EXPECT_FALSE(store.highestStoredElementId());
    store.append(element({ZephanId::Type::Sketch, 3, 0}, "Sketch 1"));
    store.append(element({ZephanId::Type::Body, 9, 0}, "Body 1"));
    {
        SqliteFile file(folder / "database");
        // This document holds no element id, so the 12 can come only from the key. It beats the 9
        // of the readable body, and the key without numbers is passed over.
        file.insert("6:12:0", R"({"_type":"unknownel"})");
        file.insert("garbage", "x");
    }
    EXPECT_EQ(store.highestStoredElementId(), 12u);
}

TEST_F(SqliteDatabaseTest, InvalidUtf8NameIsStoredWithReplacementInsteadOfThrowing) {
    store.openProject(project);
    // A lone byte e9 is not valid UTF-8, and the JSON library throws on such text by default. The
    // stored name has the three bytes of the replacement character U+FFFD in its place.
    auto body = element({ZephanId::Type::Body, 2, 0}, std::string("caf\xe9", 4));
    EXPECT_NO_THROW(store.append(body));
    auto loaded = store.openProject();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ(loaded->front()->name(), "caf\xef\xbf\xbd");
}

// The row an element had stays as it was: a body whose kernel data cannot be
// written must not replace its last good row with nothing.
TEST_F(SqliteDatabaseTest, ElementWithoutDocumentWritesNothingAndCountsAsFailedWrite) {
    SqliteDatabase plain;  // this test element has no document in the element registry
    int failures = 0;
    plain.setWriteFailureHandler([&] { ++failures; });
    plain.openProject(project);
    auto body = element({ZephanId::Type::Body, 2, 0}, "Body 1");
    EXPECT_NO_THROW(plain.append(body));
    EXPECT_NO_THROW(plain.update(body));
    // Zero rather than no value: the file is open and readable, only the element could not be
    // encoded. The two failed writes form one streak and give one report.
    EXPECT_EQ(plain.elementRowCount(), 0);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(plain.isConnected());
}

// Each way a project's file can be unusable: the store stays attached without a
// connection, every operation returns at once, and the file is left as it was.
TEST_F(SqliteDatabaseTest, UnusableFileLeavesStoreUnconnectedAndReportsWriteFailureOnce) {
    // prepare puts the unusable thing at the path where the store expects its database.
    struct Case {
        char const* name;
        std::function<void(fs::path const&)> prepare;
    };
    std::vector<Case> cases = {
        {"database is a folder", [](fs::path const& p) { fs::create_directory(p); }},
        {"database is not SQLite",
         [](fs::path const& p) { std::ofstream(p) << std::string(2048, 'x'); }},
        // Opening and writing would go to the file the link names, with its journal beside it.
        {"database is a link to a project's file elsewhere",
         [this](fs::path const& p) {
             // The target is a real database with a geometry table, so the refusal rests on the
             // link and not on what the file holds.
             SqliteFile(outside).exec("CREATE TABLE IF NOT EXISTS geometry (id TEXT PRIMARY KEY, data TEXT);");
             fs::create_symlink(outside, p);
         }},
        {"database is a link to nothing yet", [this](fs::path const& p) { fs::create_symlink(elsewhere, p); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // For a link this removes the link and not its target, so each case starts with nothing at
        // the path.
        fs::remove_all(folder / "database");
        c.prepare(folder / "database");
        // This check follows links, so the bytes of the linked database are compared too. A folder
        // and a link to nothing have no bytes to compare.
        const bool isFile = fs::is_regular_file(folder / "database");
        const std::string bytes = isFile ? fileBytes(folder / "database") : "";

        int failures = 0;
        store.setWriteFailureHandler([&] { ++failures; });
        store.openProject(project);
        EXPECT_FALSE(store.isConnected());
        auto body = element({ZephanId::Type::Body, 2, 0}, "Body 1");
        store.append(body);
        store.update(body);
        store.erase(body);
        store.updateVisibility(body->zephanId, Element::Hidden);
        store.upsertProperty("k", "v");
        // Five writes fail and one report comes. The same store serves all cases, so the 1 in each
        // also shows that a streak does not run on into the next case.
        EXPECT_EQ(failures, 1) << "one report per failure streak";
        EXPECT_FALSE(store.openProject());
        EXPECT_FALSE(store.getProperty("k"));
        EXPECT_FALSE(store.elementRowCount());
        // The path needs only the project folder, so it is still given without a connection.
        EXPECT_EQ(store.thumbnailPath(), (folder / "thumbnail.png").string());
        store.closeProject(false);
        if (isFile) {
            EXPECT_EQ(fileBytes(folder / "database"), bytes);
        }
        // The static append takes the connection itself and answers a null one with an error code.
        EXPECT_EQ(SqliteDatabase::append(nullptr, "1:1:1", "{}"), SQLITE_MISUSE);
        EXPECT_FALSE(fs::exists(outside.string() + "-journal"));
        // Opening through the link to nothing could have created its target.
        EXPECT_FALSE(fs::exists(elsewhere));
    }
}

// Only the file itself is held to be no link: a data folder reached through a linked
// home opens as any other.
TEST_F(SqliteDatabaseTest, AProjectUnderALinkedFolderOpens) {
    fs::create_symlink(temp.path / "documents", temp.path / "linked");
    // The same folder is named by way of the link; the check at the end reads the file by its
    // direct path.
    project->path = (temp.path / "linked" / folder.filename()).string();
    store.openProject(project);
    ASSERT_TRUE(store.isConnected());
    store.append(element({ZephanId::Type::Body, 2, 0}, "Body 1"));
    store.closeProject(false);
    EXPECT_EQ(SqliteFile(folder / "database").value("SELECT count(*) FROM geometry;"), "1");
}

// A file that holds triggers or views of anyone's making: none of them ever runs, and
// the store's rows are written as always.
TEST_F(SqliteDatabaseTest, TriggersAndViewsInTheFileNeverRun) {
    store.openProject(project);
    store.append(element({ZephanId::Type::Body, 2, 0}, "Body 1"));
    // The property is written before the triggers exist, so that the later write of the same key
    // changes an existing row, which is what wipe waits for.
    store.upsertProperty("propertyCurrentView", "{}");
    store.closeProject(false);
    {
        SqliteFile file(folder / "database");
        file.exec("CREATE TABLE log (text TEXT);"
                  "CREATE TRIGGER wipe AFTER UPDATE ON property BEGIN DELETE FROM geometry; END;"
                  "CREATE TRIGGER note AFTER INSERT ON geometry BEGIN INSERT INTO log VALUES (new.id); END;"
                  "CREATE VIEW everything AS SELECT * FROM geometry;");
    }
    store.openProject(project);
    ASSERT_TRUE(store.isConnected());
    store.upsertProperty("propertyCurrentView", "{\"v\":1}");
    store.append(element({ZephanId::Type::Body, 3, 0}, "Body 2"));
    store.updateVisibility({ZephanId::Type::Body, 2, 0}, Element::Hidden);
    ASSERT_TRUE(store.openProject());
    EXPECT_EQ(store.openProject()->size(), 2u);
    store.closeProject(false);
    SqliteFile file(folder / "database");
    // Two rows left means wipe did not run, and an empty log means note did not run on the insert
    // of body 3.
    EXPECT_EQ(file.value("SELECT count(*) FROM geometry;"), "2");
    EXPECT_EQ(file.value("SELECT count(*) FROM log;"), "0");
}

TEST_F(SqliteDatabaseTest, FailureStreakIsReportedOnceUntilAWriteSucceeds) {
    int failures = 0;
    store.setWriteFailureHandler([&] { ++failures; });
    store.openProject(project);
    auto body = element({ZephanId::Type::Body, 2, 0}, "Body 1");
    store.append(body);
    // A second connection takes the table away under the open store, so its writes fail while its
    // connection stays up.
    SqliteFile other(folder / "database");
    other.exec("DROP TABLE geometry;");
    store.append(body);
    store.update(body);
    EXPECT_EQ(failures, 1);
    other.exec("CREATE TABLE geometry (id TEXT PRIMARY KEY, data TEXT);");
    // This write succeeds and ends the streak, so the failing erase below is reported anew and the
    // count goes to 2.
    store.append(body);
    EXPECT_EQ(failures, 1);
    other.exec("DROP TABLE geometry;");
    store.erase(body);
    EXPECT_EQ(failures, 2);
}

// A store that was never attached has nowhere to write, which does not count as a failure; an
// attached store with an unusable file does report. Opening a null project leaves it unattached.
TEST_F(SqliteDatabaseTest, ClosedStoreWritesNothingAndReportsNothing) {
    int failures = 0;
    store.setWriteFailureHandler([&] { ++failures; });
    store.append(element({ZephanId::Type::Body, 2, 0}, "Body 1"));
    EXPECT_FALSE(store.isConnected());
    EXPECT_FALSE(store.openProject());
    EXPECT_EQ(failures, 0);
    store.openProject(nullptr);
    EXPECT_FALSE(store.isConnected());
    EXPECT_FALSE(fs::exists(folder / "database"));
}

TEST_F(SqliteDatabaseTest, WithoutAProjectNoRowIsEncoded) {
    // Encoding a body's row means transmitting the whole body.
    int encoded = 0;
    auto codec = test::storedElementCodec();
    // The capture copies the codec's own write function before the assignment replaces it, so the
    // wrapper calls that one and not itself.
    codec.write = [&encoded, write = codec.write](std::shared_ptr<Element> const& element) {
        ++encoded;
        return write(element);
    };
    SqliteDatabase counted(codec);
    auto body = element({ZephanId::Type::Body, 2, 0}, "Body 1");
    counted.append(body);
    counted.update(body);
    EXPECT_EQ(encoded, 0);
    counted.openProject(project);
    counted.append(body);
    counted.update(body);
    // Once the project is open, append and update encode the element once each; after the close
    // the count stands still.
    EXPECT_EQ(encoded, 2);
    counted.closeProject(false);
    counted.append(body);
    EXPECT_EQ(encoded, 2);
}

TEST_F(SqliteDatabaseTest, CloseWithRemovalDeletesOnlyARealProjectFolder) {
    store.openProject(project);
    store.append(element({ZephanId::Type::Sketch, 1, 0}, "Sketch 1"));
    // The removal takes the whole folder, including these files that the test put there itself,
    // but leaves the documents folder above it.
    std::ofstream(folder / "property.json") << "{}\n";
    std::ofstream(folder / "thumbnail.png") << "png";
    std::ofstream(folder / "database-journal") << "";
    store.closeProject(true);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(temp.path / "documents"));

    // A folder that is not a project folder of a documents folder is never deleted.
    for (auto const& path : {temp.path / "elsewhere" / "0123456789abcdef0123", temp.path / "documents" / "notanid"}) {
        // Each path meets half of the rule: the first has a name like a project id but lies
        // outside documents, the second lies in documents but has another kind of name.
        fs::create_directories(path);
        std::ofstream(path / "keep.txt") << "keep";
        auto outside = std::make_shared<Project>();
        outside->path = path.string();
        store.openProject(outside);
        store.closeProject(true);
        // The file inside is the proof: closing with removal has to leave the folder and its
        // contents in place.
        EXPECT_TRUE(fs::exists(path / "keep.txt")) << path;
    }
}

}  // namespace
