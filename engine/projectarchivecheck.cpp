#include "engine/projectarchivecheck.h"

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

// No project holds more files than this (its database, property file and thumbnail).
constexpr uint64_t kMostEntries = 4096;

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

bool isPlainFileName(std::string const& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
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
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK) return ImportRefusal{Reason::Damaged};
    if (global.number_entry == 0 || global.number_entry > kMostEntries) return ImportRefusal{Reason::NotAProject};
    bool property = false, database = false;
    uint64_t total = 0;
    for (uint64_t i = 0; i < global.number_entry; ++i) {
        if ((i == 0 ? unzGoToFirstFile(archive.get()) : unzGoToNextFile(archive.get())) != UNZ_OK)
            return ImportRefusal{Reason::Damaged};
        unz_file_info64 info;
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(archive.get(), &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            return ImportRefusal{Reason::Damaged};
        // Folders, paths and names that do not fit are not what an export writes.
        if (info.size_filename >= sizeof name - 1 || std::strlen(name) != info.size_filename || !isPlainFileName(name))
            return ImportRefusal{Reason::NotAProject};
        property = property || std::strcmp(name, "property.json") == 0;
        database = database || std::strcmp(name, "database") == 0;
        if (info.uncompressed_size > UINT64_MAX - total) return ImportRefusal{Reason::Damaged};
        total += info.uncompressed_size;
    }
    if (!property && !database) return ImportRefusal{Reason::NotAProject};
    if (database && !databaseLooksSound(archive.get())) return ImportRefusal{Reason::Damaged};
    if (!availableBytes) {
        std::error_code error;
        const auto space = fs::space(projectsFolder, error);
        if (!error) availableBytes = space.available;
    }
    if (availableBytes && total > *availableBytes) return ImportRefusal{Reason::TooLarge};
    return std::nullopt;
}

}  // namespace zp
