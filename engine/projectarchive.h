// The project archive: a ZIP of a project folder's files under their bare names,
// stored uncompressed with ZIP64 extensions, copied in 1 MiB blocks.
#pragma once

#include "engine/importrefusal.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace zp {

// Writes the project's own files (its database, property file and thumbnail) into a new
// archive; anything else in the folder is left out, and a link in the folder fails the
// export. On any failure the partial archive is deleted and false comes back.
bool writeProjectArchive(std::filesystem::path const& projectFolder, std::filesystem::path const& archivePath);

// What an unpacking gave: true when every file came out whole; else, when the archive
// itself was found the cause (what it holds, or its size against the free space), why.
struct ArchiveUnpacking {
    bool unpacked = false;
    std::optional<ImportRefusal> refusal;
    explicit operator bool() const { return unpacked; }
};

// Unpacks the project's own files into the folder, the first entry of each name; other
// entries are left out unread. Entries must be plain file names, each unpacked read to
// its end with exactly its declared size and checksum, and no larger than a file of its
// name may be (counted as it is read); a bad name, a damaged or oversized entry or a
// failed write stops the unpacking, with whatever was written left for the caller to
// remove. An archive whose entries declare more bytes than are free (availableBytes,
// else the folder's file system) is refused before anything is written.
ArchiveUnpacking extractProjectArchive(std::filesystem::path const& archivePath,
                                       std::filesystem::path const& projectFolder,
                                       std::optional<uint64_t> availableBytes = std::nullopt);

}  // namespace zp
