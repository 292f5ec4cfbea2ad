/*
 * Checks project ids, folder names, and a ProjectManager that works on a temporary folder of its
 * own. A test usually makes a project, alters its property file or its folder directly on disk,
 * and then reads it back through documentForId, so that what is stored and what is reported are
 * compared separately. The small JSON files are mostly compared byte for byte, which fixes their
 * spacing and closing newline as part of the format. The manager has to be given its projects
 * folder before it can make a project, and the fixture does that before the test body runs.
 */
#include "engine/projectmanager.h"

#include "engine/localization.h"
#include "engine/projectid.h"

#include "tests/support/filesizelimit.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>

using namespace zp;
using zp::test::TempFolder;
using zp::test::fileBytes;
namespace fs = std::filesystem;

namespace {

class ProjectManagerTest : public ::testing::Test {
protected:
    // Setting the folder also creates "documents" below it, which the tests rely on when they put
    // folders and files there by hand.
    void SetUp() override { manager.setProjectsFolder(temp.path.string()); }
    fs::path documents() const { return temp.path / "documents"; }

    // Declared before the manager and so destroyed after it: the folder still exists while the
    // manager is being torn down.
    TempFolder temp;
    ProjectManager manager;
};

TEST(ProjectId, IdsAreTwoLowerCaseHexDigitsAByteAndDistinct) {
    // A set drops repeats, so its size falls below the number of draws as soon as two ids are
    // equal.
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        auto id = generateUuid();
        EXPECT_TRUE(isProjectIdName(id)) << id;
        EXPECT_EQ(id.size(), 32u) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
    // Byte strings that unpadded digits would both write as 123...
    std::array<unsigned char, 16> one{0x01, 0x23}, other{0x12, 0x03};
    // Without padding, 01 23 would give "1" and "23", and 12 03 would give "12" and "3": the same
    // text from different bytes. The shared last byte also shows that a zero low digit is kept.
    one.back() = other.back() = 0xa0;
    // Two set bytes give 4 digits, thirteen zero bytes give 26 and the last byte gives 2, which
    // makes 32.
    EXPECT_EQ(projectIdOfBytes(one), "0123000000000000000000000000" "00a0");
    EXPECT_EQ(projectIdOfBytes(other), "1203000000000000000000000000" "00a0");
    // Folders named before the bytes were padded are still projects.
    for (auto old : {"123abc0def456789", "1203a0ff0c4d5e6f7a8b9cadbecfd0", "1203a0ff0c4d5e6f7a8b9cadbecfd0e"})
        EXPECT_TRUE(isProjectIdName(old) && isProjectFolderName(old)) << old;
    // The lengths 15 and 33 lie just outside the accepted range of 16 to 32 digits; the others
    // fail on capitals, dots or the letter g.
    for (auto bad : {"", "0123456789abcde", "0123456789ABCDEF", "0123456789abcdef0123456789abcdef0", "..",
                     "0123456789abcdeg"})
        EXPECT_FALSE(isProjectIdName(bad)) << bad;
}

TEST(ProjectId, FolderNamesOfProjectsAreOurIdsDuplicatesAndTheSample) {
    // Capitals pass here at 32 digits although isProjectIdName wants lower case, so a folder can
    // be a project without its name being an id that generateUuid would give.
    for (auto good : {"0123456789abcdef", "ABCDEF0123456789ABCDEF0123456789", "sample-beta1"})
        EXPECT_TRUE(isProjectFolderName(good)) << good;
    // The sixteen capitals show that the upper-case form is not accepted at the shorter length,
    // and the G that 32 characters alone are not enough. The sample is matched by its exact name:
    // another number or a leading dot is refused.
    for (auto bad : {"", "abc", "NotAnId", "0123456789ABCDEF", "ABCDEF0123456789ABCDEF012345678G", "sample-beta2",
                     ".sample-beta1", "documents"})
        EXPECT_FALSE(isProjectFolderName(bad)) << bad;
}

TEST(ProjectId, AnIdAlreadyOnDiskIsDrawnAgain) {
    TempFolder temp;
    fs::create_directory(temp.path / "aaaaaaaaaaaaaaaa");
    // The unnamed stream is closed at the end of this statement, so the file is on disk before the
    // first draw.
    std::ofstream(temp.path / "bbbbbbbbbbbbbbbb") << "a file counts too";
    std::vector<std::string> draws = {"aaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbb", "cccccccccccccccc"};
    std::size_t next = 0;
    // Captures by reference: setting next to 0 replays the draws from the start, and an entry
    // added to draws later is seen too. The modulo keeps the index in range if more draws are
    // asked for than are listed.
    auto generate = [&] { return draws[next++ % draws.size()]; };
    // The first draw meets a folder and the second a file, so the third is the first one free.
    EXPECT_EQ(unusedProjectId({temp.path}, generate), "cccccccccccccccc");
    next = 0;
    // With two attempts allowed both draws are taken, and the result is empty rather than an id in
    // use.
    EXPECT_FALSE(unusedProjectId({temp.path}, generate, 2));
    // A staged project's id must also be free where it is moved in.
    TempFolder documents;
    // The third draw is free in the first folder but taken in this one, so only the fourth is free
    // in both.
    fs::create_directory(documents.path / "cccccccccccccccc");
    draws.push_back("dddddddddddddddd");
    next = 0;
    EXPECT_EQ(unusedProjectId({temp.path, documents.path}, generate), "dddddddddddddddd");
}

TEST_F(ProjectManagerTest, RootGetsDocumentsFolderAndDefaultsAreRead) {
    EXPECT_TRUE(fs::is_directory(documents()));
    EXPECT_FALSE(manager.currentDocumentId);

    // The stream is a temporary, so the text is flushed and the file closed before loadDefaults
    // reads it.
    std::ofstream(temp.path / "defaults.json") << R"({"current_document_id":"0123456789abcdef"})";
    manager.loadDefaults();
    EXPECT_EQ(manager.currentDocumentId, "0123456789abcdef");
    // Unreadable values keep what was there; null or a missing key empty it.
    for (auto text : {"not json", R"({"current_document_id":5})", "[1]"}) {
        // The three texts fail at different depths: no JSON at all, a value of the wrong type, and
        // valid JSON that is not an object.
        std::ofstream(temp.path / "defaults.json") << text;
        manager.loadDefaults();
        EXPECT_EQ(manager.currentDocumentId, "0123456789abcdef") << text;
    }
    // A missing file counts as unreadable, unlike a missing key in a file that can be read.
    fs::remove(temp.path / "defaults.json");
    manager.loadDefaults();
    EXPECT_EQ(manager.currentDocumentId, "0123456789abcdef");
    std::ofstream(temp.path / "defaults.json") << R"({"current_document_id":null})";
    manager.loadDefaults();
    EXPECT_FALSE(manager.currentDocumentId);
    // Set again because the null has just emptied it; otherwise the missing key would have nothing
    // to clear.
    manager.currentDocumentId = "x";
    std::ofstream(temp.path / "defaults.json") << R"({"other":1})";
    manager.loadDefaults();
    EXPECT_FALSE(manager.currentDocumentId);
}

TEST_F(ProjectManagerTest, NewProjectWritesCompactPropertyAndDefaults) {
    auto named = manager.createNewProject("Bracket");
    ASSERT_TRUE(named);
    const auto id = fs::path(named->path).filename().string();
    EXPECT_TRUE(isProjectIdName(id));
    EXPECT_EQ(fs::path(named->path).parent_path(), documents());
    EXPECT_EQ(named->name, "Bracket");
    // Compact JSON without spaces, closed by one newline.
    EXPECT_EQ(fileBytes(fs::path(named->path) / "property.json"), "{\"name\":\"Bracket\"}\n");
    // Making a project also makes it the current one, both in defaults.json and in memory.
    EXPECT_EQ(fileBytes(temp.path / "defaults.json"), "{\"current_document_id\":\"" + id + "\"}\n");
    EXPECT_EQ(manager.currentDocumentId, id);

    auto untitled = manager.createNewProject("");
    ASSERT_TRUE(untitled);
    EXPECT_NE(untitled->path, named->path);
    // Looked up rather than spelled out, so the expectation follows whichever messages are loaded.
    const auto expected = Localization::LocalizationManager::shared()->messageForKey("Untitled");
    EXPECT_EQ(untitled->name, expected);
    EXPECT_EQ(fileBytes(fs::path(untitled->path) / "property.json"), "{\"name\":\"" + expected + "\"}\n");
    // Nothing but the property file is left in the folder: the temporary file was renamed.
    EXPECT_EQ(std::distance(fs::directory_iterator(untitled->path), fs::directory_iterator()), 1);
}

TEST_F(ProjectManagerTest, UntitledIsLocalised) {
    Localization::LocalizationManager::shared()->loadMessages("it_IT", MORVEL_TEST_DATA_DIR "/italian.xcstrings");
    auto project = manager.createNewProject("");
    ASSERT_TRUE(project);
    EXPECT_EQ(project->name, "Senza titolo");
    EXPECT_EQ(fileBytes(fs::path(project->path) / "property.json"), "{\"name\":\"Senza titolo\"}\n");
}

TEST_F(ProjectManagerTest, NoProjectWithoutDocumentsFolder) {
    // No projects folder has been set on this manager, so there is no place to put a project.
    ProjectManager unset;
    EXPECT_FALSE(unset.createNewProject("A"));
    // The folder gives way to a file of the same name, so the path exists but nothing can be
    // created below it.
    fs::remove_all(documents());
    std::ofstream(documents()) << "a file where the folder should be";
    EXPECT_FALSE(manager.createNewProject("A"));
}

TEST_F(ProjectManagerTest, DocumentForIdAcceptsOnlyProjectFoldersInDocuments) {
    auto project = manager.createNewProject("Bracket");
    const auto id = fs::path(project->path).filename().string();
    auto found = manager.documentForId(id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, project->path);
    EXPECT_EQ(found->name, "Bracket");
    ASSERT_TRUE(manager.documentForId(project->path)) << "the full path of a project folder";
    EXPECT_TRUE(manager.loadProject(id));

    // Twenty lower-case digits, a valid name between the two limits. A missing property file costs
    // the project its name, not its standing as a project.
    const auto bare = documents() / "00112233445566778899";
    fs::create_directory(bare);
    auto withoutProperty = manager.documentForId("00112233445566778899");
    ASSERT_TRUE(withoutProperty);
    EXPECT_EQ(withoutProperty->name, "");

    // The name would be valid; it is the place outside "documents" that makes the lookups further
    // down fail.
    fs::create_directories(temp.path / "outside" / "aaaaaaaaaaaaaaaa");
    for (auto named : {"sample-beta1", "0123456789ABCDEF0123456789ABCDEF"}) {
        fs::create_directory(documents() / named);
        EXPECT_TRUE(manager.documentForId(named)) << "the sample and duplicates are named so: " << named;
    }
    // Folders named otherwise are not projects, whatever they hold.
    for (auto other : {"abc", "NotAnId", "0123456789ABCDEF", "Mein Projekt"}) {
        fs::create_directory(documents() / other);
        // A readable property file is added so that the folder name is the only reason left for
        // refusal.
        std::ofstream(documents() / other / "property.json") << R"({"name":"Not a project"})";
        EXPECT_FALSE(manager.documentForId(other)) << other;
        EXPECT_FALSE(manager.documentForId((documents() / other).string())) << other;
    }
    fs::create_directory(documents() / ".staging");
    std::ofstream(documents() / "bbbbbbbbbbbbbbbb") << "a file";
    // The link has a valid id for its name and leads to a real project, so it can be refused only
    // for being a link.
    fs::create_directory_symlink(project->path, documents() / "cccccccccccccccc");
    // These cover a missing folder, a name with a dot, a plain file, a link, a path outside by
    // full and by relative form, a path that climbs back to "documents" itself, and empty or root
    // paths.
    for (std::string const& bad : {std::string("ffffffffffffffff"), std::string(".staging"),
                                   std::string("bbbbbbbbbbbbbbbb"), std::string("cccccccccccccccc"),
                                   (temp.path / "outside" / "aaaaaaaaaaaaaaaa").string(),
                                   std::string("../outside/aaaaaaaaaaaaaaaa"), id + "/..", std::string(""), std::string("/")})
        EXPECT_FALSE(manager.documentForId(bad)) << bad;
}

// A project folder holding a link is refused as a linked folder is: its database, its
// thumbnail or any other member would be read and written wherever the link points.
TEST_F(ProjectManagerTest, AFolderHoldingALinkIsNoProject) {
    const fs::path outside = temp.path / "outside";
    fs::create_directory(outside);
    std::ofstream(outside / "file") << "outside";
    // The list goes beyond the files the project itself uses: a link under an unrelated name such
    // as notes.txt is enough for refusal.
    for (char const* member : {"database", "thumbnail.png", "property.json", "database-journal", "notes.txt"}) {
        SCOPED_TRACE(member);
        auto project = manager.createNewProject("Bracket");
        const auto id = fs::path(project->path).filename().string();
        // Clears the place for the link, since create_symlink fails on an existing name. For a
        // member that is not there, remove just returns false.
        fs::remove(fs::path(project->path) / member);
        fs::create_symlink(outside / "file", fs::path(project->path) / member);
        EXPECT_FALSE(manager.documentForId(id));
        EXPECT_FALSE(manager.documentForId(project->path));
        // exportProject returns true on failure, the opposite of renameProject, hence the second
        // check that no file was written.
        EXPECT_TRUE(manager.exportProject(id, (temp.path / "out.mvl").string())) << "failed: nothing to export";
        EXPECT_FALSE(fs::exists(temp.path / "out.mvl"));
        manager.renameProject(id, "Renamed");
        // With property.json as the member, a rename that followed the link would have overwritten
        // this file.
        EXPECT_EQ(fileBytes(outside / "file"), "outside");
    }
    auto linkedFolder = manager.createNewProject("Bracket");
    fs::create_directory_symlink(outside, fs::path(linkedFolder->path) / "sub");
    EXPECT_FALSE(manager.documentForId(linkedFolder->path));

    // A folder of its own inside is no link: the project stays one.
    auto withFolder = manager.createNewProject("Bracket");
    fs::create_directory(fs::path(withFolder->path) / "sub");
    EXPECT_TRUE(manager.documentForId(withFolder->path));
}

TEST_F(ProjectManagerTest, PropertyFileErrorsKeepTheName) {
    auto project = manager.createNewProject("Kept");
    for (auto text : {"not json", R"({"name":null})", R"({"name":3})", R"({"other":"x"})"}) {
        std::ofstream(fs::path(project->path) / "property.json") << text;
        // Loads into the existing record, so a name that cannot be used leaves the one already in
        // memory.
        manager.loadDocProperty(project);
        EXPECT_EQ(project->name, "Kept") << text;
    }
}

// A name is held to what a rename allows wherever it is written or read, cut between
// characters, and a property file longer than a name needs is not read on at all.
TEST_F(ProjectManagerTest, NamesAndPropertyFilesAreHeldToTheirBounds) {
    std::string longName;
    // The letter takes two bytes in UTF-8, so 300 of them are 600 bytes. A limit counted in bytes
    // would give a different result from one counted in characters.
    for (int i = 0; i < 300; ++i) longName += "é";
    std::string bounded;
    for (int i = 0; i < 255; ++i) bounded += "é";
    const std::string stored = "{\"name\":\"" + bounded + "\"}\n";

    auto project = manager.createNewProject(longName);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->name, bounded);
    const auto property = fs::path(project->path) / "property.json";
    EXPECT_EQ(fileBytes(property), stored);

    EXPECT_TRUE(manager.renameProject(project, "A" + longName));
    // The leading A takes one of the 255 places, so one two-byte letter fewer fits: 1 + 254
    // characters.
    EXPECT_EQ(project->name, "A" + bounded.substr(0, bounded.size() - 2));
    EXPECT_TRUE(manager.renameProject(fs::path(project->path).filename().string(), longName));
    EXPECT_EQ(fileBytes(property), stored);

    // Written past the manager, so the name on disk is over the limit and the cut has to happen on
    // reading.
    std::ofstream(property, std::ios::trunc) << "{\"name\":\"" << longName << "\"}";
    EXPECT_EQ(manager.documentForId(project->path)->name, bounded);
    // The braces, key and quotes add 11 bytes to the 16384 letters. The result is an empty name
    // and not the first 255 letters, because the file is rejected as a whole.
    std::ofstream(property, std::ios::trunc) << "{\"name\":\"" << std::string(16384, 'A') << "\"}";
    auto read = manager.documentForId(project->path);
    EXPECT_EQ(read->name, "") << "too long to be read: no name";
}

TEST_F(ProjectManagerTest, RenameWritesThePropertyFile) {
    auto project = manager.createNewProject("Old");
    const auto id = fs::path(project->path).filename().string();
    manager.renameProject(id, "By id");
    EXPECT_EQ(fileBytes(fs::path(project->path) / "property.json"), "{\"name\":\"By id\"}\n");
    // Renaming by id changes the file but not records handed out earlier; renaming through the
    // record, as below, updates both.
    EXPECT_EQ(project->name, "Old") << "a fresh record was renamed";
    manager.renameProject(project, "Open \"one\" é");
    EXPECT_EQ(project->name, "Open \"one\" é");
    // Quotes are escaped in the file, while the accented letter stays as plain UTF-8.
    EXPECT_EQ(fileBytes(fs::path(project->path) / "property.json"), "{\"name\":\"Open \\\"one\\\" é\"}\n");
    manager.renameProject("ffffffffffffffff", "Nobody");
    // Renaming an unknown id must not create its folder as a side effect of writing the property
    // file.
    EXPECT_FALSE(fs::exists(documents() / "ffffffffffffffff"));
}

// A name that cannot be written is not kept in memory either: the name shown is the
// name stored, and the caller learns of the failure.
TEST_F(ProjectManagerTest, RenameThatCannotBeWrittenKeepsTheOldNameAndSaysSo) {
    auto project = manager.createNewProject("Old");
    const auto property = fs::path(project->path) / "property.json";
    const auto stored = fileBytes(property);
    {
        // Writes fail only while this object lives, so the closing brace matters: the last rename
        // in this test needs room again.
        test::FileSizeLimit full(4);
        EXPECT_FALSE(manager.renameProject(project, "A name longer than the disk has room for"));
        EXPECT_FALSE(manager.renameProject(fs::path(project->path).filename().string(), "Also too long"));
    }
    EXPECT_EQ(project->name, "Old");
    // The bytes are unchanged, so a failed write neither truncates nor replaces the stored file.
    EXPECT_EQ(fileBytes(property), stored);
    EXPECT_EQ(manager.documentForId(project->path)->name, "Old");
    EXPECT_TRUE(manager.renameProject(project, "New"));
    EXPECT_EQ(manager.documentForId(project->path)->name, "New");
}

// A new project whose name cannot be written is not made: it would open nameless.
TEST_F(ProjectManagerTest, NewProjectWhoseNameCannotBeWrittenIsNotMade) {
    const auto before = manager.currentDocumentId;
    {
        test::FileSizeLimit full(4);
        EXPECT_FALSE(manager.createNewProject("Bracket"));
    }
    // Nothing may stay behind, neither the new folder nor a half-written file, and the current
    // project remains the earlier one.
    EXPECT_TRUE(fs::is_empty(documents()));
    EXPECT_EQ(manager.currentDocumentId, before);
}

TEST(ProjectFolder, RemovalStaysInsideDocuments) {
    TempFolder temp;
    const auto project = temp.path / "documents" / "0123456789abcdef";
    fs::create_directories(project / "sub");
    std::ofstream(project / "sub" / "f") << "x";
    const auto outside = temp.path / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep") << "x";
    fs::create_directory_symlink(outside, project / "link");
    // Has a valid project name and lies in the right folder, so it can be told from a project only
    // by being a link.
    const auto linked = temp.path / "documents" / "fedcba9876543210";
    fs::create_directory_symlink(outside, linked);

    // The refusals come before the successful removal, so a call that wrongly deleted something
    // would also spoil the checks below.
    EXPECT_FALSE(removeProjectFolder(linked)) << "a link is not a project folder";
    EXPECT_FALSE(removeProjectFolder(temp.path / "documents"));
    EXPECT_FALSE(removeProjectFolder(outside));
    // A path ending in a slash has an empty last component, so the folder name has to be found in
    // spite of it.
    EXPECT_TRUE(removeProjectFolder(project.string() + "/"));
    EXPECT_FALSE(fs::exists(project));
    EXPECT_TRUE(fs::exists(outside / "keep")) << "links inside are removed, not followed";
}

}  // namespace
