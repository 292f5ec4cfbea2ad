#include "engine/projectarchive.h"

#include "engine/archivedirectory.h"
#include "engine/base/log.h"
#include "engine/zipentryinfo.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace zp {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyBlockSize = 1048576;
constexpr std::size_t kEntryNameBufferSize = 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Copies one file into the entry that is open in the archive.
bool copyFileIntoEntry(zipFile archive, fs::path const& source, std::vector<char>& buffer) {
    File file(std::fopen(source.c_str(), "rb"));
    if (!file) {
        ZP_LOG("archive: cannot read " + source.string());
        return false;
    }
    for (;;) {
        std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (n > 0 && zipWriteInFileInZip(archive, buffer.data(), unsigned(n)) != ZIP_OK) {
            ZP_LOG("archive: cannot write the entry of " + source.string());
            return false;
        }
        if (n < buffer.size()) break;
    }
    if (std::ferror(file.get())) {
        ZP_LOG("archive: read error in " + source.string());
        return false;
    }
    return true;
}

bool addEntry(zipFile archive, fs::path const& source, std::vector<char>& buffer) {
    zip_fileinfo info = zipEntryInfoAt(std::time(nullptr));
    const std::string name = source.filename().string();
    if (zipOpenNewFileInZip64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1) != ZIP_OK) {
        ZP_LOG("archive: cannot add the entry " + name);
        return false;
    }
    bool copied = copyFileIntoEntry(archive, source, buffer);
    bool closed = zipCloseFileInZip(archive) == ZIP_OK;
    return copied && closed;
}

// The project's own files are the regular files directly in its folder, each under its
// own name: what a folder inside holds is no part of it and would name a second entry
// the same, and a link would pack whatever it points at.
bool writeEntries(zipFile archive, fs::path const& projectFolder) {
    std::vector<char> buffer(kCopyBlockSize);
    std::error_code error;
    fs::directory_iterator entries(projectFolder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        std::error_code typeError;
        const fs::file_type type = entries->symlink_status(typeError).type();
        if (typeError || type == fs::file_type::symlink) {
            ZP_LOG("archive: " + entries->path().string() + " is a link or cannot be looked at");
            return false;
        }
        // Only the project's own files: whoever has it open, and whatever else lies there, is no part of it.
        if (type != fs::file_type::regular || !isProjectFileName(entries->path().filename().string())) continue;
        if (!addEntry(archive, entries->path(), buffer)) return false;
    }
    if (error) ZP_LOG("archive: cannot list " + projectFolder.string() + ": " + error.message());
    return !error;
}

// Unpacks the entry when it is one of the project's own files not met before; any
// other entry is passed over unread. False stops the unpacking, with the reason in
// refusal when the entry's content is the cause.
bool extractCurrentEntry(unzFile archive, fs::path const& projectFolder, std::vector<char>& buffer,
                         std::set<std::string>& unpacked, std::optional<ImportRefusal>& refusal) {
    unz_file_info64 info;
    char name[kEntryNameBufferSize];
    std::memset(name, 0, sizeof name);
    // The last byte stays zero: minizip does not terminate a name that fills the buffer.
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
        ZP_LOG("archive: cannot read an entry's header");
        return false;
    }
    // A name that fills the buffer was cut short, and one with a NUL inside is not what it shows.
    if (info.size_filename >= sizeof name - 1 || std::strlen(name) != info.size_filename || !isPlainEntryName(name)) {
        ZP_LOG(std::string("archive: refusing the entry name ") + name);
        return false;
    }
    if (!isProjectFileName(name) || !unpacked.insert(name).second) return true;
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        ZP_LOG(std::string("archive: cannot open the entry ") + name);
        return false;
    }
    const std::optional<ProjectFileBound> bound = projectFileBound(name);
    const fs::path target = projectFolder / name;
    File file(std::fopen(target.c_str(), "wb"));
    bool ok = bool(file);
    // Every entry is read to its end and must hold exactly its declared bytes with their
    // checksum: minizip checks neither when the data ends before the declared size. The
    // bytes are counted against what a file of its name may hold as they come, whatever
    // the header declared.
    uint64_t total = 0;
    bool oversized = false;
    uLong crc = crc32(0L, Z_NULL, 0);
    while (ok) {
        int n = unzReadCurrentFile(archive, buffer.data(), unsigned(buffer.size()));
        if (n == 0) break;
        if (n > 0) total += uint64_t(n);
        oversized = bound && total > bound->mostBytes;
        ok = n > 0 && !oversized && total <= info.uncompressed_size &&
             std::fwrite(buffer.data(), 1, std::size_t(n), file.get()) == std::size_t(n);
        if (ok) crc = crc32(crc, reinterpret_cast<Bytef const*>(buffer.data()), uInt(n));
    }
    ok = ok && total == info.uncompressed_size && crc == info.crc;
    ok = file && std::fclose(file.release()) == 0 && ok;
    ok = unzCloseCurrentFile(archive) == UNZ_OK && ok;
    if (oversized) {
        ZP_LOG(std::string("archive: the entry ") + name + " is larger than " + std::to_string(bound->mostBytes) +
               " bytes");
        refusal = ImportRefusal{bound->reason};
    } else if (!ok) {
        ZP_LOG(std::string("archive: the entry ") + name + " is damaged or could not be unpacked");
    }
    return ok;
}

ArchiveUnpacking extractEntries(unzFile archive, fs::path const& projectFolder,
                                std::optional<uint64_t> availableBytes) {
    const ArchiveDirectory directory = readArchiveDirectory(archive);
    if (directory.fault) {
        ZP_LOG("archive: its directory is damaged or not a project's");
        return {false, ImportRefusal{*directory.fault}};
    }
    // Refused before anything is written, rather than filling the disk part way.
    if (!fitsInFreeSpace(directory.declaredBytes, projectFolder, availableBytes)) {
        ZP_LOG("archive: " + std::to_string(directory.declaredBytes) +
               " bytes do not fit in the free space of the projects folder");
        return {false, ImportRefusal{ImportRefusal::Reason::TooLarge}};
    }
    // Counted, not named: a name is whatever the archive's maker wrote.
    if (directory.leftOut > 0)
        ZP_LOG("archive: leaving out " + std::to_string(directory.leftOut) + " entries that are no file of a project");
    std::vector<char> buffer(kCopyBlockSize);
    std::set<std::string> unpacked;
    ArchiveUnpacking result;
    for (uint64_t i = 0; i < directory.entries; ++i) {
        if (i > 0 && unzGoToNextFile(archive) != UNZ_OK) return result;
        if (!extractCurrentEntry(archive, projectFolder, buffer, unpacked, result.refusal)) return result;
    }
    result.unpacked = true;
    return result;
}

}  // namespace

bool writeProjectArchive(fs::path const& projectFolder, fs::path const& archivePath) {
    zipFile archive = zipOpen64(archivePath.c_str(), APPEND_STATUS_CREATE);
    if (!archive) {
        ZP_LOG("archive: cannot create " + archivePath.string());
        return false;
    }
    bool ok = writeEntries(archive, projectFolder);
    ok = zipClose(archive, nullptr) == ZIP_OK && ok;
    if (!ok) {
        ZP_LOG("archive: export to " + archivePath.string() + " failed");
        std::error_code ignored;
        fs::remove(archivePath, ignored);
    }
    return ok;
}

ArchiveUnpacking extractProjectArchive(fs::path const& archivePath, fs::path const& projectFolder,
                                       std::optional<uint64_t> availableBytes) {
    unzFile archive = unzOpen64(archivePath.c_str());
    if (!archive) {
        ZP_LOG("archive: " + archivePath.string() + " is not a readable archive");
        return {};
    }
    ArchiveUnpacking unpacking = extractEntries(archive, projectFolder, availableBytes);
    unzClose(archive);
    return unpacking;
}

}  // namespace zp
