// The look at an archive before it is unpacked: a project's archive passes, anything else
// is refused with its reason, read from the archive alone; and the look at a model file's size.
#include "engine/projectarchivecheck.h"

#include "tests/support/tempfolder.h"
#include "tests/support/zipwriter.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zp::ImportRefusal;
using Reason = ImportRefusal::Reason;
using Entries = std::vector<std::pair<std::string, std::string>>;

using ::test::writeZip;

// Reads the file whole and without newline translation. A file that cannot be opened gives an
// empty string.
std::string bytesOf(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ProjectArchiveCheck, AProjectPassesAndAnythingElseIsRefusedWithItsReason) {
    zp::test::TempFolder temp;
    // The zero byte is added separately because a literal would end at it. 15 + 1 + 84 makes 100
    // bytes, the length of SQLite's file header, although everything after the first 16 is filler.
    const std::string sqlite = std::string("SQLite format 3") + '\0' + std::string(84, 'x');
    const Entries project = {{"database", sqlite}, {"property.json", "{\"name\":\"Bracket\"}\n"}, {"thumbnail.png", "png"}};
    const fs::path whole = temp.path / "whole.mvl";
    writeZip(whole, project);
    const std::string wholeBytes = bytesOf(whole);
    // The property text is 19 bytes long with its newline and the picture 3, so with the
    // database's 100 the project comes to 122 bytes.
    const uint64_t declared = sqlite.size() + 19 + 3;
    Entries manyEntries = project;
    // Three own files and 4096 strays make 4099 entries, which is over the limit of 4096 that the
    // expected refusal carries.
    for (int i = 0; i < 4096; ++i) manyEntries.emplace_back("stray" + std::to_string(i), "");

    struct Case {
        const char* what;
        Entries entries;  // written as a zip unless bytes are given
        std::string bytes;
        // The free space the check has to assume. Rows that are not about space leave it unset.
        std::optional<uint64_t> available;
        // No value means that the archive passes.
        std::optional<ImportRefusal> refusal;
    };
    // The rows around declared mark the boundary: with 122 bytes free the project passes, also
    // with 4097 bytes of strays beside it, and with 121 it is too large. Where a row could be
    // refused on several grounds, the expected reason also fixes which one is reported.
    const Case cases[] = {
        {"a project", project, {}, declared, std::nullopt},
        {"a property file without the store's database", {{"property.json", "{\"name\":\"../up dir\"}"}}, {},
         std::nullopt, ImportRefusal{Reason::NotAProject}},
        {"a property file and a thumbnail", {{"property.json", "{}"}, {"thumbnail.png", "png"}}, {}, std::nullopt,
         ImportRefusal{Reason::NotAProject}},
        {"a project and entries of no project, larger than the free space",
         {project[0], project[1], project[2], {"zeros", std::string(4096, '\0')}, {"notes\nline", "x"}}, {}, declared,
         std::nullopt},
        {"a project with an empty database", {{"database", ""}}, {}, std::nullopt, std::nullopt},
        {"a project one byte larger than the free space", project, {}, declared - 1, ImportRefusal{Reason::TooLarge}},
        {"photos and notes", {{"notes.txt", "a list"}, {"photo.jpg", "jpeg"}}, {}, std::nullopt,
         ImportRefusal{Reason::NotAProject}},
        // Said for what the check found, not as if the archive held no project.
        {"a project folder zipped with its folder", {{"Bracket/database", sqlite}, {"Bracket/property.json", "{}"}}, {},
         std::nullopt, ImportRefusal{Reason::UnsafeEntryNames}},
        {"a project and an entry that climbs out", {project[0], project[1], {"../../canary", "x"}}, {}, std::nullopt,
         ImportRefusal{Reason::UnsafeEntryNames}},
        {"a project and more entries than any project holds", manyEntries, {}, std::nullopt,
         ImportRefusal{Reason::TooManyEntries, 4096}},
        {"a database that is no database", {{"database", std::string(100, 'r')}, {"property.json", "{}"}}, {},
         std::nullopt, ImportRefusal{Reason::Damaged}},
        {"text", {}, "just some text, not an archive", std::nullopt, ImportRefusal{Reason::NotAProject}},
        {"an empty file", {}, "", std::nullopt, ImportRefusal{Reason::EmptyOrCutShort}},
        {"cut short", {}, wholeBytes.substr(0, wholeBytes.size() / 2), std::nullopt,
         ImportRefusal{Reason::EmptyOrCutShort}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path archive = temp.path / "case.mvl";
        fs::remove(archive);
        // A row without entries supplies the file's raw bytes. These may be empty as well: opening
        // the stream still creates the file, so the check sees a file of length zero and not a
        // missing one.
        if (c.entries.empty()) std::ofstream(archive, std::ios::binary) << c.bytes;
        else writeZip(archive, c.entries);
        EXPECT_EQ(zp::projectArchiveRefusal(archive, temp.path, c.available), c.refusal);
    }
}

// A model file is as large in the store as on the disk: one larger than the free space is
// refused before it is read, one that fits is left to its reader.
TEST(ModelFileCheck, AFileLargerThanTheFreeSpaceIsTooLarge) {
    zp::test::TempFolder temp;
    const fs::path model = temp.path / "head.stl";
    // Filler and no real model, which will do because nothing but the size is looked at here.
    std::ofstream(model, std::ios::binary) << std::string(5800, 's');
    struct Case {
        const char* what;
        fs::path file;
        // Left unset, the disk's own free space counts, so that row needs 5800 free bytes where
        // the temporary folder lies.
        std::optional<uint64_t> available;
        std::optional<ImportRefusal> refusal;
    };
    // The boundary is the same as for archives: 5799 free bytes refuse a file of 5800 and 5800 let
    // it through. A missing file passes even with nothing free.
    const Case cases[] = {
        {"larger than the free space", model, 3000, ImportRefusal{Reason::TooLarge}},
        {"one byte larger", model, 5799, ImportRefusal{Reason::TooLarge}},
        {"as large as the free space", model, 5800, std::nullopt},
        {"the disk's own free space", model, std::nullopt, std::nullopt},
        {"no such file: its reader says so", temp.path / "missing.step", 0, std::nullopt},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zp::modelFileRefusal(c.file, temp.path, c.available), c.refusal);
    }
}

}  // namespace
