#include "engine/projectarchivecheck.h"

#include "engine/archivedirectory.h"

#include <minizip/unzip.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace zp {

namespace fs = std::filesystem;

namespace {

using Reason = ImportRefusal::Reason;

struct ArchiveCloser {
    void operator()(void* archive) const { unzClose(archive); }
};
using Archive = std::unique_ptr<void, ArchiveCloser>;

std::string firstBytes(fs::path const& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), std::streamsize(count));
    bytes.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

// The project's database is an SQLite file (an empty one is too): its first bytes say so.
bool databaseLooksSound(unzFile archive) {
    static const char kHeader[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    if (unzLocateFile(archive, "database", 1) != UNZ_OK || unzOpenCurrentFile(archive) != UNZ_OK) return false;
    std::array<char, sizeof kHeader> head{};
    const int read = unzReadCurrentFile(archive, head.data(), unsigned(head.size()));
    unzCloseCurrentFile(archive);
    return read == 0 || (read == int(head.size()) && std::memcmp(head.data(), kHeader, sizeof kHeader) == 0);
}

}  // namespace

std::optional<ImportRefusal> projectArchiveRefusal(fs::path const& archivePath, fs::path const& projectsFolder,
                                                   std::optional<uint64_t> availableBytes) {
    const std::string head = firstBytes(archivePath, 4);
    if (head.empty()) return ImportRefusal{Reason::EmptyOrCutShort};
    Archive archive(unzOpen64(archivePath.c_str()));
    if (!archive) {
        // A ZIP starts with an entry and ends with its directory: one that starts right
        // but has no directory was cut short.
        if (head == std::string("PK\x03\x04", 4)) return ImportRefusal{Reason::EmptyOrCutShort};
        return ImportRefusal{Reason::NotAProject};
    }
    const ArchiveDirectory directory = readArchiveDirectory(archive.get());
    if (directory.fault == Reason::TooManyEntries) return ImportRefusal{Reason::TooManyEntries, int(kMostArchiveEntries)};
    if (directory.fault) return ImportRefusal{*directory.fault};
    // Without its store there is no project, whatever else the archive holds.
    if (!directory.database) return ImportRefusal{Reason::NotAProject};
    if (!databaseLooksSound(archive.get())) return ImportRefusal{Reason::Damaged};
    if (!fitsInFreeSpace(directory.declaredBytes, projectsFolder, availableBytes))
        return ImportRefusal{Reason::TooLarge};
    return std::nullopt;
}

std::optional<ImportRefusal> modelFileRefusal(fs::path const& modelPath, fs::path const& projectsFolder,
                                              std::optional<uint64_t> availableBytes) {
    std::error_code error;
    const uintmax_t bytes = fs::file_size(modelPath, error);
    // One that cannot be sized is left to its reader to refuse.
    if (error || fitsInFreeSpace(bytes, projectsFolder, availableBytes)) return std::nullopt;
    return ImportRefusal{Reason::TooLarge};
}

}  // namespace zp
