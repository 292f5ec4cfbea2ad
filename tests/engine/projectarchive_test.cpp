/*
 * Packs project folders into zip archives and unpacks them again, through ProjectManager and
 * through the archive functions it builds on. The fixture makes one project with known contents, a
 * test exports it, and minizip reads the result back so that names, sizes, dates and bytes can be
 * compared with the files on disk. Archives that no export would write come from writeZip or from
 * rawZip, whose headers may disagree with their data. Mind the return values: exportProject gives
 * true for a failure, while writeProjectArchive and extractProjectArchive give true for success.
 * Tests of failures list the project folders beforehand and compare afterwards, so a leftover
 * shows.
 */
#include "engine/projectarchive.h"
#include "engine/projectarchivecheck.h"
#include "engine/projectlock.h"
#include "engine/projectmanager.h"

#include "tests/support/filesizelimit.h"
#include "tests/support/tempfolder.h"
#include "tests/support/zipwriter.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <ctime>
#include <map>
#include <optional>
#include <random>
#include <set>

using namespace zp;
using zp::test::TempFolder;
using zp::test::fileBytes;
namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is flushed and closed by the end of the statement and the bytes
// can be read back at once. An existing file is replaced. The parent folder has to exist already,
// because a stream that did not open drops the bytes without a word.
void writeBytes(fs::path const& path, std::string const& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The standard fixes the sequence of mt19937, so one seed gives the same bytes in each run and a
// failing test can be repeated. Of every 32-bit draw the low eight bits are kept.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = char(random());
    return bytes;
}

using ::test::writeZip;

// A stored archive written byte by byte, so its headers can say what they like: each
// entry's declared size and checksum, and the number of entries the directory claims.
struct RawEntry {
    std::string name;
    std::string bytes;
    // Goes into the compressed and the uncompressed size fields of both headers, as a stored entry
    // has the two equal. The real length of bytes is not consulted, so the two may differ at will.
    uint32_t declaredSize;
    // Written as given. crcOf computes the value that matches the data; anything else makes a
    // checksum mismatch.
    uint32_t crc;
};

// Local headers and data collect in out while the directory grows beside it, to be appended once
// its offset is known. Sizes, checksums and the entry count are taken on trust from the caller;
// offsets and name lengths are computed. One entry "database" with 3 bytes takes 30 + 8 + 3 = 41
// bytes, its directory record 46 + 8 = 54 and the end record 22, which makes 117.
std::string rawZip(std::vector<RawEntry> const& entries, std::optional<uint16_t> claimedEntries = std::nullopt) {
    std::string out, directory;
    // ZIP numbers are little-endian: the lowest byte goes first and bytes beyond size are dropped.
    // put(out, 20, 2) appends 0x14 and then 0x00.
    auto put = [](std::string& to, uint64_t value, int size) {
        for (int i = 0; i < size; ++i) to.push_back(char((value >> (8 * i)) & 0xff));
    };
    for (auto const& e : entries) {
        // Taken before the local header is written, because the directory record has to point at
        // the header's first byte.
        const auto offset = out.size();
        put(out, 0x04034b50, 4);
        // The zero flags say that checksum and sizes stand in this header and not behind the data,
        // and the zero method says that the data is stored uncompressed.
        put(out, 20, 2), put(out, 0, 2), put(out, 0, 2), put(out, 0, 4);
        put(out, e.crc, 4), put(out, e.declaredSize, 4), put(out, e.declaredSize, 4);
        put(out, e.name.size(), 2), put(out, 0, 2);
        out += e.name + e.bytes;
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2), put(directory, 20, 2), put(directory, 0, 2), put(directory, 0, 2), put(directory, 0, 4);
        // The directory repeats the local header's claims, so the two agree with each other even
        // where both disagree with the data. A reader cannot find the lie by comparing headers.
        put(directory, e.crc, 4), put(directory, e.declaredSize, 4), put(directory, e.declaredSize, 4);
        put(directory, e.name.size(), 2), put(directory, 0, 2), put(directory, 0, 2), put(directory, 0, 2);
        put(directory, 0, 2), put(directory, 0, 4), put(directory, offset, 4);
        directory += e.name;
    }
    // Has to be read before the directory is appended, or the end record would point behind it.
    const auto directoryOffset = out.size();
    out += directory;
    // The end record has two 16-bit counts, for this disk and for the whole archive, and both get
    // this value. Without a claim it is the true count, as long as there are fewer than 65536
    // entries.
    const uint16_t count = claimedEntries.value_or(uint16_t(entries.size()));
    put(out, 0x06054b50, 4);
    put(out, 0, 2), put(out, 0, 2), put(out, count, 2), put(out, count, 2);
    put(out, directory.size(), 4), put(out, directoryOffset, 4), put(out, 0, 2);
    return out;
}

uint32_t crcOf(std::string const& bytes) {
    // The inner call with Z_NULL gives zlib's starting value, which the outer call then carries
    // through the bytes.
    return uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<Bytef const*>(bytes.data()), uInt(bytes.size())));
}

struct EntryFacts {
    // In ZIP terms 0 is stored and 8 is deflated.
    int method;
    // Read from the local header's extra field, while method, size and date come from the
    // directory.
    bool zip64Extra;
    std::string bytes;
    std::time_t date;  // the entry's local date and time, -1 for none that exists
};

// minizip gives the full year and months counted from zero, whereas std::tm wants years since
// 1900, so 2024 becomes 124 and the month passes through unchanged.
std::time_t entryDate(tm_unz const& date) {
    std::tm local{};
    local.tm_year = int(date.tm_year) - 1900;
    local.tm_mon = int(date.tm_mon);
    local.tm_mday = int(date.tm_mday);
    local.tm_hour = int(date.tm_hour);
    local.tm_min = int(date.tm_min);
    local.tm_sec = int(date.tm_sec);
    // With -1, mktime works out itself whether daylight saving time applied. A fixed 0 would move
    // summer dates by an hour, far outside the two seconds the date check allows.
    local.tm_isdst = -1;
    // A day of zero means that no date was stored. mktime would quietly turn it into the last day
    // of the month before, so it is caught here.
    return date.tm_mday == 0 ? std::time_t(-1) : std::mktime(&local);
}

// Entries are keyed by name, so of two with the same name the later one stays; use entryCount
// where duplicates matter. An archive that does not open fails the test and gives an empty map.
std::map<std::string, EntryFacts> readZip(fs::path const& path) {
    std::map<std::string, EntryFacts> entries;
    unzFile zip = unzOpen64(path.c_str());
    EXPECT_TRUE(zip);
    if (!zip) return entries;
    // The end of the list and a read error both end the loop, so callers have to check how many
    // entries they got.
    for (int code = unzGoToFirstFile(zip); code == UNZ_OK; code = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        // minizip adds a terminating zero only if the name is shorter than the buffer, so this
        // reader is good for names below 1024 bytes.
        char name[1024] = {};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        char extra[256];
        // Works only while the entry is open, which is why it stands between open and close. A
        // negative error code makes the loop below run zero times.
        int extraSize = unzGetLocalExtrafield(zip, extra, sizeof extra);
        bool zip64 = false;
        // The extra field is a chain of records: a two-byte tag, a two-byte length, then that many
        // bytes, all little-endian. A record of length 16 moves at by 20. Tag 0x0001 is the one
        // for ZIP64 sizes.
        for (int at = 0; at + 4 <= extraSize; at += 4 + (uint8_t(extra[at + 2]) | uint8_t(extra[at + 3]) << 8))
            zip64 = zip64 || (extra[at] == 1 && extra[at + 1] == 0);
        std::string bytes(info.uncompressed_size, '\0');
        if (!bytes.empty()) unzReadCurrentFile(zip, bytes.data(), unsigned(bytes.size()));
        // Once an entry has been read to its end, minizip compares the checksum on closing, so
        // UNZ_OK here vouches for the contents too.
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK);
        entries[name] = {int(info.compression_method), zip64, bytes, entryDate(info.tmu_date)};
    }
    unzClose(zip);
    return entries;
}

// Takes the number from the archive's end record and so counts entries that share a name, which
// the map of readZip folds into one. If the archive does not open, info stays cleared and the
// answer is 0.
uint64_t entryCount(fs::path const& path) {
    unzFile zip = unzOpen64(path.c_str());
    unz_global_info64 info{};
    if (zip) unzGetGlobalInfo64(zip, &info);
    unzClose(zip);
    return info.number_entry;
}

// Gives each test its own projects folder with one project of three files: the property file that
// createNewProject wrote, a database and a thumbnail. The contents only have to be recognisable,
// since the tests here compare bytes and do not open the database.
class ProjectArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.setProjectsFolder(temp.path.string());
        project = manager.createNewProject("Bracket");
        // The manager's methods take the folder's name as the project's id.
        id = fs::path(project->path).filename().string();
        // At 3145745 bytes the database is larger than the 1048576-byte file limit set in the
        // failed writes test, so a write of it stops part way. The 17 extra bytes keep its length
        // off any round buffer size.
        writeBytes(fs::path(project->path) / "database", "SQLite format 3" + randomBytes(3 * 1048576 + 17, 1));
        writeBytes(fs::path(project->path) / "thumbnail.png", randomBytes(4000, 2));
    }
    // Lists whatever lies directly in documents, files as well as folders, so that a leftover of
    // either kind makes two listings differ.
    std::set<fs::path> projectFolders() const {
        std::set<fs::path> folders;
        for (auto const& entry : fs::directory_iterator(temp.path / "documents")) folders.insert(entry.path());
        return folders;
    }
    // Maps file names to contents, so comparing two maps compares two folders completely. It does
    // not descend, and it expects plain files, since each entry is read as one.
    std::map<std::string, std::string> projectFiles(fs::path const& folder) const {
        std::map<std::string, std::string> files;
        for (auto const& entry : fs::directory_iterator(folder)) files[entry.path().filename()] = fileBytes(entry.path());
        return files;
    }

    // Declared ahead of the manager and the project, hence destroyed after them: the folder is
    // still there while they go.
    TempFolder temp;
    ProjectManager manager;
    std::shared_ptr<Project> project;
    std::string id;
};

TEST_F(ProjectArchiveTest, ExportHoldsExactlyTheProjectFilesAsStoredZip64EntriesDatedNow) {
    const auto archive = temp.path / "Bracket.mvl";
    // The clock is read on both sides of the export, so the dates are held to the time the export
    // ran and not to the moment of the comparison.
    const std::time_t before = std::time(nullptr);
    EXPECT_FALSE(manager.exportProject(id, archive.string()));
    const std::time_t after = std::time(nullptr);
    auto entries = readZip(archive);
    ASSERT_EQ(entries.size(), 3u);
    auto files = projectFiles(project->path);
    for (auto const& [name, facts] : entries) {
        SCOPED_TRACE(name);
        EXPECT_EQ(facts.method, 0);
        EXPECT_TRUE(facts.zip64Extra);
        // at throws for a name the folder does not have. Together with the count of three this
        // makes the archive's names and the folder's names the same set.
        EXPECT_EQ(facts.bytes, files.at(name));
        // ZIP dates count in two-second steps.
        EXPECT_GE(facts.date, before - 2);
        EXPECT_LE(facts.date, after + 2);
    }
}

// The lock of a program that has the project open, or the file a killed one left, is
// no part of the project; and reading the folder does not let go of a held lock.
TEST_F(ProjectArchiveTest, ExportLeavesOutTheLockFile) {
    const auto archive = temp.path / "Bracket.mvl";
    writeBytes(fs::path(project->path) / ProjectLock::kFileName, "4242 elsewhere\n");
    ASSERT_FALSE(manager.exportProject(id, archive.string()));
    EXPECT_EQ(readZip(archive).size(), 3u);
    // The lock can be taken although the leftover file names another holder. held stays in scope
    // through the second export, so the last check asks about a lock that should still be in
    // force.
    ProjectLock held(project->path);
    ASSERT_TRUE(held.held());
    ASSERT_FALSE(manager.exportProject(id, archive.string()));
    EXPECT_EQ(readZip(archive).size(), 3u);
    EXPECT_EQ(projectHolder(project->path), ProjectHolder::ThisProcess);
}

// Only the project's own files go in, each once under its name, so that the archive
// imports back: stray files and a stray folder inside are left out, and a link fails
// the export rather than packing the file it points at.
TEST_F(ProjectArchiveTest, ExportTakesTheProjectsOwnFilesOnlyAndALinkFailsIt) {
    const fs::path folder = project->path;
    // The length of 16 keeps the zero byte behind the text in the string; without it the literal
    // would end one character earlier.
    writeBytes(folder / "database", std::string("SQLite format 3\0", 16) + randomBytes(4096, 3));
    fs::create_directories(folder / "sub" / "deeper");
    writeBytes(folder / "sub" / "database", "a stray database");
    writeBytes(folder / "sub" / "deeper" / "thumbnail.png", "a stray picture");
    writeBytes(folder / "zeros", std::string(4096, '\0'));
    writeBytes(folder / "notes\nline", "a stray with an odd name");
    const auto archive = temp.path / "Bracket.mvl";
    ASSERT_FALSE(manager.exportProject(id, archive.string()));
    auto entries = readZip(archive);
    std::set<std::string> names;
    for (auto const& [name, facts] : entries) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"database", "property.json", "thumbnail.png"}));
    // names was filled from a map, so a stray sub/database packed as a second "database" would not
    // show there. The count in the archive's directory reveals it.
    EXPECT_EQ(entryCount(archive), 3u) << "each file once";
    EXPECT_EQ(entries.at("database").bytes, fileBytes(folder / "database"));
    EXPECT_EQ(projectArchiveRefusal(archive, temp.path), std::nullopt);
    auto imported = manager.importProject(archive.string());
    ASSERT_TRUE(imported);
    EXPECT_EQ(fileBytes(fs::path(imported->path) / "database"), fileBytes(folder / "database"));

    const fs::path outside = temp.path / "outside.txt";
    writeBytes(outside, "the user's own notes");
    // The first link lies beside the project's own files and has to fail the export. The second
    // lies in the stray folder, which is passed over whole, so the export has to succeed.
    for (fs::path const& link : {folder / "notes.txt", folder / "sub" / "notes.txt"}) {
        SCOPED_TRACE(link.string());
        fs::create_symlink(outside, link);
        // Removes the archive of the round before, as the check for existence would otherwise find
        // the old file.
        fs::remove(archive);
        const bool inProject = link.parent_path() == folder;
        EXPECT_EQ(writeProjectArchive(folder, archive), !inProject);
        EXPECT_EQ(fs::exists(archive), !inProject) << "no archive is left of a failed export";
        if (!inProject) {
            EXPECT_EQ(entryCount(archive), 3u);
        }
        fs::remove(link);
    }
}

TEST_F(ProjectArchiveTest, ExportOfUnknownProjectOrUnwritablePathFails) {
    const auto archive = temp.path / "Unknown.mvl";
    EXPECT_TRUE(manager.exportProject("ffffffffffffffff", archive.string()));
    EXPECT_FALSE(fs::exists(archive));
    // The folders above the target do not exist, and an export is expected to fail there instead
    // of creating them.
    EXPECT_TRUE(manager.exportProject(id, (temp.path / "no" / "such" / "folder.mvl").string()));
}

TEST_F(ProjectArchiveTest, ImportOfAnExportGivesByteIdenticalFilesUnderANewId) {
    const auto archive = temp.path / "Copy.mvl";
    ASSERT_FALSE(manager.exportProject(id, archive.string()));
    auto imported = manager.importProject(archive.string());
    ASSERT_TRUE(imported);
    const auto newId = fs::path(imported->path).filename().string();
    EXPECT_NE(newId, id);
    EXPECT_EQ(fs::path(imported->path).parent_path(), temp.path / "documents");
    // Both folders are compared as whole maps, so the property file has to come over unchanged as
    // well, with no file added.
    EXPECT_EQ(projectFiles(imported->path), projectFiles(project->path));
    EXPECT_EQ(imported->name, "Bracket") << "the archive's own property file names it";
    // An import makes the new project the current one. The comparison is byte for byte, so the
    // compact form and the final newline count too.
    EXPECT_EQ(fileBytes(temp.path / "defaults.json"), "{\"current_document_id\":\"" + newId + "\"}\n");
}

TEST_F(ProjectArchiveTest, ArchiveNameGivesTheNameUntilItsPropertyFileDoes) {
    // Two dots in the name show that just the last extension comes off: "Bracket.old.mvl" gives
    // "Bracket.old".
    const auto archive = temp.path / "Bracket.old.mvl";
    // With no property file in the archive, the import has to write one itself, and it takes the
    // name from the archive.
    writeZip(archive, {{"database", "rows"}});
    auto imported = manager.importProject(archive.string());
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->name, "Bracket.old");
    EXPECT_EQ(fileBytes(fs::path(imported->path) / "property.json"), "{\"name\":\"Bracket.old\"}\n");

}

// The system's minizip cannot find the directory of an archive that has no entries, so
// such an archive (never written by an export: a project has its property file) is refused.
TEST_F(ProjectArchiveTest, ArchiveWithoutEntriesIsRefusedCleanly) {
    const auto archive = temp.path / "Empty.mvl";
    writeZip(archive, {});
    const auto foldersBefore = projectFolders();
    EXPECT_FALSE(manager.importProject(archive.string()));
    EXPECT_EQ(projectFolders(), foldersBefore);
}

// Every hostile or damaged archive gives no project, leaves no folder and writes nothing outside.
TEST_F(ProjectArchiveTest, HostileArchivesGiveNoProjectAndLeaveNothingBehind) {
    const auto good = temp.path / "good.mvl";
    ASSERT_FALSE(manager.exportProject(id, good.string()));
    const std::string goodBytes = fileBytes(good);
    const auto absoluteTarget = temp.path / "absolute-evil";
    // Entries are stored uncompressed, so these 64 bytes of the picture appear unchanged in the
    // archive. The last case looks them up to damage an entry's data and not a header.
    const std::string marker = fileBytes(fs::path(project->path) / "thumbnail.png").substr(100, 64);

    struct Case {
        std::string name;
        // Writes the case's archive to the path it is given. The loop below creates the folder,
        // runs the import and cleans up.
        std::function<void(fs::path const&)> make;
    };
    std::vector<Case> cases = {
        {"not a zip", [](fs::path const& p) { writeBytes(p, "just some text, not an archive"); }},
        {"empty file", [](fs::path const& p) { writeBytes(p, ""); }},
        {"parent step", [](fs::path const& p) { writeZip(p, {{"database", "ok"}, {"../evil", "x"}}); }},
        {"parent step deep", [](fs::path const& p) { writeZip(p, {{"../../evil", "x"}}); }},
        {"dot dot", [](fs::path const& p) { writeZip(p, {{"..", "x"}}); }},
        {"absolute", [&](fs::path const& p) { writeZip(p, {{absoluteTarget.string(), "x"}}); }},
        {"folder part", [](fs::path const& p) { writeZip(p, {{"sub/database", "x"}}); }},
        {"folder entry", [](fs::path const& p) { writeZip(p, {{"sub/", ""}}); }},
        {"backslash", [](fs::path const& p) { writeZip(p, {{"..\\evil", "x"}}); }},
        {"empty name", [](fs::path const& p) { writeZip(p, {{"", "x"}}); }},
        {"long name", [](fs::path const& p) { writeZip(p, {{std::string(1500, 'a'), "x"}}); }},
        {"truncated", [&](fs::path const& p) { writeBytes(p, goodBytes.substr(0, goodBytes.size() / 2)); }},
        {"truncated tail", [&](fs::path const& p) { writeBytes(p, goodBytes.substr(0, goodBytes.size() - 30)); }},
        {"lying size", [](fs::path const& p) {
             // 1000 bytes are declared as 4294967280. That is 15 below 0xFFFFFFFF, the value that
             // would send a reader to the ZIP64 field for the real size.
             writeBytes(p, rawZip({{"database", std::string(1000, 'd'), 0xFFFFFFF0u, 0x12345678u}}));
         }},
        {"lying size, right checksum", [](fs::path const& p) {
             const std::string bytes(1000, 'd');
             // The property file is honest and comes first, so the refusal has to come from the
             // second entry, and whatever was unpacked of the first must be gone afterwards.
             writeBytes(p, rawZip({{"property.json", "{}\n", 3, crcOf("{}\n")},
                                   {"database", bytes, 0xFFFFFFF0u, crcOf(bytes)}}));
         }},
        {"short size, wrong checksum", [](fs::path const& p) {
             // Ten bytes are declared but the checksum covers the whole thousand, so a reader that
             // stops at ten arrives at a different checksum.
             writeBytes(p, rawZip({{"database", std::string(1000, 'd'), 10, crcOf(std::string(1000, 'd'))}}));
         }},
        {"wrong checksum", [](fs::path const& p) {
             const std::string bytes(1000, 'd');
             // The size is right and one bit of the checksum is flipped, so nothing but the
             // checksum gives this entry away.
             writeBytes(p, rawZip({{"database", bytes, 1000, crcOf(bytes) ^ 1u}}));
         }},
        {"huge entry count", [](fs::path const& p) {
             // The end record claims 60000 entries where the directory holds one.
             writeBytes(p, rawZip({{"database", "abc", 3, crcOf("abc")}}, uint16_t(60000)));
         }},
        {"crc corrupted",
         [&](fs::path const& p) {
             std::string bytes = goodBytes;
             auto at = bytes.find(marker);
             ASSERT_NE(at, std::string::npos);
             // XOR with a value other than zero changes the byte whatever it was, so the entry no
             // longer matches its checksum while the headers stay intact.
             bytes[at + 10] = char(bytes[at + 10] ^ 0x5a);
             writeBytes(p, bytes);
         }},
    };
    // Both snapshots are taken once, before the loop, so each case is held to the same untouched
    // state.
    const auto foldersBefore = projectFolders();
    const auto defaultsBefore = fileBytes(temp.path / "defaults.json");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        const auto archive = temp.path / "hostile" / "Evil.mvl";
        fs::create_directories(archive.parent_path());
        c.make(archive);
        EXPECT_FALSE(manager.importProject(archive.string()));
        EXPECT_EQ(projectFolders(), foldersBefore);
        // Seen from a new project folder in documents, "../evil" would land in documents and
        // "../../evil" one level higher, hence the two places looked at.
        EXPECT_FALSE(fs::exists(temp.path / "evil"));
        EXPECT_FALSE(fs::exists(temp.path / "documents" / "evil"));
        EXPECT_FALSE(fs::exists(absoluteTarget));
        // A failed import must not become the current project either.
        EXPECT_EQ(fileBytes(temp.path / "defaults.json"), defaultsBefore);
        fs::remove_all(archive.parent_path());
    }
}

using zp::test::FileSizeLimit;

TEST_F(ProjectArchiveTest, FailedWritesFailTheExportAndTheImport) {
    const auto archive = temp.path / "Big.mvl";
    {
        // The limit lies below the size of the database, so the export gets part of the archive
        // written before it fails. It ends with the inner block, which lets the later steps write
        // freely.
        FileSizeLimit limit(1048576);
        EXPECT_TRUE(manager.exportProject(id, archive.string()));
    }
    EXPECT_FALSE(fs::exists(archive)) << "the partial archive is deleted";

    // The same export without the limit gives a whole archive, so the import below fails for its
    // own writes and not for a damaged source.
    ASSERT_FALSE(manager.exportProject(id, archive.string()));
    const auto foldersBefore = projectFolders();
    {
        FileSizeLimit limit(1048576);
        EXPECT_FALSE(manager.importProject(archive.string()));
    }
    EXPECT_EQ(projectFolders(), foldersBefore);
}

// Only the project's own files come out of an archive, the first of each name: a
// compressed gigabyte, thousands of strays, odd names and a second database stay in it,
// unread, and count for nothing against the free space.
TEST_F(ProjectArchiveTest, ImportTakesOnlyTheProjectsOwnFilesAndLeavesTheRestUnread) {
    const fs::path folder = project->path;
    writeBytes(folder / "database", std::string("SQLite format 3\0", 16) + randomBytes(4096, 3));
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::string name : {"database", "property.json", "thumbnail.png"})
        entries.emplace_back(name, fileBytes(folder / name));
    // These are 67108864 bytes once unpacked, far more than the free space passed in below, so
    // counting the entry would get the archive refused.
    entries.emplace_back("zeros", std::string(64 << 20, '\0'));
    // Follows the real database. The first entry of a name counts, so this text must not replace
    // what was unpacked before it.
    entries.emplace_back("database", "a second database");
    entries.emplace_back("notes\nline", "odd");
    entries.emplace_back("database-journal", "a journal");
    // Brings the archive to 3007 entries, still fewer than the 4096 that a TooManyEntries refusal
    // carries.
    for (int i = 0; i < 3000; ++i) entries.emplace_back("stray" + std::to_string(i), "s");
    const auto archive = temp.path / "Stuffed.mvl";
    writeZip(archive, entries, true);

    const auto own = fs::file_size(folder / "database") + fs::file_size(folder / "thumbnail.png") +
                     fs::file_size(folder / "property.json");
    // The free space passed in is exactly the sum of the three own files. One byte of a stray
    // counted along would turn this check and the extraction below into refusals.
    EXPECT_EQ(projectArchiveRefusal(archive, temp.path, own), std::nullopt);
    const auto target = temp.path / "target";
    fs::create_directories(target);
    ASSERT_TRUE(extractProjectArchive(archive, target, own));
    EXPECT_EQ(projectFiles(target), projectFiles(project->path));

    auto imported = manager.importProject(archive.string());
    ASSERT_TRUE(imported);
    EXPECT_EQ(projectFiles(imported->path), projectFiles(project->path));
    // What lies in a project's folder beside its own files is not packed again either.
    writeBytes(fs::path(imported->path) / "zeros", std::string(4096, '\0'));
    const auto again = temp.path / "Again.mvl";
    ASSERT_TRUE(writeProjectArchive(imported->path, again));
    EXPECT_EQ(entryCount(again), 3u);
}

// The hand-written archive is read like any other when its headers tell the truth.
TEST_F(ProjectArchiveTest, AnArchiveWhoseHeadersTellTheTruthImports) {
    const auto archive = temp.path / "Honest.mvl";
    // The sizes are counted by hand: 3 for "abc", and 18 for the property text, which is 17
    // characters and a newline.
    writeBytes(archive, rawZip({{"database", "abc", 3, crcOf("abc")}, {"property.json", "{\"name\":\"Honest\"}\n", 18,
                                                                       crcOf("{\"name\":\"Honest\"}\n")}}));
    auto imported = manager.importProject(archive.string());
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->name, "Honest");
    EXPECT_EQ(fileBytes(fs::path(imported->path) / "database"), "abc");
}

// An archive that would not fit in the free space is refused before anything is written.
TEST_F(ProjectArchiveTest, AnArchiveLargerThanTheFreeSpaceIsRefusedBeforeWriting) {
    const auto archive = temp.path / "Big.mvl";
    ASSERT_FALSE(manager.exportProject(id, archive.string()));
    const auto target = temp.path / "target";
    fs::create_directories(target);
    const auto declared = fs::file_size(fs::path(project->path) / "database") +
                          fs::file_size(fs::path(project->path) / "thumbnail.png") +
                          fs::file_size(fs::path(project->path) / "property.json");
    // One byte too little is refused and an exact fit is accepted, so the limit itself is allowed.
    // The refusal leaves the folder empty, which lets the second call use the same one.
    EXPECT_FALSE(extractProjectArchive(archive, target, declared - 1));
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_TRUE(extractProjectArchive(archive, target, declared));
    EXPECT_EQ(projectFiles(target), projectFiles(project->path));
}

}  // namespace
