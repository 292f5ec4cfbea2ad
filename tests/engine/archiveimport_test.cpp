// What an archive import refuses once it looks inside: a database that holds no project
// would open as a blank one, and a thumbnail or property file of a deflated gigabyte
// would fill the disk. Each is refused with what was found and leaves no folder.
#include "engine/importrefusal.h"
#include "engine/storefile.h"
#include "tests/support/enginefixture.h"
#include "tests/support/sqlitefile.h"
#include "tests/support/tempfolder.h"
#include "tests/support/zipwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Reason = zp::ImportRefusal::Reason;
using Entries = std::vector<std::pair<std::string, std::string>>;

class ArchiveImportTest : public zp::test::EngineFixture {
protected:
    // The projects folder is set before the engine starts, so the start already works inside this
    // test's temporary folder. projectFolders() needs root/documents to exist, as
    // directory_iterator throws on a missing folder.
    void SetUp() override {
        EngineFixture::SetUp();
        engine().projectManager = zp::ProjectManager{};
        engine().projectManager.setProjectsFolder(root.path.string());
        engine().startEngine();
    }
    void TearDown() override {
        engine().startEngine();
        EngineFixture::TearDown();
    }
    // The bytes of an SQLite file that the statements make.
    std::string sqliteFile(std::string const& sql) const {
        const fs::path made = root.path / "made.sqlite";
        // The same path serves every call; tables left from an earlier one would make CREATE TABLE
        // fail.
        fs::remove(made);
        // The temporary object is destroyed at the end of this statement, before the file's bytes
        // are read.
        zp::test::SqliteFile(made).exec(sql);
        return zp::test::fileBytes(made);
    }
    // Sorted because directory_iterator gives no fixed order and the lists are compared as
    // vectors.
    std::vector<fs::path> projectFolders() const {
        std::vector<fs::path> folders;
        for (auto const& entry : fs::directory_iterator(root.path / "documents")) folders.push_back(entry.path());
        std::sort(folders.begin(), folders.end());
        return folders;
    }
    zp::ProjectImport import(Entries const& entries) const {
        const fs::path archive = root.path / "handed.mvl";
        fs::remove(archive);
        ::test::writeZip(archive, entries, true);
        // The large entries are runs of a single byte, so megabytes of them deflate to less than
        // 65536 bytes. The bounds under test are therefore about the unpacked size, not the
        // archive's.
        EXPECT_LT(fs::file_size(archive), 64u << 10) << "a small fixture";
        return engine().importProjectArchive(archive.string());
    }

    zp::test::TempFolder root;
};

// Adds 11 bytes around the name, 9 before and 2 after: a name of 16384 - 10 gives a file of 16385
// bytes, one too many, and 16384 - 11 gives exactly 16384. The name is not escaped, so it must
// hold no quotes or backslashes.
std::string propertyFile(std::string const& name) { return R"({"name":")" + name + R"("})"; }

TEST_F(ArchiveImportTest, AnArchiveThatHoldsNoProjectOrOversizedFilesIsRefusedWithItsReason) {
    // A database with both schemas, used by the oversized cases so that the large file is the only
    // reason left to refuse them.
    const std::string database =
        sqliteFile(std::string(zp::kGeometrySchema) + zp::kPropertySchema + "PRAGMA user_version = 20250320;");
    struct Case {
        char const* what;
        Entries entries;
        Reason reason;
    };
    // A view called geometry is refused like a database without that table. The thumbnail is
    // 8388609 bytes, one over its bound.
    const Case cases[] = {
        {"an empty database", {{"database", ""}, {"property.json", propertyFile("Empty")}}, Reason::EmptyDatabase},
        {"a database of another's table", {{"database", sqliteFile("CREATE TABLE notes (text TEXT);")}},
         Reason::NoProjectTables},
        {"a geometry view",
         {{"database", sqliteFile("CREATE TABLE t (id TEXT, data TEXT); CREATE VIEW geometry AS SELECT * FROM t;")}},
         Reason::NoProjectTables},
        {"a thumbnail of more than 8 MiB", {{"database", database}, {"thumbnail.png", std::string((8 << 20) + 1, '\0')}},
         Reason::ThumbnailTooLarge},
        {"a property file of more than 16 KiB",
         {{"database", database}, {"property.json", propertyFile(std::string(16384 - 10, 'A'))}},
         Reason::PropertyFileTooLarge},
    };
    // Compared after each refusal, so a folder left by one case fails that case and not a later
    // one.
    const auto before = projectFolders();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        const zp::ProjectImport imported = import(c.entries);
        EXPECT_EQ(imported.folder, "");
        EXPECT_EQ(imported.refusal, zp::ImportRefusal{c.reason});
        EXPECT_EQ(projectFolders(), before);
        EXPECT_FALSE(fs::exists(root.path / "staging"));
    }
    // Files at their bounds come in, a name longer than a project's cut.
    const zp::ProjectImport imported = import({{"database", database},
                                               {"thumbnail.png", std::string(8 << 20, '\0')},
                                               {"property.json", propertyFile(std::string(16384 - 11, 'A'))}});
    // Stops here on a refusal, since the checks below build a path and look up a document from the
    // folder.
    ASSERT_NE(imported.folder, "");
    EXPECT_EQ(fs::file_size(fs::path(imported.folder) / "thumbnail.png"), 8u << 20);
    // The name handed in has 16373 characters; 255 of them are kept.
    EXPECT_EQ(engine().projectManager.documentForId(imported.folder)->name, std::string(255, 'A'));
}

}  // namespace
